#pragma once
// Adding, moving and deleting the bookmarks of a story. Bookmarks are found through the
// story's index (Story::Bookmarks, Story::FindBookmark); names compare without regard to case.

#include "wordproc/model/Story.h"

#include <QString>

namespace praxel::wordproc::model {

class Document;

// Names the engine accepts for new bookmarks: a letter first, then letters, digits and
// underscores, at most 40 characters (the limit other word processors keep to).
bool IsValidBookmarkName(const QString& name);
// Bookmarks the word processor keeps for itself (_GoBack, _Toc...) start with an underscore
// and are not listed among the document's bookmarks.
bool IsHiddenBookmark(const QString& name);

// The highest id the story's bookmark markers use, ends without a start included: a new
// start must not pair with such an end. -1 when it has none.
long HighestMarkerId(Story& story);
// Adds a bookmark over start to end of one of the document's stories, replacing one of the
// same name in that story. Its id comes from the document's unique ids, so that no other
// story repeats it. Raises std::invalid_argument for a name IsValidBookmarkName refuses.
void AddBookmark(Document& document, Story& story, const QString& name, int start, int end);
// Moves a bookmark's start or end; the other end follows when they would cross.
// Raise std::out_of_range when the story has no bookmark of that name.
void SetBookmarkStart(Story& story, const QString& name, int start);
void SetBookmarkEnd(Story& story, const QString& name, int end);
// Removes the bookmark (its text stays); answers whether there was one.
bool DeleteBookmark(Story& story, const QString& name);

}  // namespace praxel::wordproc::model
