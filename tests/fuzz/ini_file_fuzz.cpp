// INI files: the input is the file. A key is written into it whose value is
// the input itself taken as UTF-16 (line breaks, unpaired surrogates, quotes
// and blanks included); after the file is written, a fresh read must give
// every section, key and value the object held.

#include "foundation/Kxinifile.h"
#include "support/FuzzSupport.h"

#include <QFile>
#include <QMap>

using namespace praxel;

namespace {

using Contents = QMap<QString, QMap<QString, QString>>;

Contents Read(const TKxIniFile& ini, const QStringList& sections)
{
    Contents contents;
    for (const QString& section : sections) {
        QMap<QString, QString>& values = contents[section.toLower()];
        for (const QString& key : ini.ReadSection(section))
            values[key.toLower()] = ini.ReadString(section, key, QString());
    }
    return contents;
}

QStringList SectionsOf(const QString& path)
{
    // The object does not list its sections; they are taken from the file.
    QStringList sections;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sections;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Byte order marks are left out, so that a section hidden behind one is listed too.
        const QString trimmed = QString::fromUtf8(line).remove(QChar(0xFEFF)).trimmed();
        if (trimmed.startsWith('['))
            sections << trimmed.mid(1, trimmed.indexOf(']') < 0 ? -1 : trimmed.indexOf(']') - 1).trimmed();
    }
    return sections;
}

QString AsUtf16(std::string_view bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                              static_cast<qsizetype>(bytes.size() / 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = fuzz::Input(data, size);
    const QString path = fuzz::ScratchPath("settings.ini");
    fuzz::WriteFile(path, input);

    TKxIniFile ini(path);
    const QString written = AsUtf16(input);
    ini.WriteString("fuzz", "value", written);
    fuzz::Require(ini.UpdateFile(), "the file is written");

    const QStringList sections = SectionsOf(path);
    fuzz::Require(sections.contains("fuzz", Qt::CaseInsensitive), "a written section is in the file");
    TKxIniFile again(path);
    fuzz::Require(Read(again, sections) == Read(ini, sections), "what was written reads back the same");
    return 0;
}
