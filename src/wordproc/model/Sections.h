#pragma once
// The sections of the main text, their primary headers and footers and their page numbers.
//
// A section ends with a paragraph whose properties hold a w:sectPr (a section break), and
// the last section's properties are the body's own w:sectPr. A section's primary header
// (or footer) is the part its w:headerReference of type "default" names; a section without
// such a reference shows the one of the section before it: it is linked to the previous.
// The first-page and even-page references are kept as they are.

#include "wordproc/model/Story.h"

#include <cstddef>

namespace praxel::wordproc::model {

class Document;

enum class HeaderFooterKind { Header, Footer };

// How a section begins after a section break (the w:type of the section after it).
enum class SectionStart { NextPage, Continuous, EvenPage, OddPage };

// Where PageNumbers.Add puts the number.
enum class PageNumberAlignment { Left = 0, Center = 1, Right = 2 };

size_t SectionCount(Document& document);
// The w:sectPr of the section (0-based); the body's own is added when the body has none.
pugi::xml_node SectionProperties(Document& document, size_t section);

// The w:sectPr of the section holding the position of the main text.
pugi::xml_node SectionPropertiesAt(Document& document, int position);

bool IsLinkedToPrevious(Document& document, size_t section, HeaderFooterKind kind);
// Linking drops the section's own reference (and its part once no section refers to it);
// unlinking gives the section a part of its own holding a copy of what it showed. The
// first section has no previous one: both are no-ops there.
void SetLinkToPrevious(Document& document, size_t section, HeaderFooterKind kind, bool link);

// The story of the primary header or footer the section shows. When no section up to it
// has one, an empty one (in the Header or Footer style) is made for the first section of
// the sections linked to it, so that they all show it.
Story& HeaderFooterStory(Document& document, size_t section, HeaderFooterKind kind);

// Puts a PAGE field, aligned, in the section's primary header or footer: in its own
// paragraph after the text there, or in the only paragraph when that is empty. A header or
// footer holds one page number: a second Add only aligns the one already there. With
// firstPage false the section gets a first page of its own (w:titlePg), without the number.
void AddPageNumber(Document& document, size_t section, HeaderFooterKind kind, PageNumberAlignment alignment,
                   bool firstPage);

// Whether numbering starts again at the section (w:pgNumType/@w:start), and at which number.
bool RestartsNumbering(Document& document, size_t section);
void SetRestartNumbering(Document& document, size_t section, bool restart);
int StartingNumber(Document& document, size_t section);
// Setting the starting number makes the section restart at it.
void SetStartingNumber(Document& document, size_t section, int number);

// Ends a section at position of the main text. The section before the break keeps the
// section's properties and its header and footer references; the new section after it
// takes a copy of the properties without references (so it shows the same headers and
// footers, linked) and without a restart of numbering. At the end of a paragraph that ends
// no section yet, the paragraph's own mark becomes the break (no empty paragraph is left
// at the top of the new section); elsewhere a paragraph mark is inserted to carry it.
// Raises std::invalid_argument inside a table. Answers the position after the break.
int InsertSectionBreak(Document& document, int position, SectionStart start);

}  // namespace praxel::wordproc::model
