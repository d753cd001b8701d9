#include "wordproc/model/EffectiveFormat.h"

#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Text.h"

#include <algorithm>
#include <set>

namespace praxel::wordproc::model {

namespace {

std::optional<int> IntValue(const xml::WordXml& names, pugi::xml_node node, std::string_view local)
{
    const std::optional<std::string> value = names.Value(node, local);
    if (!value || value->empty())
        return std::nullopt;
    return xml::Number(*value);
}

QString Colour(const std::optional<std::string>& value)
{
    if (!value || *value == "auto" || value->size() != 6)
        return {};
    return QString::fromStdString(*value).toUpper();
}

using xml::ChildByLocal;

}  // namespace

bool OnOff(const xml::WordXml& names, pugi::xml_node element)
{
    if (!element)
        return false;
    const std::optional<std::string> value = names.Value(element, "val");
    return !value || (*value != "0" && *value != "false" && *value != "off");
}

FormatResolver::FormatResolver(Package& package, const std::string& mainPart)
{
    Relationships relationships(package, mainPart);
    try {
        if (const auto styles = relationships.TargetPartOfType(reltype::kStyles); styles && package.Has(*styles)) {
            pugi::xml_document& xml = package.Xml(*styles);
            stylesRoot_ = xml.document_element();
            names_ = xml::WordXml(stylesRoot_);
        }
    } catch (const PackageError&) {
        stylesRoot_ = {};  // a damaged styles part: the text shows with defaults
    }
    try {
        if (const auto theme = relationships.TargetPartOfType(reltype::kTheme); theme && package.Has(*theme)) {
            pugi::xml_node elements = ChildByLocal(package.Xml(*theme).document_element(), "themeElements");
            pugi::xml_node scheme = ChildByLocal(elements, "fontScheme");
            for (const char* which : {"major", "minor"}) {
                pugi::xml_node fonts = ChildByLocal(scheme, std::string(which) + "Font");
                const QString latin = QString::fromUtf8(ChildByLocal(fonts, "latin").attribute("typeface").value());
                QString eastAsia = QString::fromUtf8(ChildByLocal(fonts, "ea").attribute("typeface").value());
                for (pugi::xml_node font : fonts.children())
                    if (xml::LocalName(font) == "font" && std::string_view(font.attribute("script").value()) == "Hans")
                        eastAsia = QString::fromUtf8(font.attribute("typeface").value());
                themeFonts_[std::string(which) + "HAnsi"] = latin;
                themeFonts_[std::string(which) + "Ascii"] = latin;
                themeFonts_[std::string(which) + "EastAsia"] = eastAsia;
            }
        }
    } catch (const PackageError&) {
        themeFonts_.clear();
    }

    for (pugi::xml_node style : stylesRoot_.children()) {
        if (!names_.Is(style, "style"))
            continue;
        const std::string id = names_.Value(style, "styleId").value_or("");
        styleById_.emplace(id, style);
        const std::string isDefault = names_.Value(style, "default").value_or("");
        if (names_.Value(style, "type").value_or("") == "paragraph" && (isDefault == "1" || isDefault == "true") &&
            !defaultParagraphStyle_)
            defaultParagraphStyle_ = id;
    }
    if (!defaultParagraphStyle_)
        for (const auto& [id, style] : styleById_)
            if (QString::fromUtf8(names_.ChildVal(style, "name").value_or("").c_str()).compare("Normal", Qt::CaseInsensitive) == 0)
                defaultParagraphStyle_ = id;

    pugi::xml_node defaults = names_.Child(stylesRoot_, "docDefaults");
    ApplyRun(names_, names_.Child(names_.Child(defaults, "rPrDefault"), "rPr"), defaultRun_);
    ApplyParagraph(names_, names_.Child(names_.Child(defaults, "pPrDefault"), "pPr"), defaultParagraph_);
    defaultParagraph_.mark = defaultRun_;
}

pugi::xml_node FormatResolver::FindStyle(const std::string& id) const
{
    const auto found = styleById_.find(id);
    return found == styleById_.end() ? pugi::xml_node() : found->second;
}

QString FormatResolver::ThemeFont(const std::string& theme) const
{
    const auto found = themeFonts_.find(theme);
    return found == themeFonts_.end() ? QString() : found->second;
}

void FormatResolver::ApplyRun(const xml::WordXml& names, pugi::xml_node properties, RunLook& look) const
{
    for (pugi::xml_node child : properties.children()) {
        const std::string_view local = names.LocalName(child);
        if (local == "rFonts") {
            if (auto theme = names.Value(child, "asciiTheme"))
                look.asciiFont = ThemeFont(*theme);
            else if (auto ascii = names.Value(child, "ascii"))
                look.asciiFont = QString::fromUtf8(ascii->c_str());
            if (auto theme = names.Value(child, "eastAsiaTheme"))
                look.eastAsiaFont = ThemeFont(*theme);
            else if (auto eastAsia = names.Value(child, "eastAsia"))
                look.eastAsiaFont = QString::fromUtf8(eastAsia->c_str());
        } else if (local == "sz") {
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
            const auto start = IntValue(names, child, "left") ? IntValue(names, child, "left") : IntValue(names, child, "start");
            const auto end = IntValue(names, child, "right") ? IntValue(names, child, "right") : IntValue(names, child, "end");
            if (start)
                look.left = *start;
            if (end)
                look.right = *end;
            if (auto chars = IntValue(names, child, "leftChars") ? IntValue(names, child, "leftChars") : IntValue(names, child, "startChars"))
                look.leftChars = *chars ? chars : std::nullopt;
            if (auto chars = IntValue(names, child, "rightChars") ? IntValue(names, child, "rightChars") : IntValue(names, child, "endChars"))
                look.rightChars = *chars ? chars : std::nullopt;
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
            if (auto line = IntValue(names, child, "line"); line && *line > 0)
                look.line = *line;
            if (auto rule = names.Value(child, "lineRule"))
                look.lineRule = QString::fromStdString(*rule);
        } else if (local == "numPr") {
            if (auto numId = IntValue(names, names.Child(child, "numId"), "val"))
                look.numId = *numId;
            if (auto level = IntValue(names, names.Child(child, "ilvl"), "val"))
                look.level = std::clamp(*level, 0, 8);
        } else if (local == "outlineLvl") {
            const auto level = IntValue(names, child, "val");
            look.outlineLevel = level && *level >= 0 && *level <= 8 ? level : std::nullopt;
        } else if (local == "pageBreakBefore") {
            look.pageBreakBefore = OnOff(names, child);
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

const ParagraphLook& FormatResolver::StyleLook(const std::string& styleId)
{
    if (const auto cached = paragraphStyles_.find(styleId); cached != paragraphStyles_.end())
        return cached->second;
    // The chain of based-on styles, root first; a loop in it ends the chain.
    std::vector<pugi::xml_node> chain;
    std::set<std::string> seen;
    for (std::string id = styleId; !id.empty() && seen.insert(id).second;) {
        pugi::xml_node style = FindStyle(id);
        if (!style)
            break;
        chain.insert(chain.begin(), style);
        id = names_.ChildVal(style, "basedOn").value_or("");
    }
    ParagraphLook look = defaultParagraph_;
    for (pugi::xml_node style : chain) {
        ApplyParagraph(names_, names_.Child(style, "pPr"), look);
        ApplyRun(names_, names_.Child(style, "rPr"), look.mark);
    }
    look.styleId = styleId;
    return paragraphStyles_.emplace(styleId, std::move(look)).first->second;
}

RunLook FormatResolver::CharacterStyleLook(const std::string& id, RunLook base)
{
    std::vector<pugi::xml_node> chain;
    std::set<std::string> seen;
    for (std::string current = id; !current.empty() && seen.insert(current).second;) {
        pugi::xml_node style = FindStyle(current);
        if (!style)
            break;
        chain.insert(chain.begin(), style);
        current = names_.ChildVal(style, "basedOn").value_or("");
    }
    for (pugi::xml_node style : chain)
        ApplyRun(names_, names_.Child(style, "rPr"), base);
    return base;
}

ParagraphLook FormatResolver::Paragraph(const xml::WordXml& names, pugi::xml_node paragraph)
{
    pugi::xml_node properties = names.Child(paragraph, "pPr");
    const std::string styleId = names.ChildVal(properties, "pStyle").value_or(defaultParagraphStyle_.value_or(""));
    ParagraphLook look = StyleLook(styleId);
    ApplyParagraph(names, properties, look);
    return look;
}

RunLook FormatResolver::Run(const xml::WordXml& names, pugi::xml_node run, const ParagraphLook& paragraph)
{
    pugi::xml_node properties = names.Child(run, "rPr");
    RunLook look = paragraph.mark;
    if (auto characterStyle = names.ChildVal(properties, "rStyle"))
        look = CharacterStyleLook(*characterStyle, look);
    ApplyRun(names, properties, look);
    return look;
}

}  // namespace praxel::wordproc::model
