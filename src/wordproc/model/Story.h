#pragma once
// A story (the main text, a header, a footer) as a sequence of characters over its XML.
//
// Positions: every character of a paragraph counts one, and so does its mark. In a table
// the mark of a cell's last paragraph is the cell's end mark, and every row adds one mark
// of its own at its end. A story of one empty paragraph has length 1; Content ends after
// the final paragraph mark, which cannot be deleted.
//
// The index holds one unit per paragraph and per row end (UnitIndex). Edits bracket their
// changes with a StoryEdit: the blocks they touch are indexed again alone, so an edit costs
// what it touches, not the length of the story, and the story's listener hears of each edit
// with the blocks as they were (the document's undo list). Code that changes the XML by
// hand without a StoryEdit calls Reindex() afterwards.

#include "wordproc/model/UnitIndex.h"
#include "wordproc/xml/WordXml.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace praxel::wordproc::model {

struct BookmarkSpan {
    std::string id;   // w:id
    QString name;
    int start = 0;
    int end = 0;
    pugi::xml_node startNode;
    pugi::xml_node endNode;  // null when the document has no end for it
};

class Story;

// Whole blocks of a story: the children of one element (the story's root when depth is 0,
// else the element that many levels below it that holds unit `first`) that hold the units
// from first on, count of them, together with what lies between them. It names the same
// blocks for as long as the story is edited only inside them.
struct StoryRegion {
    size_t first = 0;
    size_t count = 0;
    int depth = 0;
};

class StoryListener {
public:
    virtual ~StoryListener() = default;
    // An edit changed the blocks now at region; before holds a copy of them as they were
    // (null when the change cannot be described so: the listener then forgets what it knew).
    virtual void StoryEdited(Story& story, const StoryRegion& region, std::unique_ptr<pugi::xml_document> before) = 0;
};

class Story {
public:
    // root: the element holding the story's blocks (w:body, w:hdr, w:ftr ...).
    explicit Story(pugi::xml_node root);

    pugi::xml_node Root() const { return root_; }
    const xml::WordXml& Names() const { return names_; }
    void SetListener(StoryListener* listener) { listener_ = listener; }

    // Marks the index out of date (it is rebuilt from the XML on the next read); needed only
    // after changes to the XML made outside a StoryEdit.
    void Reindex();
    // The story's part was parsed anew: its blocks now hang from root.
    void Rebind(pugi::xml_node root);

    int Length();
    size_t UnitCount();
    const StoryUnit& Unit(size_t unit);
    int UnitStart(size_t unit);
    int UnitEnd(size_t unit) { return UnitStart(unit) + Unit(unit).length; }

    // The paragraphs whose marks end a section (StoryUnit::sectionEnd), found without a walk:
    // how many there are, the unit of the section-th (from 0), and how many lie before unit.
    size_t SectionEndCount();
    size_t SectionEndUnit(size_t section);
    size_t SectionEndsBefore(size_t unit);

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

    // A copy of the region's blocks, and putting such a copy back in their place (undo and
    // redo); answers where the restored blocks are.
    std::unique_ptr<pugi::xml_document> CopyRegion(const StoryRegion& region);
    StoryRegion RestoreRegion(const StoryRegion& region, const pugi::xml_document& blocks);

private:
    friend class StoryEdit;

    // A bookmark's start or end as the walk over the XML meets it.
    struct Marker {
        std::string id;
        QString name;
        int position = 0;
        pugi::xml_node node;
        bool start = false;
    };
    // A region while it is being changed: its blocks lie between previous and next (null:
    // the start or the end of parent), which the change leaves alone.
    struct OpenRegion {
        StoryRegion region;
        pugi::xml_node parent;
        pugi::xml_node previous;
        pugi::xml_node next;
        int start = 0;  // where the region starts and ends
        int end = 0;
        size_t firstMarker = 0;  // its markers in markers_
        size_t markerCount = 0;
        pugi::xml_node table;  // the outermost table it lies in
        bool cellEnd = false;  // its last unit ends a cell
        std::vector<bool> fieldsAtStart;
    };

    void EnsureIndex();
    // The region of the blocks holding units first to last; with topLevel, whole blocks of
    // the story's root always.
    StoryRegion RegionOf(size_t first, size_t last, bool topLevel = false);
    OpenRegion Open(const StoryRegion& region);
    // Indexes the region's blocks as they are now; answers where they are.
    StoryRegion Close(const OpenRegion& open);
    pugi::xml_node FirstBlock(const OpenRegion& open) const;
    // Replaces the open region's blocks by copies of those blocks holds.
    void PutBlocks(const OpenRegion& open, const pugi::xml_document& blocks) const;
    // Brings fieldsAtStart up to date from unit on, given the fields open where it starts.
    void FollowFieldsFrom(size_t unit, std::vector<bool> fields);

    void IndexBlocks(pugi::xml_node container, pugi::xml_node table);
    void IndexBlock(pugi::xml_node block, pugi::xml_node table);
    // Indexes the children named partName (rows of a table, cells of a row), looking
    // through content controls and custom XML around them.
    void IndexParts(pugi::xml_node container, std::string_view partName,
                    const std::function<void(pugi::xml_node)>& indexPart);
    void IndexTable(pugi::xml_node table, pugi::xml_node outerTable);
    void IndexRow(pugi::xml_node row, pugi::xml_node outerTable);
    void IndexCell(pugi::xml_node cell, pugi::xml_node outerTable);
    void AddParagraph(pugi::xml_node paragraph, pugi::xml_node table);
    void NoteMarker(pugi::xml_node marker, int position);
    static std::vector<BookmarkSpan> PairBookmarks(const std::vector<Marker>& markers);

    pugi::xml_node root_;
    xml::WordXml names_;
    StoryListener* listener_ = nullptr;
    int editDepth_ = 0;  // StoryEdits open
    bool dirty_ = true;
    UnitIndex index_;
    std::vector<Marker> markers_;  // in reading order
    bool bookmarksStale_ = true;
    std::vector<BookmarkSpan> bookmarks_;
    std::vector<bool> fieldsAtEnd_;
    // While indexing: what the walk has found so far.
    std::vector<StoryUnit> found_;
    std::vector<Marker> foundMarkers_;
    int running_ = 0;
    std::vector<bool> fields_;  // the fields open, as in StoryUnit::fieldsAtStart
};

// Brackets a change to a story's XML that lies within the blocks holding the positions from
// start to end (their paragraphs, or the whole top-level blocks when they span more than one
// container). When the outermost edit ends, those blocks are indexed again and the story's
// listener hears of the change; when it ends by an exception, the blocks are put back as
// they were. Edits nest: inner ones do nothing, the outermost must cover them.
//
// Changes beside the paragraphs (material put before a table, the final section properties
// after the last block) need whole blocks of the story's root: TopLevel takes those, and
// when it reaches the last block also what follows it.
class StoryEdit {
public:
    enum class Blocks { Paragraphs, TopLevel };
    StoryEdit(Story& story, int start, int end, Blocks blocks = Blocks::Paragraphs);
    ~StoryEdit();
    StoryEdit(const StoryEdit&) = delete;
    StoryEdit& operator=(const StoryEdit&) = delete;

private:
    Story& story_;
    bool outermost_;
    int exceptions_;
    Story::OpenRegion open_;
    std::unique_ptr<pugi::xml_document> before_;
};

}  // namespace praxel::wordproc::model
