/*
 * Finds the formatting in effect by asking a list of property layers in turn, and edits single
 * properties elements in the XML. The chain functions turn a run, a paragraph, a style or a story
 * position into layers, and a PropertyChain answers lookups from them, the first match winning.
 * PropertyWriter works on one element rather than on a chain, so what it writes is only one layer
 * of what a chain later reports.
 */
#include "wordproc/model/Properties.h"

#include "wordproc/model/Document.h"
#include "wordproc/model/Inline.h"
#include "wordproc/model/ListNumbering.h"
#include "wordproc/model/Styles.h"

namespace praxel::wordproc::model {

namespace {

// Reads the fonts anew on each call; the shared pointer lets copies of a PropertyChain use one
// map.
std::shared_ptr<const ThemeFonts> DocumentThemeFonts(Document& document)
{
    return std::make_shared<const ThemeFonts>(ReadThemeFonts(document.GetPackage(), document.MainPartName()));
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
    // A child without the attribute does not end the search: if the first layer's w:rFonts has
    // only w:ascii, w:eastAsia is still taken from a later layer.
    for (const PropertyLayer& layer : layers_)
        if (pugi::xml_node element = layer.names.Child(layer.properties, local))
            if (auto value = layer.names.Value(element, attribute))
                return value;
    return std::nullopt;
}

std::optional<bool> PropertyChain::Toggle(std::string_view local) const
{
    const Found found = Element(local);
    // No value and false differ: a first layer with w:val="0" gives false even if a later layer
    // turns the property on.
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

// No owner is kept here, so properties must not be null: Properties() would have nothing to make
// it under.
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
    // Made in both cases, since an absent element would let a later layer decide.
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
    // Element makes a placeholder when there is no such child, which fixes the place of the copy
    // among its siblings. The copy goes in before the old child is removed, so element may be that
    // child itself.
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
        // Items without length hold no character, so they neither match the offset nor count as
        // text before it.
        if (item.length == 0)
            return true;
        pugi::xml_node run = item.node.parent();
        // A character outside a w:r yields a null run; if it is the one at offset, the result is
        // the last run before it.
        if (!names.Is(run, "r"))
            run = {};
        // With runs of 3 and 2 characters, offset 2 gives the first run, 3 the second, and 5 lies
        // past both and falls back to the second.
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
    const Styles& styles = document.GetStyles();
    return PropertyChain(Layers(styles, RunOrigin(styles, story.Names(), paragraph, run), "rPr"), DocumentThemeFonts(document));
}

PropertyChain ParagraphChain(Document& document, Story& story, pugi::xml_node paragraph)
{
    const Styles& styles = document.GetStyles();
    const xml::WordXml& names = story.Names();
    // The numbering part is read only for paragraphs in a list.
    std::optional<ListNumbering> lists;
    if (ListOf(styles, names, paragraph).numId != 0)
        lists.emplace(document.GetPackage(), document.MainPartName());
    return PropertyChain(Layers(styles, ParagraphOrigin(styles, lists ? &*lists : nullptr, names, paragraph), "pPr"));
}

PropertyChain StyleRunChain(Document& document, const std::string& styleId)
{
    return PropertyChain(StyleLayers(document.GetStyles(), styleId, {}, "rPr"), DocumentThemeFonts(document));
}

PropertyChain StyleParagraphChain(Document& document, const std::string& styleId)
{
    return PropertyChain(StyleLayers(document.GetStyles(), styleId, {}, "pPr"));
}

PropertyChain RunPropertiesAt(Document& document, Story& story, int position)
{
    const Story::Location location = story.LocateParagraph(position);
    const pugi::xml_node paragraph = story.Unit(location.unit).node;
    // The offset counts from the start of the paragraph, not of the story. RunAt gives null in an
    // empty paragraph, which RunChain takes as the paragraph's mark.
    return RunChain(document, story, paragraph, RunAt(story.Names(), paragraph, location.offset));
}

PropertyChain ParagraphPropertiesAt(Document& document, Story& story, int position)
{
    return ParagraphChain(document, story, story.Unit(story.LocateParagraph(position).unit).node);
}

}  // namespace praxel::wordproc::model
