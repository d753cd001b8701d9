/*
 * Carries reads and writes of formatting to the elements that hold it: runs and paragraphs of a
 * span, a style's definition, or sections. A read asks the target for its property chains and
 * compares the member's value across them. A write hands the same callback a writer for each
 * place, while an edit object made at the start of Edit is alive. The places are looked up anew on
 * each call, not kept between calls. The SetRun functions and SetParagraphAlignment are short
 * callbacks passed through a span target, so they share its rules for empty spans and paragraph
 * marks.
 */
#include "wordproc/model/FormatTargets.h"

#include "wordproc/model/Document.h"
#include "wordproc/model/Editing.h"
#include "wordproc/model/Formatting.h"
#include "wordproc/model/Inline.h"
#include "wordproc/model/Styles.h"
#include "wordproc/model/UndoList.h"

#include <algorithm>
#include <cmath>

namespace praxel::wordproc::model {

namespace {

// The third argument orders the siblings of the property element. It is empty here and in
// ParagraphWriter, unlike in MarkWriter, where w:rPr has to take its place among the other
// children of w:pPr.
PropertyWriter RunWriter(const xml::WordXml& names, pugi::xml_node run)
{
    return PropertyWriter(run, "rPr", {}, xml::kRunPropertyOrder, names);
}

// The character formatting of a paragraph mark is a w:rPr inside w:pPr, so w:pPr is created first
// when the paragraph has none. Calling this therefore changes the tree before anything is written,
// and must happen inside an edit.
PropertyWriter MarkWriter(const xml::WordXml& names, pugi::xml_node paragraph)
{
    pugi::xml_node properties = names.EnsureChild(paragraph, "pPr", true);
    return PropertyWriter(properties, "rPr", xml::kParagraphPropertyOrder, xml::kRunPropertyOrder, names);
}

PropertyWriter ParagraphWriter(const xml::WordXml& names, pugi::xml_node paragraph)
{
    return PropertyWriter(paragraph, "pPr", {}, xml::kParagraphPropertyOrder, names);
}

// Holds references to the document and story, so both must outlive it. The span is in story
// positions, with end_ exclusive.
class SpanFormat : public FormatTarget {
public:
    // A reversed span collapses at its start: start 8 and end 5 give the empty span at 8, so the
    // methods only have to deal with end_ >= start_.
    SpanFormat(Document& document, Story& story, int start, int end, FormatScope scope)
        : document_(document), story_(story), start_(start), end_(std::max(start, end)), scope_(scope)
    {
    }

    std::vector<PropertyChain> Chains() override
    {
        std::vector<PropertyChain> chains;
        if (scope_ == FormatScope::Paragraph) {
            for (size_t unit : ParagraphUnits(story_, start_, end_))
                chains.push_back(ParagraphChain(document_, story_, story_.Unit(unit).node));
            return chains;
        }
        for (const auto& [paragraph, run] : RunsRead())
            chains.push_back(RunChain(document_, story_, paragraph, run));
        // A span can be non-empty and still hold no run, for example when it covers just the mark
        // of an empty paragraph. The properties at start_ then answer, which keeps the result from
        // being empty.
        if (chains.empty())
            chains.push_back(RunPropertiesAt(document_, story_, start_));
        return chains;
    }

