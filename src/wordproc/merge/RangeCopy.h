#pragma once
// A range of a document's main text as a document of its own, and putting such a copy
// into another document: what copy and paste between documents do, without the system
// clipboard. The copy is the source package with everything outside the range left out, so
// that inserting it (the merge, DocumentMerge.h) brings along what the range uses: its
// styles, lists, pictures, notes and other parts, and the section properties it ends in.

#include "wordproc/model/Document.h"

#include <memory>
#include <string>

namespace praxel::wordproc::merge {

// The package bytes of a document holding the text from start to end of source's main
// text with its formatting; source is not changed.
std::string CopyRange(model::Document& source, int start, int end);

// Replaces the text from start to end of target's main text by a copy CopyRange made;
// answers the position after the inserted material (see InsertDocument).
int PasteRange(model::Document& target, int start, int end, const std::string& copy);

}  // namespace praxel::wordproc::merge
