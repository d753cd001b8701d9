#include "wordproc/model/Compare.h"

#include "wordproc/model/Document.h"
#include "wordproc/model/Editing.h"
#include "wordproc/model/Inline.h"
#include "wordproc/model/Properties.h"
#include "wordproc/model/Styles.h"
#include "wordproc/model/UndoList.h"
#include "wordproc/model/UniqueIds.h"
#include "wordproc/model/Words.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace praxel::wordproc::model {

namespace {

// Beyond this many pairs to weigh, two sequences are taken as wholly replaced.
constexpr size_t kLargestAlignment = 4'000'000;

struct Step {
    enum Kind { Same, Deleted, Inserted } kind;
    size_t original;  // index into the original sequence (Same, Deleted)
    size_t revised;   // index into the revised sequence (Same, Inserted)
};

// The longest common subsequence of two sequences (of sizes originalSize and revisedSize,
// whose items match when same says so) as steps in order, deletions before the insertions
// that take their place.
template <class Same>
std::vector<Step> Align(size_t originalSize, size_t revisedSize, Same same)
{
    size_t head = 0;
    while (head < originalSize && head < revisedSize && same(head, head))
        ++head;
    size_t tail = 0;
    while (tail < originalSize - head && tail < revisedSize - head &&
           same(originalSize - 1 - tail, revisedSize - 1 - tail))
        ++tail;
    const size_t n = originalSize - head - tail;
    const size_t m = revisedSize - head - tail;
    std::vector<Step> steps;
    for (size_t i = 0; i < head; ++i)
        steps.push_back({Step::Same, i, i});
    if (n * m <= kLargestAlignment) {
        // lengths[i][j]: the common length of original[head + i ..] and revised[head + j ..].
        std::vector<std::vector<unsigned>> lengths(n + 1, std::vector<unsigned>(m + 1, 0));
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                lengths[i][j] = same(head + i, head + j)
                                    ? lengths[i + 1][j + 1] + 1
                                    : std::max(lengths[i + 1][j], lengths[i][j + 1]);
        size_t i = 0, j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && same(head + i, head + j)) {
                steps.push_back({Step::Same, head + i++, head + j++});
            } else if (i < n && (j == m || lengths[i + 1][j] >= lengths[i][j + 1])) {
                steps.push_back({Step::Deleted, head + i++, 0});
            } else {
                steps.push_back({Step::Inserted, 0, head + j++});
            }
        }
    } else {
        for (size_t i = 0; i < n; ++i)
            steps.push_back({Step::Deleted, head + i, 0});
        for (size_t j = 0; j < m; ++j)
            steps.push_back({Step::Inserted, 0, head + j});
    }
    for (size_t k = 0; k < tail; ++k)
        steps.push_back({Step::Same, originalSize - tail + k, revisedSize - tail + k});
    return steps;
}

std::vector<Step> Align(const std::vector<QString>& original, const std::vector<QString>& revised)
{
    return Align(original.size(), revised.size(), [&](size_t i, size_t j) { return original[i] == revised[j]; });
}

// The words of a paragraph's text without the spaces between them.
std::vector<QString> WordsOf(const QString& text)
{
    std::vector<QString> words;
    for (const auto& [from, to] : WordSpans(text)) {
        const QString word = text.mid(from, to - from).trimmed();
        if (!word.isEmpty())
            words.push_back(word);
    }
    std::sort(words.begin(), words.end());
    return words;
}

// Two paragraphs are one paragraph changed when at least half of their words are common.
bool Similar(const std::vector<QString>& a, const std::vector<QString>& b)
{
    if (a.empty() || b.empty())
        return a.empty() && b.empty();
    std::vector<QString> common;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
    return common.size() * 2 >= std::max(a.size(), b.size());
}

class Comparison {
public:
    Comparison(Document& original, Document& result, RevisionMark mark)
        : original_(original), result_(result), story_(result.Main()), names_(story_.Names()),
          originalNames_(original.Main().Names()), mark_(std::move(mark))
    {
    }