    void Edit(const std::function<void(PropertyWriter&)>& write) override
    {
        // The edit must exist before Writers() is called, because collecting the writers can
        // already change the tree: MarkWriter may add a w:pPr. It stays alive until the last write
        // is done.
        const StoryEdit edit(story_, start_, end_);
        for (PropertyWriter& writer : Writers())
            write(writer);
    }

private:
    // Gathers all writers before the first one is used, so that the search for places does not run
    // over a tree that is being written to.
    std::vector<PropertyWriter> Writers()
    {
        const xml::WordXml& names = story_.Names();
        std::vector<PropertyWriter> writers;
        if (scope_ == FormatScope::Paragraph) {
            for (size_t unit : ParagraphUnits(story_, start_, end_))
                writers.push_back(ParagraphWriter(names, story_.Unit(unit).node));
            return writers;
        }
        // For a collapsed span RunAt looks for a run at the offset within the paragraph. When it
        // finds none, the mark takes the formatting instead.
        if (end_ == start_) {
            const Story::Location location = story_.LocateParagraph(start_);
            const pugi::xml_node paragraph = story_.Unit(location.unit).node;
            const pugi::xml_node run = RunAt(names, paragraph, location.offset);
            writers.push_back(run ? RunWriter(names, run) : MarkWriter(names, paragraph));
            return writers;
        }
        // After the runs come the marks. A mark is the last position of its unit: a paragraph
        // filling 10 to 20 has it at 19, so the span 12 to 20 formats the mark and the span 12 to
        // 19 leaves it alone.
        for (pugi::xml_node run : RunsBetween(story_, start_, end_))
            writers.push_back(RunWriter(names, run));
        // A paragraph whose mark lies in the span takes the formatting on its mark too.
        for (size_t unit : ParagraphUnits(story_, start_, end_))
            if (story_.UnitEnd(unit) - 1 >= start_ && story_.UnitEnd(unit) <= end_)
                writers.push_back(MarkWriter(names, story_.Unit(unit).node));
        return writers;
    }

    // The runs holding characters of the span, without splitting any.
    std::vector<std::pair<pugi::xml_node, pugi::xml_node>> RunsRead()
    {
        std::vector<std::pair<pugi::xml_node, pugi::xml_node>> runs;
        if (end_ <= start_)
            return runs;
        const xml::WordXml& names = story_.Names();
        for (size_t unit : ParagraphUnits(story_, start_, end_)) {
            const pugi::xml_node paragraph = story_.Unit(unit).node;
            // The span is moved into the paragraph's own positions and may stick out on both
            // sides: for the span 5 to 15 and a paragraph starting at 10, from is -5 and to is 5.
            const int from = start_ - story_.UnitStart(unit);
            const int to = end_ - story_.UnitStart(unit);
            int position = 0;
            ForEachInline(names, paragraph, [&](const InlineItem& item) {
                const pugi::xml_node run = item.node.parent();
                // An item counts when it overlaps the span: one of length 4 at position 0 is left
                // out for from 4 and taken for from 3. Items without length, such as range
                // markers, are passed over. A run with several items in the span is added once,
                // since its items follow each other.
                if (item.length > 0 && position + item.length > from && position < to && names.Is(run, "r") &&
                    (runs.empty() || runs.back().second != run))
                    runs.push_back({paragraph, run});
                position += item.length;
                // Ends the walk once the span's end is reached, as later items cannot overlap it.
                return position < to;
            });
        }
        return runs;
    }

    Document& document_;
    Story& story_;
    // These positions stay as given and do not follow text that is inserted or removed before
    // them.
    int start_;
    int end_;
    FormatScope scope_;
};

// A single place: one style, found by its id on each call, so a read cannot come out mixed.
class StyleFormat : public FormatTarget {
public:
    StyleFormat(Document& document, std::string styleId, FormatScope scope)
        : document_(document), styleId_(std::move(styleId)), scope_(scope)
    {
    }

    std::vector<PropertyChain> Chains() override
    {
        return {scope_ == FormatScope::Run ? StyleRunChain(document_, styleId_) : StyleParagraphChain(document_, styleId_)};
    }

    void Edit(const std::function<void(PropertyWriter&)>& write) override
    {
        // As with a span, the edit is opened before the writer is made and closes after the write.
        const PartsEdit edit(document_);
        Styles& styles = document_.GetStyles();
        const bool run = scope_ == FormatScope::Run;
        // The writer works on the style's own element. Values inherited from a base style are read
        // through the chain, but a write sets them here and leaves the base style as it is.
        PropertyWriter writer(styles.Style(styleId_), run ? "rPr" : "pPr", xml::kStylePropertyOrder,
                              run ? xml::kRunPropertyOrder : xml::kParagraphPropertyOrder, styles.Names());
        write(writer);
    }

private:
    Document& document_;
    std::string styleId_;
    FormatScope scope_;
};

// Without a span it stands for all sections. A span is given in positions of the main story.
class SectionsFormat : public FormatTarget {
public:
    SectionsFormat(Document& document, std::optional<std::pair<int, int>> span) : document_(document), span_(span) {}

