#include "wordproc/model/Revisions.h"

#include "wordproc/model/Document.h"
#include "wordproc/model/Inline.h"
#include "wordproc/model/Story.h"

#include <stdexcept>

namespace praxel::wordproc::model {

namespace {

// Where a change mark stands: around runs, on a paragraph mark (w:pPr/w:rPr) or on a
// table row (w:trPr).
enum class Holder { Runs, ParagraphMark, Row };

struct Mark {
    pugi::xml_node node;
    RevisionType type;
    Holder holder;
};

class Revisions {
public:
    explicit Revisions(Document& document) : story_(document.Main()), names_(story_.Names()) { Collect(story_.Root()); }

    const std::vector<Mark>& Marks() const { return marks_; }

    RevisionInfo Info(const Mark& mark) const
    {
        RevisionInfo info;
        info.type = mark.type;
        info.author = QString::fromStdString(names_.Value(mark.node, "author").value_or(""));
        info.date = QString::fromStdString(names_.Value(mark.node, "date").value_or(""));
        switch (mark.holder) {
        case Holder::Runs:
            info.text = RunText(mark.node);
            break;
        case Holder::ParagraphMark:
            info.text = QStringLiteral("\r");
            break;
        case Holder::Row:
            info.text = QStringLiteral("\a");
            break;
        }
        return info;
    }

    // Keeps (keep = true) or takes away what the mark holds, and drops the mark.
    void Resolve(const Mark& mark, bool accept)
    {
        const bool keep = accept == (mark.type == RevisionType::Insert);
        switch (mark.holder) {
        case Holder::Runs:
            keep ? Unwrap(mark.node) : Remove(mark.node);
            break;
        case Holder::ParagraphMark:
            ResolveParagraphMark(mark.node, keep);
            break;
        case Holder::Row:
            ResolveRow(mark.node, keep);
            break;
        }
    }

private:
    // The marks below parent in the order of the text: a paragraph's mark after its content.
    void Collect(pugi::xml_node parent)
    {
        const bool paragraph = names_.Is(parent, "p");
        for (pugi::xml_node child : parent.children()) {
            if (paragraph && names_.Is(child, "pPr"))
                continue;
            const bool insert = names_.Is(child, "ins");
            if (!insert && !names_.Is(child, "del")) {
                Collect(child);
                continue;
            }
            const RevisionType type = insert ? RevisionType::Insert : RevisionType::Delete;
            if (names_.Is(parent, "trPr"))
                marks_.push_back({child, type, Holder::Row});
            else if (names_.Is(parent, "rPr") && names_.Is(parent.parent(), "pPr"))
                marks_.push_back({child, type, Holder::ParagraphMark});
            else if (!names_.Is(parent, "rPr"))
                marks_.push_back({child, type, Holder::Runs});  // the runs inside hold no marks
        }
        if (paragraph)
            Collect(names_.Child(parent, "pPr"));
    }

    QString RunText(pugi::xml_node wrapper) const
    {
        QString text;
        const auto walk = [&](auto& self, pugi::xml_node node) -> void {
            for (pugi::xml_node child : node.children()) {
                if (names_.Is(child, "t") || names_.Is(child, "delText"))
                    text += QString::fromUtf8(child.text().get());
                else if (names_.Is(child, "tab"))
                    text += u'\t';
                else if (names_.Is(child, "br") || names_.Is(child, "cr"))
                    text += u'\v';
                else
                    self(self, child);
            }
        };
        walk(walk, wrapper);
        return text;
    }

    // The runs stay where the mark was; deleted text becomes text again.
    void Unwrap(pugi::xml_node wrapper)
    {
        const auto rename = [&](auto& self, pugi::xml_node node) -> void {
            for (pugi::xml_node child : node.children()) {
                if (names_.Is(child, "delText"))
                    child.set_name(names_.Name("t").c_str());
                else if (names_.Is(child, "delInstrText"))
                    child.set_name(names_.Name("instrText").c_str());
                self(self, child);
            }
        };
        rename(rename, wrapper);
        pugi::xml_node parent = wrapper.parent();
        while (pugi::xml_node child = wrapper.first_child())
            parent.insert_move_before(child, wrapper);
        parent.remove_child(wrapper);
    }

    static void Remove(pugi::xml_node node) { node.parent().remove_child(node); }

