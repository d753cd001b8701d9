#include "foundation/Kxinifile.h"

#include "foundation/Kxcodepage.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <utility>

namespace praxel {

namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence of more than one byte that
// starts at `at`, or 0.
qsizetype MultiByteSequenceAt(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](qsizetype offset) -> unsigned char {
        return at + offset < bytes.size() ? static_cast<unsigned char>(bytes[at + offset]) : 0;
    };
    const unsigned char lead = byte(0);
    // The range the second byte must lie in, as the lead byte allows.
    unsigned char low = 0x80, high = 0xBF;
    qsizetype length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (qsizetype offset = 2; offset < length; ++offset)
        if (!IsContinuation(byte(offset)))
            return 0;
    return length;
}

// Whether bytes are UTF-8 text, perhaps with a few stray bytes: there are at
// least as many UTF-8 characters beyond ASCII as bytes that stand alone. Text
// in the legacy code page forms a UTF-8 character now and then, by chance,
// among many bytes that form none; a UTF-8 file edited once in another
// editor holds a few stray bytes among its characters.
bool IsMostlyUtf8(const QByteArray& bytes)
{
    qsizetype characters = 0;
    qsizetype stray = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
        } else if (const qsizetype length = MultiByteSequenceAt(bytes, at)) {
            ++characters;
            at += length;
        } else {
            ++stray;
            ++at;
        }
    }
    return characters >= stray;
}

// Lines end at "\r\n", "\r" or "\n", in text as in UTF-8 bytes, so the
// lines of a file's bytes and of its text correspond one to one.
template <typename Text>
QList<Text> SplitLines(const Text& text)
{
    QList<Text> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != u'\r' && text[at] != u'\n')
            continue;
        lines.append(text.mid(start, at - start));
        if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
            ++at;
        start = at + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

QByteArray WithoutLeadingMarks(QByteArray bytes, bool& marked)
{
    while (bytes.startsWith(kUtf8Mark)) {
        bytes.remove(0, kUtf8Mark.size());
        marked = true;
    }
    return bytes;
}

QString WithoutLeadingMarks(QString text, bool& marked)
{
    while (text.startsWith(QChar::ByteOrderMark)) {
        text.remove(0, 1);
        marked = true;
    }
    return text;
}

}  // namespace

// A settings file's text in the one encoding chosen for all of it. Marks at
// its start, however many, are marks and not text. A UTF-8 file keeps the
// bytes of lines with stray bytes, so writing it back changes none of them.
struct TKxIniFile::Decoded {
    QStringList lines;
    QList<QByteArray> originals;  // per line; empty where the text says it all
    bool marked = false;
};

TKxIniFile::Decoded TKxIniFile::Decode(const QByteArray& read)
{
    Decoded decoded;
    const QByteArray bytes = WithoutLeadingMarks(read, decoded.marked);
    const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (!decoded.marked) {
        if (const std::optional<QString> text = DecodeMarkedText(view)) {
            decoded.lines = SplitLines(WithoutLeadingMarks(*text, decoded.marked));
            decoded.marked = true;
            return decoded;
        }
    }
    if (!decoded.marked && !IsMostlyUtf8(bytes)) {
        decoded.lines = SplitLines(DecodeLegacyText(view));
        return decoded;
    }
    decoded.lines = SplitLines(QString::fromUtf8(bytes));
    const QList<QByteArray> byteLines = SplitLines(bytes);
    decoded.originals.resize(decoded.lines.size());
    for (qsizetype at = 0; at < decoded.lines.size() && at < byteLines.size(); ++at)
        if (decoded.lines[at].toUtf8() != byteLines[at])
            decoded.originals[at] = byteLines[at];
    return decoded;
}