    std::vector<PropertyChain> Chains() override
    {
        std::vector<PropertyChain> chains;
        // Reading does not create a missing body w:sectPr. The chain then starts from a null
        // element, which stands for a section that sets nothing.
        for (pugi::xml_node section : Sections(false))
            chains.push_back(PropertyChain({{section, document_.Main().Names()}}));
        return chains;
    }

    // The properties of a section lie on the mark of its last paragraph: the edit covers
    // the whole text.
    void Edit(const std::function<void(PropertyWriter&)>& write) override
    {
        Story& story = document_.Main();
        // Opened before Sections(true), which may append a w:sectPr to the body.
        const StoryEdit edit(story, 0, story.Length());
        for (pugi::xml_node section : Sections(true)) {
            PropertyWriter writer(section, xml::kSectionPropertyOrder, story.Names());
            write(writer);
        }
    }

private:
    std::vector<pugi::xml_node> Sections(bool forWriting)
    {
        std::vector<pugi::xml_node> all = SectionProperties(document_);
        // SectionProperties ends its list with the body's entry, even a null one, so back() has an
        // element. A writer needs a real element; it is appended because w:sectPr comes last in
        // the body.
        if (forWriting && !all.back()) {
            Story& story = document_.Main();
            all.back() = story.Names().Append(story.Root(), "sectPr");
        }
        if (!span_)
            return all;
        // Section k holds the paragraphs up to the one whose mark carries its properties.
        Story& story = document_.Main();
        const xml::WordXml& names = story.Names();
        std::vector<pugi::xml_node> touched;
        size_t section = 0;
        const auto [first, last] = story.UnitSpan(span_->first, span_->second);
        // The paragraph carrying a w:sectPr still belongs to the section it closes, so it is
        // tested before the count goes up. With that element on unit 2, a span over units 2 and 3
        // touches section 0 and then section 1. Comparing with the last entry keeps a section from
        // being listed once per paragraph.
        for (size_t unit = 0; unit < story.UnitCount() && section < all.size(); ++unit) {
            if (unit >= first && unit <= last && (touched.empty() || touched.back() != all[section]))
                touched.push_back(all[section]);
            if (names.Child(names.Child(story.Unit(unit).node, "pPr"), "sectPr"))
                ++section;
        }
        return touched;
    }

