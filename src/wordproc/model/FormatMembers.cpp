/*
 * Maps the word processor's formatting members, such as Bold or LeftIndent, to the XML attributes
 * and elements that hold them. Each member is a name, a kind and two functions: one reads a value
 * through a chain of property layers, the other writes it through a PropertyWriter. Small
 * factories build the common sorts of member, and four tables list them for fonts, paragraphs,
 * shading and page setup. A caller picks a table, looks a name up with FindFormatMember and then
 * runs the reader or writer it finds. Writers refuse values they cannot express by throwing
 * std::invalid_argument.
 */
#include "wordproc/model/FormatMembers.h"

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace praxel::wordproc::model {

namespace {

using Kind = FormatValue::Kind;
using Choices = std::vector<std::pair<std::string, int>>;

// Reading gives -1 for on, but the toggle writers take any nonzero number as on.
constexpr int kOn = -1;
constexpr int kOff = 0;

// Missing, empty, unparsable and out-of-range text all give the fallback, so a malformed attribute
// does not stop a member from being read.
double Number(const std::optional<std::string>& text, double fallback)
{
    if (!text || text->empty())
        return fallback;
    try {
        return std::stod(*text);
    } catch (const std::exception&) {
        return fallback;
    }
}

// The scaled attributes are written as whole numbers; halves round away from zero.
std::string Rounded(double value)
{
    return std::to_string(std::lround(value));
}

FormatValue OnOff(bool on)
{
    return FormatValue::Integer(on ? kOn : kOff);
}

// ---- Member factories

// An on/off element (w:b); defaultOn when no layer sets it.
FormatMember Toggle(const char* name, const char* element, bool defaultOn = false)
{
    return {name, Kind::Integer,
            [=](const PropertyChain& chain) { return OnOff(chain.Toggle(element).value_or(defaultOn)); },
            [=](PropertyWriter& writer, const FormatValue& value) { writer.SetToggle(element, value.number != 0); }};
}

// A member that is on when an on/off element is off (Hyphenation and w:suppressAutoHyphens).
FormatMember InvertedToggle(const char* name, const char* element, bool elementDefaultOn)
{
    // elementDefaultOn describes the element, not the member. With w:snapToGrid on by default, a
    // document that says nothing reads DisableCharacterSpaceGrid as off; with
    // w:suppressAutoHyphens off by default, Hyphenation reads as on.
    return {name, Kind::Integer,
            [=](const PropertyChain& chain) { return OnOff(!chain.Toggle(element).value_or(elementDefaultOn)); },
            [=](PropertyWriter& writer, const FormatValue& value) { writer.SetToggle(element, value.number == 0); }};
}

// An on/off attribute (w:spacing/@w:afterAutospacing).
FormatMember AttributeToggle(const char* name, const char* element, const char* attribute)
{
    return {name, Kind::Integer,
            [=](const PropertyChain& chain) {
                // An attribute that no layer sets reads as off.
                const auto value = chain.Attribute(element, attribute);
                return OnOff(value && IsOn(value));
            },
            [=](PropertyWriter& writer, const FormatValue& value) {
                writer.SetAttribute(element, attribute, value.number != 0 ? "1" : "0");
            }};
}

// A number attribute stored as value × scale (twips are points × 20).
FormatMember Scaled(const char* name, Kind kind, const char* element, const char* attribute, double scale,
                    double fallback)
{
    // The functions outlive this call, so they capture copies. The names are copied as pointers
    // only and must be string literals or otherwise last as long as the member.
    return {name, kind,
            [=](const PropertyChain& chain) {
                // The fallback is in the member's unit and is scaled up first, so that the
                // division brings it back: a top margin of 72 becomes 1440 and then 72 again.
                const double value = Number(chain.Attribute(element, attribute), fallback * scale) / scale;
                return FormatValue{kind, value, {}};
            },
            [=](PropertyWriter& writer, const FormatValue& value) {
                // Values settle on the nearest stored unit. A size of 10.25 points is 20.5 half
                // points, is written as 21 and reads back as 10.5.
                writer.SetAttribute(element, attribute, Rounded(value.number * scale));
            }};
}

// An attribute holding one of a set of words, read as the number of the word.
FormatMember Choice(const char* name, const char* element, const char* attribute, Choices choices, int fallback)
{
    return {name, Kind::Integer,
            [=](const PropertyChain& chain) {
                // An unknown word is treated like a missing one and gives the fallback.
                const auto word = chain.Attribute(element, attribute);
                if (word)
                    for (const auto& [text, number] : choices)
                        if (text == *word)
                            return FormatValue::Integer(number);
                return FormatValue::Integer(fallback);
            },
            [=](PropertyWriter& writer, const FormatValue& value) {
                // Where several words share a number, the first in the list is the one written, so
                // the order of the choices matters: alignment 0 is written as "left", not "start".
                // The number must match exactly; 1.5 matches nothing and ends in the exception.
                for (const auto& [text, number] : choices) {
                    if (number == value.number) {
                        writer.SetAttribute(element, attribute, text);
                        return;
                    }
                }
                throw std::invalid_argument(std::string(name) + " takes no value " + Rounded(value.number) + ".");
            }};
}

FormatMember Color(const char* name, const char* element, const char* attribute)
{
    return {name, Kind::Integer,
            [=](const PropertyChain& chain) { return FormatValue::Integer(ColorFromHex(chain.Attribute(element, attribute))); },
            [=](PropertyWriter& writer, const FormatValue& value) {
                // HexFromColor throws for numbers outside the range it can write, before the
                // attribute is touched.
                writer.SetAttribute(element, attribute, HexFromColor(static_cast<int>(value.number)));
            }};
}

// The standard colours of the word processor's colour index, 1 to 16 (0 is automatic).
constexpr const char* kIndexedColors[] = {"000000", "0000FF", "00FFFF", "00FF00", "FF00FF", "FF0000",
                                          "FFFF00", "FFFFFF", "000080", "008080", "008000", "800080",
                                          "800000", "808000", "808080", "C0C0C0"};

FormatMember ColorIndex(const char* name, const char* element, const char* attribute)
{
    return {name, Kind::Integer,
            [=](const PropertyChain& chain) {
                const auto hex = chain.Attribute(element, attribute);
                // No colour and "auto" both read as index 0.
                if (!hex || *hex == "auto")
                    return FormatValue::Integer(0);
                // The table counts from 0 and the member from 1: "ff0000" is found at position 5
                // and reads as 6.
                for (int index = 0; index < 16; ++index)
                    if (QString::fromStdString(*hex).compare(kIndexedColors[index], Qt::CaseInsensitive) == 0)
                        return FormatValue::Integer(index + 1);
                // A colour outside the sixteen has no index, which is different from automatic.
                return FormatValue::Integer(kUndefined);
            },
            [=](PropertyWriter& writer, const FormatValue& value) {
                const int index = static_cast<int>(value.number);
                if (index < 0 || index > 16)
                    throw std::invalid_argument(std::string(name) + " takes no value " + Rounded(value.number) + ".");
                writer.SetAttribute(element, attribute, index == 0 ? "auto" : kIndexedColors[index - 1]);
            }};
}

// A typeface of w:rFonts (ascii, hAnsi, eastAsia): the first layer that names it, by name
// or through the theme. Writing names it directly; Name writes the Latin faces.
QString ReadFace(const PropertyChain& chain, const std::string& attribute)
{
    // A layer whose w:rFonts lacks this particular face is passed over, so the East Asian face can
    // come from a style while the Latin one is set directly.
    for (const PropertyLayer& layer : chain.Layers()) {
        pugi::xml_node fonts = layer.names.Child(layer.properties, "rFonts");
        if (!fonts)
            continue;
        if (const auto theme = layer.names.Value(fonts, attribute + "Theme"))
            return chain.ThemeFont(*theme);
        if (const auto face = layer.names.Value(fonts, attribute))
            return QString::fromStdString(*face);
    }
    return {};
}

void WriteFace(PropertyWriter& writer, const std::string& attribute, const QString& face)
{
    // ReadFace looks at the theme reference first. Left in place, it would hide the typeface
    // written next.
    writer.RemoveAttribute("rFonts", attribute + "Theme");
    writer.SetAttribute("rFonts", attribute, face.toStdString());
}

FormatMember Face(const char* name, std::vector<std::string> attributes)
{
    // Only the first attribute is read, while all of them are written: Name reads ascii and sets
    // both ascii and hAnsi.
    return {name, Kind::Text,
            [=](const PropertyChain& chain) { return FormatValue::Text(ReadFace(chain, attributes.front())); },
            [=](PropertyWriter& writer, const FormatValue& value) {
                for (const std::string& attribute : attributes)
                    WriteFace(writer, attribute, value.text);
            }};
}

// Superscript and subscript share w:vertAlign.
FormatMember VerticalAlign(const char* name, const char* word)
{
    // With a single attribute behind both members, switching one on switches the other off.
    return {name, Kind::Integer,
            [=](const PropertyChain& chain) { return OnOff(chain.Attribute("vertAlign", "val") == word); },
            [=](PropertyWriter& writer, const FormatValue& value) {
                if (value.number != 0)
                    writer.SetAttribute("vertAlign", "val", word);
                else if (writer.Names().Value(writer.Existing("vertAlign"), "val") == word)
                    writer.SetAttribute("vertAlign", "val", "baseline");
            }};
}

// The first-line indent: w:firstLine, or a hanging indent read as negative (twips, or in
// hundredths of a character with suffix "Chars"). Indents in characters win over those in
// twips, so writing one in points sets the one in characters to 0.
FormatMember FirstLine(const char* name, const std::string& suffix, double scale)
{
    return {name, Kind::Real,
            [=](const PropertyChain& chain) {
                // Both forms are looked for in one layer before moving to the next. A first-line
                // indent set directly thus beats a hanging indent from a style, which two separate
                // searches through the chain could not decide.
                for (const PropertyLayer& layer : chain.Layers()) {
                    pugi::xml_node indent = layer.names.Child(layer.properties, "ind");
                    if (const auto first = layer.names.Value(indent, "firstLine" + suffix))
                        return FormatValue::Real(Number(first, 0) / scale);
                    if (const auto hanging = layer.names.Value(indent, "hanging" + suffix))
                        return FormatValue::Real(-Number(hanging, 0) / scale);
                }
                return FormatValue::Real(0);
            },
            [=](PropertyWriter& writer, const FormatValue& value) {
                // The sign picks the attribute and the magnitude is stored. For example, -21
                // points × 20 gives -420, which becomes hanging="420". Zero is written as
                // firstLine="0", so that it overrides an inherited indent.
                const long amount = std::lround(value.number * scale);
                const bool hanging = amount < 0;
                // The opposite attribute goes first; the element should not hold both forms, as
                // the reader would take firstLine and miss the hanging one.
                writer.RemoveAttribute("ind", (hanging ? "firstLine" : "hanging") + suffix);
                writer.SetAttribute("ind", (hanging ? "hanging" : "firstLine") + suffix, std::to_string(std::labs(amount)));
                if (suffix.empty()) {
                    writer.RemoveAttribute("ind", hanging ? "firstLineChars" : "hangingChars");
                    // An explicit 0 is needed here. With the attribute merely removed, a character
                    // indent from a style could still win over the twips just written.
                    writer.SetAttribute("ind", hanging ? "hangingChars" : "firstLineChars", "0");
                }
            }};
}

// A side indent in points (w:left, or w:start as newer files write it); see FirstLine.
FormatMember SideIndent(const char* name, const std::string& side, const std::string& logicalSide)
{
    return {name, Kind::Real,
            [=](const PropertyChain& chain) {
                const auto twips = chain.Attribute("ind", side);
                return FormatValue::Real(Number(twips ? twips : chain.Attribute("ind", logicalSide), 0) / 20);
            },
            [=](PropertyWriter& writer, const FormatValue& value) {
                // The same side under its other name is removed so that the element keeps one
                // value for it.
                writer.RemoveAttribute("ind", logicalSide);
                writer.SetAttribute("ind", side, Rounded(value.number * 20));
                // FormatResolver::ApplyParagraph takes this 0 as "no indent in characters";
                // without it an inherited leftChars or rightChars would go on overriding the new
                // value.
                writer.SetAttribute("ind", side + "Chars", "0");
            }};
}

// Line spacing: w:spacing/@w:line in 240ths of a line (rule auto) or in twips (exact, at
// least), read in points as the word processor does (single spacing is 12 points).
constexpr int kSingle = 0, kOneAndHalf = 1, kDouble = 2, kAtLeast = 3, kExactly = 4, kMultiple = 5;

struct LineSetting {
    double line = 240;
    std::string rule = "auto";
};

LineSetting ReadLine(const PropertyChain& chain)
{
    // The line and its rule come from the same layer, because the number means nothing without its
    // rule: 240 is one line under auto but 12 points under exact. A layer that has a rule but no
    // line is passed over.
    for (const PropertyLayer& layer : chain.Layers()) {
        pugi::xml_node spacing = layer.names.Child(layer.properties, "spacing");
        if (const auto line = layer.names.Value(spacing, "line"))
            return {Number(line, 240), layer.names.Value(spacing, "lineRule").value_or("auto")};
    }
    return {};
}

int LineRule(const LineSetting& setting)
{
    // The rule is tested before the number: 240 under "exact" is a fixed height, not single
    // spacing.
    if (setting.rule == "exact")
        return kExactly;
    if (setting.rule == "atLeast")
        return kAtLeast;
    if (setting.line == 240)
        return kSingle;
    if (setting.line == 360)
        return kOneAndHalf;
    return setting.line == 480 ? kDouble : kMultiple;
}

FormatMember LineSpacing()
{
    // The division by 20 serves all the rules. Single spacing, 240, reads as 12 points and one and
    // a half lines, 360, as 18.
    return {"LineSpacing", Kind::Real,
            [](const PropertyChain& chain) { return FormatValue::Real(ReadLine(chain).line / 20); },
            [](PropertyWriter& writer, const FormatValue& value) {
                if (value.number <= 0)
                    throw std::invalid_argument("LineSpacing must be above 0.");
                // Only the number is written and the rule stays as it is. Under auto, 18 points is
                // stored as 360 and LineSpacingRule then reads it as one and a half lines.
                writer.SetAttribute("spacing", "line", Rounded(value.number * 20));
            }};
}

FormatMember LineSpacingRule()
{
    return {"LineSpacingRule", Kind::Integer,
            [](const PropertyChain& chain) { return FormatValue::Integer(LineRule(ReadLine(chain))); },
            [](PropertyWriter& writer, const FormatValue& value) {
                const int rule = static_cast<int>(value.number);
                static const char* const kLines[] = {"240", "360", "480"};
                // The first three rules are fixed amounts and set both attributes. They double as
                // indexes into kLines, so their values must stay 0, 1 and 2.
                if (rule >= kSingle && rule <= kDouble) {
                    writer.SetAttribute("spacing", "line", kLines[rule]);
                    writer.SetAttribute("spacing", "lineRule", "auto");
                    return;
                }
                if (rule < kAtLeast || rule > kMultiple)
                    throw std::invalid_argument("LineSpacingRule takes no value " + Rounded(value.number) + ".");
                // ReadLine ignores a rule without a line beside it, so one of 240 is supplied
                // where the element has none; an existing line is kept.
                if (!writer.Names().Value(writer.Existing("spacing"), "line"))
                    writer.SetAttribute("spacing", "line", "240");
                writer.SetAttribute("spacing", "lineRule", rule == kAtLeast ? "atLeast" : rule == kExactly ? "exact" : "auto");
            }};
}

// Outline levels 1 to 9, and 10 for body text (w:outlineLvl counts from 0; 9 is body text).
FormatMember OutlineLevel()
{
    constexpr int kBodyText = 10;
    return {"OutlineLevel", Kind::Integer,
            [](const PropertyChain& chain) {
                // The fallback is the stored form of body text, 9. Stored 0 to 8 read as 1 to 9,
                // and everything else reads as 10.
                const double level = Number(chain.Attribute("outlineLvl", "val"), kBodyText - 1);
                return FormatValue::Integer(level >= 0 && level <= 8 ? level + 1 : kBodyText);
            },
            [](PropertyWriter& writer, const FormatValue& value) {
                const int level = static_cast<int>(value.number);
                if (level < 1 || level > kBodyText)
                    throw std::invalid_argument("OutlineLevel takes 1 to 10.");
                writer.SetAttribute("outlineLvl", "val", std::to_string(level - 1));
            }};
}

// Right-to-left paragraphs read as 0, left-to-right as 1.
FormatMember ReadingOrder()
{
    return {"ReadingOrder", Kind::Integer,
            [](const PropertyChain& chain) { return FormatValue::Integer(chain.Toggle("bidi").value_or(false) ? 0 : 1); },
            [](PropertyWriter& writer, const FormatValue& value) { writer.SetToggle("bidi", value.number == 0); }};
}

// ---- Page setup

struct Paper {
    // The value the PaperSize member reads and takes for this paper.
    int number;
    int width;  // twips, portrait
    int height;
};

// Width is the shorter side in each entry, which the size matching in PaperSize relies on.
constexpr Paper kPapers[] = {{2, 12240, 15840}, {4, 12240, 20160}, {5, 10440, 15120}, {6, 16838, 23811},
                             {7, 11906, 16838}, {9, 8391, 11906},   {10, 14570, 20636}, {11, 10318, 14570}};
constexpr int kPaperCustom = 41;
constexpr int kA4Width = 11906, kA4Height = 16838;

bool Landscape(const PropertyChain& chain)
{
    return chain.Attribute("pgSz", "orient") == "landscape";
}

FormatMember Orientation()
{
    return {"Orientation", Kind::Integer,
            [](const PropertyChain& chain) { return FormatValue::Integer(Landscape(chain) ? 1 : 0); },
            [](PropertyWriter& writer, const FormatValue& value) {
                const bool landscape = value.number != 0;
                const xml::WordXml& names = writer.Names();
                pugi::xml_node size = writer.Element("pgSz");
                // Stops a page that already lies the requested way from being turned a second
                // time.
                if ((names.Value(size, "orient") == "landscape") == landscape)
                    return;
                // The page turns: its width and height change places.
                const std::string width = names.Value(size, "w").value_or(std::to_string(kA4Width));
                // Both sizes are copied before either is written, as the swap needs the old ones.
                // A missing size counts as A4: 11906 by 16838 becomes 16838 by 11906.
                const std::string height = names.Value(size, "h").value_or(std::to_string(kA4Height));
                names.SetValue(size, "w", height);
                names.SetValue(size, "h", width);
                if (landscape)
                    names.SetValue(size, "orient", "landscape");
                else
                    names.RemoveAttr(size, "orient");
            }};
}

FormatMember PaperSize()
{
    return {"PaperSize", Kind::Integer,
            [](const PropertyChain& chain) {
                const double width = Number(chain.Attribute("pgSz", "w"), kA4Width);
                const double height = Number(chain.Attribute("pgSz", "h"), kA4Height);
                // Comparing the shorter and longer sides makes the match independent of
                // orientation: a page of 16838 by 11906 is still paper 7.
                const double shorter = std::min(width, height), longer = std::max(width, height);
                // One point, to allow for sizes rounded differently. The papers in the table lie
                // further apart than this, so no page fits two of them.
                constexpr double kTolerance = 20;
                for (const Paper& paper : kPapers)
                    if (std::abs(shorter - paper.width) <= kTolerance && std::abs(longer - paper.height) <= kTolerance)
                        return FormatValue::Integer(paper.number);
                return FormatValue::Integer(kPaperCustom);
            },
            [](PropertyWriter& writer, const FormatValue& value) {
                // Custom carries no measurements, so the page keeps its size; PageWidth and
                // PageHeight are the members that set one.
                if (value.number == kPaperCustom)
                    return;
                for (const Paper& paper : kPapers) {
                    if (paper.number != value.number)
                        continue;
                    const xml::WordXml& names = writer.Names();
                    pugi::xml_node size = writer.Element("pgSz");
                    const bool landscape = names.Value(size, "orient") == "landscape";
                    // The orientation stays, and so a landscape page gets the paper's longer side
                    // as its width.
                    names.SetValue(size, "w", std::to_string(landscape ? paper.height : paper.width));
                    names.SetValue(size, "h", std::to_string(landscape ? paper.width : paper.height));
                    // A paper code left here would still refer to the former paper.
                    names.RemoveAttr(size, "code");
                    return;
                }
                throw std::invalid_argument("PaperSize takes no value " + Rounded(value.number) + ".");
            }};
}

}  // namespace

// The hex text runs red, green, blue, while the number holds red in its lowest byte: "FF0000"
// gives 255 and "0000FF" gives 16711680. Missing text, "auto" and anything else that is not six
// characters of hexadecimal give automatic.
int ColorFromHex(const std::optional<std::string>& hex)
{
    if (!hex || hex->size() != 6)
        return kColorAutomatic;
    bool ok = false;
    const int rgb = QString::fromStdString(*hex).toInt(&ok, 16);
    if (!ok)
        return kColorAutomatic;
    const int red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    return red | (green << 8) | (blue << 16);
}

// The reverse of ColorFromHex: 255 becomes "FF0000".
std::string HexFromColor(int color)
{
    if (color == kColorAutomatic)
        return "auto";
    // Automatic has been dealt with above, so what remains must fit in three bytes.
    if (color < 0 || color > 0xFFFFFF)
        throw std::invalid_argument("The colour " + std::to_string(color) + " is not one the word processor writes.");
    const int red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
    // Each part is padded to two digits; without the zeros the text would not have the six
    // characters that readers of it expect.
    return QStringLiteral("%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper()
        .toStdString();
}

// The table is built on the first call and shared afterwards. Sizes, positions and kerning are
// stored in half points, hence their scale of 2, while spacing is in twips. StrikeThrough and
// DoubleStrikeThrough are separate elements here, although RunLook folds them into one flag.
FormatMembers FontMembers()
{
    static const std::vector<FormatMember> members = {
        Toggle("Italic", "i"),
        Toggle("Bold", "b"),
        Face("NameFarEast", {"eastAsia"}),
        Face("NameAscii", {"ascii"}),
        Face("NameOther", {"hAnsi"}),
        Face("Name", {"ascii", "hAnsi"}),
        Scaled("Size", Kind::Real, "sz", "val", 2, 10),
        Choice("Underline", "u", "val",
               {{"none", 0}, {"single", 1}, {"words", 2}, {"double", 3}, {"dotted", 4}, {"thick", 6}, {"dash", 7},
                {"dotDash", 9}, {"dotDotDash", 10}, {"wave", 11}, {"dottedHeavy", 20}, {"dashedHeavy", 23},
                {"dashDotHeavy", 25}, {"dashDotDotHeavy", 26}, {"wavyHeavy", 27}, {"dashLong", 39},
                {"wavyDouble", 43}, {"dashLongHeavy", 55}},
               0),
        Color("UnderlineColor", "u", "color"),
        Toggle("StrikeThrough", "strike"),
        Toggle("DoubleStrikeThrough", "dstrike"),
        Toggle("Outline", "outline"),
        Toggle("Emboss", "emboss"),
        Toggle("Shadow", "shadow"),
        Toggle("Hidden", "vanish"),
        Toggle("SmallCaps", "smallCaps"),
        Toggle("AllCaps", "caps"),
        Color("Color", "color", "val"),
        Toggle("Engrave", "imprint"),
        VerticalAlign("Superscript", "superscript"),
        VerticalAlign("Subscript", "subscript"),
        Scaled("Spacing", Kind::Real, "spacing", "val", 20, 0),
        Scaled("Scaling", Kind::Integer, "w", "val", 1, 100),
        Scaled("Position", Kind::Real, "position", "val", 2, 0),
        Scaled("Kerning", Kind::Real, "kern", "val", 2, 0),
        Choice("Animation", "effect", "val",
               {{"none", 0}, {"lights", 1}, {"blinkBackground", 2}, {"sparkle", 3}, {"antsBlack", 4},
                {"antsRed", 5}, {"shimmer", 6}},
               0),
        InvertedToggle("DisableCharacterSpaceGrid", "snapToGrid", true),
        Choice("EmphasisMark", "em", "val", {{"none", 0}, {"dot", 1}, {"comma", 2}, {"circle", 3}, {"underDot", 4}}, 0),
    };
    return members;
}

// A default of true marks elements that are on when no layer mentions them. Several members share
// one element: indents in points and in characters sit together on w:ind, and SpaceBefore,
// LineUnitBefore and SpaceBeforeAuto on w:spacing. Their scales are 20 per point and 100 per
// character or line, so a first-line indent of 2 characters is stored as 200.
FormatMembers ParagraphMembers()
{
    static const std::vector<FormatMember> members = {
        Toggle("AddSpaceBetweenFarEastAndAlpha", "autoSpaceDE", true),
        Toggle("AddSpaceBetweenFarEastAndDigit", "autoSpaceDN", true),
        Choice("Alignment", "jc", "val",
               {{"left", 0}, {"start", 0}, {"center", 1}, {"right", 2}, {"end", 2}, {"both", 3}, {"distribute", 4},
                {"mediumKashida", 5}, {"highKashida", 7}, {"lowKashida", 8}, {"thaiDistribute", 9}},
               0),
        Toggle("AutoAdjustRightIndent", "adjustRightInd", true),
        Choice("BaseLineAlignment", "textAlignment", "val",
               {{"top", 0}, {"center", 1}, {"baseline", 2}, {"bottom", 3}, {"auto", 4}}, 4),
        FirstLine("CharacterUnitFirstLineIndent", "Chars", 100),
        Scaled("CharacterUnitLeftIndent", Kind::Real, "ind", "leftChars", 100, 0),
        Scaled("CharacterUnitRightIndent", Kind::Real, "ind", "rightChars", 100, 0),
        InvertedToggle("DisableLineHeightGrid", "snapToGrid", true),
        Toggle("FarEastLineBreakControl", "kinsoku", true),
        FirstLine("FirstLineIndent", "", 20),
        Toggle("HalfWidthPunctuationOnTopOfLine", "topLinePunct"),
        Toggle("HangingPunctuation", "overflowPunct", true),
        InvertedToggle("Hyphenation", "suppressAutoHyphens", false),
        Toggle("KeepTogether", "keepLines"),
        Toggle("KeepWithNext", "keepNext"),
        SideIndent("LeftIndent", "left", "start"),
        LineSpacing(),
        LineSpacingRule(),
        Scaled("LineUnitAfter", Kind::Real, "spacing", "afterLines", 100, 0),
        Scaled("LineUnitBefore", Kind::Real, "spacing", "beforeLines", 100, 0),
        Toggle("NoLineNumber", "suppressLineNumbers"),
        OutlineLevel(),
        Toggle("PageBreakBefore", "pageBreakBefore"),
        ReadingOrder(),
        SideIndent("RightIndent", "right", "end"),
        Scaled("SpaceAfter", Kind::Real, "spacing", "after", 20, 0),
        AttributeToggle("SpaceAfterAuto", "spacing", "afterAutospacing"),
        Scaled("SpaceBefore", Kind::Real, "spacing", "before", 20, 0),
        AttributeToggle("SpaceBeforeAuto", "spacing", "beforeAutospacing"),
        Toggle("WidowControl", "widowControl", true),
        Toggle("WordWrap", "wordWrap", true),
    };
    return members;
}

// Each colour has two members over the same attribute, so writing one changes what the other
// reads. A fill of "FFFF00" reads as 65535 through the colour member and as 7 through the index.
// Texture 0 is written as "clear", the first of its two words.
FormatMembers ShadingMembers()
{
    static const std::vector<FormatMember> members = {
        Color("BackgroundPatternColor", "shd", "fill"),
        ColorIndex("BackgroundPatternColorIndex", "shd", "fill"),
        Color("ForegroundPatternColor", "shd", "color"),
        ColorIndex("ForegroundPatternColorIndex", "shd", "color"),
        Choice("Texture", "shd", "val",
               {{"clear", 0}, {"nil", 0}, {"solid", 1000}, {"pct5", 50}, {"pct10", 100}, {"pct12", 125},
                {"pct15", 150}, {"pct20", 200}, {"pct25", 250}, {"pct30", 300}, {"pct35", 350}, {"pct37", 375},
                {"pct40", 400}, {"pct45", 450}, {"pct50", 500}, {"pct55", 550}, {"pct60", 600}, {"pct62", 625},
                {"pct65", 650}, {"pct70", 700}, {"pct75", 750}, {"pct80", 800}, {"pct85", 850}, {"pct87", 875},
                {"pct90", 900}, {"pct95", 950}, {"horzStripe", -1}, {"vertStripe", -2}, {"reverseDiagStripe", -3},
                {"diagStripe", -4}, {"horzCross", -5}, {"diagCross", -6}, {"thinHorzStripe", -7},
                {"thinVertStripe", -8}, {"thinReverseDiagStripe", -9}, {"thinDiagStripe", -10},
                {"thinHorzCross", -11}, {"thinDiagCross", -12}},
               0),
    };
    return members;
}

// The defaults are in points and apply when the section gives no value: 90 points for a side
// margin is 1800 twips. PageWidth, PageHeight, Orientation and PaperSize all work on w:pgSz, so
// setting one can change what the others read.
FormatMembers PageSetupMembers()
{
    static const std::vector<FormatMember> members = {
        Scaled("TopMargin", Kind::Real, "pgMar", "top", 20, 72),
        Scaled("BottomMargin", Kind::Real, "pgMar", "bottom", 20, 72),
        Scaled("LeftMargin", Kind::Real, "pgMar", "left", 20, 90),
        Scaled("RightMargin", Kind::Real, "pgMar", "right", 20, 90),
        Scaled("Gutter", Kind::Real, "pgMar", "gutter", 20, 0),
        Scaled("HeaderDistance", Kind::Real, "pgMar", "header", 20, 42.55),
        Scaled("FooterDistance", Kind::Real, "pgMar", "footer", 20, 49.6),
        Scaled("PageWidth", Kind::Real, "pgSz", "w", 20, kA4Width / 20.0),
        Scaled("PageHeight", Kind::Real, "pgSz", "h", 20, kA4Height / 20.0),
        Orientation(),
        PaperSize(),
        Choice("SectionStart", "type", "val",
               {{"continuous", 0}, {"nextColumn", 1}, {"nextPage", 2}, {"evenPage", 3}, {"oddPage", 4}}, 2),
        Choice("VerticalAlignment", "vAlign", "val", {{"top", 0}, {"center", 1}, {"both", 2}, {"bottom", 3}}, 0),
        Toggle("DifferentFirstPageHeaderFooter", "titlePg"),
        Choice("LayoutMode", "docGrid", "type", {{"default", 0}, {"linesAndChars", 1}, {"lines", 2}, {"snapToChars", 3}},
               0),
    };
    return members;
}

// Whole names are compared without regard to case, so "name" finds Name and not NameAscii. An
// unknown name gives a null pointer, which callers must check for.
const FormatMember* FindFormatMember(FormatMembers members, const QString& name)
{
    for (const FormatMember& member : members)
        if (name.compare(QLatin1String(member.name), Qt::CaseInsensitive) == 0)
            return &member;
    return nullptr;
}

}  // namespace praxel::wordproc::model