    void Run()
    {
        CompareBlocks(original_.Main().Root(), story_.Root());
        story_.Reindex();
    }

private:
    std::vector<pugi::xml_node> Blocks(pugi::xml_node container, const xml::WordXml& names) const
    {
        std::vector<pugi::xml_node> blocks;
        for (pugi::xml_node child : container.children())
            if (names.Is(child, "p") || names.Is(child, "tbl") || names.Is(child, "sdt"))
                blocks.push_back(child);
        return blocks;
    }

    // A content control around blocks (a table of contents, say) is one block, matched by
    // the text of all its paragraphs.
    QString Key(pugi::xml_node block, const xml::WordXml& names) const
    {
        if (names.Is(block, "p"))
            return QStringLiteral("P") + InlineText(names, block);
        if (names.Is(block, "tbl"))
            return QStringLiteral("T");
        QString text = QStringLiteral("S");
        for (pugi::xpath_node paragraph : block.select_nodes(".//*[local-name()='p']"))
            text += InlineText(names, paragraph.node()) + u'\r';
        return text;
    }

    // The blocks (paragraphs and tables) of a body or a cell.
    void CompareBlocks(pugi::xml_node originalContainer, pugi::xml_node resultContainer)
    {
        const std::vector<pugi::xml_node> original = Blocks(originalContainer, originalNames_);
        const std::vector<pugi::xml_node> revised = Blocks(resultContainer, names_);
        std::vector<QString> originalKeys, revisedKeys;
        for (pugi::xml_node block : original)
            originalKeys.push_back(Key(block, originalNames_));
        for (pugi::xml_node block : revised)
            revisedKeys.push_back(Key(block, names_));
        const std::vector<Step> steps = Align(originalKeys, revisedKeys);

        // Deleted material goes after the last revised block passed (first in the container
        // before any).
        pugi::xml_node after;
        for (size_t k = 0; k < steps.size();) {
            if (steps[k].kind == Step::Same) {
                // Tables match one another whatever they hold: their cells are compared.
                after = revised[steps[k].revised];
                if (names_.Is(after, "tbl"))
                    CompareTables(original[steps[k].original], after);
                ++k;
                continue;
            }
            std::vector<pugi::xml_node> deleted, inserted;
            for (; k < steps.size() && steps[k].kind != Step::Same; ++k)
                (steps[k].kind == Step::Deleted ? deleted : inserted)
                    .push_back(steps[k].kind == Step::Deleted ? original[steps[k].original] : revised[steps[k].revised]);
            after = ReplaceBlocks(deleted, inserted, resultContainer, after);
        }
        KeepLastMark(resultContainer);
    }

    // The last paragraph mark of a body or a cell ends it: accepting or rejecting cannot
    // take it away. A change that reaches it moves to the mark before the changed
    // paragraphs; when that mark carries the opposite change, the paragraph it ends joins
    // the first changed one instead (deleted text, then inserted, before one mark).
    void KeepLastMark(pugi::xml_node container)
    {
        const std::vector<pugi::xml_node> blocks = Blocks(container, names_);
        if (blocks.empty() || !names_.Is(blocks.back(), "p"))
            return;
        const std::string change = MarkChange(blocks.back());
        if (change.empty())
            return;
        size_t first = blocks.size() - 1;
        while (first > 0 && names_.Is(blocks[first - 1], "p") && MarkChange(blocks[first - 1]) == change)
            --first;
        if (first == 0 || !names_.Is(blocks[first - 1], "p"))
            return;  // no mark before to take the change: left as it is
        const pugi::xml_node before = blocks[first - 1];
        ClearMarkChange(blocks.back());
        if (MarkChange(before).empty())
            MarkProperty(before, change.c_str());
        else
            JoinInto(before, blocks[first]);
    }

