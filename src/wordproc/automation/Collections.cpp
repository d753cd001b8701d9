// Paragraphs, tables, words, bookmarks and styles, and their items.

#include "wordproc/automation/Constants.h"
#include "wordproc/automation/Support.h"
#include "wordproc/model/Bookmarks.h"
#include "wordproc/model/Formatting.h"
#include "wordproc/model/Styles.h"
#include "wordproc/model/Words.h"

#include <algorithm>

namespace praxel::wordproc::automation {

namespace {

using Args = AutomationArgs;

using constants::kSortByName;

AutomationValue RangeValue(const StoryRef& story, int start, int end)
{
    return AutomationValue(std::shared_ptr<AutomationObject>(RangeObject::Range(story, start, end)));
}

// Collection sizes are handed to callers as 32-bit integers, so the narrowing from size_t is done
// here in one place.
AutomationValue Count(size_t count)
{
    return AutomationValue(static_cast<int32_t>(count));
}

// ---- Paragraphs

std::vector<size_t> ParagraphsOf(const StoryRef& story, int start, int end)
{
    return model::ParagraphUnits(*story.story, start, end);
}

// ---- Tables: the outermost tables that share a character with the span.

struct TableSpan {
    int start;
    int end;
};

// Returns one whole span per table, in story order, even if the given span touches only one cell.
// With units 0 to 5 belonging to none, A, A, A, none, B and a span over units 2 to 5, unit 2 finds
// A and widens it to units 1 to 3, unit 3 is skipped as the same table, and unit 5 adds B.
std::vector<TableSpan> TablesOf(const StoryRef& ref, int start, int end)
{
    model::Story& story = *ref.story;
    std::vector<TableSpan> tables;
    const auto [first, last] = story.UnitSpan(start, end);
    const auto table = [&story](size_t unit) { return story.Unit(unit).table; };
    for (size_t i = first; i <= last; ++i) {
        // A unit opens a new entry unless its predecessor inside the span has the same table. The
        // test on first matters: a table that began before the span would otherwise be taken as
        // already listed and be lost.
        if (!table(i) || (i > first && table(i - 1) == table(i)))
            continue;
        // Widens from the unit that was hit to both ends of its table, past the limits of the span
        // if need be. Neighbouring tables stay apart because their table handles differ.
        size_t begin = i;
        size_t finish = i;
        while (begin > 0 && table(begin - 1) == table(i))
            --begin;
        while (finish + 1 < story.UnitCount() && table(finish + 1) == table(i))
            ++finish;
        tables.push_back({story.UnitStart(begin), story.UnitEnd(finish)});
    }
    return tables;
}

// ---- Bookmarks

std::vector<model::BookmarkSpan> BookmarksOf(const StoryRef& ref, int start, int end, bool whole)
{
    std::vector<model::BookmarkSpan> result;
    for (const model::BookmarkSpan& span : ref.story->Bookmarks()) {
        // Hidden bookmarks are neither counted nor numbered, so Count and Item by number agree.
        // RequireBookmark, which looks up by name, applies no such filter itself.
        if (model::IsHiddenBookmark(span.name))
            continue;
        // A range lists only bookmarks that lie wholly inside it, edges included. For a range from
        // 10 to 20, a bookmark over 10 to 20 or an empty one at 20 is listed, while one over 8 to
        // 12 is not.
        if (whole || (span.start >= start && span.end <= end))
            result.push_back(span);
    }
    // The document's collection lists by name unless sorted by location; a range's by location.
    if (whole && ref.document->BookmarkSorting() == kSortByName)
        std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
            // Names that differ only in case compare as equal here, and the stable sort then keeps
            // them in the order the story lists them.
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
    return result;
}

// Finds the bookmark afresh on each call and throws if the name is gone, so callers work with
// current positions and need no check of their own.
model::BookmarkSpan RequireBookmark(const StoryRef& story, const QString& name)
{
    const std::optional<model::BookmarkSpan> span = story.story->FindBookmark(name);
    if (!span)
        throw AutomationError(QStringLiteral("The bookmark \"%1\" does not exist.").arg(name));
    return *span;
}

}  // namespace

// The member table is static and shared by all instances: its functions capture nothing and get
// the object as self. Each entry holds a name, the function for a read or call, and the one for a
// put, null where there is none. The other Invoke methods here are built the same way.
AutomationValue ParagraphsObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    static const AutomationMember<ParagraphsObject> members[] = {
        {"Count", [](ParagraphsObject& self, const Args&) { return Count(ParagraphsOf(self.story_, self.start_, self.end_).size()); },
         nullptr},
        {"Item",
         [](ParagraphsObject& self, const Args& args) {
             const std::vector<size_t> units = ParagraphsOf(self.story_, self.start_, self.end_);
             // The index is worked out against the size of the very list it is then used on, so
             // the paragraphs are gathered once and not again for the lookup.
             const size_t unit = units[CollectionIndex(args, units.size())];
             model::Story& story = *self.story_.story;
             // The item covers the full paragraph, even where the collection's span starts or ends
             // in the middle of it.
             return MakeObject<ParagraphObject>(self.story_, story.UnitStart(unit), story.UnitEnd(unit));
         },
         nullptr},
    };
    return DispatchStep(*story_.document, *this, members, name, kind, args);
}

