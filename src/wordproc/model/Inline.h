#pragma once
// The content of one paragraph as the engine counts it: text, one-character elements
// (tabs, breaks, pictures, field characters ...) and zero-width markers (bookmark starts
// and ends ...), in reading order, with the containers (hyperlinks, tracked insertions,
// content controls, simple fields ...) looked through.

#include "wordproc/xml/WordXml.h"

#include <QString>

#include <functional>
#include <string_view>

namespace praxel::wordproc::model {

struct InlineItem {
    enum class Kind {
        Text,         // w:t and its kin: as many characters as its text has UTF-16 units
        Character,    // an element that stands for one character
        StartMarker,  // zero width, opens something (w:bookmarkStart, w:permStart ...)
        EndMarker,    // zero width, closes something (w:bookmarkEnd, w:permEnd ...)
    };
    pugi::xml_node node;
    Kind kind = Kind::Text;
    int length = 0;
    QChar character;  // the character a Character item reads as
};

// Whether a w: element of that local name is a zero-width marker that opens or closes a
// range (bookmarks, permissions, comments, moves): edits keep such markers.
bool IsRangeMarker(std::string_view local);

// Calls visit for every item of paragraph in reading order; stops when visit answers false.
void ForEachInline(const xml::WordXml& names, pugi::xml_node paragraph,
                   const std::function<bool(const InlineItem&)>& visit);

// Calls visit for every item of paragraph after item (a node ForEachInline gave), in
// reading order: a long paragraph read a stretch at a time.
void ForEachInlineAfter(const xml::WordXml& names, pugi::xml_node paragraph, pugi::xml_node item,
                        const std::function<bool(const InlineItem&)>& visit);

// The number of characters in a paragraph, without its mark.
int InlineLength(const xml::WordXml& names, pugi::xml_node paragraph);

// The paragraph's characters (without its mark), tabs and breaks as control characters.
QString InlineText(const xml::WordXml& names, pugi::xml_node paragraph);

// The paragraph's text as shown: field codes left out, tabs kept.
QString VisibleText(const xml::WordXml& names, pugi::xml_node paragraph);

// The text of a w:t-like element in UTF-16.
QString ItemText(pugi::xml_node textElement);

}  // namespace praxel::wordproc::model
