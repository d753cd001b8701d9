/*
 * Translates names and values from the .docx vocabulary to the 2003 one, by table lookup and
 * without state. PropertyName is a filter: an element in neither property table has no 2003 form
 * and its caller drops it. AttributeName works the other way round, letting unlisted names through
 * and refusing only theme attributes. AttributeValue comes last, because its tables are keyed by
 * the 2003 names the other two produce.
 */
#include "wordproc/xml2003/Vocabulary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>

namespace praxel::wordproc::xml2003 {

namespace {

// Properties under the same name in both formats.
const std::set<std::string_view> kSameProperties = {
    // run
    "rStyle", "rFonts", "b", "i", "caps", "smallCaps", "strike", "dstrike", "outline", "shadow", "emboss",
    "imprint", "noProof", "snapToGrid", "vanish", "webHidden", "color", "spacing", "w", "kern", "position", "sz",
    "highlight", "u", "effect", "bdr", "shd", "fitText", "vertAlign", "rtl", "cs", "em", "lang",
    // paragraph
    "pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl", "ilvl",
    "suppressLineNumbers", "pBdr", "tabs", "tab", "suppressAutoHyphens", "kinsoku", "wordWrap", "overflowPunct",
    "topLinePunct", "autoSpaceDE", "autoSpaceDN", "bidi", "adjustRightInd", "ind", "jc", "textAlignment",
    "outlineLvl", "rPr",
    // borders and margins
    "top", "left", "bottom", "right", "between", "bar", "insideH", "insideV", "tl2br", "tr2bl",
    // table, row, cell
    "tblStyle", "tblpPr", "tblOverlap", "bidiVisual", "tblStyleRowBandSize", "tblStyleColBandSize", "tblW",
    "tblCellSpacing", "tblInd", "tblBorders", "tblLayout", "tblCellMar", "tblLook", "gridCol", "gridBefore",
    "gridAfter", "wBefore", "wAfter", "cantSplit", "trHeight", "tblHeader", "tcW", "gridSpan", "tcBorders",
    "noWrap", "tcMar", "tcFitText", "vAlign",
    // section
    "type", "pgSz", "pgMar", "paperSrc", "pgBorders", "lnNumType", "pgNumType", "cols", "col", "formProt",
    "noEndnote", "titlePg", "rtlGutter", "docGrid",
};

// Only names change here; a numId of 3 becomes an ilfo of 3. The start and end edges become left
// and right whatever the direction of the text.
const std::map<std::string_view, std::string_view> kRenamedProperties = {
    {"bCs", "b-cs"},      {"iCs", "i-cs"},         {"szCs", "sz-cs"},        {"numPr", "listPr"},
    {"numId", "ilfo"},    {"vMerge", "vmerge"},    {"hMerge", "hmerge"},     {"textDirection", "textFlow"},
    {"start", "left"},    {"end", "right"},
};

// Several names may meet in one, as start and left both end as left, so a caller copying
// attributes has to guard against duplicates.
const std::map<std::string_view, std::string_view> kRenamedAttributes = {
    {"eastAsia", "fareast"},     {"hAnsi", "h-ansi"},           {"firstLine", "first-line"},
    {"firstLineChars", "first-line-chars"}, {"leftChars", "left-chars"}, {"rightChars", "right-chars"},
    {"hangingChars", "hanging-chars"}, {"start", "left"},       {"end", "right"},
    {"startChars", "left-chars"}, {"endChars", "right-chars"},  {"beforeLines", "before-lines"},
    {"afterLines", "after-lines"}, {"beforeAutospacing", "before-autospacing"},
    {"afterAutospacing", "after-autospacing"}, {"lineRule", "line-rule"}, {"hRule", "h-rule"},
    {"linePitch", "line-pitch"},  {"charSpace", "char-space"},   {"countBy", "count-by"},
    {"chapStyle", "chap-style"},  {"chapSep", "chap-sep"},       {"hSpace", "h-space"},
    {"vSpace", "v-space"},        {"xAlign", "x-align"},         {"yAlign", "y-align"},
    {"hAnchor", "hanchor"},       {"vAnchor", "vanchor"},        {"dropCap", "drop-cap"},
    {"anchorLock", "anchor-lock"},
};

// The properties whose w:val is a choice among names, which the 2003 format hyphenates.
const std::set<std::string_view> kNamedValueProperties = {
    "u", "highlight", "em", "shd", "effect", "textFlow", "type", "textAlignment", "top", "left", "bottom",
    "right", "between", "bar", "insideH", "insideV", "tl2br", "tr2bl", "bdr", "vAlign",
};

// Other attributes whose values are names.
const std::set<std::pair<std::string_view, std::string_view>> kNamedValueAttributes = {
    {"docGrid", "type"}, {"pgNumType", "fmt"}, {"lnNumType", "restart"}, {"spacing", "line-rule"},
    {"trHeight", "h-rule"}, {"framePr", "h-rule"}, {"tab", "leader"}, {"br", "type"},
};

// Properties that are on unless their value says off.
const std::set<std::string_view> kOnOffProperties = {
    "b", "b-cs", "i", "i-cs", "caps", "smallCaps", "strike", "dstrike", "outline", "shadow", "emboss", "imprint",
    "noProof", "snapToGrid", "vanish", "webHidden", "rtl", "cs", "keepNext", "keepLines", "pageBreakBefore",
    "widowControl", "suppressLineNumbers", "suppressAutoHyphens", "kinsoku", "wordWrap", "overflowPunct",
    "topLinePunct", "autoSpaceDE", "autoSpaceDN", "bidi", "adjustRightInd", "bidiVisual", "cantSplit",
    "tblHeader", "noWrap", "tcFitText", "noEndnote", "titlePg", "rtlGutter", "formProt",
};

// The list number formats in the order of their numbers (w:nfc 0, 1, ...).
constexpr std::array<std::string_view, 45> kNumberFormats = {
    "decimal", "upperRoman", "lowerRoman", "upperLetter", "lowerLetter", "ordinal", "cardinalText",
    "ordinalText", "hex", "chicago", "ideographDigital", "japaneseCounting", "aiueo", "iroha",
    "decimalFullWidth", "decimalHalfWidth", "japaneseLegal", "japaneseDigitalTenThousand",
    "decimalEnclosedCircle", "decimalFullWidth2", "aiueoFullWidth", "irohaFullWidth", "decimalZero", "bullet",
    "ganada", "chosung", "decimalEnclosedFullstop", "decimalEnclosedParen", "decimalEnclosedCircleChinese",
    "ideographEnclosedCircle", "ideographTraditional", "ideographZodiac", "ideographZodiacTraditional",
    "taiwaneseCounting", "ideographLegalTraditional", "taiwaneseCountingThousand", "taiwaneseDigital",
    "chineseCounting", "chineseLegalSimplified", "chineseCountingThousand", "chineseNotImpl", "koreanDigital",
    "koreanCounting", "koreanLegal", "koreanDigital2",
};
// Given for "none", which has no place in the table above.
constexpr int kNoNumber = 255;

std::string OnOff(const std::string& value)
{
    // Anything not plainly off counts as on, including an empty value. A property with no value at
    // all never gets here: with no attribute to copy it is written bare.
    return value == "0" || value == "false" || value == "off" ? "off" : "on";
}

}  // namespace

std::optional<std::string_view> PropertyName(std::string_view local)
{
    // The view returned points into the table, not into the argument, so it stays valid after the
    // caller's string is gone.
    if (const auto same = kSameProperties.find(local); same != kSameProperties.end())
        return *same;
    if (const auto renamed = kRenamedProperties.find(local); renamed != kRenamedProperties.end())
        return renamed->second;
    return std::nullopt;
}

std::string AttributeName(std::string_view local)
{
    // The 2003 format has no themes. "cstheme" needs its own test because its lower-case ending
    // escapes the first one. Dropping these leaves the literal value beside them: a color with
    // val="4472C4" and themeColor="accent1" keeps just its val.
    if (local.ends_with("Theme") || local.starts_with("theme") || local == "cstheme")
        return {};
    if (const auto renamed = kRenamedAttributes.find(local); renamed != kRenamedAttributes.end())
        return std::string(renamed->second);
    return std::string(local);
}

std::string AttributeValue(std::string_view element2003, std::string_view attribute2003, const std::string& value)
{
    // Both arguments must be 2003 names: spacing with "line-rule" turns "atLeast" into "at-least",
    // while "lineRule" would find no entry and leave the value as it was.
    if (attribute2003 != "val")
        return kNamedValueAttributes.contains({element2003, attribute2003}) ? Hyphenated(value) : value;
    if (kOnOffProperties.contains(element2003))
        return OnOff(value);
    // Alignment follows the same rule as the edges: start is written as left and end as right, and
    // other values pass unchanged.
    if (element2003 == "jc" || element2003 == "lvlJc")
        return value == "start" ? "left" : value == "end" ? "right" : value;
    // Tab stops also rename "num" to "list". Their leader is a separate attribute and was dealt
    // with above.
    if (element2003 == "tab")
        return value == "start" ? "left" : value == "end" ? "right" : value == "num" ? "list" : value;
    // The 2003 format numbers the list formats instead of naming them.
    if (element2003 == "nfc")
        return std::to_string(NumberFormatCode(value));
    // Hyphenation is limited to listed elements because other values may be identifiers: a pStyle
    // of "Heading1" would become "-heading1" and no longer match its style.
    return kNamedValueProperties.contains(element2003) ? Hyphenated(value) : value;
}

int NumberFormatCode(std::string_view numFmt)
{
    if (numFmt == "none")
        return kNoNumber;
    const auto found = std::find(kNumberFormats.begin(), kNumberFormats.end(), numFmt);
    // The position in the array is the code, so its order must not change: "upperRoman" gives 1
    // and "bullet" 23. A format not listed falls back to 0, decimal.
    return found == kNumberFormats.end() ? 0 : static_cast<int>(found - kNumberFormats.begin());
}

std::string Hyphenated(std::string_view camel)
{
    std::string hyphenated;
    for (const char c : camel) {
        // Every capital gets its own hyphen, even a first one: "dotDotDash" becomes
        // "dot-dot-dash". The cast matters because isupper is undefined for negative values, which
        // bytes of non-ASCII text can have where char is signed.
        if (std::isupper(static_cast<unsigned char>(c))) {
            hyphenated += '-';
            hyphenated += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            hyphenated += c;
        }
    }
    return hyphenated;
}

}  // namespace praxel::wordproc::xml2003
