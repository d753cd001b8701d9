#include "wordproc/model/Story.h"

#include "wordproc/model/Inline.h"

#include <algorithm>
#include <map>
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
    if (item.kind != InlineItem::Kind::Character || item.character < QChar(19) || item.character > QChar(21) ||
        !names.Is(item.node, "fldChar"))
        return;
    if (item.character == QChar(19))
        fields.push_back(true);
    else if (fields.empty())
        return;  // a separator or end without its begin
    else if (item.character == QChar(20))
        fields.back() = false;
    else
        fields.pop_back();
}

}  // namespace

Story::Story(pugi::xml_node root) : root_(root), names_(PartRoot(root))
{
}

void Story::Reindex()
{
    dirty_ = true;
}

void Story::Detach()
{
    root_ = pugi::xml_node();
    dirty_ = true;
}

void Story::EnsureIndex()
{
    if (!dirty_)
        return;
    units_.clear();
    starts_.clear();
    bookmarks_.clear();
    running_ = 0;
    fields_.clear();
    IndexBlocks(root_, pugi::xml_node());
    starts_.push_back(running_);
    bookmarks_ = PairBookmarks(std::move(bookmarks_));
    dirty_ = false;
}

bool Story::EveryMarkerPaired(const std::vector<BookmarkSpan>& markers)
{
    std::map<std::string, int> open;  // id -> starts minus ends
    for (const BookmarkSpan& span : markers)
        open[span.id] += span.startNode ? 1 : -1;
    return std::all_of(open.begin(), open.end(), [](const auto& entry) { return entry.second == 0; });
}

std::vector<BookmarkSpan> Story::PairBookmarks(std::vector<BookmarkSpan> markers)
{
    // Starts and ends meet by id; an end may come before its start in the XML.
    std::map<std::string, const BookmarkSpan*> ends;
    for (const BookmarkSpan& span : markers)
        if (span.endNode)
            ends[span.id] = &span;
    std::vector<BookmarkSpan> complete;
    for (const BookmarkSpan& span : markers) {
        if (!span.startNode)
            continue;
        BookmarkSpan whole = span;
        const auto end = ends.find(span.id);
        whole.end = end == ends.end() ? span.start : std::max(end->second->end, span.start);
        whole.endNode = end == ends.end() ? pugi::xml_node() : end->second->endNode;
        complete.push_back(std::move(whole));
    }
    std::stable_sort(complete.begin(), complete.end(),
                     [](const BookmarkSpan& a, const BookmarkSpan& b) { return a.start < b.start; });
    return complete;
}

void Story::BlocksInserted(pugi::xml_node first, pugi::xml_node paragraph)
{
    if (dirty_)
        return;
    const size_t at = UnitOf(paragraph);
    if (units_[at].table || !first || first.parent() != paragraph.parent()) {
        dirty_ = true;
        return;
    }
    const int position = starts_[at];
    // Index the new blocks where the paragraph was, then put the rest back after them.
    std::vector<StoryUnit> rest(units_.begin() + static_cast<std::ptrdiff_t>(at), units_.end());
    std::vector<int> restStarts(starts_.begin() + static_cast<std::ptrdiff_t>(at), starts_.end());
    std::vector<BookmarkSpan> known = std::move(bookmarks_);
    units_.resize(at);
    starts_.resize(at);
    bookmarks_.clear();
    running_ = position;
    fields_ = rest.front().fieldsAtStart;
    for (pugi::xml_node block = first; block && block != paragraph; block = block.next_sibling())
        IndexBlock(block, pugi::xml_node());
    const int added = running_ - position;
    if (!EveryMarkerPaired(bookmarks_) || fields_ != rest.front().fieldsAtStart) {
        // A new marker meets an old one, or a field opens or closes one that goes on past
        // the new blocks: only a whole walk pairs them.
        dirty_ = true;
        return;
    }
    std::vector<BookmarkSpan> inserted = PairBookmarks(std::move(bookmarks_));
    units_.insert(units_.end(), rest.begin(), rest.end());
    for (int start : restStarts)
        starts_.push_back(start + added);
    // Markers at the insertion point stay before the new blocks unless they lie in the paragraph.
    auto moves = [&](int where, pugi::xml_node marker) {
        if (where != position)
            return where > position;
        for (pugi::xml_node node = marker; node; node = node.parent())
            if (node == paragraph)
                return true;
        return false;
    };
    // In document order: the bookmarks before the new blocks, the new ones, those after.
    std::vector<BookmarkSpan> before, after;
    for (BookmarkSpan& span : known) {
        const bool startMoves = moves(span.start, span.startNode);
        const bool endMoves = span.endNode ? moves(span.end, span.endNode) : startMoves;
        span.start += startMoves ? added : 0;
        span.end += endMoves ? added : 0;
        (startMoves ? after : before).push_back(std::move(span));
    }
    known = std::move(before);
    known.insert(known.end(), inserted.begin(), inserted.end());
    known.insert(known.end(), after.begin(), after.end());
    std::stable_sort(known.begin(), known.end(),
                     [](const BookmarkSpan& a, const BookmarkSpan& b) { return a.start < b.start; });
    bookmarks_ = std::move(known);
}

void Story::NoteMarker(pugi::xml_node marker, int position)
{
    const std::string_view local = names_.LocalName(marker);
    if (local != "bookmarkStart" && local != "bookmarkEnd")
        return;
    BookmarkSpan span;
    span.id = names_.Value(marker, "id").value_or("");
    if (local == "bookmarkStart") {
        span.name = QString::fromUtf8(names_.Value(marker, "name").value_or("").c_str());
        span.start = position;
        span.startNode = marker;
    } else {
        span.end = position;
        span.endNode = marker;
    }
    bookmarks_.push_back(std::move(span));
}

