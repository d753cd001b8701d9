/*
 * Turns the lists of a numbering part into the labels shown with paragraphs. The constructor
 * copies the w:num lists, with the levels of their templates, into lists_, which later calls only
 * read; the counting state sits in counters_ and listsSeen_. StoryListLabels walks a story's
 * units, asks the resolver for a paragraph's list and level and hands them to Next, which advances
 * the count and fills the level's text through FormatNumber. A label depends on what was counted
 * before it, so a walk begins with Restart and goes in reading order.
 */
#include "wordproc/model/ListNumbering.h"

#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Text.h"

#include <algorithm>
#include <cstdlib>

namespace praxel::wordproc::model {

namespace {


// A missing value and an empty one both give the fallback, so only text with something in it
// reaches xml::Number.
int IntOf(const std::optional<std::string>& value, int fallback)
{
    return value && !value->empty() ? xml::Number(*value) : fallback;
}

// Takes the largest numeral that still fits, again and again. The subtractive pairs stand in the
// table between the plain ones, so 1994 gives m, cm, xc, iv without a special case. Zero or less
// would give empty text; FormatNumber turns such numbers away first.
QString Roman(int number)
{
    static const std::pair<int, const char*> kNumerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                             {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                             {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                             {1, "i"}};
    QString text;
    for (const auto& [value, numeral] : kNumerals)
        for (; number >= value; number -= value)
            text += QLatin1String(numeral);
    return text;
}

// The letter repeats rather than counting like spreadsheet columns: for 28, 27 % 26 = 1 picks b
// and 27 / 26 + 1 = 2 doubles it, giving bb. Needs a number of at least 1.
QString Letters(int number)
{
    // a .. z, then aa .. zz as the word processor counts on.
    const int letter = (number - 1) % 26;
    const int repeat = (number - 1) / 26 + 1;
    return QString(repeat, QChar('a' + letter));
}

// The characters of one way of writing numbers in Chinese words.
struct ChineseNumerals {
    // Indexed by the digit's value, so digits[7] is 七.
    const char16_t* digits;  // 零 .. 九
    char16_t ten, hundred;
    bool bareTen;  // 10 .. 19 written 十 .. 十九 rather than 一十 .. 一十九
};

constexpr ChineseNumerals kCounting{u"零一二三四五六七八九", u'十', u'百', true};
constexpr ChineseNumerals kLegalSimplified{u"零壹贰叁肆伍陆柒捌玖", u'拾', u'佰', false};
constexpr ChineseNumerals kLegalTraditional{u"零壹貳參肆伍陸柒捌玖", u'拾', u'佰', false};

// Numbers up to 999 in words; larger ones in digits.
QString ChineseNumber(int number, const ChineseNumerals& numerals, bool bareTen)
{
    // The index must be 0 .. 9. The branches below see to that for numbers that are not negative,
    // and FormatNumber passes only positive ones.
    const auto digit = [&](int value) { return QString(QChar(numerals.digits[value])); };
    if (number < 10)
        return digit(number);
    if (number < 100) {
        const int tens = number / 10;
        const int ones = number % 10;
        // 15 becomes 十五 in the counting set and 壹拾伍 in the legal ones; 20 becomes 二十, as a zero in
        // the ones place is not written.
        return (tens == 1 && bareTen ? QString() : digit(tens)) + QChar(numerals.ten) + (ones ? digit(ones) : QString());
    }
    if (number < 1000) {
        const int rest = number % 100;
        QString text = digit(number / 100) + QChar(numerals.hundred);
        if (rest == 0)
            return text;
        // A skipped tens place is spoken as one zero: 105 is 一百零五.
        if (rest < 10)
            return text + digit(0) + digit(rest);
        return text + ChineseNumber(rest, numerals, false);  // 一百一十, never 一百十
    }
    return QString::number(number);
}

// Entry for a whole number, which follows the set's own habit for 10 .. 19. The recursion above
// calls the other overload, because a remainder after the hundreds keeps its 一.
QString ChineseNumber(int number, const ChineseNumerals& numerals)
{
    return ChineseNumber(number, numerals, numerals.bareTen);
}

// Symbol fonts' private-use bullets, shown with the characters they look like.
QString BulletText(const QString& text)
{
    QString shown;
    for (QChar c : text) {
        switch (c.unicode()) {
        case 0xF0B7: shown += QChar(0x2022); break;
        case 0xF06C: shown += QChar(0x25CF); break;
        case 0xF0A7: shown += QChar(0x25AA); break;
        case 0xF06E: shown += QChar(0x25A0); break;
        case 0xF075: shown += QChar(0x25C6); break;
        case 0xF0D8: shown += QChar(0x27A2); break;
        case 0xF0FC: shown += QChar(0x2713); break;
        case 0xF06F: shown += QChar(0x25A1); break;
        // Codes of the symbol range without a match above still show as a plain bullet, since they
        // have no agreed meaning outside their font. Characters outside the range pass unchanged.
        default: shown += c.unicode() >= 0xF000 && c.unicode() <= 0xF0FF ? QChar(0x2022) : c;
        }
    }
    return shown;
}

}  // namespace

QString ListNumbering::FormatNumber(int number, const std::string& format)
{
    if (format == "none" || format == "bullet")
        return {};
    // The formats below index tables or compute characters from number - 1, so zero and negative
    // numbers, which a w:start or an override of 0 can bring, leave here as plain digits.
    if (number <= 0)
        return QString::number(number);
    if (format == "decimalZero")
        return number < 10 ? QStringLiteral("0") + QString::number(number) : QString::number(number);
    if (format == "upperRoman")
        return Roman(number).toUpper();
    if (format == "lowerRoman")
        return Roman(number);
    if (format == "upperLetter")
        return Letters(number).toUpper();
    if (format == "lowerLetter")
        return Letters(number);
    if (format == "chineseCounting" || format == "chineseCountingThousand" || format == "japaneseCounting" ||
        format == "taiwaneseCounting" || format == "taiwaneseCountingThousand")
        return ChineseNumber(number, kCounting);
    if (format == "chineseLegalSimplified")
        return ChineseNumber(number, kLegalSimplified);
    if (format == "ideographLegalTraditional")
        return ChineseNumber(number, kLegalTraditional);
    // The ten signs start over: 10 is 癸 and 11 is 甲 again. The twelve below do the same from 13.
    if (format == "ideographTraditional")
        return QString(QStringLiteral("甲乙丙丁戊己庚辛壬癸").at((number - 1) % 10));
    if (format == "ideographZodiac")
        return QString(QStringLiteral("子丑寅卯辰巳午未申酉戌亥").at((number - 1) % 12));
    // The circled numbers 1 .. 20 lie in one run from U+2460 to U+2473. Beyond 20 the run holds
    // other signs, so 21 falls through to plain digits.
    if ((format == "decimalEnclosedCircle" || format == "decimalEnclosedCircleChinese") && number <= 20)
        return QString(QChar(0x2460 + number - 1));
    if (format == "decimalFullWidth" || format == "decimalFullWidth2") {
        QString digits = QString::number(number);
        for (QChar& c : digits)
            c = QChar(0xFF10 + (c.unicode() - '0'));
        return digits;
    }
    // Formats without a branch above also end here, so an unknown word still gives a readable
    // number.
    return QString::number(number);
}

// Reads the part in two passes, templates before lists, so a list finds its levels whatever the
// order of the elements. When the part is absent or damaged, lists_ stays empty, Level answers
// null and Next gives empty labels.
ListNumbering::ListNumbering(Package& package, const std::string& mainPart)
{
    pugi::xml_node root;
    try {
        const auto part = Relationships(package, mainPart).TargetPartOfType(reltype::kNumbering);
        if (!part || !package.Has(*part))
            return;
        root = package.Xml(*part).document_element();
    } catch (const PackageError&) {
        return;  // a damaged numbering part: paragraphs show without labels
    }
    names_ = xml::WordXml(root);
    std::map<std::string, std::map<int, ListLevel>> abstracts;
    for (pugi::xml_node abstract : root.children()) {
        if (!names_.Is(abstract, "abstractNum"))
            continue;
        std::map<int, ListLevel>& levels = abstracts[names_.Value(abstract, "abstractNumId").value_or("")];
        for (pugi::xml_node lvl : abstract.children()) {
            if (!names_.Is(lvl, "lvl"))
                continue;
            ListLevel level;
            level.start = IntOf(names_.ChildVal(lvl, "start"), 1);
            level.format = names_.ChildVal(lvl, "numFmt").value_or("decimal");
            level.text = QString::fromUtf8(names_.ChildVal(lvl, "lvlText").value_or("").c_str());
            level.suffix = names_.ChildVal(lvl, "suff").value_or("tab");
            level.legal = OnOff(names_, names_.Child(lvl, "isLgl"));
            // A handle into the part's tree, not a copy: it is valid only as long as the package
            // keeps that tree.
            level.paragraphProperties = names_.Child(lvl, "pPr");
            // Clamping keeps the keys in 0 .. 8, the range of the Counters arrays. Next relies on
            // this, since it indexes them with a level that Level has found. Of two w:lvl with one
            // index the later wins.
            levels[std::clamp(IntOf(names_.Value(lvl, "ilvl"), 0), 0, 8)] = level;
        }
    }
    for (pugi::xml_node num : root.children()) {
        if (!names_.Is(num, "num"))
            continue;
        List list;
        list.abstractId = names_.ChildVal(num, "abstractNumId").value_or("");
        // An id no template has creates an empty entry here, which leaves the list without levels.
        list.levels = abstracts[list.abstractId];
        for (pugi::xml_node override : num.children()) {
            if (!names_.Is(override, "lvlOverride"))
                continue;
            const int level = std::clamp(IntOf(names_.Value(override, "ilvl"), 0), 0, 8);
            if (auto start = names_.ChildVal(override, "startOverride"))
                list.startOverrides[level] = IntOf(start, 1);
        }
        lists_[IntOf(names_.Value(num, "numId"), 0)] = std::move(list);
    }
}

const ListLevel* ListNumbering::Level(int numId, int level) const
{
    const auto list = lists_.find(numId);
    // List 0 is how a paragraph says it has no numbering, so it is refused even if the part
    // defines it.
    if (numId == 0 || list == lists_.end())
        return nullptr;
    const auto found = list->second.levels.find(level);
    return found == list->second.levels.end() ? nullptr : &found->second;
}

void ListNumbering::Restart()
{
    counters_.clear();
    listsSeen_.clear();
}

// Advances the count even when the label shows no number, as for bullets. A list or level that is
// not defined changes nothing and gives empty text.
QString ListNumbering::Next(int numId, int level)
{
    const ListLevel* own = Level(numId, level);
    if (!own)
        return {};
    // Cannot throw: Level has just found this list.
    const List& list = lists_.at(numId);
    Counters& counters = counters_[list.abstractId];
    if (listsSeen_.insert(numId).second) {
        // A list that restarts its numbering does so where it is first used.
        for (const auto& [overridden, start] : list.startOverrides) {
            // One below the start and marked as used, so that the increment below lands on it: a
            // start of 5 stores 4 and the first paragraph at that level reads 5.
            counters.value[overridden] = start - 1;
            counters.used[overridden] = true;
        }
    }
    counters.value[level] = counters.used[level] ? counters.value[level] + 1 : own->start;
    counters.used[level] = true;
    // A paragraph ends the counts beneath it: after 1, 1.1, 1.2 and 2, the next second-level
    // paragraph begins at its level's start again.
    for (int deeper = level + 1; deeper < 9; ++deeper)
        counters.used[deeper] = false;

    if (own->format == "bullet")
        return BulletText(own->text);
    QString label = own->text;
    // Only this level and those above it are filled in: at level 1 with counts 2 and 3, "%1.%2"
    // becomes "2.3".
    for (int shown = 0; shown <= level; ++shown) {
        const QString placeholder = QStringLiteral("%") + QString::number(shown + 1);
        if (!label.contains(placeholder))
            continue;
        const ListLevel* of = Level(numId, shown);
        // A higher level that has had no paragraph yet shows its start value. It is not marked as
        // used, so its own first paragraph still begins there.
        const int value = counters.used[shown] ? counters.value[shown] : (of ? of->start : 1);
        const std::string format = own->legal ? "decimal" : (of ? of->format : "decimal");
        label.replace(placeholder, FormatNumber(value, format));
    }
    return label;
}

std::vector<QString> StoryListLabels(Story& story, FormatResolver& formats, ListNumbering& numbering)
{
    // One entry per unit, so labels and units share an index; those skipped below keep an empty
    // label.
    std::vector<QString> labels(story.UnitCount());
    numbering.Restart();
    for (size_t i = 0; i < story.UnitCount(); ++i) {
        const StoryUnit& unit = story.Unit(i);
        if (unit.kind != StoryUnit::Kind::Paragraph)
            continue;
        const ParagraphLook look = formats.Paragraph(story.Names(), unit.node);
        if (look.numId != 0)
            labels[i] = numbering.Next(look.numId, look.level);
    }
    return labels;
}

}  // namespace praxel::wordproc::model
