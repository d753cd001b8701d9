#pragma once
// Inserting a whole .docx into a document: what Range.InsertFile does. DocumentMerge
// (DocumentMerge.h) says what is carried over and how sections are treated.

#include "wordproc/model/Document.h"

#include <QString>

namespace praxel::wordproc::merge {

// Inserts the document at path into target's main story at position (a paragraph is split
// there when the position falls inside it; the end of the story means before its final
// paragraph mark). Returns the position just after the inserted material. Raises
// EngineError when the file cannot be read; target is then unchanged.
int InsertDocument(model::Document& target, int position, const QString& path);
// The same with the source document already loaded, replacing the text from start to end
// (deleted once everything of the source has been read, so that a source that cannot be
// read changes nothing); a range up to the story's end takes the source's final section
// properties (see DocumentMerge.h). The source is used up: its content is rewritten on its
// way over.
int InsertDocument(model::Document& target, int start, int end, model::Document& source);

}  // namespace praxel::wordproc::merge