    // "ins" or "del" when a paragraph's mark is inserted or deleted, else empty.
    std::string MarkChange(pugi::xml_node paragraph) const
    {
        const pugi::xml_node mark = names_.Child(names_.Child(paragraph, "pPr"), "rPr");
        for (const char* local : {"ins", "del"})
            if (names_.Child(mark, local))
                return local;
        return {};
    }

    void ClearMarkChange(pugi::xml_node paragraph)
    {
        pugi::xml_node mark = names_.Child(names_.Child(paragraph, "pPr"), "rPr");
        for (const char* local : {"ins", "del"})
            if (pugi::xml_node found = names_.Child(mark, local))
                mark.remove_child(found);
    }

    // Moves the content of a paragraph to the start of the next one and drops it, mark and all.
    void JoinInto(pugi::xml_node from, pugi::xml_node into)
    {
        pugi::xml_node at = names_.Child(into, "pPr");
        std::vector<pugi::xml_node> content;
        for (pugi::xml_node child : from.children())
            if (!names_.Is(child, "pPr"))
                content.push_back(child);
        for (pugi::xml_node child : content)
            at = at ? into.insert_move_after(child, at) : into.prepend_move(child);
        from.parent().remove_child(from);
    }

    // A stretch of original blocks replaced by revised ones: blocks of one kind that are alike
    // (tables always, paragraphs sharing half their words) are compared; the others are
    // deleted and inserted. Answers the last revised block passed.
    pugi::xml_node ReplaceBlocks(const std::vector<pugi::xml_node>& deleted, const std::vector<pugi::xml_node>& inserted,
                                 pugi::xml_node container, pugi::xml_node after)
    {
        std::vector<std::vector<QString>> deletedWords, insertedWords;
        for (pugi::xml_node block : deleted)
            deletedWords.push_back(WordsOf(originalNames_.Is(block, "p") ? InlineText(originalNames_, block) : QString()));
        for (pugi::xml_node block : inserted)
            insertedWords.push_back(WordsOf(names_.Is(block, "p") ? InlineText(names_, block) : QString()));
        // Content controls that differ are replaced whole.
        const auto alike = [&](size_t i, size_t j) {
            if (originalNames_.Is(deleted[i], "sdt") || names_.Is(inserted[j], "sdt"))
                return false;
            const bool table = originalNames_.Is(deleted[i], "tbl");
            return table == names_.Is(inserted[j], "tbl") && (table || Similar(deletedWords[i], insertedWords[j]));
        };
        for (const Step& step : Align(deleted.size(), inserted.size(), alike)) {
            if (step.kind == Step::Deleted) {
                after = InsertDeleted(deleted[step.original], container, after);
                continue;
            }
            after = inserted[step.revised];
            if (step.kind == Step::Inserted)
                MarkInserted(after);
            else if (names_.Is(after, "tbl"))
                CompareTables(deleted[step.original], after);
            else
                CompareParagraphs(deleted[step.original], after);
        }
        return after;
    }

    void CompareTables(pugi::xml_node original, pugi::xml_node revised)
    {
        const auto children = [](const xml::WordXml& names, pugi::xml_node parent, const char* local) {
            std::vector<pugi::xml_node> found;
            for (pugi::xml_node child : parent.children())
                if (names.Is(child, local))
                    found.push_back(child);
            return found;
        };
        const std::vector<pugi::xml_node> originalRows = children(originalNames_, original, "tr");
        const std::vector<pugi::xml_node> revisedRows = children(names_, revised, "tr");
        for (size_t row = 0; row < revisedRows.size(); ++row) {
            if (row >= originalRows.size()) {
                MarkInserted(revisedRows[row]);
                continue;
            }
            const std::vector<pugi::xml_node> originalCells = children(originalNames_, originalRows[row], "tc");
            const std::vector<pugi::xml_node> revisedCells = children(names_, revisedRows[row], "tc");
            for (size_t cell = 0; cell < revisedCells.size(); ++cell) {
                if (cell < originalCells.size())
                    CompareBlocks(originalCells[cell], revisedCells[cell]);
                else
                    MarkInserted(revisedCells[cell]);
            }
        }
        pugi::xml_node after = revisedRows.empty() ? pugi::xml_node() : revisedRows.back();
        for (size_t row = revisedRows.size(); row < originalRows.size(); ++row)
            after = InsertDeleted(originalRows[row], revised, after);
    }

