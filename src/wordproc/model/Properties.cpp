#include "wordproc/model/Properties.h"

#include "wordproc/model/Document.h"
#include "wordproc/model/Formatting.h"
#include "wordproc/model/Inline.h"
#include "wordproc/model/Styles.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Text.h"

namespace praxel::wordproc::model {

namespace {

using xml::ChildByLocal;

// One font collection of the theme (a:majorFont or a:minorFont) under its theme names.
void ReadFontCollection(pugi::xml_node collection, const std::string& prefix, ThemeFonts& fonts)
{
    const QString latin = QString::fromUtf8(ChildByLocal(collection, "latin").attribute("typeface").value());
    QString eastAsia = QString::fromUtf8(ChildByLocal(collection, "ea").attribute("typeface").value());
    const QString bidi = QString::fromUtf8(ChildByLocal(collection, "cs").attribute("typeface").value());
    // Documents written for Chinese name their East Asian face per script.
    for (pugi::xml_node font : collection.children())
        if (eastAsia.isEmpty() && xml::LocalName(font) == "font" && std::string_view(font.attribute("script").value()) == "Hans")
            eastAsia = QString::fromUtf8(font.attribute("typeface").value());
    fonts[prefix + "Ascii"] = latin;
    fonts[prefix + "HAnsi"] = latin;
    fonts[prefix + "EastAsia"] = eastAsia;
    fonts[prefix + "Bidi"] = bidi;
}

std::shared_ptr<const ThemeFonts> ReadThemeFonts(Document& document)
{
    auto fonts = std::make_shared<ThemeFonts>();
    Package& package = document.GetPackage();
    const std::optional<std::string> part =
        Relationships(package, document.MainPartName()).TargetPartOfType(reltype::kTheme);
    if (!part || !package.Has(*part))
        return fonts;
    try {
        pugi::xml_node theme = package.Xml(*part).document_element();
        pugi::xml_node scheme = ChildByLocal(ChildByLocal(theme, "themeElements"), "fontScheme");
        ReadFontCollection(ChildByLocal(scheme, "majorFont"), "major", *fonts);
        ReadFontCollection(ChildByLocal(scheme, "minorFont"), "minor", *fonts);
    } catch (const PackageError&) {
        // A damaged theme gives no theme fonts; the names then read as the documents set them.
    }
    return fonts;
}

void AddStyleLayers(std::vector<PropertyLayer>& layers, Styles& styles, const std::string& styleId, std::string_view local)
{
    for (pugi::xml_node style : styles.BasedOnChain(styleId))
        layers.push_back({styles.Names().Child(style, local), styles.Names()});
}

void AddDefaults(std::vector<PropertyLayer>& layers, Styles& styles, std::string_view local)
{
    layers.push_back({styles.Defaults(local), styles.Names()});
}

}  // namespace

PropertyChain::Found PropertyChain::Element(std::string_view local) const
{
    for (const PropertyLayer& layer : layers_)
        if (pugi::xml_node element = layer.names.Child(layer.properties, local))
            return {element, layer.names};
    return {};
}

std::optional<std::string> PropertyChain::Attribute(std::string_view local, std::string_view attribute) const
{
    for (const PropertyLayer& layer : layers_)
        if (pugi::xml_node element = layer.names.Child(layer.properties, local))
            if (auto value = layer.names.Value(element, attribute))
                return value;
    return std::nullopt;
}

std::optional<bool> PropertyChain::Toggle(std::string_view local) const
{
    const Found found = Element(local);
    if (!found)
        return std::nullopt;
    return IsOn(found.names.Value(found.element, "val"));
}

QString PropertyChain::ThemeFont(const std::string& name) const
{
    if (!themeFonts_)
        return {};
    const auto found = themeFonts_->find(name);
    return found == themeFonts_->end() ? QString() : found->second;
}

bool IsOn(const std::optional<std::string>& value)
{
    return !value || (*value != "0" && *value != "false" && *value != "off");
}

PropertyWriter::PropertyWriter(pugi::xml_node owner, std::string local, std::span<const std::string_view> ownerOrder,
                               std::span<const std::string_view> order, xml::WordXml names)
    : owner_(owner), local_(std::move(local)), ownerOrder_(ownerOrder), order_(order), names_(std::move(names))
{
    properties_ = names_.Child(owner_, local_);
}

PropertyWriter::PropertyWriter(pugi::xml_node properties, std::span<const std::string_view> order, xml::WordXml names)
    : order_(order), names_(std::move(names)), properties_(properties)
{
}

pugi::xml_node PropertyWriter::Properties()
{
    if (!properties_)
        properties_ = ownerOrder_.empty() ? names_.EnsureChild(owner_, local_, true)
                                          : names_.EnsureOrderedChild(owner_, local_, ownerOrder_);
    return properties_;
}

pugi::xml_node PropertyWriter::Element(std::string_view local)
{
    return names_.EnsureOrderedChild(Properties(), local, order_);
}

pugi::xml_node PropertyWriter::Existing(std::string_view local) const
{
    return names_.Child(properties_, local);
}

void PropertyWriter::SetAttribute(std::string_view local, std::string_view attribute, const std::string& value)
{
    names_.SetValue(Element(local), attribute, value);
}

void PropertyWriter::RemoveAttribute(std::string_view local, std::string_view attribute)
{
    if (pugi::xml_node element = Existing(local))
        names_.RemoveAttr(element, attribute);
}

void PropertyWriter::SetToggle(std::string_view local, bool on)
{
    pugi::xml_node element = Element(local);
    if (on)
        names_.RemoveAttr(element, "val");
    else
        names_.SetValue(element, "val", "0");
}

void PropertyWriter::Remove(std::string_view local)
{
    if (pugi::xml_node element = Existing(local))
        properties_.remove_child(element);
}

void PropertyWriter::ReplaceWith(std::string_view local, pugi::xml_node element)
{
    pugi::xml_node old = Element(local);
    properties_.insert_copy_before(element, old);
    properties_.remove_child(old);
}

pugi::xml_node RunAt(const xml::WordXml& names, pugi::xml_node paragraph, int offset)
{
    pugi::xml_node before;
    pugi::xml_node at;
    int position = 0;
    ForEachInline(names, paragraph, [&](const InlineItem& item) {
        if (item.length == 0)
            return true;
        pugi::xml_node run = item.node.parent();
        if (!names.Is(run, "r"))
            run = {};
        if (position + item.length > offset) {
            at = run;
            return false;
        }
        if (run)
            before = run;
        position += item.length;
        return true;
    });
    return at ? at : before;
}

PropertyChain RunChain(Document& document, Story& story, pugi::xml_node paragraph, pugi::xml_node run)
{
    const xml::WordXml& names = story.Names();
    Styles& styles = document.GetStyles();
    std::vector<PropertyLayer> layers;
    pugi::xml_node paragraphProperties = names.Child(paragraph, "pPr");
    pugi::xml_node direct = run ? names.Child(run, "rPr") : names.Child(paragraphProperties, "rPr");
    layers.push_back({direct, names});
    if (const auto characterStyle = names.ChildVal(direct, "rStyle"))
        AddStyleLayers(layers, styles, *characterStyle, "rPr");
    if (const auto paragraphStyle = ParagraphStyle(story, styles, paragraph))
        AddStyleLayers(layers, styles, *paragraphStyle, "rPr");
    AddDefaults(layers, styles, "rPr");
    return PropertyChain(std::move(layers), ReadThemeFonts(document));
}

PropertyChain ParagraphChain(Document& document, Story& story, pugi::xml_node paragraph)
{
    const xml::WordXml& names = story.Names();
    Styles& styles = document.GetStyles();
    std::vector<PropertyLayer> layers{{names.Child(paragraph, "pPr"), names}};
    if (const auto style = ParagraphStyle(story, styles, paragraph))
        AddStyleLayers(layers, styles, *style, "pPr");
    AddDefaults(layers, styles, "pPr");
    return PropertyChain(std::move(layers));
}

PropertyChain StyleRunChain(Document& document, const std::string& styleId)
{
    Styles& styles = document.GetStyles();
    std::vector<PropertyLayer> layers;
    AddStyleLayers(layers, styles, styleId, "rPr");
    AddDefaults(layers, styles, "rPr");
    return PropertyChain(std::move(layers), ReadThemeFonts(document));
}

PropertyChain StyleParagraphChain(Document& document, const std::string& styleId)
{
    Styles& styles = document.GetStyles();
    std::vector<PropertyLayer> layers;
    AddStyleLayers(layers, styles, styleId, "pPr");
    AddDefaults(layers, styles, "pPr");
    return PropertyChain(std::move(layers));
}

PropertyChain RunPropertiesAt(Document& document, Story& story, int position)
{
    const Story::Location location = story.LocateParagraph(position);
    const pugi::xml_node paragraph = story.Unit(location.unit).node;
    return RunChain(document, story, paragraph, RunAt(story.Names(), paragraph, location.offset));
}

PropertyChain ParagraphPropertiesAt(Document& document, Story& story, int position)
{
    return ParagraphChain(document, story, story.Unit(story.LocateParagraph(position).unit).node);
}

}  // namespace praxel::wordproc::model
