#pragma once
// Paragraph styles and direct formatting of the paragraphs of a span of a story.

#include "wordproc/model/Story.h"

#include <optional>
#include <string>

namespace praxel::wordproc::model {

class Styles;

// Every paragraph from the one holding start to the one holding the last character before
// end gets the paragraph style id.
void SetParagraphStyle(Story& story, int start, int end, const std::string& styleId);

// Removes the direct formatting of the span: its paragraphs go back to the default
// paragraph style without paragraph properties of their own (section breaks stay), and its
// text loses its character formatting (tracked-change marks stay).
void ClearFormatting(Story& story, int start, int end);

// Sets the first-line indent (points; negative for a hanging indent) of the span's paragraphs.
void SetFirstLineIndent(Story& story, int start, int end, double points);

// The paragraph style id of a paragraph: its own, else the default paragraph style.
std::optional<std::string> ParagraphStyle(Story& story, Styles& styles, pugi::xml_node paragraph);

// The outline level of a paragraph: 1 to 9 for headings, 10 for body text. The paragraph's
// own level counts first, then its style's (through the styles it is based on).
int OutlineLevel(Story& story, Styles& styles, pugi::xml_node paragraph);

// The paragraph units from the one holding start to the one holding the last character
// before end (the one holding start when the span is empty).
std::vector<size_t> ParagraphUnits(Story& story, int start, int end);

}  // namespace praxel::wordproc::model