    // Word by word: deletions and insertions inside the revised paragraph, its mark kept.
    void CompareParagraphs(pugi::xml_node original, pugi::xml_node revised)
    {
        const QString originalText = InlineText(originalNames_, original);
        const QString revisedText = InlineText(names_, revised);
        const auto originalWords = Tokens(originalText);
        const auto revisedWords = Tokens(revisedText);
        std::vector<QString> originalKeys, revisedKeys;
        for (const auto& [from, to] : originalWords)
            originalKeys.push_back(originalText.mid(from, to - from));
        for (const auto& [from, to] : revisedWords)
            revisedKeys.push_back(revisedText.mid(from, to - from));
        const std::vector<Step> steps = Align(originalKeys, revisedKeys);

        // From the end back, so that offsets before the change stay where they were.
        story_.Reindex();  // blocks may have been added by hand since the last edit
        const int paragraphStart = ParagraphStart(revised);
        for (size_t k = steps.size(); k > 0;) {
            if (steps[k - 1].kind == Step::Same) {
                --k;
                continue;
            }
            size_t first = k;
            while (first > 0 && steps[first - 1].kind != Step::Same)
                --first;
            // Where the change stands in the revised text: after the last word before it.
            int at = 0;
            for (size_t s = first; s-- > 0;)
                if (steps[s].kind != Step::Deleted) {
                    at = revisedWords[steps[s].revised].second;
                    break;
                }
            QString removed;
            int insertedEnd = at;
            for (size_t s = first; s < k; ++s) {
                if (steps[s].kind == Step::Deleted)
                    removed += originalKeys[steps[s].original];
                else
                    insertedEnd = revisedWords[steps[s].revised].second;
            }
            // The deletion first, so that it stands outside the insertion that follows it.
            const int deletedLength = removed.isEmpty() ? 0 : InsertDeletedText(revised, paragraphStart + at, removed);
            if (insertedEnd > at)
                for (pugi::xml_node run : RunsBetween(story_, paragraphStart + at + deletedLength,
                                                      paragraphStart + insertedEnd + deletedLength))
                    Wrap(run, "ins");
            k = first;
        }
        story_.Reindex();
    }

    int ParagraphStart(pugi::xml_node paragraph)
    {
        for (size_t unit = 0; unit < story_.UnitCount(); ++unit)
            if (story_.Unit(unit).node == paragraph)
                return story_.UnitStart(unit);
        throw std::logic_error("A paragraph of the comparison is not in its document.");
    }

    // Words, with the spaces after them as tokens of their own: a word that gains or loses
    // its following space is still the same word.
    static std::vector<std::pair<int, int>> Tokens(const QString& text)
    {
        std::vector<std::pair<int, int>> tokens;
        for (const auto& [from, to] : WordSpans(text)) {
            int core = to;
            while (core > from && text[core - 1].isSpace())
                --core;
            if (core > from)
                tokens.push_back({from, core});
            if (to > core)
                tokens.push_back({core, to});
        }
        return tokens;
    }