AutomationValue ParagraphObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    static const AutomationMember<ParagraphObject> members[] = {
        {"Range", [](ParagraphObject& self, const Args&) { return RangeValue(self.story_, self.start_, self.end_); },
         nullptr},
        {"OutlineLevel",
         [](ParagraphObject& self, const Args&) {
             model::Story& story = *self.story_.story;
             // The XML node is located from the start position on each read and not kept in the
             // object. The document's styles go along with it because the level need not be set on
             // the paragraph itself.
             const pugi::xml_node paragraph = story.Unit(story.LocateParagraph(self.start_).unit).node;
             return AutomationValue(static_cast<int32_t>(
                 model::OutlineLevel(story, self.story_.document->GetStyles(), paragraph)));
         },
         nullptr},
    };
    return DispatchStep(*story_.document, *this, members, name, kind, args);
}

AutomationValue TablesObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    static const AutomationMember<TablesObject> members[] = {
        {"Count", [](TablesObject& self, const Args&) { return Count(TablesOf(self.story_, self.start_, self.end_).size()); },
         nullptr},
        {"Item",
         [](TablesObject& self, const Args& args) {
             const std::vector<TableSpan> tables = TablesOf(self.story_, self.start_, self.end_);
             const TableSpan& table = tables[CollectionIndex(args, tables.size())];
             // The item takes the table's bounds by value; the reference above points into a local
             // list that ends with this call.
             return MakeObject<TableObject>(self.story_, table.start, table.end);
         },
         nullptr},
    };
    return DispatchStep(*story_.document, *this, members, name, kind, args);
}

AutomationValue TableObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    static const AutomationMember<TableObject> members[] = {
        {"Range", [](TableObject& self, const Args&) { return RangeValue(self.story_, self.start_, self.end_); }, nullptr},
    };
    return DispatchStep(*story_.document, *this, members, name, kind, args);
}

// Words are split from the text of the span alone, so a word cut by the span's edge is seen only
// as the part inside it.
AutomationValue WordsObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    static const AutomationMember<WordsObject> members[] = {
        {"Count",
         [](WordsObject& self, const Args&) {
             return Count(model::WordSpans(self.story_.story->Text(self.start_, self.end_)).size());
         },
         nullptr},
        {"Item",
         [](WordsObject& self, const Args& args) {
             const auto words = model::WordSpans(self.story_.story->Text(self.start_, self.end_));
             const auto [from, to] = words[CollectionIndex(args, words.size())];
             // Word offsets count from the start of the extracted text and must be shifted into
             // story positions: in a span starting at 100, a word at 4 to 9 becomes the range 104
             // to 109.
             return RangeValue(self.story_, self.start_ + from, self.start_ + to);
         },
         nullptr},
    };
    return DispatchStep(*story_.document, *this, members, name, kind, args);
}

