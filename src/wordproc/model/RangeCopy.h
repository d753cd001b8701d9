#pragma once
// The engine's own copy of a span of a story: its paragraphs as XML with their styles and
// direct formatting, pasted back into a document that has those styles (the same one).

#include "wordproc/model/Story.h"

#include <optional>
#include <string>

namespace praxel::wordproc::model {

// The span as a fragment; none when it crosses a table (callers fall back to text).
// Bookmarks, permissions, comment anchors and paragraph ids stay behind: the copy must not
// repeat them.
std::optional<std::string> CopyRange(Story& story, int start, int end);

// Inserts a fragment at position: its first paragraph's text joins the paragraph there,
// and unless the fragment ends with a paragraph mark, its last one joins what followed
// position. Returns the position after the pasted material; none for a damaged fragment,
// which changes nothing.
std::optional<int> PasteRange(Story& story, int position, const std::string& fragment);

}  // namespace praxel::wordproc::model
