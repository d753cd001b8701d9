#pragma once
// Formatting as it takes effect. A property of a run or a paragraph comes from the first
// place that sets it, the most specific first, in the order of FormatRules.h. Elements that
// hold several properties as attributes (w:spacing, w:ind, w:rFonts, w:u) are looked up
// attribute by attribute, as the word processor does.

#include "wordproc/model/FormatRules.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace praxel::wordproc::model {

class Document;
class Story;

class PropertyChain {
public:
    PropertyChain() = default;
    PropertyChain(std::vector<PropertyLayer> layers, std::shared_ptr<const ThemeFonts> themeFonts = {})
        : layers_(std::move(layers)), themeFonts_(std::move(themeFonts))
    {
    }

    // The child local of the first layer that has one, with that layer's names.
    struct Found {
        pugi::xml_node element;
        xml::WordXml names;
        explicit operator bool() const { return static_cast<bool>(element); }
    };
    Found Element(std::string_view local) const;
    // The attribute of the child local, from the first layer whose child has it.
    std::optional<std::string> Attribute(std::string_view local, std::string_view attribute) const;
    // An on/off property (w:b, w:keepNext ...): on when the first layer's element has no
    // w:val or a true one; nothing when no layer sets it.
    std::optional<bool> Toggle(std::string_view local) const;
    // The typeface of a theme font name; empty when the theme does not give one.
    QString ThemeFont(const std::string& name) const;

    const std::vector<PropertyLayer>& Layers() const { return layers_; }

private:
    std::vector<PropertyLayer> layers_;
    std::shared_ptr<const ThemeFonts> themeFonts_;
};

// Writes properties into one properties element (a run's w:rPr, a paragraph's w:pPr, a
// style's, a section's w:sectPr ...), which is made on the first write.
class PropertyWriter {
public:
    // The properties element local of owner, placed among owner's children by ownerOrder
    // (first child when ownerOrder is empty); its children are kept in order.
    PropertyWriter(pugi::xml_node owner, std::string local, std::span<const std::string_view> ownerOrder,
                   std::span<const std::string_view> order, xml::WordXml names);
    // Writes into properties itself.
    PropertyWriter(pugi::xml_node properties, std::span<const std::string_view> order, xml::WordXml names);

    const xml::WordXml& Names() const { return names_; }
    // The child local, made when missing.
    pugi::xml_node Element(std::string_view local);
    // The child local when present (never makes the properties element).
    pugi::xml_node Existing(std::string_view local) const;
    void SetAttribute(std::string_view local, std::string_view attribute, const std::string& value);
    void RemoveAttribute(std::string_view local, std::string_view attribute);
    // Writes an on/off property: <w:b/> when on, <w:b w:val="0"/> when off (so that the
    // style's value does not show through).
    void SetToggle(std::string_view local, bool on);
    void Remove(std::string_view local);
    // Replaces the child local by a copy of element (from another place of the same kind).
    void ReplaceWith(std::string_view local, pugi::xml_node element);

private:
    pugi::xml_node Properties();

    pugi::xml_node owner_;
    std::string local_;
    std::span<const std::string_view> ownerOrder_;
    std::span<const std::string_view> order_;
    xml::WordXml names_;
    pugi::xml_node properties_;
};

// Whether an on/off attribute value means on (absent counts as on).
bool IsOn(const std::optional<std::string>& value);

// ---- The chains of a document's runs, paragraphs and styles

// The run properties of run (a w:r; null for the paragraph's mark) in paragraph.
PropertyChain RunChain(Document& document, Story& story, pugi::xml_node paragraph, pugi::xml_node run);
PropertyChain ParagraphChain(Document& document, Story& story, pugi::xml_node paragraph);
// A style's own properties through its based-on chain and the document defaults (a list
// the style numbers with adds nothing here).
PropertyChain StyleRunChain(Document& document, const std::string& styleId);
PropertyChain StyleParagraphChain(Document& document, const std::string& styleId);

// What the view renders from: the run properties of the character at position (at the end
// of a paragraph, of the text before it; in an empty paragraph, of its mark), and the
// properties of the paragraph holding position.
PropertyChain RunPropertiesAt(Document& document, Story& story, int position);
PropertyChain ParagraphPropertiesAt(Document& document, Story& story, int position);

// The run (w:r) whose text holds the character at offset of paragraph, else the last run
// with text before it; null when the paragraph has no text before or at offset.
pugi::xml_node RunAt(const xml::WordXml& names, pugi::xml_node paragraph, int offset);

}  // namespace praxel::wordproc::model
