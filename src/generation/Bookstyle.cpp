/*
 * Resolves paths in the style folder and moves the book settings between memory and BookStyle.ini.
 * Constructing a TBookStyle runs SetDefaults, which fills in the built-in values and then calls
 * LoadFromIni, so stored keys override them one by one. SaveToIni writes the same nine keys back.
 * Body and table styles live in memory as style ids but in the file as keep flags, where 1 stands
 * for id 0.
 */
#include "generation/Bookstyle.h"

#include "foundation/Bookfunction.h"
#include "foundation/Kxinifile.h"
#include "word/Wordconstants.h"

#include <QFileInfo>

#include <optional>

namespace praxel {

namespace {

const QString kSection = QStringLiteral("BookStyle");
const QString kStartDocument = QStringLiteral("startdot2007.docx");

constexpr int32_t kFirstHeadingLevel = 1;
constexpr int32_t kLastHeadingLevel = 9;
constexpr int32_t kLastTocLevel = 8;  // zero-based

// A decimal integer, blanks around it allowed; nothing for any other text.
std::optional<int> ReadDecimal(const TKxIniFile& ini, const char* key)
{
    // A missing key reads as the empty default, which toInt rejects just as it does "1x" or a
    // number beyond int; the callers then leave their field alone.
    bool ok = false;
    const int value = ini.ReadString(kSection, QLatin1String(key), QString()).trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void ReadFlag(const TKxIniFile& ini, const char* key, bool& field)
{
    if (const std::optional<int> value = ReadDecimal(ini, key))
        field = *value != 0;
}

void ReadNumber(const TKxIniFile& ini, const char* key, int32_t& field)
{
    if (const std::optional<int> value = ReadDecimal(ini, key))
        field = *value;
}

// A keep-style key: non-zero keeps the documents' own style (0), zero gives restyled.
void ReadKeepStyle(const TKxIniFile& ini, const char* key, int32_t restyled, int32_t& field)
{
    // With blZwKeepStyle=1 the field becomes 0, with blZwKeepStyle=0 it becomes kBodyText, and
    // without the key it stays as it was.
    if (const std::optional<int> value = ReadDecimal(ini, key))
        field = *value != 0 ? word::style::kKeep : restyled;
}

}  // namespace

QString GetStyleDir()
{
    return ExeDir() + QStringLiteral("style/");
}

QString GetStyleFilePath(const QString& name)
{
    return GetStyleDir() + name;
}

QString GetStartDotFileName()
{
    const QString start = GetStyleFilePath(kStartDocument);
    // Checked on every call, so a start document added or removed later is noticed; the fallback
    // path is returned without a check.
    return QFileInfo::exists(start) ? start : GetStyleFilePath(QStringLiteral("style1.docx"));
}

int32_t GetHeadingStyle(int32_t level)
{
    if (level < kFirstHeadingLevel || level > kLastHeadingLevel)
        return word::style::kKeep;
    return word::style::Heading(level);
}

QString GetBookStyleIniPath()
{
    return GetStyleFilePath(QStringLiteral("BookStyle.ini"));
}

TBookStyle::TBookStyle()
{
    SetDefaults();
}

void TBookStyle::SetDefaults()
{
    StyleFile = QStringLiteral("style1.docx");
    StyleFiles = {QStringLiteral("style1.docx"), QStringLiteral("style2.docx"), QStringLiteral("style3.docx"),
                  QStringLiteral("style4.docx")};
    MuluTitle = QStringLiteral("目      录");
    YemeiText.clear();
    YejiaoText.clear();
    ZwStyle = word::style::kBodyText;
    TableStyle = word::style::kPlainText;
    blmulu = true;
    blYemei = false;
    blYejiao = false;
    blPagenumber = true;
    // Column 0 puts the numbers in the footer and row 1 centres them, as TMakeBook::AddPageNumbers
    // reads the pair.
    PagenumberptCol = 0;
    PagenumberptRow = 1;
    blYemaStartofmuluend = true;
    // Must come last, or the assignments above would overwrite the stored values. A later
    // SetDefaults call therefore returns the switches to what the file holds, not to the built-in
    // values.
    LoadFromIni();
}

void TBookStyle::LoadFromIni()
{
    const QString path = GetBookStyleIniPath();
    if (!QFileInfo::exists(path))
        return;
    const TKxIniFile ini(path);
    ReadFlag(ini, "blmulu", blmulu);
    ReadFlag(ini, "blYemei", blYemei);
    ReadFlag(ini, "blYejiao", blYejiao);
    ReadFlag(ini, "blPagenumber", blPagenumber);
    ReadNumber(ini, "PagenumberptCol", PagenumberptCol);
    ReadNumber(ini, "PagenumberptRow", PagenumberptRow);
    ReadFlag(ini, "blYemaStartofmuluend", blYemaStartofmuluend);
    ReadKeepStyle(ini, "blZwKeepStyle", word::style::kBodyText, ZwStyle);
    ReadKeepStyle(ini, "blTableKeepStyle", word::style::kPlainText, TableStyle);
}

bool TBookStyle::SaveToIni(QString* errorText) const
{
    TKxIniFile ini(GetBookStyleIniPath());
    // Each key once, in this order: a key the file held twice would keep its second line.
    const auto write = [&ini](const char* key, int value) {
        ini.DeleteKey(kSection, QLatin1String(key));
        ini.WriteInteger(kSection, QLatin1String(key), value);
    };
    write("blmulu", blmulu ? 1 : 0);
    write("blYemei", blYemei ? 1 : 0);
    write("blYejiao", blYejiao ? 1 : 0);
    write("blPagenumber", blPagenumber ? 1 : 0);
    write("PagenumberptCol", PagenumberptCol);
    write("PagenumberptRow", PagenumberptRow);
    write("blYemaStartofmuluend", blYemaStartofmuluend ? 1 : 0);
    // Only keep or not is stored, not the id: any non-zero ZwStyle is written as 0 and loads again
    // as kBodyText.
    write("blZwKeepStyle", IsZwKeepStyle() ? 1 : 0);
    write("blTableKeepStyle", IsTableKeepStyle() ? 1 : 0);
    if (ini.UpdateFile())
        return true;
    if (errorText)
        *errorText = ini.ErrorString();
    return false;
}

QString TBookStyle::GetStartDocFile() const
{
    return GetStartDotFileName();
}

void TBookStyle::SelectStyleFile(int32_t index)
{
    // StyleFile holds a bare file name; TMakeBook::Begin joins it to the style folder.
    if (index >= 0 && index < StyleFiles.size())
        StyleFile = StyleFiles[index];
}

QString TBookStyle::GetStyleFilePathAt(int32_t index) const
{
    // The fallback to entry 0 needs StyleFiles to hold at least one name; SetDefaults puts four
    // there.
    if (index < 0 || index >= StyleFiles.size())
        index = 0;
    return GetStyleFilePath(StyleFiles[index]);
}

void TBookStyle::SetZwKeepStyle(bool keep)
{
    ZwStyle = keep ? word::style::kKeep : word::style::kBodyText;
}

void TBookStyle::SetTableKeepStyle(bool keep)
{
    TableStyle = keep ? word::style::kKeep : word::style::kPlainText;
}

int32_t TBookStyle::GetTocStyle(int32_t level) const
{
    if (level < 0 || level > kLastTocLevel)
        return word::style::kKeep;
    // Levels count from zero here but Toc counts from one: level 0 gives Toc(1), level 8 gives
    // Toc(9).
    return word::style::Toc(level + 1);
}

int32_t TBookStyle::GetHeaderStyle() const
{
    return word::style::kHeader;
}

int32_t TBookStyle::GetFooterStyle() const
{
    return word::style::kFooter;
}

}  // namespace praxel
