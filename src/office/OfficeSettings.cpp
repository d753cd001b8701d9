#include "office/OfficeSettings.h"

#include "foundation/Bookfunction.h"
#include "foundation/Kxinifile.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace praxel::office {

namespace {

// soffice is a shell script that starts soffice.bin through a launcher, which would put
// processes between the program and the office; soffice.bin beside it is started directly
// so that the office dies with the program.
QString DirectOfficeProgram(const QString& program)
{
    if (program.isEmpty())
        return {};
    const QFileInfo info(QFileInfo(program).canonicalFilePath());
    if (!info.exists())
        return {};
    const QFileInfo binary(info.absolutePath() + QStringLiteral("/soffice.bin"));
    if (info.fileName() == QLatin1String("soffice") && binary.isExecutable())
        return binary.filePath();
    return info.isExecutable() ? info.filePath() : QString();
}

QString DefaultProgram()
{
    QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty())
        program = QStringLiteral(LIBREOFFICE_PROGRAM_DIR "/soffice");
    return program;
}

}  // namespace

OfficeSettings OfficeSettings::Load()
{
    const TKxIniFile ini(GetBookIniFileName());
    const QString section = QLatin1String(kOfficeSection);
    OfficeSettings settings;
    const QString program = ini.ReadString(section, QLatin1String(kOfficeProgramKey), QString()).trimmed();
    settings.program = DirectOfficeProgram(program.isEmpty() ? DefaultProgram() : program);
    const int seconds = ini.ReadInteger(section, QLatin1String(kOfficeTimeLimitKey), kDefaultTimeLimitSeconds);
    settings.timeLimit = std::chrono::seconds(seconds > 0 ? seconds : kDefaultTimeLimitSeconds);
    return settings;
}

}  // namespace praxel::office
