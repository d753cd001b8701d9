// BookStyle.ini: the input is the file, in the style folder of a program home made here.
// The settings read from it are saved again and read back the same, and a section of the
// file they do not use keeps its keys.

#include "foundation/Kxinifile.h"
#include "generation/Bookstyle.h"
#include "support/FuzzSupport.h"

#include <QDir>
#include <QFile>

#include <tuple>

using namespace praxel;

namespace {

auto Settings(const TBookStyle& style)
{
    return std::make_tuple(style.blmulu, style.blYemei, style.blYejiao, style.blPagenumber, style.PagenumberptCol,
                           style.PagenumberptRow, style.blYemaStartofmuluend, style.ZwStyle, style.TableStyle);
}

// Every key and value of the sections the settings do not use.
QStringList Others(const TKxIniFile& ini, const QStringList& sections)
{
    QStringList found;
    for (const QString& section : sections)
        for (const QString& key : ini.ReadSection(section))
            found << section + "/" + key + "=" + ini.ReadString(section, key, QString());
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool home = (qputenv("PRAXEL_HOME", QFile::encodeName(fuzz::ScratchFolder())),
                              QDir().mkpath(fuzz::ScratchPath("style")), true);
    (void)home;
    const QString path = GetBookStyleIniPath();
    fuzz::WriteFile(path, fuzz::Input(data, size));
    const QStringList sections = {QStringLiteral("fuzz"), QStringLiteral("other")};
    const QStringList before = Others(TKxIniFile(path), sections);

    const TBookStyle read;
    QString error;
    fuzz::Require(read.SaveToIni(&error), "the settings are saved again");
    const TBookStyle again;
    fuzz::Require(Settings(again) == Settings(read), "saved settings read back the same");
    fuzz::Require(Others(TKxIniFile(path), sections) == before, "sections the settings do not use are kept");
    return 0;
}
