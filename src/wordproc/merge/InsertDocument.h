#pragma once
// Inserting a whole .docx into a document: what Range.InsertFile does.
//
// The full merge belongs here: styles (a name the receiving document has keeps the
// receiving definition), numbering (renumbered), pictures and other parts with their
// relationships and content types, footnotes, headers and footers, comments, bookmark
// and drawing ids made unique, and section breaks. The version here inserts the source
// body's paragraphs and tables only, as they are.
//
// Working on the model: Story::LocateParagraph and model::SplitParagraphAt give the place,
// Story::Reindex() brings the position index up to date after the XML has been changed
// by hand, and Document::Changed() marks the document as changed.

#include "wordproc/model/Document.h"

#include <QString>

namespace praxel::wordproc::merge {

// Inserts the body of the document at path into target's main story at position (a
// paragraph is split there when the position falls inside it; the end of the story means
// before its final paragraph mark). Returns the position just after the inserted material.
// Raises model::DocumentError when the file cannot be read; target is then unchanged.
int InsertDocument(model::Document& target, int position, const QString& path);
// The same with the source document already loaded (it is not changed).
int InsertDocument(model::Document& target, int position, model::Document& source);

}  // namespace praxel::wordproc::merge
