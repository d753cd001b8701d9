/*
 * Turns a settings file into a StyleDescription, throwing a DescriptionError for a value that does
 * not fit. ReadDescription is the way in: it settles which file supplies the styles, lets
 * ReadStyles fill page, looks, numbers and table from that one, and then takes the body from the
 * file it was given. Values pass through a Reader, which tries a list of sections in turn and
 * checks the form of what it finds. A key that is absent leaves its field empty or at the default
 * of its struct, so that the writer can leave it to inheritance.
 */
#include "tools/praxel-make-styles/StyleDescription.h"

#include "foundation/Kxinifile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace praxel::styles {

namespace {

// Chinese type sizes by name, in points.
const std::pair<const char*, double> kSizeNames[] = {
    {"初号", 42}, {"小初", 36}, {"一号", 26}, {"小一", 24}, {"二号", 22}, {"小二", 18}, {"三号", 16},
    {"小三", 15}, {"四号", 14}, {"小四", 12}, {"五号", 10.5}, {"小五", 9}, {"六号", 7.5},
};

// Number formats of list levels and page numbers that a description may name.
const QStringList kNumberFormats = {
    "decimal", "decimalZero", "decimalFullWidth", "decimalEnclosedCircle", "decimalEnclosedCircleChinese",
    "decimalEnclosedParen", "chineseCounting", "chineseCountingThousand", "chineseLegalSimplified",
    "ideographTraditional", "ideographZodiac", "upperRoman", "lowerRoman", "upperLetter", "lowerLetter",
    "numberInDash", "none",
};

// What these lists allow is written into the document as it stands, so the spellings are those of
// WordprocessingML.
const QStringList kAlignments = {"left", "center", "right", "both", "distribute"};
const QStringList kRules = {"single", "double", "thick", "thickThinSmallGap", "thinThickSmallGap", "dotted", "dashed"};
const QStringList kSuffixes = {"space", "tab", "nothing"};
const QStringList kLeaders = {"dot", "middleDot", "hyphen", "underscore", "none"};

// Reads keys from the first of several sections that has them, so that [Heading3] can
// give only what differs from [Heading].
class Reader {
public:
    // Keeps only a reference to the file, which must outlive the reader. The sections are given
    // from the most specific to the most general.
    Reader(const TKxIniFile& file, QStringList sections) : file_(file), sections_(std::move(sections)) {}

    // The search ends at the first section that has the key: for {"Heading3", "Heading"} a Size in
    // [Heading3] hides the one in [Heading].
    QString Text(const QString& key, const QString& fallback = QString()) const
    {
        for (const QString& section : sections_)
            if (file_.ValueExists(section, key))
                return file_.ReadString(section, key, fallback);
        return fallback;
    }

    bool Has(const QString& key) const { return !Where(key).isEmpty(); }

    // The fallback is checked like a value from the file, so it must be in the allowed list
    // itself. Callers without a default ask Has first, because an empty fallback would throw.
    QString Choice(const QString& key, const QStringList& allowed, const QString& fallback) const
    {
        const QString value = Text(key, fallback);
        if (!allowed.contains(value))
            throw Error(key, value, "one of " + allowed.join(", "));
        return value;
    }

    // An absent key gives no value, but a key that is there must hold a number: an empty value
    // throws as a negative one does.
    std::optional<double> Number(const QString& key) const
    {
        if (!Has(key))
            return std::nullopt;
        bool ok = false;
        const QString value = Text(key);
        const double number = value.toDouble(&ok);
        if (!ok || number < 0)
            throw Error(key, value, "a number not below 0");
        return number;
    }

    double Number(const QString& key, double fallback) const { return Number(key).value_or(fallback); }

    // Three outcomes: absent, off and on. An explicit 0 can thus switch off what a base style
    // switches on.
    std::optional<bool> Flag(const QString& key) const
    {
        if (!Has(key))
            return std::nullopt;
        const QString value = Text(key);
        if (value != "0" && value != "1")
            throw Error(key, value, "0 or 1");
        return value == "1";
    }

    std::optional<double> TypeSize(const QString& key) const
    {
        if (!Has(key))
            return std::nullopt;
        const auto size = ParseTypeSize(Text(key));
        if (!size)
            throw Error(key, Text(key), "points or a size name such as 小四");
        return size;
    }

