#pragma once
// The word processor's numbers that automation members take and answer, named once for the
// engine, its tests and its benchmarks.

namespace praxel::wordproc::automation::constants {

// Range.Collapse(direction).
inline constexpr int kCollapseEnd = 0;
inline constexpr int kCollapseStart = 1;
// Range.Information(kind).
inline constexpr int kWithinTable = 12;
// Range.GoTo(what, which).
inline constexpr int kGoToLine = 3;
inline constexpr int kGoToFirst = 1;
// Document.SaveAs(FileName, FileFormat): the .docx formats and what the page layout writes.
inline constexpr int kFormatWord2003Xml = 11;
inline constexpr int kFormatXmlDocument = 12;
inline constexpr int kFormatDocumentDefault = 16;
inline constexpr int kFormatPdf = 17;
// Sort orders of collections.
inline constexpr int kSortByName = 0;
// Headers and footers, breaks, page numbers and editable ranges.
inline constexpr int kHeaderFooterPrimary = 1;
inline constexpr int kSectionBreakNextPage = 2;
inline constexpr int kSectionBreakContinuous = 3;
inline constexpr int kSectionBreakEvenPage = 4;
inline constexpr int kSectionBreakOddPage = 5;
inline constexpr int kLineBreak = 6;
inline constexpr int kPageBreak = 7;
inline constexpr int kColumnBreak = 8;
inline constexpr int kAlignPageNumberLeft = 0;
inline constexpr int kAlignPageNumberCenter = 1;
inline constexpr int kAlignPageNumberRight = 2;
inline constexpr int kEditorEveryone = -1;

}  // namespace praxel::wordproc::automation::constants
