/*
 * Finds units by number, position or section through two binary searches: one over the totals at
 * which the chunks start, one inside the chunk found. Replace is the one way units come in or go
 * out. It edits the chunks, has Measure recount those it touched, drops empty ones and ends with
 * Renumber, which rebuilds the totals the lookups depend on. Between the edit and Renumber those
 * totals are out of date, so no lookup may run there.
 */
#include "wordproc/model/UnitIndex.h"

#include <algorithm>
#include <iterator>

namespace praxel::wordproc::model {

namespace {

// Chunks are split beyond twice this many units; a few hundred keeps both the work inside
// a chunk and the number of chunks small for stories of thousands of pages.
constexpr size_t kChunkUnits = 256;

}  // namespace

const StoryUnit& UnitIndex::operator[](size_t unit) const
{
    const auto [chunk, at] = Where(unit);
    return chunks_[chunk].units[at];
}

// Nothing is recounted after a change made through this reference. Besides the length, sectionEnd
// must keep its value too, since Measure has already copied it into the chunk's sectionEnds.
StoryUnit& UnitIndex::Mutable(size_t unit)
{
    const auto [chunk, at] = Where(unit);
    return chunks_[chunk].units[at];
}

int UnitIndex::Start(size_t unit) const
{
    if (unit == size_)
        return length_;
    const auto [chunk, at] = Where(unit);
    return chunkStart_[chunk] + chunks_[chunk].starts[at];
}

size_t UnitIndex::Find(int position) const
{
    // upper_bound gives the first chunk starting after position, so the one before it holds the
    // position. With chunks starting at 0 and 100, position 130 is 30 into the second; if its
    // units start at 0, 20 and 40, the unit at place 1 is found.
    const auto chunkAfter = std::upper_bound(chunkStart_.begin(), chunkStart_.end(), position);
    const size_t chunk = static_cast<size_t>(std::distance(chunkStart_.begin(), chunkAfter)) - 1;
    const std::vector<int>& starts = chunks_[chunk].starts;
    const auto unitAfter = std::upper_bound(starts.begin(), starts.end(), position - chunkStart_[chunk]);
    return chunkFirst_[chunk] + static_cast<size_t>(std::distance(starts.begin(), unitAfter)) - 1;
}

size_t UnitIndex::SectionEnd(size_t section) const
{
    // Chunks without section ends repeat the total of the chunk after them, and upper_bound passes
    // over such ties. With totals 0, 1, 1 and 2, section 1 is looked up in the third chunk, the
    // one that holds its end.
    const auto chunkAfter = std::upper_bound(chunkSections_.begin(), chunkSections_.end(), section);
    const size_t chunk = static_cast<size_t>(std::distance(chunkSections_.begin(), chunkAfter)) - 1;
    return chunkFirst_[chunk] + chunks_[chunk].sectionEnds.at(section - chunkSections_[chunk]);
}

size_t UnitIndex::SectionEndsBefore(size_t unit) const
{
    if (unit >= size_)
        return sectionEnds_;
    const auto [chunk, at] = Where(unit);
    const std::vector<size_t>& ends = chunks_[chunk].sectionEnds;
    // lower_bound leaves out an end at the unit itself, so a unit that ends a section still counts
    // as lying in that section.
    return chunkSections_[chunk] + static_cast<size_t>(std::distance(ends.begin(), std::lower_bound(ends.begin(), ends.end(), at)));
}

std::pair<size_t, size_t> UnitIndex::Where(size_t unit) const
{
    // Place one past the last unit lets Replace append. At least one chunk must exist here.
    if (unit >= size_)
        return {chunks_.size() - 1, chunks_.back().units.size()};
    const auto chunkAfter = std::upper_bound(chunkFirst_.begin(), chunkFirst_.end(), unit);
    const size_t chunk = static_cast<size_t>(std::distance(chunkFirst_.begin(), chunkAfter)) - 1;
    return {chunk, unit - chunkFirst_[chunk]};
}

void UnitIndex::Measure(Chunk& chunk)
{
    chunk.starts.resize(chunk.units.size());
    chunk.sectionEnds.clear();
    int running = 0;
    for (size_t i = 0; i < chunk.units.size(); ++i) {
        chunk.starts[i] = running;
        running += chunk.units[i].length;
        if (chunk.units[i].sectionEnd)
            chunk.sectionEnds.push_back(i);
    }
    chunk.length = running;
}

void UnitIndex::Replace(size_t first, size_t count, std::vector<StoryUnit> units)
{
    // Where reads the last chunk, so an empty index needs one to insert into.
    if (chunks_.empty())
        chunks_.emplace_back();
    else if (size_ == 0)
        chunks_.resize(1);
    // Looked up once, before the totals go stale. Units are taken out from this place onwards, so
    // it remains the right place to insert.
    auto [chunk, at] = Where(first);
    // Take the replaced units out, chunk by chunk from the first one.
    for (size_t left = count, next = chunk; left > 0 && next < chunks_.size(); ++next) {
        std::vector<StoryUnit>& held = chunks_[next].units;
        // Later chunks lose units from their front: taking 10 units from place 250 of a chunk of
        // 256 removes 6 there and 4 from the next.
        const size_t from = next == chunk ? at : 0;
        const size_t taken = std::min(left, held.size() - from);
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(from), held.begin() + static_cast<std::ptrdiff_t>(from + taken));
        left -= taken;
        if (next != chunk)
            Measure(chunks_[next]);
    }
    std::vector<StoryUnit>& target = chunks_[chunk].units;
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(units.begin()),
                  std::make_move_iterator(units.end()));
    // An overfull chunk is cut into chunks of the usual size.
    if (target.size() > 2 * kChunkUnits) {
        std::vector<Chunk> pieces;
        for (size_t from = 0; from < target.size(); from += kChunkUnits) {
            Chunk piece;
            const size_t to = std::min(target.size(), from + kChunkUnits);
            piece.units.assign(std::make_move_iterator(target.begin() + static_cast<std::ptrdiff_t>(from)),
                               std::make_move_iterator(target.begin() + static_cast<std::ptrdiff_t>(to)));
            Measure(piece);
            pieces.push_back(std::move(piece));
        }
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk));
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk), std::make_move_iterator(pieces.begin()),
                       std::make_move_iterator(pieces.end()));
    } else {
        Measure(chunks_[chunk]);
    }
    // Without empty chunks the values in chunkFirst_ are all different, so each unit number leads
    // to one chunk.
    std::erase_if(chunks_, [](const Chunk& held) { return held.units.empty(); });
    Renumber();
}

void UnitIndex::Renumber()
{
    chunkFirst_.resize(chunks_.size());
    chunkStart_.resize(chunks_.size());
    chunkSections_.resize(chunks_.size());
    size_ = 0;
    length_ = 0;
    sectionEnds_ = 0;
    for (size_t i = 0; i < chunks_.size(); ++i) {
        chunkFirst_[i] = size_;
        chunkStart_[i] = length_;
        chunkSections_[i] = sectionEnds_;
        size_ += chunks_[i].units.size();
        length_ += chunks_[i].length;
        sectionEnds_ += chunks_[i].sectionEnds.size();
    }
}

}  // namespace praxel::wordproc::model