    // The colour as RRGGBB; empty when not given.
    QString Color(const QString& key) const
    {
        const QString value = Text(key);
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
        if (!value.isEmpty() && value != "auto" && !hex.match(value).hasMatch())
            throw Error(key, value, "six hexadecimal digits");
        return value.toUpper();
    }

    // Line spacing: a multiple of single spacing, or exact points with "pt".
    QString Line(const QString& key) const
    {
        // Only checks the form and returns the text unchanged, "pt" included, since the suffix is
        // what later tells exact points from a multiple. "28pt" is tested as 28, "1.5" as it is.
        QString value = Text(key);
        if (value.isEmpty())
            return value;
        bool ok = false;
        QString number = value.endsWith("pt") ? value.chopped(2) : value;
        number.toDouble(&ok);
        if (!ok)
            throw Error(key, value, "a multiple such as 1.5 or points such as 28pt");
        return value;
    }

private:
    QString Where(const QString& key) const
    {
        for (const QString& section : sections_)
            if (file_.ValueExists(section, key))
                return section;
        return QString();
    }

    // When the key is in none of the sections, the first one is named, as the place where it would
    // be looked for first.
    DescriptionError Error(const QString& key, const QString& value, const QString& wanted) const
    {
        const QString section = Where(key).isEmpty() ? sections_.value(0) : Where(key);
        // One arg call fills the places in a single pass, so a "%1" inside a value, common in
        // heading numbers, is not taken for a place to fill.
        return DescriptionError(QStringLiteral("%1: [%2] %3=%4 is not %5")
                                    .arg(file_.FileName(), section, key, value, wanted)
                                    .toStdString());
    }

    const TKxIniFile& file_;
    QStringList sections_;
};

ParagraphLook ReadLook(const Reader& reader)
{
    ParagraphLook look;
    look.font = reader.Text("Font");
    look.latin = reader.Text("Latin");
    look.size = reader.TypeSize("Size");
    look.bold = reader.Flag("Bold");
    look.italic = reader.Flag("Italic");
    look.color = reader.Color("Color");
    look.align = reader.Has("Align") ? reader.Choice("Align", kAlignments, QString()) : QString();
    look.firstLine = reader.Number("FirstLine");
    look.indent = reader.Number("Indent");
    look.before = reader.Number("Before");
    look.after = reader.Number("After");
    look.line = reader.Line("Line");
    // These two cannot say "not given": an absent key and 0 both read as false, and the writer
    // then puts nothing into the style.
    look.keepNext = reader.Flag("KeepNext").value_or(false);
    look.pageBreakBefore = reader.Flag("PageBreakBefore").value_or(false);
    look.ruleBelow = reader.Has("RuleBelow") ? reader.Choice("RuleBelow", kRules, QString()) : QString();
    look.ruleAbove = reader.Has("RuleAbove") ? reader.Choice("RuleAbove", kRules, QString()) : QString();
    // The struct's own width serves as the fallback, so a rule without a width still gets 0.75
    // points.
    look.ruleWidth = reader.Number("RuleWidth", look.ruleWidth);
    return look;
}

HeadingNumber ReadNumber(const Reader& reader, int level)
{
    HeadingNumber number;
    // Without a Number key the heading shows just its own level's number: "%%1" with level 3
    // becomes "%3".
    number.text = reader.Text("Number", QStringLiteral("%%1").arg(level));
    number.format = reader.Choice("NumberFormat", kNumberFormats, number.format);
    number.legal = reader.Flag("Legal").value_or(false);
    number.suffix = reader.Choice("Suffix", kSuffixes, number.suffix);
    return number;
}

PageSetup ReadPage(const Reader& reader)
{
    PageSetup page;
    page.top = reader.Number("Top", page.top);
    page.bottom = reader.Number("Bottom", page.bottom);
    page.left = reader.Number("Left", page.left);
    page.right = reader.Number("Right", page.right);
    page.header = reader.Number("Header", page.header);
    page.footer = reader.Number("Footer", page.footer);
    page.pageNumberFormat = reader.Choice("PageNumberFormat", kNumberFormats, page.pageNumberFormat);
    return page;
}

TableLook ReadTable(const Reader& reader)
{
    TableLook table;
    table.border = reader.Choice("Border", kRules, table.border);
    table.borderWidth = reader.Number("BorderWidth", table.borderWidth);
    // Color gives an empty string for an absent key, which would wipe out the default "auto";
    // hence the test.
    if (reader.Has("Color"))
        table.color = reader.Color("Color");
    table.headerShade = reader.Color("HeaderShade");
    table.cellMargin = reader.Number("CellMargin", table.cellMargin);
    return table;
}

void ReadStyles(const TKxIniFile& file, StyleDescription& description)
{
    // The file's base name serves when the description gives no name.
    description.name = file.ReadString("Document", "Name", QFileInfo(file.FileName()).baseName());
    description.page = ReadPage(Reader(file, {"Page"}));
    description.normal = ReadLook(Reader(file, {"Normal"}));
    description.bodyText = ReadLook(Reader(file, {"BodyText"}));
    description.plainText = ReadLook(Reader(file, {"PlainText"}));
    description.title = ReadLook(Reader(file, {"Title"}));
    description.header = ReadLook(Reader(file, {"Header"}));
    description.footer = ReadLook(Reader(file, {"Footer"}));
    description.table = ReadTable(Reader(file, {"Table"}));
    const Reader contents(file, {"TOC"});
    // Characters by which each contents level is set in further than the one above.
    const double step = contents.Number("Step", 2);
    description.contentsLeader = contents.Choice("Leader", kLeaders, description.contentsLeader);
    for (int level = 1; level <= 9; ++level) {
        // Levels count from 1 in the file and from 0 in the arrays, so [Heading1] fills
        // headings[0] and numbers[0].
        const Reader heading(file, {QStringLiteral("Heading%1").arg(level), "Heading"});
        description.headings[level - 1] = ReadLook(heading);
        description.numbers[level - 1] = ReadNumber(heading, level);
        ParagraphLook& entry = description.contents[level - 1];
        entry = ReadLook(Reader(file, {QStringLiteral("TOC%1").arg(level), "TOC"}));
        // Only an Indent in the level's own section counts; one in the shared [TOC] is replaced by
        // the step. With the default step of 2, level 1 gets 0 characters and level 3 gets 4.
        if (!file.ValueExists(QStringLiteral("TOC%1").arg(level), "Indent"))
            entry.indent = step * (level - 1);
    }
}

void ReadBody(const TKxIniFile& file, StyleDescription& description)
{
    // The keys serve only to reach the values and are not kept; the paragraphs follow the order in
    // which ReadSection lists them.
    for (const QString& key : file.ReadSection("Body")) {
        const QString value = file.ReadString("Body", key, QString());
        // Split at the first bar only, as a row's text has bars between its cells: "Row|甲|乙" gives
        // the kind "Row" and the text "甲|乙". Without a bar, left(-1) returns the whole value, so
        // "Blank" is a kind with empty text.
        const qsizetype bar = value.indexOf('|');
        description.body.push_back({value.left(bar).trimmed(), bar < 0 ? QString() : value.mid(bar + 1)});
    }
}

}  // namespace