AutomationValue BookmarksObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    static const AutomationMember<BookmarksObject> members[] = {
        {"Count",
         [](BookmarksObject& self, const Args&) {
             return Count(BookmarksOf(self.story_, self.start_, self.end_, self.whole_).size());
         },
         nullptr},
        {"Item",
         [](BookmarksObject& self, const Args& args) {
             QString bookmark;
             // The kind of the argument decides: text is taken as a name, even if it consists of
             // digits, and is searched in the whole story. Anything else is a place in the
             // filtered and sorted list that Count measures.
             if (RequireArg(args, 0).kind() == AutomationValue::Kind::Text) {
                 bookmark = RequireBookmark(self.story_, args[0].ToText()).name;
             } else {
                 const auto spans = BookmarksOf(self.story_, self.start_, self.end_, self.whole_);
                 bookmark = spans[CollectionIndex(args, spans.size())].name;
             }
             // The item keeps the name and no positions, so it follows the bookmark when its ends
             // move.
             return MakeObject<BookmarkObject>(self.story_, bookmark);
         },
         nullptr},
        // Add(name[, range]): a bookmark over the range, or over the selection.
        {"Add",
         [](BookmarksObject& self, const Args& args) {
             const QString bookmark = RequireArg(args, 0).ToText();
             // The selection's positions belong to the main text, so story, start and end form one
             // set and must be replaced together. A second argument that is not an object leaves
             // this default in force.
             int start = self.story_.document->SelectionStart();
             int end = self.story_.document->SelectionEnd();
             StoryRef story{self.story_.document, &self.story_.document->Main()};
             if (args.size() > 1 && args[1].IsObject()) {
                 auto range = std::dynamic_pointer_cast<RangeObject>(args[1].ToObject());
                 // An object that is not a range gives a null pointer and is refused like a range
                 // of another document, whose positions would mean nothing here.
                 if (!range || range->Story().document != self.story_.document)
                     throw AutomationError(QStringLiteral("The bookmark's range is not in this document."));
                 story = range->Story();
                 start = range->Start();
                 end = range->End();
             }
             model::AddBookmark(*story.document, *story.story, bookmark, start, end);
             // The result carries the story that received the bookmark, which can differ from this
             // collection's own, for example when the range given lies in another story.
             return MakeObject<BookmarkObject>(story, bookmark);
         },
         nullptr},
        {"DefaultSorting",
         [](BookmarksObject& self, const Args&) {
             // The order is kept on the document, so a change reaches every bookmark collection of
             // that document. BookmarksOf applies it only to the whole collection, and treats any
             // value but kSortByName as sorting by location.
             return AutomationValue(static_cast<int32_t>(self.story_.document->BookmarkSorting()));
         },
         [](BookmarksObject& self, const Args& args) { self.story_.document->SetBookmarkSorting(PutValue(args).ToInt()); }},
    };
    return DispatchStep(*story_.document, *this, members, name, kind, args);
}

// Holds just the story and the bookmark's name; every member first looks the name up, so use after
// the bookmark is deleted ends in an error.
AutomationValue BookmarkObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    using Self = BookmarkObject;
    static const AutomationMember<Self> members[] = {
        {"Name", [](Self& self, const Args&) { return AutomationValue(RequireBookmark(self.story_, self.name_).name); },
         nullptr},
        {"Start",
         [](Self& self, const Args&) {
             return AutomationValue(static_cast<int32_t>(RequireBookmark(self.story_, self.name_).start));
         },
         [](Self& self, const Args& args) {
             // The result is not needed: the call is there to throw before the model is asked to
             // move a bookmark that no longer exists.
             RequireBookmark(self.story_, self.name_);
             model::SetBookmarkStart(*self.story_.story, self.name_, PutValue(args).ToInt());
         }},
        {"End",
         [](Self& self, const Args&) {
             return AutomationValue(static_cast<int32_t>(RequireBookmark(self.story_, self.name_).end));
         },
         [](Self& self, const Args& args) {
             RequireBookmark(self.story_, self.name_);
             model::SetBookmarkEnd(*self.story_.story, self.name_, PutValue(args).ToInt());
         }},
        {"Range",
         [](Self& self, const Args&) {
             const model::BookmarkSpan span = RequireBookmark(self.story_, self.name_);
             return RangeValue(self.story_, span.start, span.end);
         },
         nullptr},
        {"Delete",
         [](Self& self, const Args&) {
             // A second Delete through the same object fails here, since the name is no longer
             // found.
             RequireBookmark(self.story_, self.name_);
             model::DeleteBookmark(*self.story_.story, self.name_);
             return AutomationValue();
         },
         nullptr},
    };
    return DispatchStep(*story_.document, *this, members, name, kind, args);
}

AutomationValue StylesObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    static const AutomationMember<StylesObject> members[] = {
        {"Item",
         [](StylesObject& self, const Args& args) {
             // Styles belong to the document and not to a story, and the argument is no place in a
             // list: ResolveStyle turns it into the style it stands for.
             return MakeObject<StyleObject>(self.document_, ResolveStyle(*self.document_, RequireArg(args, 0)));
         },
         nullptr},
    };
    return DispatchStep(*document_, *this, members, name, kind, args);
}

}  // namespace praxel::wordproc::automation
