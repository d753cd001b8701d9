#pragma once
// The units of a story (its paragraphs and row ends) in reading order, with the position
// each starts at. Units are kept in chunks with the position and the unit count at which
// each chunk starts, so that replacing a few units costs the length of a chunk and the
// number of chunks, never the length of the story.

#include <pugixml.hpp>

#include <cstddef>
#include <utility>
#include <vector>

namespace praxel::wordproc::model {

struct StoryUnit {
    enum class Kind { Paragraph, RowEnd };
    Kind kind = Kind::Paragraph;
    pugi::xml_node node;   // w:p, or w:tr for a row's end mark
    int length = 0;        // characters, the mark included
    pugi::xml_node table;  // the outermost w:tbl the unit lies in; null outside tables
    bool cellEnd = false;  // a cell's last paragraph: its mark is the cell's end mark
    // A paragraph outside tables whose properties hold section properties: its mark ends a
    // section of the main text.
    bool sectionEnd = false;
    // The fields open where the unit starts, outermost first: true while in its code (before
    // its separator), false in its result.
    std::vector<bool> fieldsAtStart;
};

class UnitIndex {
public:
    size_t Size() const { return size_; }
    int Length() const { return length_; }
    const StoryUnit& operator[](size_t unit) const;
    // A unit whose fields or cell end need setting; its length must stay as it is.
    StoryUnit& Mutable(size_t unit);
    int Start(size_t unit) const;
    // The last unit starting at or before position; position lies in [0, Length()).
    size_t Find(int position) const;

    // The units that end a section: how many there are, the unit of the section-th (from
    // 0), and how many lie before unit (the section unit lies in).
    size_t SectionEndCount() const { return sectionEnds_; }
    size_t SectionEnd(size_t section) const;
    size_t SectionEndsBefore(size_t unit) const;

    // Replaces count units from first by units.
    void Replace(size_t first, size_t count, std::vector<StoryUnit> units);

private:
    struct Chunk {
        std::vector<StoryUnit> units;
        std::vector<int> starts;  // of its units, from the chunk's start
        std::vector<size_t> sectionEnds;  // its units that end a section, from its first
        int length = 0;
    };
    // The chunk holding unit, and the unit's place in it; for unit == Size(), the end of the last chunk.
    std::pair<size_t, size_t> Where(size_t unit) const;
    static void Measure(Chunk& chunk);
    // Recounts where each chunk starts.
    void Renumber();

    std::vector<Chunk> chunks_;
    std::vector<size_t> chunkFirst_;  // the first unit of each chunk
    std::vector<int> chunkStart_;     // the position each chunk starts at
    std::vector<size_t> chunkSections_;  // the section ends before each chunk
    size_t size_ = 0;
    size_t sectionEnds_ = 0;
    int length_ = 0;
};

}  // namespace praxel::wordproc::model
