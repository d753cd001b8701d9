#pragma once
// Tables of contents in the main text: a TOC field whose result holds one paragraph per
// heading (in the TOC 1 to TOC 9 styles), each a hyperlink to a _Toc bookmark on its
// heading followed by a PAGEREF field to that bookmark, whose result is the page number.
// The engine does not lay out pages: the page numbers come from outside (SetTocPageNumbers)
// and are kept as the PAGEREF fields' results, which word processors show as they are.

#include "wordproc/model/Fields.h"

#include <QString>

#include <vector>

namespace praxel::wordproc::model {

class Document;

struct TocEntry {
    QString bookmark;  // the _Toc bookmark on the heading
    int level = 1;     // 1 to 9
    QString text;
};

// The tables of contents of the main text, in order.
std::vector<FieldSpan> TablesOfContents(Document& document);

// The span a table of contents covers: its field, and the paragraph mark after the field's
// end when nothing else follows it in its paragraph.
std::pair<int, int> TocRange(Document& document, const FieldSpan& toc);

// Replaces start to end of the main text by a table of contents of the headings with an
// outline level from upperLevel to lowerLevel (each given a _Toc bookmark when it has
// none); the table's paragraphs come before the paragraph holding start, split there.
// Answers the table's span (as TocRange gives it).
std::pair<int, int> AddTableOfContents(Document& document, int start, int end, int upperLevel, int lowerLevel);
// The levels a table of contents made without naming them takes.
inline constexpr int kTocUpperLevel = 1;
inline constexpr int kTocLowerLevel = 3;

// Builds the table of contents afresh from the headings, with the levels its code names
// (\o "1-3"; 1 to 3 when it names none), where it stood. Answers its new span.
std::pair<int, int> UpdateTableOfContents(Document& document, const FieldSpan& toc);

// The entries of a table of contents, in order.
std::vector<TocEntry> TocEntries(Document& document, const FieldSpan& toc);
// Puts each entry's page number text (one per entry, in the order of TocEntries) as the
// result of its PAGEREF field.
void SetTocPageNumbers(Document& document, const FieldSpan& toc, const std::vector<QString>& pageNumbers);

}  // namespace praxel::wordproc::model