    Document& document_;
    std::optional<std::pair<int, int>> span_;
};

}  // namespace

// The target refers to document and story without owning them and must not be used after either is
// gone.
std::unique_ptr<FormatTarget> SpanTarget(Document& document, Story& story, int start, int end, FormatScope scope)
{
    return std::make_unique<SpanFormat>(document, story, start, end, scope);
}

std::unique_ptr<FormatTarget> StyleTarget(Document& document, const std::string& styleId, FormatScope scope)
{
    return std::make_unique<StyleFormat>(document, styleId, scope);
}

std::unique_ptr<FormatTarget> SectionsTarget(Document& document, std::optional<std::pair<int, int>> span)
{
    return std::make_unique<SectionsFormat>(document, span);
}

// Two paragraphs that carry section properties give three entries, the third being the body's.
// Paragraphs whose unit has a table are not asked.
std::vector<pugi::xml_node> SectionProperties(Document& document)
{
    Story& story = document.Main();
    const xml::WordXml& names = story.Names();
    std::vector<pugi::xml_node> sections;
    for (size_t index = 0; index < story.UnitCount(); ++index)
        if (const StoryUnit& unit = story.Unit(index); unit.kind == StoryUnit::Kind::Paragraph && !unit.table)
            if (pugi::xml_node section = names.Child(names.Child(unit.node, "pPr"), "sectPr"))
                sections.push_back(section);
    // The body's own section properties close the last section.
    sections.push_back(names.Child(story.Root(), "sectPr"));
    return sections;
}

// Stops at the first chain that differs: for sizes 11, 12, 11 the third is not read. The undefined
// value is made for the member's kind. It is also the answer if a target gives no chain.
FormatValue ReadFormat(FormatTarget& target, const FormatMember& member)
{
    std::optional<FormatValue> agreed;
    for (const PropertyChain& chain : target.Chains()) {
        const FormatValue value = member.read(chain);
        if (agreed && !(*agreed == value))
            return FormatValue::Undefined(member.kind);
        agreed = value;
    }
    return agreed.value_or(FormatValue::Undefined(member.kind));
}

void WriteFormat(FormatTarget& target, const FormatMember& member, const FormatValue& value)
{
    // Returning before Edit means that no edit is opened for a write that would do nothing.
    if (value.IsUndefined())
        return;
    target.Edit([&](PropertyWriter& writer) { member.write(writer, value); });
}

namespace {

// The temporary target lives until the end of the full expression, so it is still there while Edit
// runs.
void EditRuns(Document& document, Story& story, int start, int end, const std::function<void(PropertyWriter&)>& write)
{
    SpanTarget(document, story, start, end, FormatScope::Run)->Edit(write);
}

}  // namespace

// Off is written as "0" instead of removing the element, since an absent property would let bold
// or italic from a style show through. Only "b" and "i" have a twin; for "strike" the twin's name
// is built but not used.
void SetRunToggle(Document& document, Story& story, int start, int end, std::string_view local, bool on)
{
    const bool hasTwin = local == "b" || local == "i";
    const std::string twin = std::string(local) + "Cs";
    const std::string value = on ? "1" : "0";
    EditRuns(document, story, start, end, [&](PropertyWriter& writer) {
        writer.SetAttribute(local, "val", value);
        if (hasTwin)
            writer.SetAttribute(twin, "val", value);
    });
}

void SetRunSize(Document& document, Story& story, int start, int end, double points)
{
    // w:sz counts half points: 10.5 points become 21, and 10.3 points (20.6) round to 21 as well.
    const std::string halfPoints = std::to_string(std::lround(points * 2));
    EditRuns(document, story, start, end, [&](PropertyWriter& writer) {
        writer.SetAttribute("sz", "val", halfPoints);
        writer.SetAttribute("szCs", "val", halfPoints);
    });
}

void SetRunFont(Document& document, Story& story, int start, int end, const QString& family)
{
    const std::string name = family.toStdString();
    EditRuns(document, story, start, end, [&](PropertyWriter& writer) {
        // A theme attribute wins over the plain font name beside it, so the theme attributes have
        // to go or the new family would not show. The complex-script font is left as it was.
        for (const char* theme : {"asciiTheme", "hAnsiTheme", "eastAsiaTheme"})
            writer.RemoveAttribute("rFonts", theme);
        for (const char* script : {"ascii", "hAnsi", "eastAsia"})
            writer.SetAttribute("rFonts", script, name);
    });
}

void SetRunColor(Document& document, Story& story, int start, int end, const QString& colour)
{
    const std::string value = colour.toUpper().toStdString();
    EditRuns(document, story, start, end, [&](PropertyWriter& writer) {
        // A theme colour would win over the value set next.
        writer.RemoveAttribute("color", "themeColor");
        writer.SetAttribute("color", "val", value);
    });
}

// "none" is stored like the other values, so it can override an underline that comes from a style.
void SetRunUnderline(Document& document, Story& story, int start, int end, const std::string& value)
{
    EditRuns(document, story, start, end, [&](PropertyWriter& writer) { writer.SetAttribute("u", "val", value); });
}

// Paragraph scope: an empty span still aligns the paragraph that holds start.
void SetParagraphAlignment(Document& document, Story& story, int start, int end, const std::string& alignment)
{
    SpanTarget(document, story, start, end, FormatScope::Paragraph)->Edit([&](PropertyWriter& writer) {
        writer.SetAttribute("jc", "val", alignment);
    });
}

}  // namespace praxel::wordproc::model
