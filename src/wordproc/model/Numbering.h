#pragma once
// The numbering part of a document: list templates (w:abstractNum) with their nine levels,
// the lists (w:num) that use them, and the links between levels and paragraph styles (a
// heading style numbered by a list names the list in its w:numPr, and the list's level
// names the style in its w:pStyle).

#include "wordproc/xml/WordXml.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace praxel::wordproc::model {

class Document;

// The word processor's list number styles (1, 2, 3 is 0; legal numbering 253; none 255).
inline constexpr int kListNumberStyleLegal = 253;
inline constexpr int kListNumberStyleNone = 255;

class Numbering {
public:
    explicit Numbering(Document& document);

    // The list templates in document order (none when the document has no numbering part).
    std::vector<pugi::xml_node> Templates();
    pugi::xml_node Template(const std::string& abstractId);
    std::string TemplateId(pugi::xml_node listTemplate) const;
    // The template a list id uses; null for list 0 and ids that are not defined.
    pugi::xml_node TemplateOfList(const std::string& listId);
    // The levels of a template in order.
    std::vector<pugi::xml_node> Levels(pugi::xml_node listTemplate) const;
    const xml::WordXml& Names() const { return names_; }

    // The list level (1 to 9) a paragraph style is numbered at; 0 when it is not numbered.
    int StyleLevel(const std::string& styleId);
    // The template of the list a paragraph style is numbered by; null when none.
    pugi::xml_node StyleTemplate(const std::string& styleId);
    // Numbers a paragraph style by level (1 to 9) of a template: the style names a list of
    // the template, the level names the style, and no other level keeps naming it.
    void LinkStyle(const std::string& styleId, pugi::xml_node listTemplate, int level);

private:
    // The style's w:numPr list id and level as set on it or the styles it is based on.
    struct StyleList {
        std::string listId;
        std::optional<int> level;  // w:ilvl, from 0
    };
    std::optional<StyleList> ListOfStyle(const std::string& styleId);
    std::string ListFor(pugi::xml_node listTemplate);

    Document& document_;
    pugi::xml_node root_;  // w:numbering; null when the document has none
    xml::WordXml names_;
};

// A level's number style and its text: the word for w:numFmt (with w:isLgl for legal
// numbering) and back. A format the word processor has no number for reads as none.
int NumberStyleOf(const xml::WordXml& names, pugi::xml_node level);
// The w:numFmt word of a number style ("decimal" for legal numbering); empty for a style
// that has none.
std::string NumberFormatWord(int style);
// Raises std::invalid_argument for a number style that has no format.
void SetNumberStyle(const xml::WordXml& names, pugi::xml_node level, int style);

}  // namespace praxel::wordproc::model
