// INI files: the input is the file. A key is written into it whose value is
// the input itself taken as UTF-16 (line breaks, unpaired surrogates, quotes
// and blanks included); after the file is written, a fresh read must give
// every section, key and value the object held. The file is read in one
// encoding: when what is written back is not all UTF-8, the file was read as
// UTF-8 with stray bytes, and every line of it is written back as it was
// (but the one line the key may have replaced).

#include "foundation/Kxinifile.h"
#include "support/FuzzSupport.h"

#include <QFile>
#include <QMap>
#include <QStringDecoder>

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

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool IsUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// The lines of a file's bytes after its byte order marks, ending at "\r\n", "\r" or "\n".
QList<QByteArray> LinesOf(QByteArray bytes)
{
    while (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != '\r' && bytes[at] != '\n')
            continue;
        lines << bytes.mid(start, at - start);
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    lines << bytes.mid(start);
    return lines;
}

// How many of the lines read are not in the lines written, in their order.
qsizetype LinesLost(const QList<QByteArray>& read, const QList<QByteArray>& written)
{
    qsizetype lost = 0;
    qsizetype at = 0;
    for (const QByteArray& line : read) {
        const qsizetype found = written.indexOf(line, at);
        if (found < 0)
            ++lost;
        else
            at = found + 1;
    }
    return lost;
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

    const QByteArray output = ReadBytes(path);
    if (!IsUtf8(output))
        fuzz::Require(LinesLost(LinesOf(QByteArray(input.data(), qsizetype(input.size()))), LinesOf(output)) <= 1,
                      "a file read as UTF-8 keeps the bytes of its lines");
    return 0;
}
