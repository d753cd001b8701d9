#pragma once
// Changes to a story's text. Every function brings the story's index up to date; none
// removes a bookmark, permission or comment marker (a deleted span leaves its markers
// where the text was).

#include "wordproc/model/Story.h"

#include <QString>

#include <string_view>
#include <vector>

namespace praxel::wordproc::model {

// Inserts text at position; '\r' and '\n' (or "\r\n") start new paragraphs, '\t' is a tab,
// '\v' a line break, '\f' a page break, 14 a column break, 30 and 31 a non-breaking and an
// optional hyphen; other characters that XML cannot hold (pictures and cell marks read from
// a range's text) are left out. The new text takes the formatting of the text before it.
// Text inserted where a bookmark starts, or where an empty bookmark stands, falls inside
// the bookmark. Returns the position after the inserted text.
int InsertText(Story& story, int position, const QString& text);

// Splits the paragraph at position so that a paragraph begins there, and returns that
// paragraph (the one already beginning there when position is a paragraph's start).
// The new mark takes the paragraph's properties; a section break stays with the second part.
pugi::xml_node SplitParagraphAt(Story& story, int position);

// Moves the content of `from` (everything but its properties) to the end of `into`, which
// takes over its section break, and removes `from`: into's mark is the one that goes. Made
// by hand: callers bracket it with a StoryEdit.
void JoinParagraphs(const xml::WordXml& names, pugi::xml_node into, pugi::xml_node from);

// Inserts a paragraph mark at position (splitting its paragraph, or adding an empty
// paragraph before it at its start); returns the position after the new mark.
int InsertParagraphMark(Story& story, int position);

// Deletes the characters from start to end. The final paragraph mark of the story is never
// deleted; a deleted paragraph mark joins its paragraph with the next one; tables wholly
// inside the span go, and in tables only partly inside it only text is deleted. A collapsed
// span deletes nothing.
void DeleteRange(Story& story, int start, int end);

// Inserts an empty w: element (a marker such as w:bookmarkStart) at position, after the
// start markers and before the end markers already there; returns it.
pugi::xml_node InsertMarkerAt(Story& story, int position, std::string_view local);

// Splits runs at start and end and returns the runs whose text lies wholly between them.
std::vector<pugi::xml_node> RunsBetween(Story& story, int start, int end);

// Removes the story's last paragraph when it is empty and follows another paragraph (the
// paragraph an insertion at the end of a story leaves behind). Answers whether it did.
bool RemoveEmptyLastParagraph(Story& story);

}  // namespace praxel::wordproc::model