namespace {

QString Unquoted(const QString& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// What a value becomes in the file: one line, and only characters the file
// can hold.
QString OneLine(const QString& text)
{
    QString line = ReplaceUnpairedSurrogates(text);
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line;
}

// A value that would lose surrounding blanks or quotes when read is written
// between quotes, which reading takes off again.
QString WrittenValue(const QString& value)
{
    return value.trimmed() != value || Unquoted(value) != value ? '"' + value + '"' : value;
}

bool IsComment(const QString& trimmed)
{
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

bool HasLineBreak(const QString& text)
{
    return text.contains('\r') || text.contains('\n');
}

// A name the file holds as it is: one line of characters that UTF-8 can hold.
bool IsStorableText(const QString& text)
{
    return !HasLineBreak(text) && ReplaceUnpairedSurrogates(text) == text;
}

// Names as they are written, already trimmed.
bool IsStorableKey(const QString& key)
{
    return !key.isEmpty() && !key.contains('=') && IsStorableText(key) && !key.startsWith('[') &&
           !IsComment(key);
}

bool IsStorableSection(const QString& section)
{
    return !section.contains(']') && IsStorableText(section);
}

std::optional<int> ParseInteger(const QString& text)
{
    bool ok = false;
    const int value = text.startsWith("0x", Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                : text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

TKxIniFile::TKxIniFile(const QString& fileName) : fileName(fileName)
{
    Load();
}

TKxIniFile TKxIniFile::FromBytes(const QByteArray& bytes)
{
    TKxIniFile settings{QString()};
    settings.Parse(Decode(bytes));
    return settings;
}

void TKxIniFile::Load()
{
    QFile file(fileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable = true;
        return;
    }
    Parse(Decode(file.readAll()));
}

void TKxIniFile::Parse(Decoded decoded)
{
    byteOrderMark = decoded.marked;
    QStringList& rawLines = decoded.lines;
    if (!rawLines.isEmpty() && rawLines.back().isEmpty())
        rawLines.pop_back(); // the line end of the last line
    for (qsizetype at = 0; at < rawLines.size(); ++at) {
        const QString& raw = rawLines[at];
        const QByteArray original = decoded.originals.value(at);
        // A mark where a line begins (files joined one after the other) is no text either.
        bool marked = false;
        const QString trimmed = WithoutLeadingMarks(raw, marked).trimmed();
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            sections.push_back({trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed(), raw, original, {}});
            continue;
        }
        Line line{raw, original, {}, {}};
        const qsizetype equals = trimmed.indexOf('=');
        if (!IsComment(trimmed) && equals > 0) {
            line.key = trimmed.left(equals).trimmed();
            line.value = Unquoted(trimmed.mid(equals + 1).trimmed());
        }
        (sections.empty() ? leadingLines : sections.back().lines).push_back(line);
    }
}

const TKxIniFile::Section* TKxIniFile::FindSection(const QString& name) const
{
    const auto found = std::find_if(sections.begin(), sections.end(),
                                    [&](const Section& s) { return SameName(s.name, name); });
    return found == sections.end() ? nullptr : &*found;
}

TKxIniFile::Section* TKxIniFile::FindSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

TKxIniFile::Line* TKxIniFile::FindKey(const QString& section, const QString& key)
{
    return const_cast<Line*>(std::as_const(*this).FindKey(section, key));
}

const TKxIniFile::Line* TKxIniFile::FindKey(const QString& section, const QString& key) const
{
    const Section* found = FindSection(section);
    if (!found || key.isEmpty())
        return nullptr;
    const auto line = std::find_if(found->lines.begin(), found->lines.end(),
                                   [&](const Line& l) { return SameName(l.key, key); });
    return line == found->lines.end() ? nullptr : &*line;
}

QString TKxIniFile::ReadString(const QString& section, const QString& key,
                               const QString& defaultValue) const
{
    const Line* line = FindKey(section, key);
    return line ? line->value : defaultValue;
}

int TKxIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const Line* line = FindKey(section, key);
    return line ? ParseInteger(line->value).value_or(defaultValue) : defaultValue;
}

bool TKxIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TKxIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = section.trimmed();
    const QString name = key.trimmed();
    if (!IsStorableSection(sectionName) || !IsStorableKey(name))
        return false;
    changed = true;
    if (Line* existing = FindKey(sectionName, name)) {
        existing->raw.clear();
        existing->original.clear();
        existing->value = OneLine(value);
        return true;
    }
    Section* target = FindSection(sectionName);
    if (!target) {
        sections.push_back({sectionName, {}, {}, {}});
        target = &sections.back();
    }
    // After the section's last line that is not blank, so a blank line that
    // separates it from the next section stays where it is.
    auto& lines = target->lines;
    auto insertAt = lines.end();
    while (insertAt != lines.begin() && std::prev(insertAt)->raw.trimmed().isEmpty() &&
           std::prev(insertAt)->key.isEmpty())
        --insertAt;
    lines.insert(insertAt, Line{{}, {}, name, OneLine(value)});
    return true;
}

bool TKxIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TKxIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? "1" : "0");
}

QStringList TKxIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    for (const auto& [key, value] : ReadSectionValues(section))
        keys.append(key);
    return keys;
}

QList<std::pair<QString, QString>> TKxIniFile::ReadSectionValues(const QString& section) const
{
    QList<std::pair<QString, QString>> values;
    const Section* found = FindSection(section);
    if (!found)
        return values;
    // A set of the names seen keeps a section of many thousand keys linear.
    QSet<QString> seen;
    for (const Line& line : found->lines) {
        if (line.key.isEmpty())
            continue;
        const qsizetype before = seen.size();
        seen.insert(line.key.toCaseFolded());
        if (seen.size() > before)
            values.append({line.key, line.value});
    }
    return values;
}

bool TKxIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool TKxIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(section, key) != nullptr;
}

void TKxIniFile::EraseSection(const QString& section)
{
    const auto erased = std::erase_if(sections, [&](const Section& s) { return SameName(s.name, section); });
    changed = changed || erased > 0;
}

void TKxIniFile::DeleteKey(const QString& section, const QString& key)
{
    if (key.isEmpty())
        return;
    for (Section& found : sections) {
        if (!SameName(found.name, section))
            continue;
        const auto erased = std::erase_if(found.lines, [&](const Line& l) { return SameName(l.key, key); });
        changed = changed || erased > 0;
    }
}

QByteArray TKxIniFile::Serialize() const
{
    QByteArray bytes;
    const auto appendLine = [&bytes](const QString& text, const QByteArray& original) {
        bytes += original.isEmpty() ? text.toUtf8() : original;
        bytes += '\n';
    };
    const auto append = [&](const Line& line) {
        if (line.raw.isEmpty() && !line.key.isEmpty())
            appendLine(line.key + '=' + WrittenValue(line.value), {});
        else
            appendLine(line.raw, line.original);
    };
    std::for_each(leadingLines.begin(), leadingLines.end(), append);
    for (const Section& section : sections) {
        appendLine(section.header.isEmpty() ? '[' + section.name + ']' : section.header, section.headerOriginal);
        std::for_each(section.lines.begin(), section.lines.end(), append);
    }
    return bytes;
}

bool TKxIniFile::UpdateFile()
{
    errorString.clear();
    if (unreadable) {
        errorString = QStringLiteral("Cannot read %1; it is left unchanged.").arg(fileName);
        return false;
    }
    if (!changed)
        return true;
    QSaveFile file(fileName);
    // The mark read is written back: text after it that begins with another mark
    // must not lose it to the next read.
    const QByteArray bytes = (byteOrderMark ? kUtf8Mark : QByteArray()) + Serialize();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        errorString = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    changed = false;
    return true;
}

} // namespace praxel
