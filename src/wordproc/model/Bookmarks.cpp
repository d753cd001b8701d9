/*
 * Edits bookmarks as pairs of marker elements in a story's XML, tied together by a shared id.
 * Moving a bookmark takes its markers out and inserts new ones, and adding one first removes any
 * of the same name in that story. Each change opens a StoryEdit over the stretch concerned before
 * it touches the nodes.
 */
#include "wordproc/model/Bookmarks.h"

#include "wordproc/model/Document.h"
#include "wordproc/model/Editing.h"
#include "wordproc/model/UniqueIds.h"

#include <algorithm>
#include <stdexcept>

namespace praxel::wordproc::model {

namespace {

BookmarkSpan Require(Story& story, const QString& name)
{
    const std::optional<BookmarkSpan> span = story.FindBookmark(name);
    if (!span)
        throw std::out_of_range("There is no bookmark named " + name.toStdString() + ".");
    return *span;
}

// Places the bookmark's start and end markers at start and end, keeping the start's
// attributes (name, id, table column span ...).
void Place(Story& story, const BookmarkSpan& span, int start, int end)
{
    const xml::WordXml& names = story.Names();
    const StoryEdit edit(story, std::min(span.start, start), std::max({span.end, start, end}));
    pugi::xml_document keep;
    // Removing a node from its tree destroys it, so the start marker is first copied into a
    // scratch document that outlives the removal.
    pugi::xml_node startCopy = keep.append_copy(span.startNode);
    span.startNode.parent().remove_child(span.startNode);
    // A start marker may have no end; the bookmark gets one below all the same.
    if (span.endNode)
        span.endNode.parent().remove_child(span.endNode);
    pugi::xml_node newStart = InsertMarkerAt(story, start, "bookmarkStart");
    for (pugi::xml_attribute attribute : startCopy.attributes())
        newStart.append_attribute(attribute.name()) = attribute.value();
    pugi::xml_node newEnd = InsertMarkerAt(story, std::max(start, end), "bookmarkEnd");
    names.SetValue(newEnd, "id", span.id);
}

}  // namespace

long HighestMarkerId(Story& story)
{
    const xml::WordXml& names = story.Names();
    long highest = -1;
    const auto visit = [&](auto& self, pugi::xml_node node) -> void {
        for (pugi::xml_node child : node.children()) {
            // A missing or non-numeric id reads as 0, so even such a marker lifts the result from
            // -1 to 0.
            if (names.Is(child, "bookmarkStart") || names.Is(child, "bookmarkEnd"))
                highest = std::max(highest, std::strtol(names.Value(child, "id").value_or("").c_str(), nullptr, 10));
            else if (xml::IsElement(child))
                self(self, child);
        }
    };
    visit(visit, story.Root());
    return highest;
}

// The length is counted in UTF-16 units, and letters of any script pass. A leading underscore
// fails, so AddBookmark refuses the names IsHiddenBookmark recognises.
bool IsValidBookmarkName(const QString& name)
{
    if (name.isEmpty() || name.size() > 40 || !name.front().isLetter())
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber() || c == QChar('_'); });
}

bool IsHiddenBookmark(const QString& name)
{
    return name.startsWith(QChar('_'));
}

void AddBookmark(Document& document, Story& story, const QString& name, int start, int end)
{
    if (!IsValidBookmarkName(name))
        throw std::invalid_argument("\"" + name.toStdString() + "\" is not a valid bookmark name.");
    UniqueIds& ids = document.Ids();
    // Taken before the old bookmark is deleted, so that its markers still count towards the
    // highest id.
    const std::string id = std::to_string(ids.NewMarkerId(static_cast<int>(HighestMarkerId(story))));
    if (&story != &document.Main())
        ids.AddOtherStoryBookmark(name);
    // The start is clamped first because it is the lower bound for the end: in a story of length
    // 100, a range of 120 to 50 becomes 100 to 100.
    start = std::clamp(start, 0, story.Length());
    end = std::clamp(end, start, story.Length());
    const xml::WordXml& names = story.Names();
    const std::optional<BookmarkSpan> old = story.FindBookmark(name);
    // One edit spans the old and the new place: replacing a bookmark at 10 to 20 by one at 30 to
    // 40 covers 10 to 40. The deletion opens its own edit within this one.
    const StoryEdit edit(story, old ? std::min(old->start, start) : start, old ? std::max(old->end, end) : end);
    DeleteBookmark(story, name);
    pugi::xml_node startNode = InsertMarkerAt(story, start, "bookmarkStart");
    names.SetValue(startNode, "id", id);
    names.SetValue(startNode, "name", name.toStdString());
    names.SetValue(InsertMarkerAt(story, end, "bookmarkEnd"), "id", id);
}

void SetBookmarkStart(Story& story, const QString& name, int start)
{
    const BookmarkSpan span = Require(story, name);
    start = std::clamp(start, 0, story.Length());
    // With a bookmark at 10 to 20, a new start of 25 takes the end along and leaves it empty at
    // 25; a new start of 5 gives 5 to 20.
    Place(story, span, start, std::max(start, span.end));
}

void SetBookmarkEnd(Story& story, const QString& name, int end)
{
    const BookmarkSpan span = Require(story, name);
    end = std::clamp(end, 0, story.Length());
    // With a bookmark at 10 to 20, a new end of 4 pulls the start back to 4.
    Place(story, span, std::min(span.start, end), end);
}

bool DeleteBookmark(Story& story, const QString& name)
{
    const std::optional<BookmarkSpan> span = story.FindBookmark(name);
    if (!span)
        return false;
    const StoryEdit edit(story, span->start, span->end);
    span->startNode.parent().remove_child(span->startNode);
    if (span->endNode)
        span->endNode.parent().remove_child(span->endNode);
    return true;
}

}  // namespace praxel::wordproc::model
