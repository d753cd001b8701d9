/*
 * Finds the page-number fields inside a document's contents and rewrites the number each one
 * shows. The constructor walks the main text once with a stack of the fields still open, and turns
 * a PAGEREF that closes within a TOC's result into an entry. Bookmarks and SetPageNumber share
 * those entries, so a position in the returned list is the index to pass back. The entries hold
 * handles into the document's XML, so the document must outlive them and keep those nodes in
 * place.
 */
#include "wordproc/layout/ContentsPageNumbers.h"

#include "wordproc/model/Inline.h"

namespace praxel::wordproc::layout {

namespace {

struct OpenField {
    QString code;
    bool inResult = false;
    pugi::xml_node separatorRun;
    size_t separatorUnit = 0;
    std::vector<pugi::xml_node> results;
};

// The field's first word in capitals: " pageref _Toc1 " gives PAGEREF.
QString Keyword(const QString& code)
{
    return code.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toUpper();
}

bool InsideContents(const std::vector<OpenField>& open)
{
    // The last field is the one being closed and is left out; a TOC at any depth around it counts
    // once its separator has been passed.
    for (size_t i = 0; i + 1 < open.size(); ++i)
        if (open[i].inResult && Keyword(open[i].code) == QLatin1String("TOC"))
            return true;
    return false;
}

}  // namespace

PageReferenceEntries::PageReferenceEntries(model::Document& document) : document_(document)
{
    model::Story& story = document.Main();
    const xml::WordXml& names = story.Names();
    // Kept across paragraphs, since a contents field can begin in one and end in another.
    std::vector<OpenField> open;
    for (size_t index = 0; index < story.UnitCount(); ++index) {
        const model::StoryUnit& unit = story.Unit(index);
        if (unit.kind != model::StoryUnit::Kind::Paragraph)
            continue;
        model::ForEachInline(names, unit.node, [&](const model::InlineItem& item) {
            if (names.Is(item.node, "fldChar")) {
                const std::string type = names.Value(item.node, "fldCharType").value_or("");
                if (type == "begin") {
                    open.emplace_back();
                } else if (type == "separate" && !open.empty()) {
                    open.back().inResult = true;
                    open.back().separatorRun = item.node.parent();
                    open.back().separatorUnit = index;
                } else if (type == "end" && !open.empty()) {
                    const OpenField& field = open.back();
                    const QString code = field.code.trimmed();
                    // Without a separator there is no run to put a number after, so such a field
                    // gives no entry.
                    if (Keyword(code) == QLatin1String("PAGEREF") && field.separatorRun && InsideContents(open))
                        entries_.push_back({code.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty),
                                            field.separatorRun, field.results, field.separatorUnit, index});
                    open.pop_back();
                }
            } else if (names.Is(item.node, "instrText") && !open.empty() && !open.back().inResult) {
                open.back().code += model::ItemText(item.node);
            } else if (names.Is(item.node, "t") && !open.empty() && open.back().inResult) {
                open.back().results.push_back(item.node);
            }
            return true;
        });
    }
}

// Two entries for the same bookmark give it twice, which keeps positions equal to indexes in
// entries_.
std::vector<QString> PageReferenceEntries::Bookmarks()
{
    std::vector<QString> bookmarks;
    for (const Entry& entry : entries_)
        bookmarks.push_back(entry.bookmark);
    return bookmarks;
}

bool PageReferenceEntries::SetPageNumber(size_t index, const QString& text)
{
    Entry& entry = entries_.at(index);
    QString shown;
    for (pugi::xml_node result : entry.results)
        shown += model::ItemText(result);
    // Leaves before the edit begins, so an unchanged number touches nothing.
    if (shown == text)
        return false;
    model::Story& story = document_.Main();
    const xml::WordXml& names = story.Names();
    const model::StoryEdit edit(story, story.UnitStart(entry.firstUnit), story.UnitStart(entry.lastUnit));
    if (entry.results.empty()) {
        // A result run after the separator, formatted as the separator's run.
        pugi::xml_node run = entry.separatorRun.parent().insert_copy_after(entry.separatorRun, entry.separatorRun);
        for (pugi::xml_node child = run.first_child(); child;) {
            // Read before the removal, which would leave child without a sibling to go on to.
            pugi::xml_node next = child.next_sibling();
            if (!names.Is(child, "rPr"))
                run.remove_child(child);
            child = next;
        }
        entry.results.push_back(names.Append(run, "t"));
    }
    entry.results.front().text().set(xml::ToUtf8(text).c_str());
    // The first element now holds the whole number: "1" and "2" set to "13" become "13" and
    // nothing. The list shrinks with them, so the next call compares against what is there.
    for (size_t i = 1; i < entry.results.size(); ++i)
        entry.results[i].parent().remove_child(entry.results[i]);
    entry.results.resize(1);
    return true;
}

}  // namespace praxel::wordproc::layout
