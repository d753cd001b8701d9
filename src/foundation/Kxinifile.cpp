#include "foundation/Kxinifile.h"

#include "foundation/Kxcodepage.h"

#include <QFile>
#include <QSaveFile>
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

QString DecodeIniBytes(const QByteArray& bytes, bool& marked)
{
    const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
    const std::optional<QString> decoded = DecodeMarkedText(view);
    marked = decoded.has_value();
    if (decoded)
        return *decoded;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeLegacyText(view);
}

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

// Lines end at "\r\n", "\r" or "\n".
QStringList SplitLines(const QString& text)
{
    QStringList lines;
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
    settings.Parse(DecodeIniBytes(bytes, settings.byteOrderMark));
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
    Parse(DecodeIniBytes(file.readAll(), byteOrderMark));
}

void TKxIniFile::Parse(const QString& text)
{
    QStringList rawLines = SplitLines(text);
    if (!rawLines.isEmpty() && rawLines.back().isEmpty())
        rawLines.pop_back(); // the line end of the last line
    for (const QString& raw : rawLines) {
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            sections.push_back({trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed(), raw, {}});
            continue;
        }
        Line line{raw, {}, {}};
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
        existing->value = OneLine(value);
        return true;
    }
    Section* target = FindSection(sectionName);
    if (!target) {
        sections.push_back({sectionName, {}, {}});
        target = &sections.back();
    }
    // After the section's last line that is not blank, so a blank line that
    // separates it from the next section stays where it is.
    auto& lines = target->lines;
    auto insertAt = lines.end();
    while (insertAt != lines.begin() && std::prev(insertAt)->raw.trimmed().isEmpty() &&
           std::prev(insertAt)->key.isEmpty())
        --insertAt;
    lines.insert(insertAt, Line{{}, name, OneLine(value)});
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
    if (const Section* found = FindSection(section))
        for (const Line& line : found->lines)
            if (!line.key.isEmpty() && !keys.contains(line.key, Qt::CaseInsensitive))
                keys.append(line.key);
    return keys;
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
    Section* found = FindSection(section);
    if (!found || key.isEmpty())
        return;
    const auto erased = std::erase_if(found->lines, [&](const Line& l) { return SameName(l.key, key); });
    changed = changed || erased > 0;
}

QString TKxIniFile::Serialize() const
{
    QString text;
    const auto append = [&text](const Line& line) {
        text += line.raw.isEmpty() && !line.key.isEmpty() ? line.key + '=' + WrittenValue(line.value) : line.raw;
        text += '\n';
    };
    std::for_each(leadingLines.begin(), leadingLines.end(), append);
    for (const Section& section : sections) {
        text += (section.header.isEmpty() ? '[' + section.name + ']' : section.header) + '\n';
        std::for_each(section.lines.begin(), section.lines.end(), append);
    }
    return text;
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
    const QByteArray bytes = (byteOrderMark ? kUtf8Mark : QByteArray()) + Serialize().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        errorString = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    changed = false;
    return true;
}

} // namespace praxel