    int InsertDeletedText(pugi::xml_node paragraph, int position, const QString& text)
    {
        const Story::Location location = story_.LocateParagraph(position);
        const pugi::xml_node near = RunAt(names_, paragraph, std::max(0, location.offset - 1));
        pugi::xml_node deletion = InsertMarkerAt(story_, position, "del");
        Stamp(deletion);
        pugi::xml_node run = names_.Append(deletion, "r");
        if (pugi::xml_node properties = names_.Child(near, "rPr"))
            run.append_copy(properties);
        pugi::xml_node textElement = names_.Append(run, "delText");
        textElement.append_attribute("xml:space") = "preserve";
        textElement.text().set(text.toStdString().c_str());
        story_.Reindex();
        return static_cast<int>(text.size());
    }

    void Stamp(pugi::xml_node mark)
    {
        names_.SetValue(mark, "id", std::to_string(result_.Ids().NewMarkerId(0)));
        names_.SetValue(mark, "author", mark_.author.toStdString());
        names_.SetValue(mark, "date", mark_.date.toStdString());
    }

    void Wrap(pugi::xml_node run, const char* local)
    {
        pugi::xml_node parent = run.parent();
        if (names_.Is(parent, "ins") || names_.Is(parent, "del"))
            return;
        pugi::xml_node mark = names_.InsertBefore(parent, run, local);
        Stamp(mark);
        mark.append_move(run);
    }

    // A paragraph's mark, or a row, as inserted or deleted.
    void MarkProperty(pugi::xml_node owner, const char* local)
    {
        const bool row = names_.Is(owner, "tr");
        PropertyWriter writer = row ? PropertyWriter(owner, "trPr", {}, {}, names_)
                                    : PropertyWriter(names_.EnsureChild(owner, "pPr", true), "rPr",
                                                     xml::kParagraphPropertyOrder, xml::kRunPropertyOrder, names_);
        Stamp(writer.Element(local));
    }

    // Every run, paragraph mark and row of block (a paragraph, table, row or cell).
    void MarkAll(pugi::xml_node block, const char* local)
    {
        std::vector<pugi::xml_node> runs, owners;
        const auto walk = [&](auto& self, pugi::xml_node node) -> void {
            for (pugi::xml_node child : node.children()) {
                if (names_.Is(child, "r")) {
                    runs.push_back(child);  // a run's own content (text boxes) stays as it is
                    continue;
                }
                if (names_.Is(child, "p") || names_.Is(child, "tr"))
                    owners.push_back(child);
                if (!names_.Is(child, "pPr") && !names_.Is(child, "trPr"))
                    self(self, child);
            }
        };
        if (names_.Is(block, "p") || names_.Is(block, "tr"))
            owners.push_back(block);
        walk(walk, block);
        for (pugi::xml_node run : runs)
            Wrap(run, local);
        for (pugi::xml_node owner : owners)
            MarkProperty(owner, local);
    }

    void MarkInserted(pugi::xml_node block) { MarkAll(block, "ins"); }

    // A copy of an original block in the result, after `after` (first in parent when null),
    // marked deleted. What would point nowhere in the result goes: pictures and objects (their
    // parts are the original's), notes and comment marks, bookmarks, and styles and lists
    // the result does not have. A content control goes in as the blocks it holds: readers
    // take a table of contents' control as the contents themselves, whose text they make
    // anew and whose marks they drop.
    pugi::xml_node InsertDeleted(pugi::xml_node block, pugi::xml_node parent, pugi::xml_node after)
    {
        if (originalNames_.Is(block, "sdt")) {
            for (pugi::xml_node inner : originalNames_.Child(block, "sdtContent").children())
                if (originalNames_.Is(inner, "p") || originalNames_.Is(inner, "tbl") || originalNames_.Is(inner, "sdt"))
                    after = InsertDeleted(inner, parent, after);
            return after;
        }
        pugi::xml_node copy = after ? parent.insert_copy_after(block, after) : parent.insert_copy_before(block, FirstBlock(parent));
        Scrub(copy);
        MarkAll(copy, "del");
        for (pugi::xml_node text : Descendants(copy, "t"))
            text.set_name(names_.Name("delText").c_str());
        for (pugi::xml_node code : Descendants(copy, "instrText"))
            code.set_name(names_.Name("delInstrText").c_str());
        return copy;
    }

