#pragma once
// What the engine asks of the page layout: contents page numbers, PDF output, printing,
// and reading documents of the older binary format. The document is handed to the layout
// as a temporary copy; the engine's own document and its file stay as they are. Failures
// raise office::OfficeError with a sentence for the user.

#include "wordproc/layout/ContentsPageNumbers.h"
#include "wordproc/model/Document.h"

#include <QString>

#include <memory>

namespace praxel::wordproc::layout {

// Lays the document out and shows in each contents entry the page number of its heading's
// page. Entries whose page moves because the contents changed are right afterwards: the
// layout is repeated while numbers change, three times at most.
void UpdatePageNumbers(model::Document& document, ContentsPageNumbers& entries);
void SavePdf(model::Document& document, const QString& path);
// Writes the copy of the document the office lays out (every copy handed to it is this one).
void SaveCopyForLayout(model::Document& document, const QString& path);
// The same copy with a bookmark named mark at the start of the main story's paragraph that
// holds position: the layout tells that paragraph's page by it.
void SaveCopyForLayout(model::Document& document, const QString& path, int position, const QString& mark);
// Prints on the default printer, without a dialog.
void PrintOut(model::Document& document);

// Whether the file is a document of the older binary format (an OLE compound file).
bool IsBinaryWordFile(const QString& path);
// The document of a binary-format file, converted once on reading; the file stays as it is.
std::shared_ptr<model::Document> OpenBinaryWordFile(const QString& path);
// From here on model::Document::Open reads a binary-format file through the office. A program
// that opens documents a user names calls it at its start; elsewhere such a file is refused as
// a damaged package and the office is never started. Calling it again adds nothing.
void AddBinaryWordReader();

}  // namespace praxel::wordproc::layout
