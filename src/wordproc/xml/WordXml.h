#pragma once
// Typed reads and writes of w: elements. Parts name the wordprocessing namespace with a
// prefix of their own choosing (almost always "w"); WordXml learns it from the part's
// root element and builds and compares names with it.

#include "wordproc/xml/Schemas.h"

#include <pugixml.hpp>

#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace praxel::wordproc::xml {

// The text of a new part holding only its root, w:local with the "w" prefix declared.
std::string EmptyWordPart(std::string_view local);

class WordXml {
public:
    WordXml() : prefix_("w") {}
    // The prefix bound to the wordprocessing namespace on root ("w" when none is declared).
    explicit WordXml(pugi::xml_node root);

    // The qualified name of a local name ("p" -> "w:p").
    std::string Name(std::string_view local) const;
    // Whether node is the w: element local.
    bool Is(pugi::xml_node node, std::string_view local) const;
    // The local part of a w: element's name, empty for other elements and non-elements.
    std::string_view LocalName(pugi::xml_node node) const;

    pugi::xml_node Child(pugi::xml_node parent, std::string_view local) const;
    // The child, appended when missing (or prepended when first is true).
    pugi::xml_node EnsureChild(pugi::xml_node parent, std::string_view local, bool first = false) const;
    // The child, inserted where the schema's order of children (a list of local names)
    // puts it when missing: Word refuses documents whose properties are out of order.
    pugi::xml_node EnsureOrderedChild(pugi::xml_node parent, std::string_view local,
                                      std::span<const std::string_view> order) const;
    pugi::xml_node Append(pugi::xml_node parent, std::string_view local) const;
    pugi::xml_node InsertBefore(pugi::xml_node parent, pugi::xml_node before, std::string_view local) const;
    pugi::xml_node InsertAfter(pugi::xml_node parent, pugi::xml_node after, std::string_view local) const;

    // w: attributes.
    pugi::xml_attribute Attr(pugi::xml_node node, std::string_view local) const;
    std::optional<std::string> Value(pugi::xml_node node, std::string_view local) const;
    void SetValue(pugi::xml_node node, std::string_view local, const std::string& value) const;
    void RemoveAttr(pugi::xml_node node, std::string_view local) const;
    // The w:val of the child local of parent ("pStyle" of a pPr), if present.
    std::optional<std::string> ChildVal(pugi::xml_node parent, std::string_view local) const;
    // Sets the w:val of the child local of parent, creating the child when missing.
    pugi::xml_node SetChildVal(pugi::xml_node parent, std::string_view local, const std::string& value,
                               bool first = false) const;

private:
    std::string prefix_;  // empty when the namespace is the default one
};

// The order of the children of w:pPr, w:rPr, w:sectPr, w:style and w:lvl.
extern const std::span<const std::string_view> kParagraphPropertyOrder;
extern const std::span<const std::string_view> kRunPropertyOrder;
extern const std::span<const std::string_view> kSectionPropertyOrder;
extern const std::span<const std::string_view> kStylePropertyOrder;
extern const std::span<const std::string_view> kListLevelPropertyOrder;

// Text in parts is UTF-8; the engine's text is UTF-16 (positions count UTF-16 units).
inline QString ToQString(const char* utf8) { return QString::fromUtf8(utf8); }
inline std::string ToUtf8(const QString& text) { return text.toStdString(); }

// Whether a node is an element (whitespace and comments between elements are skipped by
// every walk of the model).
inline bool IsElement(pugi::xml_node node) { return node.type() == pugi::node_element; }

}  // namespace praxel::wordproc::xml