    // The first child that is a block (after a table's or cell's properties).
    pugi::xml_node FirstBlock(pugi::xml_node parent) const
    {
        for (pugi::xml_node child : parent.children())
            if (xml::IsElement(child) && !names_.Is(child, "tblPr") && !names_.Is(child, "tblGrid") &&
                !names_.Is(child, "tcPr"))
                return child;
        return {};
    }

    std::vector<pugi::xml_node> Descendants(pugi::xml_node node, const char* local) const
    {
        std::vector<pugi::xml_node> found;
        const auto walk = [&](auto& self, pugi::xml_node parent) -> void {
            for (pugi::xml_node child : parent.children()) {
                if (names_.Is(child, local))
                    found.push_back(child);
                self(self, child);
            }
        };
        walk(walk, node);
        return found;
    }

    void Scrub(pugi::xml_node copy)
    {
        static const char* const kDropped[] = {"drawing", "pict", "object", "footnoteReference", "endnoteReference",
                                               "commentReference", "commentRangeStart", "commentRangeEnd",
                                               "bookmarkStart", "bookmarkEnd", "permStart", "permEnd", "sectPr",
                                               "numPr"};
        for (const char* local : kDropped)
            for (pugi::xml_node node : Descendants(copy, local))
                node.parent().remove_child(node);
        // Revision marks of the original's own make way for the deletion's.
        for (const char* local : {"ins", "del"})
            for (pugi::xml_node node : Descendants(copy, local))
                if (names_.Is(node.parent(), "rPr") || names_.Is(node.parent(), "trPr"))
                    node.parent().remove_child(node);
        Styles& styles = result_.GetStyles();
        for (const char* local : {"pStyle", "rStyle", "tblStyle"})
            for (pugi::xml_node reference : Descendants(copy, local))
                if (!styles.HasId(names_.Value(reference, "val").value_or("")))
                    reference.parent().remove_child(reference);
        // Paragraph ids must stay unique in the result.
        const auto walk = [&](auto& self, pugi::xml_node node) -> void {
            for (pugi::xml_attribute attribute = node.first_attribute(); attribute;) {
                pugi::xml_attribute next = attribute.next_attribute();
                const std::string_view name = attribute.name();
                if (name.ends_with(":paraId") || name.ends_with(":textId"))
                    node.remove_attribute(attribute);
                attribute = next;
            }
            for (pugi::xml_node child : node.children())
                self(self, child);
        };
        walk(walk, copy);
    }

    Document& original_;
    Document& result_;
    Story& story_;
    const xml::WordXml& names_;
    const xml::WordXml& originalNames_;
    RevisionMark mark_;
};

}  // namespace

std::shared_ptr<Document> CompareDocuments(Document& original, Document& revised, const RevisionMark& mark)
{
    std::shared_ptr<Document> result = Document::FromPackage(Package::FromBytes(revised.GetPackage().ToBytes()));
    Comparison(original, *result, mark).Run();
    // The comparison is how the new document came to be, not edits to take back.
    result->Undo().Clear();
    result->Changed();
    return result;
}

QString LastAuthor(Document& document)
{
    Package& package = document.GetPackage();
    constexpr const char* kCore = "docProps/core.xml";
    if (!package.Has(kCore))
        return {};
    try {
        pugi::xml_node root = package.Xml(kCore).document_element();
        for (const char* local : {"lastModifiedBy", "creator"})
            for (pugi::xml_node child : root.children()) {
                const char* colon = std::strchr(child.name(), ':');
                if (std::strcmp(colon ? colon + 1 : child.name(), local) == 0 && *child.text().get())
                    return QString::fromUtf8(child.text().get()).trimmed();
            }
    } catch (const PackageError&) {
        // Unreadable core properties name nobody.
    }
    return {};
}

}  // namespace praxel::wordproc::model
