/*
 * Turns the layered formatting of a WordprocessingML document into plain values to draw with. A
 * paragraph starts as a copy of its style's cached look, and its own property layers are applied
 * over that. A run starts from the run look its paragraph's style gave and adds its character
 * style and direct formatting. Each step runs from the least specific layer to the most specific
 * and changes just the fields whose elements are present, so whatever a layer leaves out survives
 * from the layers beneath. Callers therefore resolve the paragraph first and hand its look to the
 * run.
 */
#include "wordproc/model/EffectiveFormat.h"

#include "wordproc/model/ListNumbering.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Text.h"

#include <algorithm>

namespace praxel::wordproc::model {

namespace {

// An empty attribute counts as a missing one, so callers that test the result leave the look as
// the lesser layers made it.
std::optional<int> IntValue(const xml::WordXml& names, pugi::xml_node node, std::string_view local)
{
    const std::optional<std::string> value = names.Value(node, local);
    if (!value || value->empty())
        return std::nullopt;
    return xml::Number(*value);
}

// Gives "RRGGBB" in capitals, or an empty string for automatic. As the callers assign the result
// either way, a layer that says "auto" wipes out a colour set by a lesser layer.
QString Colour(const std::optional<std::string>& value)
{
    if (!value || *value == "auto" || value->size() != 6)
        return {};
    return QString::fromStdString(*value).toUpper();
}

// Applies layers (the most specific first) from the least specific on, so that the more
// specific ones win.
template <class Apply>
void FromLeastSpecific(const std::vector<PropertyLayer>& layers, Apply apply)
{
    // The layers arrive most specific first, hence the reverse walk: the last one applied
    // overwrites the others.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer)
        apply(layer->names, layer->properties);
}

// The style's name in lower case ("toc 1", "hyperlink"), empty when the id is unknown.
std::string LowerStyleName(const StyleIndex& styles, const std::string& id)
{
    if (id.empty())
        return {};
    return xml::Lower(styles.Names().ChildVal(styles.Style(id), "name").value_or(""));
}

// A contents entry carries the link style for its jump to the heading, but word processors
// show it in the contents style alone: black, not underlined, as it prints.
bool IsContentsEntryLink(const StyleIndex& styles, const std::string& paragraphStyle, const std::string& characterStyle)
{
    // The test goes by style name, since the ids in a document need not resemble the names. The
    // space after "toc" keeps out names that merely begin with those letters.
    return LowerStyleName(styles, characterStyle) == "hyperlink" &&
           LowerStyleName(styles, paragraphStyle).starts_with("toc ");
}

// Automatic spacing (paragraphs that came from web pages) is fourteen points before and
// after, whatever value stands beside it.
void ApplyAutoSpacing(const xml::WordXml& names, pugi::xml_node spacing, ParagraphLook& look)
{
    // 14 points × 20 twips = 280.
    constexpr int kAutoSpacing = 280;  // twips
    const auto on = [&](std::string_view attribute) { return xml::IsOn(names.Value(spacing, attribute).value_or("")); };
    if (on("beforeAutospacing")) {
        look.before = kAutoSpacing;
        // A spacing in lines left by this or a lesser layer would otherwise stand beside the
        // automatic value.
        look.beforeLines.reset();
    }
    if (on("afterAutospacing")) {
        look.after = kAutoSpacing;
        look.afterLines.reset();
    }
}

}  // namespace

// A null element is off, while an element that is present without a value is on. Callers that must
// tell "absent" from "off" have to check for the element first, as ApplyRun does by visiting the
// children that exist.
bool OnOff(const xml::WordXml& names, pugi::xml_node element)
{
    if (!element)
        return false;
    const std::optional<std::string> value = names.Value(element, "val");
    return !value || (*value != "0" && *value != "false" && *value != "off");
}

FormatResolver::FormatResolver(Package& package, const std::string& mainPart)
{
    try {
        const auto styles = Relationships(package, mainPart).TargetPartOfType(reltype::kStyles);
        if (styles && package.Has(*styles))
            styles_ = StyleIndex(package.Xml(*styles).document_element());
    } catch (const PackageError&) {
        styles_ = StyleIndex();  // a damaged styles part: the text shows with defaults
    }
    lists_ = std::make_unique<ListNumbering>(package, mainPart);
    themeFonts_ = ReadThemeFonts(package, mainPart);
}

// Defined here, where ListNumbering is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
FormatResolver::~FormatResolver() = default;

QString FormatResolver::ThemeFont(const std::string& theme) const
{
    const auto found = themeFonts_.find(theme);
    return found == themeFonts_.end() ? QString() : found->second;
}

// Elements that are present overwrite, even to switch something off: a w:b with value 0 undoes the
// bold of a style, whereas a missing w:b keeps it. The caller must apply the layers in order for
// this to work.
void FormatResolver::ApplyRun(const xml::WordXml& names, pugi::xml_node properties, RunLook& look) const
{
    for (pugi::xml_node child : properties.children()) {
        const std::string_view local = names.LocalName(child);
        if (local == "rFonts") {
            // Within one w:rFonts the theme reference outranks the typeface named beside it.
            if (auto theme = names.Value(child, "asciiTheme"))
                look.asciiFont = ThemeFont(*theme);
            else if (auto ascii = names.Value(child, "ascii"))
                look.asciiFont = QString::fromUtf8(ascii->c_str());
            if (auto theme = names.Value(child, "eastAsiaTheme"))
                look.eastAsiaFont = ThemeFont(*theme);
            else if (auto eastAsia = names.Value(child, "eastAsia"))
                look.eastAsiaFont = QString::fromUtf8(eastAsia->c_str());
        } else if (local == "sz") {
            // w:sz counts half points, so 21 gives 10.5. Zero and negative sizes are ignored and
            // the inherited size stays.
            if (auto halfPoints = IntValue(names, child, "val"); halfPoints && *halfPoints > 0)
                look.size = *halfPoints / 2.0;
        } else if (local == "b") {
            look.bold = OnOff(names, child);
        } else if (local == "i") {
            look.italic = OnOff(names, child);
        } else if (local == "strike" || local == "dstrike") {
            look.strike = OnOff(names, child);
        } else if (local == "vanish") {
            look.hidden = OnOff(names, child);
        } else if (local == "u") {
            const std::string value = names.Value(child, "val").value_or("single");
            look.underline = value == "none" ? QString() : QString::fromStdString(value);
        } else if (local == "color") {
            look.color = Colour(names.Value(child, "val"));
        } else if (local == "highlight") {
            const std::string value = names.Value(child, "val").value_or("none");
            look.highlight = value == "none" ? QString() : QString::fromStdString(value);
        } else if (local == "shd") {
            look.shading = Colour(names.Value(child, "fill"));
        } else if (local == "vertAlign") {
            // Any other word, "baseline" included, returns the text to the baseline and so undoes
            // a style's superscript.
            const std::string value = names.Value(child, "val").value_or("");
            look.verticalAlign = value == "superscript" ? 1 : value == "subscript" ? 2 : 0;
        } else if (local == "spacing") {
            look.spacing = IntValue(names, child, "val").value_or(0);
        }
    }
}

void FormatResolver::ApplyParagraph(const xml::WordXml& names, pugi::xml_node properties, ParagraphLook& look) const
{
    for (pugi::xml_node child : properties.children()) {
        const std::string_view local = names.LocalName(child);
        if (local == "jc") {
            std::string value = names.Value(child, "val").value_or("left");
            if (value == "start")
                value = "left";
            else if (value == "end")
                value = "right";
            look.alignment = QString::fromStdString(value);
        } else if (local == "ind") {
            // The physical side is preferred; the start and end names are used when it is missing
            // or empty.
            const auto start = IntValue(names, child, "left") ? IntValue(names, child, "left") : IntValue(names, child, "start");
            const auto end = IntValue(names, child, "right") ? IntValue(names, child, "right") : IntValue(names, child, "end");
            if (start)
                look.left = *start;
            if (end)
                look.right = *end;
            // A value of 0 clears the inherited indent in characters, which lets the one in twips
            // count again. Without a leftChars or startChars the inherited one stays, even if this
            // layer sets left.
            if (auto chars = IntValue(names, child, "leftChars") ? IntValue(names, child, "leftChars") : IntValue(names, child, "startChars"))
                look.leftChars = *chars ? chars : std::nullopt;
            if (auto chars = IntValue(names, child, "rightChars") ? IntValue(names, child, "rightChars") : IntValue(names, child, "endChars"))
                look.rightChars = *chars ? chars : std::nullopt;
            // An indent in twips first drops an inherited one in characters; a nonzero character
            // form in the same element then puts its own back. With hanging 420 and hangingChars
            // 200 the result is -420 and -200; with hangingChars 0 it is -420 and no character
            // indent.
            if (auto hanging = IntValue(names, child, "hanging")) {
                look.firstLine = -*hanging;
                look.firstLineChars.reset();
            } else if (auto firstLine = IntValue(names, child, "firstLine")) {
                look.firstLine = *firstLine;
                look.firstLineChars.reset();
            }
            if (auto chars = IntValue(names, child, "hangingChars"); chars && *chars)
                look.firstLineChars = -*chars;
            else if (auto firstChars = IntValue(names, child, "firstLineChars"); firstChars && *firstChars)
                look.firstLineChars = *firstChars;
        } else if (local == "spacing") {
            if (auto before = IntValue(names, child, "before"))
                look.before = *before;
            if (auto after = IntValue(names, child, "after"))
                look.after = *after;
            if (auto lines = IntValue(names, child, "beforeLines"))
                look.beforeLines = lines;
            if (auto lines = IntValue(names, child, "afterLines"))
                look.afterLines = lines;
            // Must come after the plain values are read: with before="100" and automatic spacing
            // on, the result has to be 280, not 100.
            ApplyAutoSpacing(names, child, look);
            if (auto line = IntValue(names, child, "line"); line && *line > 0)
                look.line = *line;
            if (auto rule = names.Value(child, "lineRule"))
                look.lineRule = QString::fromStdString(*rule);
        } else if (local == "numPr") {
            // The list and the level are taken separately, so a layer that names just one of them
            // keeps the other from the layers beneath. A numId of 0 takes the paragraph out of its
            // list, and the clamp holds the level to the nine that exist.
            if (auto numId = IntValue(names, names.Child(child, "numId"), "val"))
                look.numId = *numId;
            if (auto level = IntValue(names, names.Child(child, "ilvl"), "val"))
                look.level = std::clamp(*level, 0, 8);
        } else if (local == "outlineLvl") {
            const auto level = IntValue(names, child, "val");
            // Values outside 0 to 8 mean body text and clear an outline level that a style gave.
            look.outlineLevel = level && *level >= 0 && *level <= 8 ? level : std::nullopt;
        } else if (local == "pageBreakBefore") {
            look.pageBreakBefore = OnOff(names, child);
        } else if (local == "snapToGrid") {
            look.snapToGrid = OnOff(names, child);
        } else if (local == "shd") {
            look.shading = Colour(names.Value(child, "fill"));
        } else if (local == "tabs") {
            ApplyTabs(names, child, look.tabs);
        }
    }
}

void FormatResolver::ApplyTabs(const xml::WordXml& names, pugi::xml_node tabs, std::vector<TabStop>& stops)
{
    // A stop replaces one at its position; "clear" takes away one a style set there.
    for (pugi::xml_node tab : tabs.children()) {
        const std::optional<int> position = IntValue(names, tab, "pos");
        if (!names.Is(tab, "tab") || !position)
            continue;
        // Erasing comes before the test for "clear", so one step serves both cases. With stops at
        // 720 and 1440, a clear at 720 and a centred tab at 1440 leave a single centred stop at
        // 1440.
        std::erase_if(stops, [&](const TabStop& stop) { return stop.position == *position; });
        std::string alignment = names.Value(tab, "val").value_or("left");
        if (alignment == "clear")
            continue;
        if (alignment == "start")
            alignment = "left";
        else if (alignment == "end")
            alignment = "right";
        const std::string leader = names.Value(tab, "leader").value_or("none");
        stops.push_back({*position, QString::fromStdString(alignment), QString::fromStdString(leader)});
    }
    std::sort(stops.begin(), stops.end(), [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
}

// The table style is part of the key because the same paragraph style can look different inside a
// table. The returned reference stays valid while later styles are added, as a std::map does not
// move its entries.
const ParagraphLook& FormatResolver::StyleLook(const std::string& styleId, const std::string& tableStyle)
{
    const std::pair<std::string, std::string> key(styleId, tableStyle);
    if (const auto cached = styleLooks_.find(key); cached != styleLooks_.end())
        return cached->second;
    ParagraphLook look;
    FromLeastSpecific(StyleLayers(styles_, styleId, tableStyle, "pPr"),
                      [&](const xml::WordXml& names, pugi::xml_node properties) { ApplyParagraph(names, properties, look); });
    FromLeastSpecific(StyleLayers(styles_, styleId, tableStyle, "rPr"),
                      [&](const xml::WordXml& names, pugi::xml_node properties) { ApplyRun(names, properties, look.mark); });
    // Run compares this id's style name when it looks for contents entries, so it must be set
    // before the look is stored.
    look.styleId = styleId;
    return styleLooks_.emplace(key, std::move(look)).first->second;
}

// The looks of the style layers are cached; the paragraph's or run's own layers go on top.
ParagraphLook FormatResolver::Paragraph(const xml::WordXml& names, pugi::xml_node paragraph)
{
    // The origin names the styles to start from and the layers to add. The look below is a copy,
    // so direct formatting does not leak into the cache.
    const FormatOrigin origin = ParagraphOrigin(styles_, lists_.get(), names, paragraph);
    ParagraphLook look = StyleLook(origin.paragraphStyle, origin.tableStyle);
    FromLeastSpecific(OwnLayers(styles_, origin, "pPr"),
                      [&](const xml::WordXml& names, pugi::xml_node properties) { ApplyParagraph(names, properties, look); });
    return look;
}

RunLook FormatResolver::Run(const xml::WordXml& names, pugi::xml_node run, const ParagraphLook& paragraph)
{
    FormatOrigin origin;
    // Only the run's own layers are filled in here; the paragraph style's share is already in
    // paragraph.mark.
    origin.direct = {names.Child(run, "rPr"), names};
    origin.characterStyle = names.ChildVal(origin.direct.properties, "rStyle").value_or("");
    // Dropping the style id still leaves the run's direct formatting to be applied.
    if (IsContentsEntryLink(styles_, paragraph.styleId, origin.characterStyle))
        origin.characterStyle.clear();
    RunLook look = paragraph.mark;
    FromLeastSpecific(OwnLayers(styles_, origin, "rPr"),
                      [&](const xml::WordXml& names, pugi::xml_node properties) { ApplyRun(names, properties, look); });
    return look;
}

}  // namespace praxel::wordproc::model
