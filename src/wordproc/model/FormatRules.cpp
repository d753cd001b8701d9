/*
 * Works out which properties elements shape a paragraph or a run, and which typefaces the theme's
 * font names stand for. ParagraphOrigin and RunOrigin record where formatting comes from: the
 * direct properties, style ids and, for paragraphs, a list level. Layers turns such an origin into
 * a list of properties elements ordered from the nearest source to the document defaults, joining
 * what OwnLayers and StyleLayers return. Each layer carries the names object of the part it came
 * from, because styles, numbering and body are separate XML trees. ReadThemeFonts stands apart and
 * fills a map from theme font names to faces.
 */
#include "wordproc/model/FormatRules.h"

#include "wordproc/model/ListNumbering.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Text.h"

#include <algorithm>

namespace praxel::wordproc::model {

namespace {

using xml::ChildByLocal;

QString Typeface(pugi::xml_node font)
{
    // A null node or a missing attribute reads as "" in pugixml, so callers may pass the result of
    // a failed lookup and test only for an empty face.
    return QString::fromUtf8(font.attribute("typeface").value());
}

// The script whose theme face East Asian text of a language takes.
std::string ScriptOfLanguage(const std::string& language)
{
    // Lower-casing first makes "zh-TW" and "zh-tw" alike. So "zh-TW" gives "Hant", "zh-CN" or a
    // bare "zh" gives "Hans", and "en-US" or an empty language gives an empty script.
    const QString tag = QString::fromStdString(language).toLower();
    if (tag.startsWith(QStringLiteral("zh")))
        return tag == QStringLiteral("zh-tw") || tag == QStringLiteral("zh-hk") || tag == QStringLiteral("zh-mo") ? "Hant"
                                                                                                               : "Hans";
    if (tag.startsWith(QStringLiteral("ja")))
        return "Jpan";
    if (tag.startsWith(QStringLiteral("ko")))
        return "Hang";
    return {};
}

// The first font entry for the script counts; without one the result is empty, which
// ReadFontCollection takes as the sign to try its next source.
QString ScriptFace(pugi::xml_node collection, const std::string& script)
{
    for (pugi::xml_node font : collection.children())
        if (xml::LocalName(font) == "font" && font.attribute("script").value() == script)
            return Typeface(font);
    return {};
}

// One font collection of the theme (a:majorFont or a:minorFont) under its theme names.
void ReadFontCollection(pugi::xml_node collection, const std::string& prefix, const std::string& script,
                        ThemeFonts& fonts)
{
    const QString latin = Typeface(ChildByLocal(collection, "latin"));
    // The East Asian face is tried in order: the language's script, the collection's general "ea"
    // face, then the "Hans" entry. With prefix "minor" and script "Jpan", the Jpan typeface lands
    // under "minorEastAsia"; if there is none, a filled "ea" face does.
    QString eastAsia = script.empty() ? QString() : ScriptFace(collection, script);
    if (eastAsia.isEmpty())
        eastAsia = Typeface(ChildByLocal(collection, "ea"));
    if (eastAsia.isEmpty())
        eastAsia = ScriptFace(collection, "Hans");
    fonts[prefix + "Ascii"] = latin;
    fonts[prefix + "HAnsi"] = latin;
    fonts[prefix + "EastAsia"] = eastAsia;
    fonts[prefix + "Bidi"] = Typeface(ChildByLocal(collection, "cs"));
}

// The East Asian language of the settings' theme font language (w:themeFontLang).
std::string ThemeFontLanguage(Package& package, const Relationships& relationships)
{
    // An empty result is normal here and leads to an empty script, so the "ea" face is tried
    // first. A PackageError raised on the way is caught in ReadThemeFonts.
    const std::optional<std::string> part = relationships.TargetPartOfType(reltype::kSettings);
    if (!part || !package.Has(*part))
        return {};
    pugi::xml_node settings = package.Xml(*part).document_element();
    const xml::WordXml names(settings);
    return names.Value(names.Child(settings, "themeFontLang"), "eastAsia").value_or("");
}

// The style of the innermost table holding paragraph; empty outside tables.
std::string TableStyleOf(const xml::WordXml& names, pugi::xml_node paragraph)
{
    for (pugi::xml_node node = paragraph.parent(); node; node = node.parent()) {
        // The innermost table decides even if it names no style: the result is then empty and
        // outer tables are not asked.
        if (names.Is(node, "tbl"))
            return names.ChildVal(names.Child(node, "tblPr"), "tblStyle").value_or("");
        // Text box content is a boundary, so a paragraph in a text box anchored inside a table
        // cell does not pick up that table's style.
        if (names.Is(node, "txbxContent") || names.Is(node, "body"))
            break;
    }
    return {};
}

// The paragraph's own style, else the default paragraph style.
std::string ParagraphStyleOf(const StyleSource& styles, const xml::WordXml& names, pugi::xml_node paragraphProperties)
{
    return names.ChildVal(paragraphProperties, "pStyle").value_or(styles.DefaultParagraphStyle().value_or(""));
}

// Appends one layer per style of the chain, the style itself before those it is based on. An empty
// or unknown id adds nothing, so callers need not check for a missing style.
void AddStyleLayers(std::vector<PropertyLayer>& layers, const StyleSource& styles, const std::string& id,
                    std::string_view local)
{
    for (pugi::xml_node style : StyleChain(styles, id))
        layers.push_back({styles.Names().Child(style, local), styles.Names()});
}

}  // namespace

ThemeFonts ReadThemeFonts(Package& package, const std::string& mainPart)
{
    // Declared outside the try block so that the handler can drop a half-filled map, such as one
    // with the major faces read and the minor ones not.
    ThemeFonts fonts;
    try {
        const Relationships relationships(package, mainPart);
        const std::optional<std::string> part = relationships.TargetPartOfType(reltype::kTheme);
        if (!part || !package.Has(*part))
            return fonts;
        const std::string script = ScriptOfLanguage(ThemeFontLanguage(package, relationships));
        pugi::xml_node theme = package.Xml(*part).document_element();
        pugi::xml_node scheme = ChildByLocal(ChildByLocal(theme, "themeElements"), "fontScheme");
        ReadFontCollection(ChildByLocal(scheme, "majorFont"), "major", script, fonts);
        ReadFontCollection(ChildByLocal(scheme, "minorFont"), "minor", script, fonts);
    } catch (const PackageError&) {
        fonts.clear();  // a damaged theme or settings part: the text keeps the faces named directly
    }
    return fonts;
}

// Follows basedOn from the style to its ancestors. The chain ends at a style with no base, at an
// id that is not found, or at a style already in it: if A is based on B and B on A, the result for
// A is A, B. Without that last test the loop would not end.
std::vector<pugi::xml_node> StyleChain(const StyleSource& styles, const std::string& id)
{
    std::vector<pugi::xml_node> chain;
    for (std::string current = id; !current.empty();) {
        pugi::xml_node style = styles.Style(current);
        if (!style || std::find(chain.begin(), chain.end(), style) != chain.end())
            break;
        chain.push_back(style);
        current = styles.Names().ChildVal(style, "basedOn").value_or("");
    }
    return chain;
}

// A style marked as default wins wherever it stands, so a Normal found earlier is only remembered
// until the whole list has been searched. The result is empty if neither exists.
std::optional<std::string> DefaultParagraphStyleOf(const xml::WordXml& names, pugi::xml_node stylesRoot)
{
    std::optional<std::string> normal;
    for (pugi::xml_node style : stylesRoot.children()) {
        if (!names.Is(style, "style") || names.Value(style, "type") != "paragraph")
            continue;
        if (xml::IsOn(names.Value(style, "default").value_or("")))
            return names.Value(style, "styleId").value_or("");
        // Some writers mark none: Normal is then the default by its name.
        if (!normal && QString::fromStdString(names.ChildVal(style, "name").value_or(""))
                               .compare(QStringLiteral("Normal"), Qt::CaseInsensitive) == 0)
            normal = names.Value(style, "styleId").value_or("");
    }
    return normal;
}

// Any local other than "rPr" is looked up under pPrDefault, so callers pass either "rPr" or "pPr".
pugi::xml_node DefaultsOf(const xml::WordXml& names, pugi::xml_node stylesRoot, std::string_view local)
{
    pugi::xml_node defaults = names.Child(stylesRoot, "docDefaults");
    pugi::xml_node holder = names.Child(defaults, local == "rPr" ? "rPrDefault" : "pPrDefault");
    return names.Child(holder, local);
}

// The index keeps pugixml node handles, not copies, so the styles document must outlive it.
StyleIndex::StyleIndex(pugi::xml_node stylesRoot) : root_(stylesRoot), names_(stylesRoot)
{
    for (pugi::xml_node style : root_.children())
        if (names_.Is(style, "style"))
            byId_.emplace(names_.Value(style, "styleId").value_or(""), style);  // the first of an id counts
    defaultParagraphStyle_ = DefaultParagraphStyleOf(names_, root_);
}

// An unknown id gives a null node, which StyleChain takes as the end of the chain.
pugi::xml_node StyleIndex::Style(const std::string& id) const
{
    const auto found = byId_.find(id);
    return found == byId_.end() ? pugi::xml_node() : found->second;
}

pugi::xml_node StyleIndex::Defaults(std::string_view local) const
{
    return DefaultsOf(names_, root_, local);
}

// The number and the level are searched separately, each taken from the nearest layer that has it:
// a direct numId of 5 with an ilvl of 2 from the style gives {5, 2}. A direct numId of 0 also
// counts as found and so hides the style's list. Levels are held to 0 to 8, so an ilvl of 12
// becomes 8.
ListPlace ListOf(const StyleSource& styles, const xml::WordXml& names, pugi::xml_node paragraph)
{
    pugi::xml_node properties = names.Child(paragraph, "pPr");
    std::vector<PropertyLayer> layers{{properties, names}};
    AddStyleLayers(layers, styles, ParagraphStyleOf(styles, names, properties), "pPr");
    std::optional<int> numId;
    std::optional<int> level;
    for (const PropertyLayer& layer : layers) {
        pugi::xml_node numbering = layer.names.Child(layer.properties, "numPr");
        if (!numId)
            if (const auto value = layer.names.ChildVal(numbering, "numId"))
                numId = xml::Number(*value);
        if (!level)
            if (const auto value = layer.names.ChildVal(numbering, "ilvl"))
                level = std::clamp(xml::Number(*value), 0, 8);
    }
    return {numId.value_or(0), level.value_or(0)};
}

// lists may be null; the origin then has no list level, as it does when Level finds none. ListOf
// cannot use the list level's own properties, since its result is what selects that level.
FormatOrigin ParagraphOrigin(const StyleSource& styles, const ListNumbering* lists, const xml::WordXml& names,
                             pugi::xml_node paragraph)
{
    FormatOrigin origin;
    origin.direct = {names.Child(paragraph, "pPr"), names};
    origin.paragraphStyle = ParagraphStyleOf(styles, names, origin.direct.properties);
    origin.tableStyle = TableStyleOf(names, paragraph);
    if (lists) {
        const ListPlace list = ListOf(styles, names, paragraph);
        if (const ListLevel* level = lists->Level(list.numId, list.level))
            origin.listLevel = {level->paragraphProperties, lists->Names()};
    }
    return origin;
}

// With a null run, the direct properties are the rPr inside the paragraph's pPr, which formats the
// paragraph mark.
FormatOrigin RunOrigin(const StyleSource& styles, const xml::WordXml& names, pugi::xml_node paragraph,
                       pugi::xml_node run)
{
    FormatOrigin origin;
    pugi::xml_node paragraphProperties = names.Child(paragraph, "pPr");
    origin.direct = {names.Child(run ? run : paragraphProperties, "rPr"), names};
    origin.characterStyle = names.ChildVal(origin.direct.properties, "rStyle").value_or("");
    origin.paragraphStyle = ParagraphStyleOf(styles, names, paragraphProperties);
    origin.tableStyle = TableStyleOf(names, paragraph);
    return origin;
}

// The list level comes after the direct properties and ahead of any style, and only for "pPr". An
// origin from ParagraphOrigin has no character style, so that step adds nothing for it.
std::vector<PropertyLayer> OwnLayers(const StyleSource& styles, const FormatOrigin& origin, std::string_view local)
{
    std::vector<PropertyLayer> layers{origin.direct};
    if (origin.listLevel.properties && local == "pPr")
        layers.push_back(origin.listLevel);
    AddStyleLayers(layers, styles, origin.characterStyle, local);
    return layers;
}

// The result depends only on the two style ids and local, not on a particular paragraph. Paragraph
// styles come before table styles, and the document defaults are last.
std::vector<PropertyLayer> StyleLayers(const StyleSource& styles, const std::string& paragraphStyle,
                                       const std::string& tableStyle, std::string_view local)
{
    std::vector<PropertyLayer> layers;
    AddStyleLayers(layers, styles, paragraphStyle, local);
    AddStyleLayers(layers, styles, tableStyle, local);
    layers.push_back({styles.Defaults(local), styles.Names()});
    return layers;
}

// For a run the order is direct, character style, paragraph style, table style, defaults. The own
// layers must stay in front for a reader that takes the first value found, as ListOf does.
std::vector<PropertyLayer> Layers(const StyleSource& styles, const FormatOrigin& origin, std::string_view local)
{
    std::vector<PropertyLayer> layers = OwnLayers(styles, origin, local);
    std::vector<PropertyLayer> shared = StyleLayers(styles, origin.paragraphStyle, origin.tableStyle, local);
    layers.insert(layers.end(), shared.begin(), shared.end());
    return layers;
}

}  // namespace praxel::wordproc::model
