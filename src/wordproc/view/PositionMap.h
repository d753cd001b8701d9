#pragma once
// Where the engine's positions are in the view's text document. Each paragraph of the story
// is one block of the view; inside it, offsets are the same except where the view hides
// engine characters (field codes, field characters, hidden text) or shows characters the
// engine does not have (list labels, break lines). Row ends, and the paragraphs of cells
// merged into others, have no block. Blocks the view adds (before tables, the header and
// footer bands) belong to no paragraph.

#include "wordproc/model/Story.h"

#include <QTextBlock>

#include <vector>

class QTextDocument;

namespace praxel::wordproc::view {

// A stretch of a paragraph where the engine and the view differ: engine characters the view
// hides (viewLength 0) or view characters the engine lacks (engineLength 0).
struct MapSegment {
    int engineOffset = 0;
    int engineLength = 0;
    int viewLength = 0;
    // Where a caret standing at the stretch goes: after it (true) or before it.
    bool caretAfter = false;
};

struct UnitInView {
    QTextBlock block;  // invalid for row ends and merged cells
    std::vector<MapSegment> segments;
    // A very long paragraph is shown in several blocks, each break a view character the
    // engine lacks: the last of them (invalid when there is one block).
    QTextBlock last;

    const QTextBlock& LastBlock() const { return last.isValid() ? last : block; }
    // The view position of the paragraph's end (its mark).
    int End() const { return LastBlock().position() + LastBlock().length() - 1; }
};

class PositionMap {
public:
    void Assign(std::vector<UnitInView> units) { units_ = std::move(units); }
    // Replaces count units from first with fresh ones.
    void Replace(size_t first, size_t count, std::vector<UnitInView> fresh);
    size_t Size() const { return units_.size(); }
    const UnitInView& At(size_t unit) const { return units_.at(unit); }
    UnitInView& At(size_t unit) { return units_.at(unit); }

    int ToView(model::Story& story, int position) const;
    int ToEngine(model::Story& story, const QTextDocument& document, int viewPosition) const;

    static int OffsetToView(const std::vector<MapSegment>& segments, int engineOffset);
    static int OffsetToEngine(const std::vector<MapSegment>& segments, int viewOffset);

private:
    // The position of the block of unit, or of the nearest unit before it that has one.
    int KeyOf(size_t unit) const;

    std::vector<UnitInView> units_;
};

}  // namespace praxel::wordproc::view