// Names are tried before numbers and must match exactly. "小四" gives 12 and "10.5" gives 10.5,
// while "0.5" lies below the range and gives nothing, as does text that is no number.
std::optional<double> ParseTypeSize(const QString& text)
{
    for (const auto& [name, points] : kSizeNames)
        if (text == QString::fromUtf8(name))
            return points;
    bool ok = false;
    const double points = text.toDouble(&ok);
    if (ok && points >= 1 && points <= 1638)
        return points;
    return std::nullopt;
}

StyleDescription ReadDescription(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw DescriptionError(path.toStdString() + ": no such description");
    const TKxIniFile file(path);
    StyleDescription description;
    // An empty or absent Styles key means that the file holds its own styles.
    const QString styles = file.ReadString("Document", "Styles", QString());
    if (styles.isEmpty()) {
        ReadStyles(file, description);
    } else {
        // A document takes its styles from a style description; that one's own
        // [Document] Styles, if any, is not followed.
        const QString stylesPath = QFileInfo(path).dir().filePath(styles);
        if (!QFileInfo(stylesPath).isFile())
            throw DescriptionError(path.toStdString() + ": [Document] Styles names no file: " + styles.toStdString());
        // The temporary file object lives until this call returns, which is long enough for the
        // readers that refer to it. A [Body] in the style description is not read.
        ReadStyles(TKxIniFile(stylesPath), description);
        // The document's own name wins; the name found with the styles is only the fallback.
        description.name = file.ReadString("Document", "Name", description.name);
    }
    ReadBody(file, description);
    return description;
}

}  // namespace praxel::styles
