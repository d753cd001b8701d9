/*
 * Converts caret positions between the engine's story and the view's text document. A position is
 * first matched to a unit, then its offset is carried through that unit's segments, which record
 * characters one side has and the other lacks. ToView asks the story for the unit, while ToEngine
 * searches the positions of the blocks. Both rely on units_ standing in story order and on
 * segments sorted by engineOffset.
 */
#include "wordproc/view/PositionMap.h"

#include <QTextDocument>

#include <algorithm>

namespace praxel::wordproc::view {

void PositionMap::Replace(size_t first, size_t count, std::vector<UnitInView> fresh)
{
    const auto begin = units_.begin() + static_cast<std::ptrdiff_t>(first);
    units_.erase(begin, begin + static_cast<std::ptrdiff_t>(count));
    // The start is worked out again because erase invalidated the old iterator.
    units_.insert(units_.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(fresh.begin()),
                  std::make_move_iterator(fresh.end()));
}

// Example: a label of 3 at offset 0 and 4 hidden characters at 5. Engine offset 7 gains 3 for the
// label and loses 2 for the hidden characters before it, giving 8, just as offset 5 does.
int PositionMap::OffsetToView(const std::vector<MapSegment>& segments, int engineOffset)
{
    int view = engineOffset;
    for (const MapSegment& segment : segments) {
        if (segment.engineOffset > engineOffset)
            break;
        if (segment.engineLength > 0) {
            // Hidden engine characters: a position inside them shows where they are.
            view -= std::min(engineOffset - segment.engineOffset, segment.engineLength);
        } else if (segment.engineOffset < engineOffset || segment.caretAfter) {
            view += segment.viewLength;
        }
    }
    return view;
}

int PositionMap::OffsetToEngine(const std::vector<MapSegment>& segments, int viewOffset)
{
    int engine = 0;  // engine offset reached
    int view = 0;    // view offset of the same place
    for (const MapSegment& segment : segments) {
        const int segmentView = view + (segment.engineOffset - engine);
        if (viewOffset < segmentView)
            break;
        if (segment.engineLength > 0) {
            // In the example above, view offset 8 fits engine offsets 5 to 9: caretAfter picks 9,
            // otherwise 5.
            if (viewOffset == segmentView)
                return segment.caretAfter ? segment.engineOffset + segment.engineLength : segment.engineOffset;
            engine = segment.engineOffset + segment.engineLength;
            view = segmentView;
        } else {
            if (viewOffset < segmentView + segment.viewLength)
                return segment.engineOffset;
            engine = segment.engineOffset;
            view = segmentView + segment.viewLength;
        }
    }
    return engine + (viewOffset - view);
}

// Units without a block borrow an earlier key, so keys do not fall from unit to unit and ToEngine
// can search them by halves; -1 when there is none to borrow.
int PositionMap::KeyOf(size_t unit) const
{
    for (size_t i = unit + 1; i-- > 0;)
        if (units_[i].block.isValid())
            return units_[i].block.position();
    return -1;
}

int PositionMap::ToView(model::Story& story, int position) const
{
    if (units_.empty())
        return 0;
    const model::Story::Location location = story.Locate(position);
    const size_t unit = std::min(location.unit, units_.size() - 1);
    const UnitInView& own = units_[unit];
    // Capped at the paragraph's mark, so the caret does not run into the next block.
    if (own.block.isValid())
        return own.block.position() + std::min(OffsetToView(own.segments, location.offset), own.End() - own.block.position());
    for (size_t i = unit; i-- > 0;)
        if (units_[i].block.isValid())
            return units_[i].End();
    return 0;
}

int PositionMap::ToEngine(model::Story& story, const QTextDocument& document, int viewPosition) const
{
    if (units_.empty())
        return 0;
    const QTextBlock block = document.findBlock(viewPosition);
    const int blockStart = block.position();
    // The last unit whose block starts at or before this block.
    size_t low = 0;
    size_t high = units_.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (KeyOf(middle) <= blockStart)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return 0;  // a block the view put before the first paragraph
    // Units without a block share this key, so walk back to the one that owns the block.
    for (size_t i = low; i-- > 0 && KeyOf(i) == blockStart;) {
        if (units_[i].block == block) {
            const int offset = OffsetToEngine(units_[i].segments, viewPosition - blockStart);
            return story.UnitStart(i) + std::clamp(offset, 0, story.Unit(i).length - 1);
        }
    }
    // A later block of a paragraph shown in several.
    const UnitInView& before = units_[low - 1];
    if (before.block.isValid() && blockStart <= before.LastBlock().position()) {
        // Counted from the paragraph's first block, since the breaks between its blocks are
        // segments too.
        const int offset = OffsetToEngine(before.segments, viewPosition - before.block.position());
        return story.UnitStart(low - 1) + std::clamp(offset, 0, story.Unit(low - 1).length - 1);
    }
    // A block of the view's own after unit low - 1: it stands before the next unit.
    return std::min(story.UnitEnd(low - 1), story.Length() - 1);
}

}  // namespace praxel::wordproc::view
