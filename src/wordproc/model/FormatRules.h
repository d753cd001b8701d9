#pragma once
// Where the formatting of a paragraph or a run comes from. Every reader of effective
// formatting (the editing view, the automation's fonts and paragraph formats, the contents,
// the layout's labels) builds on these rules, so that they answer alike:
//  - a style's chain is the style and the styles it is based on, each style once: a chain
//    that loops back into itself ends where a style would come again;
//  - the places that may set a property, the most specific first: direct formatting; then
//    the list level's paragraph properties (for a paragraph) or the character style's chain
//    (for a run); then the paragraph style's chain; then the chain of the table style of the
//    table the paragraph stands in; then the document defaults;
//  - theme font names ("minorEastAsia") resolve through the document's theme, the East Asian
//    ones in the script of the document's theme font language.

#include "wordproc/package/Package.h"
#include "wordproc/xml/WordXml.h"

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace praxel::wordproc::model {

class ListNumbering;

// One place that may set properties: a w:rPr, w:pPr or w:sectPr element (null when the
// place sets nothing), with the names of the part it lies in.
struct PropertyLayer {
    pugi::xml_node properties;
    xml::WordXml names;
};

// Theme font names ("minorEastAsia", "majorHAnsi" ...) and the typefaces they stand for.
using ThemeFonts = std::map<std::string, QString>;

// The theme fonts of a document (none when it has no theme or a damaged one). The East
// Asian face is the one the theme gives for the script of the settings' East Asian theme
// font language (zh-CN: Hans, ja-JP: Jpan ...), else the theme's own East Asian face, else
// its Simplified Chinese one.
ThemeFonts ReadThemeFonts(Package& package, const std::string& mainPart);

// What the rules need of a styles part.
class StyleSource {
public:
    virtual ~StyleSource() = default;
    virtual const xml::WordXml& Names() const = 0;
    // The w:style element of an id; null when there is none.
    virtual pugi::xml_node Style(const std::string& id) const = 0;
    // The paragraph style marked as default, else the one named Normal, if any.
    virtual std::optional<std::string> DefaultParagraphStyle() const = 0;
    // The document defaults' w:rPr ("rPr") or w:pPr ("pPr"); null when not set.
    virtual pugi::xml_node Defaults(std::string_view local) const = 0;
};

// The style id and the styles it is based on, the style first, each style once.
std::vector<pugi::xml_node> StyleChain(const StyleSource& styles, const std::string& id);

// The answers of StyleSource read from a styles part's root element; shared by the styles
// that are read once and those read anew on each question.
std::optional<std::string> DefaultParagraphStyleOf(const xml::WordXml& names, pugi::xml_node stylesRoot);
pugi::xml_node DefaultsOf(const xml::WordXml& names, pugi::xml_node stylesRoot, std::string_view local);

// The styles of a styles part, indexed once: for readers that ask many questions of styles
// that do not change meanwhile.
class StyleIndex final : public StyleSource {
public:
    StyleIndex() = default;
    explicit StyleIndex(pugi::xml_node stylesRoot);

    const xml::WordXml& Names() const override { return names_; }
    pugi::xml_node Style(const std::string& id) const override;
    std::optional<std::string> DefaultParagraphStyle() const override { return defaultParagraphStyle_; }
    pugi::xml_node Defaults(std::string_view local) const override;

private:
    pugi::xml_node root_;
    xml::WordXml names_;
    std::map<std::string, pugi::xml_node, std::less<>> byId_;
    std::optional<std::string> defaultParagraphStyle_;
};

// Where the properties of a paragraph or a run come from.
struct FormatOrigin {
    PropertyLayer direct;        // the run's w:rPr; the paragraph's w:pPr, or its mark's w:rPr
    PropertyLayer listLevel;     // the list level's w:pPr (paragraph properties only)
    std::string characterStyle;  // run properties only
    std::string paragraphStyle;
    std::string tableStyle;
};

// The origin of a paragraph's properties (w:pPr). lists gives the list levels; without it
// the paragraph's list adds nothing.
FormatOrigin ParagraphOrigin(const StyleSource& styles, const ListNumbering* lists, const xml::WordXml& names,
                             pugi::xml_node paragraph);
// The origin of a run's properties (w:rPr) in paragraph; a null run stands for the
// paragraph's mark.
FormatOrigin RunOrigin(const StyleSource& styles, const xml::WordXml& names, pugi::xml_node paragraph,
                       pugi::xml_node run);
// The places of origin that hold properties of kind local ("pPr" or "rPr"), the most
// specific first, down to the document defaults: OwnLayers, then StyleLayers.
std::vector<PropertyLayer> Layers(const StyleSource& styles, const FormatOrigin& origin, std::string_view local);
// The places that belong to the paragraph or run itself: its direct formatting, then its
// list level or its character style's chain.
std::vector<PropertyLayer> OwnLayers(const StyleSource& styles, const FormatOrigin& origin, std::string_view local);
// The places that paragraphs of one style in tables of one style share: the paragraph
// style's chain, the table style's chain, the document defaults.
std::vector<PropertyLayer> StyleLayers(const StyleSource& styles, const std::string& paragraphStyle,
                                       const std::string& tableStyle, std::string_view local);

// The list (w:numId, 0 for none) and level a paragraph is numbered with: its own, else its
// style chain's.
struct ListPlace {
    int numId = 0;
    int level = 0;
};
ListPlace ListOf(const StyleSource& styles, const xml::WordXml& names, pugi::xml_node paragraph);

}  // namespace praxel::wordproc::model
