/*
 * Maps character positions to the XML of a text: paragraphs and table row ends become units in
 * document order, each as long as its inline items plus one for its mark. EnsureIndex builds the
 * whole map when it is dirty, and the lookups go through it first. A StoryEdit keeps a change
 * cheap: Open notes the blocks around the touched region, the XML is altered, and Close indexes
 * that region again and shifts what follows. Both ways of indexing share running_, fields_, found_
 * and foundMarkers_, which must be set up before the Index methods run.
 */
#include "wordproc/model/Story.h"

#include "wordproc/model/ControlCharacters.h"
#include "wordproc/model/Inline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <stdexcept>

namespace praxel::wordproc::model {

namespace {

// The root element of the part a node belongs to: it declares the namespace prefixes.
pugi::xml_node PartRoot(pugi::xml_node node)
{
    while (node.parent() && node.parent().type() == pugi::node_element)
        node = node.parent();
    return node;
}

// Follows a field character (the begin, separator or end of a field) over fields, the
// fields open before it (see StoryUnit::fieldsAtStart); other items leave fields alone.
void FollowField(const xml::WordXml& names, const InlineItem& item, std::vector<bool>& fields)
{
    // The node is checked too, since ordinary text could hold a character with the same code. The
    // range test relies on the separator's code lying between those of begin and end.
    if (item.kind != InlineItem::Kind::Character || item.character < QChar(control::kFieldBegin) || item.character > QChar(control::kFieldEnd) ||
        !names.Is(item.node, "fldChar"))
        return;
    // An entry is true while its field is in its code and false once in its result. A field nested
    // in the result of another gives {false, true}.
    if (item.character == QChar(control::kFieldBegin))
        fields.push_back(true);
    else if (fields.empty())
        return;  // a separator or end without its begin
    else if (item.character == QChar(control::kFieldSeparator))
        fields.back() = false;
    else
        fields.pop_back();
}

// The ancestor of node (or node itself) whose parent is parent; null when node is not under it.
pugi::xml_node ChildOn(pugi::xml_node parent, pugi::xml_node node)
{
    while (node && node.parent() != parent)
        node = node.parent();
    return node;
}

// Steps from node up to root: 0 for root itself, 3 for a cell under root > tbl > tr > tc.
int DepthBelow(pugi::xml_node root, pugi::xml_node node)
{
    int depth = 0;
    for (; node && node != root; node = node.parent())
        ++depth;
    return depth;
}

// Climbs the surplus depth: from a paragraph at depth 4, depth 3 is one step up, its cell.
pugi::xml_node AncestorAtDepth(pugi::xml_node root, pugi::xml_node node, int depth)
{
    for (int steps = DepthBelow(root, node) - depth; steps > 0; --steps)
        node = node.parent();
    return node;
}

}  // namespace

Story::Story(pugi::xml_node root) : root_(root), names_(PartRoot(root))
{
}

void Story::Reindex()
{
    dirty_ = true;
}

// Node handles in the old index mean nothing in the new tree, and the prefixes may differ there,
// so the names are read again and the index is left to be rebuilt.
void Story::Rebind(pugi::xml_node root)
{
    root_ = root;
    names_ = xml::WordXml(PartRoot(root));
    dirty_ = true;
}

void Story::EnsureIndex()
{
    if (!dirty_)
        return;
    found_.clear();
    foundMarkers_.clear();
    running_ = 0;
    fields_.clear();
    IndexBlocks(root_, pugi::xml_node());
    index_ = UnitIndex();
    index_.Replace(0, 0, std::move(found_));
    found_.clear();
    markers_ = std::move(foundMarkers_);
    foundMarkers_.clear();
    fieldsAtEnd_ = fields_;
    bookmarksStale_ = true;
    // Cleared last, so that an exception while indexing leaves the story dirty and the next lookup
    // starts over.
    dirty_ = false;
}

// Ends without a start are dropped, and a start without an end gives an empty span with a null
// endNode. When several ends share an id, the last one counts.
std::vector<BookmarkSpan> Story::PairBookmarks(const std::vector<Marker>& markers)
{
    // Starts and ends meet by id; an end may come before its start in the XML.
    std::map<std::string, const Marker*> ends;
    for (const Marker& marker : markers)
        if (!marker.start)
            ends[marker.id] = &marker;
    std::vector<BookmarkSpan> complete;
    for (const Marker& marker : markers) {
        if (!marker.start)
            continue;
        BookmarkSpan whole{marker.id, marker.name, marker.position, marker.position, marker.node, pugi::xml_node()};
        const auto end = ends.find(marker.id);
        if (end != ends.end()) {
            // A span never runs backwards: a start at 12 with its end at 8 becomes 12 to 12.
            whole.end = std::max(end->second->position, marker.position);
            whole.endNode = end->second->node;
        }
        complete.push_back(std::move(whole));
    }
    // Stable, so bookmarks starting at the same position stay in document order.
    std::stable_sort(complete.begin(), complete.end(),
                     [](const BookmarkSpan& a, const BookmarkSpan& b) { return a.start < b.start; });
    return complete;
}

// Widens the units first to last to something that can be indexed on its own. The region holds
// numbers and no node, so it can still be resolved after its blocks have been replaced by copies.
StoryRegion Story::RegionOf(size_t first, size_t last, bool topLevel)
{
    EnsureIndex();
    // Paragraphs of one container: that container's children. Anything else: whole blocks
    // of the story's root.
    const pugi::xml_node parent = index_[first].node.parent();
    // A row end or a second container among the units rules out the narrow region: a range over
    // two cells takes in the whole top-level table.
    bool sameParent = parent != root_ && !topLevel;
    for (size_t i = first; i <= last && sameParent; ++i)
        sameParent = index_[i].kind == StoryUnit::Kind::Paragraph && index_[i].node.parent() == parent;
    if (sameParent)
        return {first, last - first + 1, DepthBelow(root_, parent)};
    const auto block = [&](size_t unit) { return ChildOn(root_, index_[unit].node); };
    // Units of one table share a top-level block, so the range grows until it covers that block
    // entirely.
    while (first > 0 && block(first - 1) == block(first))
        --first;
    while (last + 1 < index_.Size() && block(last + 1) == block(last))
        ++last;
    return {first, last - first + 1, 0};
}

pugi::xml_node Story::FirstBlock(const OpenRegion& open) const
{
    return open.previous ? open.previous.next_sibling() : open.parent.first_child();
}

// Records what Close needs to index the region again without looking at the rest. The blocks
// previous and next stay outside the region and serve as its fences: walks over it stop on
// reaching next, so an edit must leave both in place.
Story::OpenRegion Story::Open(const StoryRegion& region)
{
    EnsureIndex();
    OpenRegion open;
    open.region = region;
    open.parent = region.depth == 0 ? root_ : AncestorAtDepth(root_, index_[region.first].node, region.depth);
    const size_t after = region.first + region.count;
    // Null when the unit before lies in another container; the region then begins at the parent's
    // first child.
    if (region.first > 0)
        open.previous = ChildOn(open.parent, index_[region.first - 1].node);
    if (after < index_.Size())
        open.next = ChildOn(open.parent, index_[after].node);
    open.start = index_.Start(region.first);
    open.end = index_.Start(after);
    if (region.depth > 0) {
        // Indexing a block inside a cell does not pass through IndexTable or IndexCell, so the
        // outermost table and the cell-end flag are carried over by hand.
        open.table = index_[region.first].table;
        open.cellEnd = index_[after - 1].cellEnd;
    }
    open.fieldsAtStart = region.first < index_.Size() ? index_[region.first].fieldsAtStart : fieldsAtEnd_;
    // The region's markers follow one another in markers_: those at its ends may lie just
    // outside it, in the blocks around it.
    std::set<pugi::xml_node> blocks;
    for (pugi::xml_node block = FirstBlock(open); block != open.next; block = block.next_sibling())
        blocks.insert(block);
    auto marker = std::lower_bound(markers_.begin(), markers_.end(), open.start,
                                   [](const Marker& held, int position) { return held.position < position; });
    open.firstMarker = static_cast<size_t>(marker - markers_.begin());
    for (; marker != markers_.end() && marker->position <= open.end; ++marker) {
        // Position alone cannot decide. A bookmark placed between two cells has the same position
        // as the start of the second cell's text, yet lies outside a region in that cell.
        if (!blocks.contains(ChildOn(open.parent, marker->node))) {
            if (open.markerCount > 0 || marker->position == open.end)
                break;  // after the region
            ++open.firstMarker;
            continue;
        }
        ++open.markerCount;
    }
    return open;
}

// Indexes the blocks now between the fences and puts them in place of the region's old units and
// markers. The region returned has the new unit count.
StoryRegion Story::Close(const OpenRegion& open)
{
    found_.clear();
    foundMarkers_.clear();
    running_ = open.start;
    fields_ = open.fieldsAtStart;
    for (pugi::xml_node block = FirstBlock(open); block != open.next; block = block.next_sibling())
        IndexBlock(block, open.table);
    if (open.cellEnd && !found_.empty() && found_.back().kind == StoryUnit::Kind::Paragraph)
        found_.back().cellEnd = true;
    // The count must be read before found_ is moved into the index.
    const StoryRegion now{open.region.first, found_.size(), open.region.depth};
    // With a region from 10 to 25 and three characters typed into it, running_ ends at 28 and the
    // markers after it move by 3.
    const int added = running_ - open.end;
    index_.Replace(open.region.first, open.region.count, std::move(found_));
    found_.clear();

    const auto first = markers_.begin() + static_cast<std::ptrdiff_t>(open.firstMarker);
    const auto rest = markers_.erase(first, first + static_cast<std::ptrdiff_t>(open.markerCount));
    // Taken as an index because the insertion invalidates the iterator. With firstMarker 4, two
    // markers removed and three found, the rest begins at 4 + 3 = 7.
    const size_t restAt = static_cast<size_t>(rest - markers_.begin()) + foundMarkers_.size();
    markers_.insert(rest, std::make_move_iterator(foundMarkers_.begin()), std::make_move_iterator(foundMarkers_.end()));
    foundMarkers_.clear();
    for (size_t i = restAt; i < markers_.size(); ++i)
        markers_[i].position += added;
    bookmarksStale_ = true;
    FollowFieldsFrom(now.first + now.count, fields_);
    return now;
}

// Passes a changed field state on to the units after an edit, until one already starts with that
// state. Reaching the end means the state at the end of the story may differ too, so it is stored.
void Story::FollowFieldsFrom(size_t unit, std::vector<bool> fields)
{
    // An edit seldom opens or closes a field that goes on past it: then this stops at once.
    for (; unit < index_.Size(); ++unit) {
        if (index_[unit].fieldsAtStart == fields)
            return;
        StoryUnit& changed = index_.Mutable(unit);
        changed.fieldsAtStart = fields;
        if (changed.kind == StoryUnit::Kind::Paragraph)
            ForEachInline(names_, changed.node, [&](const InlineItem& item) {
                FollowField(names_, item, fields);
                return true;
            });
    }
    fieldsAtEnd_ = std::move(fields);
}

// The copies hang under one holder element, which PutBlocks expects as the first child of the
// document.
std::unique_ptr<pugi::xml_document> Story::CopyRegion(const StoryRegion& region)
{
    const OpenRegion open = Open(region);
    auto copy = std::make_unique<pugi::xml_document>();
    pugi::xml_node holder = copy->append_child("blocks");
    for (pugi::xml_node block = FirstBlock(open); block != open.next; block = block.next_sibling())
        holder.append_copy(block);
    return copy;
}

// The region must describe the story as it is now, not as it was when the blocks were copied. The
// listener is not told, and the answer is the region the restored blocks occupy.
StoryRegion Story::RestoreRegion(const StoryRegion& region, const pugi::xml_document& blocks)
{
    const OpenRegion open = Open(region);
    PutBlocks(open, blocks);
    return Close(open);
}

// Changes the XML and leaves the index alone: its handles to the removed blocks are dead until the
// caller runs Close or marks the story dirty.
void Story::PutBlocks(const OpenRegion& open, const pugi::xml_document& blocks) const
{
    pugi::xml_node parent = open.parent;
    for (pugi::xml_node block = FirstBlock(open); block != open.next;) {
        // Read before the removal, after which block has no sibling to ask for.
        pugi::xml_node following = block.next_sibling();
        parent.remove_child(block);
        block = following;
    }
    for (pugi::xml_node block : blocks.first_child().children()) {
        if (open.next)
            parent.insert_copy_before(block, open.next);
        else
            parent.append_copy(block);
    }
}

// Only the outermost edit opens a region and copies it; nested ones just count depth. Their
// changes must therefore fall inside the outermost region, the one that gets indexed again. The
// number of exceptions in flight is kept as a baseline for the destructor.
StoryEdit::StoryEdit(Story& story, int start, int end, Blocks blocks)
    : story_(story), outermost_(story.editDepth_ == 0), exceptions_(std::uncaught_exceptions())
{
    if (outermost_) {
        // Edits at a row's end mark work on the paragraph after it (LocateParagraph).
        end = std::max(start, end);
        // Both lookups count, as the paragraph found for a row end may lie after it or, when none
        // follows, before it.
        const size_t first = std::min(story.Locate(start).unit, story.LocateParagraph(start).unit);
        const size_t last = std::max({first, story.Locate(end).unit, story.LocateParagraph(end).unit});
        open_ = story.Open(story.RegionOf(first, last, blocks == Blocks::TopLevel));
        before_ = story.CopyRegion(open_.region);
    }
    ++story_.editDepth_;
}

StoryEdit::~StoryEdit()
{
    --story_.editDepth_;
    if (!outermost_)
        return;
    // Comparing counts tells an exception thrown during this edit from one already unwinding when
    // it began, as when an edit is made from a destructor.
    const bool failed = std::uncaught_exceptions() > exceptions_;
    if (failed || story_.dirty_) {
        // What failed half-way goes back to how it was; a change made by hand behind the
        // edit's back is indexed in full, and nothing can be said about it.
        if (failed)
            story_.PutBlocks(open_, *before_);
        story_.dirty_ = true;
        if (!failed && story_.listener_)
            story_.listener_->StoryEdited(story_, StoryRegion{}, nullptr);
        return;
    }
    const StoryRegion now = story_.Close(open_);
    // A region inside a container that has lost all its units cannot be opened again, since Open
    // finds the container by climbing from the region's first unit. It is reported like a change
    // of unknown extent.
    if (story_.listener_)
        story_.listener_->StoryEdited(story_, now.depth > 0 && now.count == 0 ? StoryRegion{} : now,
                                      now.depth > 0 && now.count == 0 ? nullptr : std::move(before_));
}

// Markers arrive in document order with positions that do not decrease; the binary search in Open
// depends on that. Markers other than bookmarks are ignored.
void Story::NoteMarker(pugi::xml_node marker, int position)
{
    const std::string_view local = names_.LocalName(marker);
    if (local != "bookmarkStart" && local != "bookmarkEnd")
        return;
    Marker found;
    found.id = names_.Value(marker, "id").value_or("");
    found.start = local == "bookmarkStart";
    if (found.start)
        found.name = QString::fromUtf8(names_.Value(marker, "name").value_or("").c_str());
    found.position = position;
    found.node = marker;
    foundMarkers_.push_back(std::move(found));
}

void Story::IndexBlocks(pugi::xml_node container, pugi::xml_node table)
{
    for (pugi::xml_node child : container.children())
        IndexBlock(child, table);
}

// Content controls and customXml wrappers add no position of their own: their blocks are indexed
// as if they stood in the container. Anything not named here, such as properties, takes no
// position.
void Story::IndexBlock(pugi::xml_node block, pugi::xml_node table)
{
    const std::string_view local = names_.LocalName(block);
    if (local == "p")
        AddParagraph(block, table);
    else if (local == "tbl")
        IndexTable(block, table);
    else if (local == "sdt")
        IndexBlocks(names_.Child(block, "sdtContent"), table);
    else if (local == "customXml")
        IndexBlocks(block, table);
    else if (local == "bookmarkStart" || local == "bookmarkEnd")
        NoteMarker(block, running_);
}

// Finds rows in a table or cells in a row, also through nested wrappers, and notes bookmarks lying
// between them at the current position.
void Story::IndexParts(pugi::xml_node container, std::string_view partName,
                       const std::function<void(pugi::xml_node)>& indexPart)
{
    for (pugi::xml_node child : container.children()) {
        const std::string_view local = names_.LocalName(child);
        if (local == partName)
            indexPart(child);
        else if (local == "sdt")
            IndexParts(names_.Child(child, "sdtContent"), partName, indexPart);
        else if (local == "customXml")
            IndexParts(child, partName, indexPart);
        else if (local == "bookmarkStart" || local == "bookmarkEnd")
            NoteMarker(child, running_);
    }
}

void Story::IndexTable(pugi::xml_node table, pugi::xml_node outerTable)
{
    // Units in a nested table carry the outermost table, so table tells whether a unit is in a
    // table and which top-level one.
    const pugi::xml_node owner = outerTable ? outerTable : table;
    IndexParts(table, "tr", [&](pugi::xml_node row) { IndexRow(row, owner); });
}

// The row end comes after the row's cells as a unit of length 1. A row with the cells "ab" and "c"
// takes six positions: a 0, b 1, cell end 2, c 3, cell end 4, row end 5.
void Story::IndexRow(pugi::xml_node row, pugi::xml_node outerTable)
{
    IndexParts(row, "tc", [&](pugi::xml_node cell) { IndexCell(cell, outerTable); });
    StoryUnit unit;
    unit.kind = StoryUnit::Kind::RowEnd;
    unit.node = row;
    unit.fieldsAtStart = fields_;
    unit.length = 1;
    unit.table = outerTable;
    found_.push_back(std::move(unit));
    running_ += 1;
}

void Story::IndexCell(pugi::xml_node cell, pugi::xml_node outerTable)
{
    const size_t before = found_.size();
    IndexBlocks(cell, outerTable);
    // The size check keeps an empty cell from flagging the last paragraph of the cell before it. A
    // cell whose last block is a nested table ends in a row end and gets no flag.
    if (found_.size() > before && found_.back().kind == StoryUnit::Kind::Paragraph)
        found_.back().cellEnd = true;
}

void Story::AddParagraph(pugi::xml_node paragraph, pugi::xml_node table)
{
    StoryUnit unit;
    unit.node = paragraph;
    unit.table = table;
    // A w:sectPr inside a table is not counted as a section break.
    unit.sectionEnd = !table && names_.Child(names_.Child(paragraph, "pPr"), "sectPr");
    // Copied before the paragraph's own field characters are followed, as it is the state at its
    // start.
    unit.fieldsAtStart = fields_;
    int offset = 0;
    ForEachInline(names_, paragraph, [&](const InlineItem& item) {
        if (item.kind == InlineItem::Kind::StartMarker || item.kind == InlineItem::Kind::EndMarker)
            NoteMarker(item.node, running_ + offset);
        FollowField(names_, item, fields_);
        offset += item.length;
        return true;
    });
    // The extra one is the paragraph mark, so an empty paragraph has length 1.
    unit.length = offset + 1;
    running_ += unit.length;
    found_.push_back(std::move(unit));
}

int Story::Length()
{
    EnsureIndex();
    return index_.Length();
}

size_t Story::UnitCount()
{
    EnsureIndex();
    return index_.Size();
}

// The reference points into the index: do not hold it across an edit or a rebuild.
const StoryUnit& Story::Unit(size_t unit)
{
    EnsureIndex();
    if (unit >= index_.Size())
        throw std::out_of_range("The story has no such paragraph.");
    return index_[unit];
}

size_t Story::SectionEndCount()
{
    EnsureIndex();
    return index_.SectionEndCount();
}

size_t Story::SectionEndUnit(size_t section)
{
    EnsureIndex();
    if (section >= index_.SectionEndCount())
        throw std::out_of_range("The story has no such section break.");
    return index_.SectionEnd(section);
}

size_t Story::SectionEndsBefore(size_t unit)
{
    EnsureIndex();
    return index_.SectionEndsBefore(unit);
}

int Story::UnitStart(size_t unit)
{
    EnsureIndex();
    // The unit count itself is allowed and gives the position after the last unit.
    if (unit > index_.Size())
        throw std::out_of_range("The story has no such paragraph.");
    return index_.Start(unit);
}

// Positions out of range are clamped, and the story's very end maps to the last unit's mark. With
// the paragraphs "ab" and "c" (lengths 3 and 2), position 3 is unit 1, offset 0, while 4 and 5 are
// both unit 1, offset 1.
Story::Location Story::Locate(int position)
{
    EnsureIndex();
    if (index_.Size() == 0)
        throw std::runtime_error("The story holds no paragraph.");
    position = std::clamp(position, 0, index_.Length());
    if (position == index_.Length())
        return {index_.Size() - 1, index_[index_.Size() - 1].length - 1};
    const size_t unit = index_.Find(position);
    return {unit, position - index_.Start(unit)};
}

// From a row end, goes to the start of the next paragraph, or failing that to the mark of the
// nearest one before.
Story::Location Story::LocateParagraph(int position)
{
    Location location = Locate(position);
    if (index_[location.unit].kind == StoryUnit::Kind::Paragraph)
        return location;
    for (size_t i = location.unit + 1; i < index_.Size(); ++i)
        if (index_[i].kind == StoryUnit::Kind::Paragraph)
            return {i, 0};
    for (size_t i = location.unit; i-- > 0;)
        if (index_[i].kind == StoryUnit::Kind::Paragraph)
            return {i, index_[i].length - 1};
    throw std::runtime_error("The story holds no paragraph.");
}

// Answers position itself when it lies in no field's code, otherwise the position after the end of
// the outermost field whose code holds it, or nothing when that field is never closed. With a
// begin at 5, separator at 10 and end at 14, position 7 gives 15, while 12, in the result, stays
// 12.
std::optional<int> Story::PastFieldCode(int position)
{
    const Location at = Locate(position);
    std::vector<bool> fields = index_[at.unit].fieldsAtStart;
    // Once position is reached: the depth of the outermost field in its code, if any.
    std::optional<size_t> outer;
    bool reached = false;
    const auto reach = [&]() {
        reached = true;
        // The first true entry is the outermost such field; fields around it that are in their
        // result do not matter.
        const auto code = std::find(fields.begin(), fields.end(), true);
        if (code != fields.end())
            outer = static_cast<size_t>(code - fields.begin());
        return outer.has_value();
    };
    std::optional<int> past;
    for (size_t i = at.unit; i < index_.Size() && !past; ++i) {
        if (index_[i].kind == StoryUnit::Kind::Paragraph) {
            int running = index_.Start(i);
            ForEachInline(names_, index_[i].node, [&](const InlineItem& item) {
                const int itemAt = running;
                running += item.length;
                // Tested before the item is followed, so the state is the one just before
                // position: standing right before a begin is not yet inside its code.
                if (!reached && itemAt >= position && !reach()) {
                    past = position;
                    return false;
                }
                FollowField(names_, item, fields);
                // The stack has shrunk to the field's own depth, so this item closed it. Inner
                // fields closing earlier leave the stack deeper.
                if (outer && fields.size() <= *outer) {
                    past = itemAt + 1;  // after the end that closes it
                    return false;
                }
                return true;
            });
        }
        if (!reached && !past && !reach())
            past = position;  // at the unit's mark, in no field's code
    }
    return past;
}

// The end is exclusive, so the last unit is the one holding end - 1; an empty range gives the unit
// at start twice.
std::pair<size_t, size_t> Story::UnitSpan(int start, int end)
{
    const Location first = Locate(start);
    if (end <= start)
        return {first.unit, first.unit};
    const Location last = Locate(end - 1);
    return {first.unit, std::max(first.unit, last.unit)};
}

QString Story::Text(int start, int end)
{
    EnsureIndex();
    start = std::clamp(start, 0, index_.Length());
    // Clamped against the corrected start, so a reversed range becomes empty.
    end = std::clamp(end, start, index_.Length());
    QString text;
    if (start == end)
        return text;
    const auto [first, last] = UnitSpan(start, end);
    for (size_t i = first; i <= last; ++i) {
        const StoryUnit& unit = index_[i];
        QString unitText;
        if (unit.kind == StoryUnit::Kind::RowEnd) {
            unitText = QStringLiteral("\a");
        } else {
            // The text must have as many characters as the item lengths added up in AddParagraph,
            // or the slice below would be off.
            unitText = InlineText(names_, unit.node) + QChar(unit.cellEnd ? control::kCellEnd : control::kParagraphMark);
        }
        const int unitStart = index_.Start(i);
        // For a unit starting at 10 and a range from 12 to 14, from is 2 and to is 4, which takes
        // two characters.
        const int from = std::max(start - unitStart, 0);
        const int to = std::min(end - unitStart, unit.length);
        text += unitText.mid(from, to - from);
    }
    return text;
}

// Pairs the markers on the first call after a change; the next pairing replaces the list behind
// the reference.
const std::vector<BookmarkSpan>& Story::Bookmarks()
{
    EnsureIndex();
    if (bookmarksStale_) {
        bookmarks_ = PairBookmarks(markers_);
        bookmarksStale_ = false;
    }
    return bookmarks_;
}

// Names match regardless of case, and among equal names the bookmark that starts first wins.
std::optional<BookmarkSpan> Story::FindBookmark(const QString& name)
{
    for (const BookmarkSpan& span : Bookmarks())
        if (span.name.compare(name, Qt::CaseInsensitive) == 0)
            return span;
    return std::nullopt;
}

}  // namespace praxel::wordproc::model