void Story::IndexBlocks(pugi::xml_node container, pugi::xml_node table)
{
    for (pugi::xml_node child : container.children())
        IndexBlock(child, table);
}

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
    const pugi::xml_node owner = outerTable ? outerTable : table;
    IndexParts(table, "tr", [&](pugi::xml_node row) { IndexRow(row, owner); });
}

void Story::IndexRow(pugi::xml_node row, pugi::xml_node outerTable)
{
    IndexParts(row, "tc", [&](pugi::xml_node cell) { IndexCell(cell, outerTable); });
    StoryUnit unit;
    unit.kind = StoryUnit::Kind::RowEnd;
    unit.node = row;
    unit.fieldsAtStart = fields_;
    unit.length = 1;
    unit.table = outerTable;
    units_.push_back(unit);
    starts_.push_back(running_);
    running_ += 1;
}

void Story::IndexCell(pugi::xml_node cell, pugi::xml_node outerTable)
{
    const size_t before = units_.size();
    IndexBlocks(cell, outerTable);
    if (units_.size() > before && units_.back().kind == StoryUnit::Kind::Paragraph)
        units_.back().cellEnd = true;
}

void Story::AddParagraph(pugi::xml_node paragraph, pugi::xml_node table)
{
    StoryUnit unit;
    unit.node = paragraph;
    unit.table = table;
    unit.fieldsAtStart = fields_;
    int offset = 0;
    ForEachInline(names_, paragraph, [&](const InlineItem& item) {
        if (item.kind == InlineItem::Kind::StartMarker || item.kind == InlineItem::Kind::EndMarker)
            NoteMarker(item.node, running_ + offset);
        FollowField(names_, item, fields_);
        offset += item.length;
        return true;
    });
    unit.length = offset + 1;
    units_.push_back(unit);
    starts_.push_back(running_);
    running_ += unit.length;
}

int Story::Length()
{
    EnsureIndex();
    return starts_.back();
}

const std::vector<StoryUnit>& Story::Units()
{
    EnsureIndex();
    return units_;
}

int Story::UnitStart(size_t unit)
{
    EnsureIndex();
    return starts_.at(unit);
}

Story::Location Story::Locate(int position)
{
    EnsureIndex();
    if (units_.empty())
        throw std::runtime_error("The story holds no paragraph.");
    position = std::clamp(position, 0, starts_.back());
    if (position == starts_.back())
        return {units_.size() - 1, units_.back().length - 1};
    // The last unit starting at or before position.
    const auto found = std::upper_bound(starts_.begin(), starts_.end() - 1, position);
    const size_t unit = static_cast<size_t>(found - starts_.begin()) - 1;
    return {unit, position - starts_[unit]};
}

Story::Location Story::LocateParagraph(int position)
{
    Location location = Locate(position);
    if (units_[location.unit].kind == StoryUnit::Kind::Paragraph)
        return location;
    for (size_t i = location.unit + 1; i < units_.size(); ++i)
        if (units_[i].kind == StoryUnit::Kind::Paragraph)
            return {i, 0};
    for (size_t i = location.unit; i-- > 0;)
        if (units_[i].kind == StoryUnit::Kind::Paragraph)
            return {i, units_[i].length - 1};
    throw std::runtime_error("The story holds no paragraph.");
}

size_t Story::UnitOf(pugi::xml_node paragraph)
{
    EnsureIndex();
    for (size_t i = 0; i < units_.size(); ++i)
        if (units_[i].node == paragraph && units_[i].kind == StoryUnit::Kind::Paragraph)
            return i;
    throw std::runtime_error("The paragraph is not part of the story.");
}

std::optional<int> Story::PastFieldCode(int position)
{
    const Location at = Locate(position);
    std::vector<bool> fields = units_[at.unit].fieldsAtStart;
    // Once position is reached: the depth of the outermost field in its code, if any.
    std::optional<size_t> outer;
    bool reached = false;
    const auto reach = [&]() {
        reached = true;
        const auto code = std::find(fields.begin(), fields.end(), true);
        if (code != fields.end())
            outer = static_cast<size_t>(code - fields.begin());
        return outer.has_value();
    };
    std::optional<int> past;
    for (size_t i = at.unit; i < units_.size() && !past; ++i) {
        if (units_[i].kind == StoryUnit::Kind::Paragraph) {
            int running = starts_[i];
            ForEachInline(names_, units_[i].node, [&](const InlineItem& item) {
                const int itemAt = running;
                running += item.length;
                if (!reached && itemAt >= position && !reach()) {
                    past = position;
                    return false;
                }
                FollowField(names_, item, fields);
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
    start = std::clamp(start, 0, starts_.back());
    end = std::clamp(end, start, starts_.back());
    QString text;
    if (start == end)
        return text;
    const auto [first, last] = UnitSpan(start, end);
    for (size_t i = first; i <= last; ++i) {
        const StoryUnit& unit = units_[i];
        QString unitText;
        if (unit.kind == StoryUnit::Kind::RowEnd) {
            unitText = QStringLiteral("\a");
        } else {
            unitText = InlineText(names_, unit.node) + (unit.cellEnd ? QChar('\a') : QChar('\r'));
        }
        const int from = std::max(start - starts_[i], 0);
        const int to = std::min(end - starts_[i], unit.length);
        text += unitText.mid(from, to - from);
    }
    return text;
}

const std::vector<BookmarkSpan>& Story::Bookmarks()
{
    EnsureIndex();
    return bookmarks_;
}

std::optional<BookmarkSpan> Story::FindBookmark(const QString& name)
{
    for (const BookmarkSpan& span : Bookmarks())
        if (span.name.compare(name, Qt::CaseInsensitive) == 0)
            return span;
    return std::nullopt;
}

}  // namespace praxel::wordproc::model
