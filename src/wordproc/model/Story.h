#pragma once
// A story (the main text, a header, a footer) as a sequence of characters over its XML.
//
// Positions: every character of a paragraph counts one, and so does its mark. In a table
// the mark of a cell's last paragraph is the cell's end mark, and every row adds one mark
// of its own at its end. A story of one empty paragraph has length 1; Content ends after
// the final paragraph mark, which cannot be deleted.
//
// The index holds one unit per paragraph and per row end, with the units' lengths and
// their prefix sums, so finding a position is a binary search. Every edit made through
// the model brings it up to date; code that changes the XML by hand (the merge) calls
// Reindex() afterwards.

#include "wordproc/xml/WordXml.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace praxel::wordproc::model {

struct StoryUnit {
    enum class Kind { Paragraph, RowEnd };
    Kind kind = Kind::Paragraph;
    pugi::xml_node node;   // w:p, or w:tr for a row's end mark
    int length = 0;        // characters, the mark included
    pugi::xml_node table;  // the outermost w:tbl the unit lies in; null outside tables
    bool cellEnd = false;  // a cell's last paragraph: its mark is the cell's end mark
    // The fields open where the unit starts, outermost first: true while in its code (before
    // its separator), false in its result.
    std::vector<bool> fieldsAtStart;
};

struct BookmarkSpan {
    std::string id;   // w:id
    QString name;
    int start = 0;
    int end = 0;
    pugi::xml_node startNode;
    pugi::xml_node endNode;  // null when the document has no end for it
};

class Story {
public:
    // root: the element holding the story's blocks (w:body, w:hdr, w:ftr ...).
    explicit Story(pugi::xml_node root);

    pugi::xml_node Root() const { return root_; }
    const xml::WordXml& Names() const { return names_; }

    // Marks the index out of date (it is rebuilt from the XML on the next read); needed only
    // after changes to the XML made outside the model's own edits.
    void Reindex();
    // Cuts the story from its XML, whose part is about to go: from then on it reads as empty
    // and every edit raises, so a range still held on it cannot reach freed XML.
    void Detach();
    // The blocks from first up to paragraph (a paragraph of the story outside tables) were
    // put into the XML directly before paragraph, and nothing else changed since the index
    // was last up to date: indexes the new blocks alone (what follows them only moves), so
    // that appending to a long story costs what is appended. Bookmarks in the new blocks
    // must have ids of their own.
    void BlocksInserted(pugi::xml_node first, pugi::xml_node paragraph);

    int Length();
    const std::vector<StoryUnit>& Units();
    int UnitStart(size_t unit);
    int UnitEnd(size_t unit) { return UnitStart(unit) + Units()[unit].length; }

    struct Location {
        size_t unit = 0;
        int offset = 0;  // characters into the unit
    };
    // The unit holding position (clamped to the story); the story's end maps to the final
    // mark of its last unit.
    Location Locate(int position);
    // Like Locate, but a row's end mark maps to the paragraph that follows it (or, at the
    // very end, to the last paragraph before it, at its mark).
    Location LocateParagraph(int position);
    // The index of the unit whose node is paragraph; raises when it is not in the story.
    size_t UnitOf(pugi::xml_node paragraph);

    // The characters from start to end: a paragraph mark reads '\r', a cell or row end '\a'.
    QString Text(int start, int end);

    // Bookmarks of the story in the order of their starts.
    const std::vector<BookmarkSpan>& Bookmarks();
    // The bookmark of that name (compared without regard to case), if any.
    std::optional<BookmarkSpan> FindBookmark(const QString& name);

    // position itself when no field's code holds it; else the position just after the end of
    // the outermost field whose code holds it (fields nest), so that material put there
    // does not become part of a field code; nothing when that field never ends.
    std::optional<int> PastFieldCode(int position);

    // The units from the one holding start to the one holding the last character before end
    // (the one holding start when the range is empty).
    std::pair<size_t, size_t> UnitSpan(int start, int end);

private:
    void EnsureIndex();
    void IndexBlocks(pugi::xml_node container, pugi::xml_node table);
    void IndexBlock(pugi::xml_node block, pugi::xml_node table);
    // Complete bookmarks (sorted by start) from the starts and ends NoteMarker collected.
    static std::vector<BookmarkSpan> PairBookmarks(std::vector<BookmarkSpan> markers);
    static bool EveryMarkerPaired(const std::vector<BookmarkSpan>& markers);
    // Indexes the children named partName (rows of a table, cells of a row), looking
    // through content controls and custom XML around them.
    void IndexParts(pugi::xml_node container, std::string_view partName,
                    const std::function<void(pugi::xml_node)>& indexPart);
    void IndexTable(pugi::xml_node table, pugi::xml_node outerTable);
    void IndexRow(pugi::xml_node row, pugi::xml_node outerTable);
    void IndexCell(pugi::xml_node cell, pugi::xml_node outerTable);
    void AddParagraph(pugi::xml_node paragraph, pugi::xml_node table);
    void NoteMarker(pugi::xml_node marker, int position);

    pugi::xml_node root_;
    xml::WordXml names_;
    bool dirty_ = true;
    std::vector<StoryUnit> units_;
    std::vector<int> starts_;  // starts_[i] is the position of unit i; starts_.back() the length
    std::vector<BookmarkSpan> bookmarks_;
    int running_ = 0;
    std::vector<bool> fields_;  // while indexing: the fields open, as in StoryUnit::fieldsAtStart
};

}  // namespace praxel::wordproc::model