    // Kept, the mark only loses its record; taken away, the paragraph's content goes to the
    // front of the next paragraph, whose mark and properties stay (or, with no paragraph
    // after it in its body or cell, the paragraph goes when it holds nothing). A mark that
    // ends a section keeps its paragraph.
    void ResolveParagraphMark(pugi::xml_node mark, bool keep)
    {
        pugi::xml_node properties = mark.parent().parent();
        pugi::xml_node paragraph = properties.parent();
        Remove(mark);
        if (keep || names_.Child(properties, "sectPr"))
            return;
        pugi::xml_node next = paragraph.next_sibling();
        while (next && !names_.Is(next, "p") && !names_.Is(next, "tbl") && !names_.Is(next, "sectPr"))
            next = next.next_sibling();
        if (!names_.Is(next, "p")) {
            JoinPrevious(paragraph);
            return;
        }
        pugi::xml_node front = next.first_child();
        while (names_.Is(front, "pPr"))
            front = front.next_sibling();
        for (pugi::xml_node child = paragraph.first_child(); child;) {
            pugi::xml_node following = child.next_sibling();
            if (!names_.Is(child, "pPr"))
                front ? next.insert_move_before(child, front) : next.append_move(child);
            child = following;
        }
        Remove(paragraph);
    }

    // The last paragraph of its body or cell losing its mark: what it still holds goes to
    // the end of the paragraph before it, whose mark ends the body or cell now. Without a
    // paragraph before it, it stays, unless it is all that is left of a content control,
    // which then goes.
    void JoinPrevious(pugi::xml_node paragraph)
    {
        pugi::xml_node previous = paragraph.previous_sibling();
        while (previous && !names_.Is(previous, "p") && !names_.Is(previous, "tbl"))
            previous = previous.previous_sibling();
        if (!names_.Is(previous, "p")) {
            const pugi::xml_node content = paragraph.parent();
            if (!previous && names_.Is(content, "sdtContent") && InlineText(names_, paragraph).isEmpty())
                Remove(content.parent());
            return;
        }
        for (pugi::xml_node child = paragraph.first_child(); child;) {
            pugi::xml_node following = child.next_sibling();
            if (!names_.Is(child, "pPr"))
                previous.append_move(child);
            child = following;
        }
        Remove(paragraph);
    }

    void ResolveRow(pugi::xml_node mark, bool keep)
    {
        pugi::xml_node row = mark.parent().parent();
        Remove(mark);
        if (keep)
            return;
        pugi::xml_node table = row.parent();
        Remove(row);
        if (!names_.Child(table, "tr"))
            Remove(table);
    }

    Story& story_;
    const xml::WordXml& names_;
    std::vector<Mark> marks_;
};

// Changes the main text as one step of the undo list.
template <class Change>
void Edit(Document& document, Change change)
{
    Story& story = document.Main();
    {
        const StoryEdit edit(story, 0, story.Length(), StoryEdit::Blocks::TopLevel);
        change();
    }
    story.Reindex();
    document.Changed();
}

void Resolve(Document& document, size_t index, bool accept)
{
    Edit(document, [&]() {
        Revisions revisions(document);
        revisions.Resolve(revisions.Marks().at(index), accept);
    });
}

// The runs first, so that a paragraph whose mark goes holds only what stays; from the last
// back, so that a paragraph joined to the next has no marks left after it.
void ResolveAll(Document& document, bool accept)
{
    Edit(document, [&]() {
        for (const bool runs : {true, false}) {
            Revisions revisions(document);
            const std::vector<Mark>& marks = revisions.Marks();
            for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark)
                if ((mark->holder == Holder::Runs) == runs)
                    revisions.Resolve(*mark, accept);
        }
    });
}

}  // namespace

std::vector<RevisionInfo> ListRevisions(Document& document)
{
    const Revisions revisions(document);
    std::vector<RevisionInfo> list;
    for (const Mark& mark : revisions.Marks())
        list.push_back(revisions.Info(mark));
    return list;
}

void AcceptRevision(Document& document, size_t index)
{
    Resolve(document, index, true);
}

void RejectRevision(Document& document, size_t index)
{
    Resolve(document, index, false);
}

void AcceptAllRevisions(Document& document)
{
    ResolveAll(document, true);
}

void RejectAllRevisions(Document& document)
{
    ResolveAll(document, false);
}

}  // namespace praxel::wordproc::model
