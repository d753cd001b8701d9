/*
 * Locates the program home, builds the settings file path from it, and reads the product texts
 * from that file or from the re-branding file. GetProductName asks GetSoftType, which calls back
 * into GetBookIniFileName, so the path functions must not depend on the edition.
 */
#include "foundation/Bookfunction.h"

#include "foundation/Bookbanben.h"
#include "foundation/Kxinifile.h"
#include "foundation/Kxsoftfunc.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace praxel {

namespace {

QString ExecutableFolder()
{
    // applicationDirPath needs an existing application object; calls made before that resolve the
    // Linux link to the running executable instead.
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

QString ReadMakerSetting(const char* key, const char* defaultValue)
{
    const TKxIniFile ini(GetBookIniFileName());
    return ini.ReadString(
        QLatin1String(kMakerSection), QLatin1String(key), QString::fromUtf8(defaultValue));
}

// A value of the re-branding file; "" when the file lacks it.
QString ReadRebranding(const QString& section, const QString& key)
{
    return TKxIniFile(GetRebrandingFileName()).ReadString(section, key, QString());
}

} // namespace

QString ExeDir()
{
    QString home = qEnvironmentVariable("PRAXEL_HOME");
    if (home.isEmpty()) {
        home = ExecutableFolder();
    }
    // Callers append file names directly, so /opt/px must become /opt/px/.
    return home.endsWith(QLatin1Char('/')) ? home : home + QLatin1Char('/');
}

QString GetBookIniFileName()
{
    return ExeDir() + QStringLiteral("Praxelini.ini");
}

QString GetProductName()
{
    QString title = GetSoftType() == kTenderEdition ? QStringLiteral("墨岚招标编制系统")
                                                    : QStringLiteral("墨岚标书文档系统");
    // The name read replaces the title even when it is empty, so the built-in one does not show
    // through.
    if (IsRebrandedCopy()) {
        title = ReadRebranding(QStringLiteral("softname"), QStringLiteral("name"));
    }
    return title;
}

QString GetProductTitle()
{
    return GetProductName();
}

QString GetSoftTel()
{
    if (IsRebrandedCopy()) {
        return ReadRebranding(QStringLiteral("TEL"), QStringLiteral("tel"));
    }
    return ReadMakerSetting(kDefaultSoftTelKey, kDefaultSoftTel);
}

QString GetSoftWebUrl()
{
    QString address = ReadMakerSetting(kMakerWebAddressKey, kDefaultMakerWebAddress);
    // A loop, since the setting may end in several slashes; callers append paths that begin with
    // one.
    while (address.endsWith(QLatin1Char('/'))) {
        address.chop(1);
    }
    return address;
}

} // namespace praxel
