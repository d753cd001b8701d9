/*
 * Builds, rebuilds and reads tables of contents in the main text. AddTableOfContents clears the
 * range, finds the block to insert before, collects headings by outline level, gives each a
 * bookmark and writes one paragraph per heading, all inside a single TOC field. Each entry holds a
 * PAGEREF field naming its heading's bookmark and having no result yet; SetTocPageNumbers fills in
 * the numbers later, in entry order. UpdateTableOfContents takes the levels from the old field
 * code, removes the old table and adds a new one in its place. Unit indexes and positions shift
 * with each insertion or deletion, so the order of these steps matters.
 */
#include "wordproc/model/TableOfContents.h"

#include "wordproc/model/Document.h"
#include "wordproc/model/Editing.h"
#include "wordproc/model/EffectiveFormat.h"
#include "wordproc/model/Formatting.h"
#include "wordproc/model/Inline.h"
#include "wordproc/model/ListNumbering.h"
#include "wordproc/model/Sections.h"
#include "wordproc/model/Styles.h"
#include "wordproc/model/UniqueIds.h"
#include "wordproc/xml/Text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

namespace praxel::wordproc::model {

namespace {

constexpr int kDefaultTextWidth = 8296;  // twips: A4 with the usual margins
const QString kTocKind = QStringLiteral("TOC");
const QString kPageRefKind = QStringLiteral("PAGEREF");
// What the word processor shows when a table of contents finds no heading.
const char* const kNoEntries = "未找到目录项。";

// Made by CollectHeadings, given its bookmark by MarkHeadings and read by InsertEntries. unit is
// an index from before the table is inserted, so it no longer fits once the entries stand ahead of
// the heading.
struct Heading {
    size_t unit = 0;  // of the main text
    pugi::xml_node paragraph;
    int level = 1;
    QString label;  // its list number ("1.1", "第一章"), if it has one
    QString text;
    QString bookmark;
};

// Climbs from the node itself; null when no paragraph encloses it, as for a bookmark that starts
// between paragraphs.
pugi::xml_node ParagraphOf(const xml::WordXml& names, pugi::xml_node node)
{
    while (node && !names.Is(node, "p"))
        node = node.parent();
    return node;
}

// The width sets the right tab stop of the entries. A page of 12240 with margins of 1440 each
// gives 9360; a section without page size or margins, or with margins that leave nothing, falls
// back to the default.
int TextWidth(Document& document, int position)
{
    const xml::WordXml& names = document.Main().Names();
    pugi::xml_node properties = SectionPropertiesAt(document, position);
    const auto twips = [&](pugi::xml_node node, std::string_view local) {
        return xml::Number(names.Value(node, local).value_or("0"));
    };
    pugi::xml_node size = names.Child(properties, "pgSz");
    pugi::xml_node margins = names.Child(properties, "pgMar");
    if (!size || !margins)
        return kDefaultTextWidth;
    const int width = twips(size, "w") - twips(margins, "left") - twips(margins, "right");
    return width > 0 ? width : kDefaultTextWidth;
}

// Gives each heading a _Toc bookmark over its text, reusing one it already has.
void MarkHeadings(Document& document, std::vector<Heading>& headings)
{
    Story& main = document.Main();
    const xml::WordXml& names = main.Names();
    std::map<pugi::xml_node, QString> marked;
    std::set<QString> used;
    // Stays -1 in a story without bookmarks; an id that does not begin with a number reads as 0.
    long highest = -1;
    for (const BookmarkSpan& bookmark : main.Bookmarks()) {
        highest = std::max(highest, std::strtol(bookmark.id.c_str(), nullptr, 10));
        // Bookmark names are compared without regard to case, so the set holds them in lower case
        // and the test for a free name does the same.
        used.insert(bookmark.name.toLower());
        // The first _Toc bookmark that starts in a paragraph is kept; later ones do not replace
        // it.
        if (bookmark.name.startsWith(QStringLiteral("_Toc")))
            marked.try_emplace(ParagraphOf(names, bookmark.startNode), bookmark.name);
    }
    long number = 100000000;
    for (Heading& heading : headings) {
        if (const auto found = marked.find(heading.paragraph); found != marked.end()) {
            heading.bookmark = found->second;
            continue;
        }
        // number is raised before use, so the first name tried is _Toc100000001. The new name
        // joins the set below, so two headings of one run cannot share it.
        do
            heading.bookmark = QStringLiteral("_Toc%1").arg(++number);
        while (used.count(heading.bookmark.toLower()) > 0);
        used.insert(heading.bookmark.toLower());
        const std::string id = std::to_string(document.Ids().NewMarkerId(static_cast<int>(highest)));
        // An empty range covers the one unit holding its start, which is the heading's paragraph.
        // Bookmark markers add no characters and no units, so the unit numbers of the headings
        // still to come remain right.
        const StoryEdit edit(main, main.UnitStart(heading.unit), main.UnitStart(heading.unit));
        // w:pPr has to remain the paragraph's first child, so the start marker goes after it. The
        // end marker is appended last, and the two enclose all of the paragraph's content.
        pugi::xml_node start = names.InsertAfter(heading.paragraph, names.Child(heading.paragraph, "pPr"), "bookmarkStart");
        names.SetValue(start, "id", id);
        names.SetValue(start, "name", heading.bookmark.toStdString());
        names.SetValue(names.Append(heading.paragraph, "bookmarkEnd"), "id", id);
    }
}

std::vector<Heading> CollectHeadings(Document& document, int upperLevel, int lowerLevel)
{
    Story& main = document.Main();
    Styles& styles = document.GetStyles();
    FormatResolver formats(document.GetPackage(), document.MainPartName());
    ListNumbering numbering(document.GetPackage(), document.MainPartName());
    // One label per unit, row ends included, since the loop below reads it with the unit's own
    // index.
    const std::vector<QString> labels = StoryListLabels(main, formats, numbering);
    std::vector<Heading> headings;
    for (size_t i = 0; i < main.UnitCount(); ++i) {
        const StoryUnit& unit = main.Unit(i);
        if (unit.kind != StoryUnit::Kind::Paragraph)
            continue;
        const int level = OutlineLevel(main, styles, unit.node);
        if (level < upperLevel || level > lowerLevel)
            continue;
        // simplified() turns tabs and line breaks within the heading into single spaces, so its
        // text brings no tab of its own into the entry. A heading left with no text gets no entry.
        QString text = VisibleText(main.Names(), unit.node).simplified();
        if (!text.isEmpty())
            headings.push_back({i, unit.node, level, labels[i], std::move(text), {}});
    }
    return headings;
}

pugi::xml_node AppendRun(const xml::WordXml& names, pugi::xml_node parent)
{
    return names.Append(parent, "r");
}

// Puts each field character in a run of its own; SetPageRefResult works by whole runs and relies
// on that when it removes what lies between two of them.
void AppendFieldChar(const xml::WordXml& names, pugi::xml_node parent, const char* type)
{
    names.SetValue(names.Append(AppendRun(names, parent), "fldChar"), "fldCharType", type);
}

void AppendCode(const xml::WordXml& names, pugi::xml_node parent, const std::string& code)
{
    pugi::xml_node text = names.Append(AppendRun(names, parent), "instrText");
    // Keeps the spaces at both ends of the code, which XML readers may otherwise drop.
    text.append_attribute("xml:space") = "preserve";
    text.text().set(code.c_str());
}

void AppendText(const xml::WordXml& names, pugi::xml_node parent, const QString& text)
{
    pugi::xml_node element = names.Append(AppendRun(names, parent), "t");
    element.append_attribute("xml:space") = "preserve";
    element.text().set(text.toStdString().c_str());
}

// Level 3 asks for kToc1 - 2, the style "toc 3". This can add the style to the document, so it
// counts as a change to the styles part.
std::string EntryStyle(Document& document, int level)
{
    return document.GetStyles().EnsureBuiltin(builtin_style::kToc1 - (level - 1));
}

// Where an entry's text starts after its heading's number: a left stop past the number,
// as the word processor puts one into each numbered entry. Without it the tab after the
// number reaches the page number's stop and the entry breaks over two lines. Stops count
// from the margin; the number starts at the style's first-line indent and is measured as
// full-width characters of the style's size (half that for others), with half a character
// to spare, rounded up to half characters.
int NumberStop(FormatResolver& formats, const std::string& style, const QString& label)
{
    const ParagraphLook& look = formats.StyleLook(style);
    // Sizes are in points: 10.5 gives 210 twips for a full-width character.
    const double character = look.mark.size * 20;  // twips
    // An indent given in hundredths of a character wins over the one in twips: 200 at 210 twips a
    // character is 420.
    const auto twips = [character](const std::optional<int>& chars, int plain) {
        return chars ? static_cast<int>(std::lround(*chars * character / 100)) : plain;
    };
    double width = 0;
    // At 210 twips a character "1.1" measures 3 x 105 = 315, and "第一章" 3 x 210 = 630.
    for (const QChar c : label)
        width += c.unicode() >= 0x2E80 ? character : character / 2;
    // At least 1, because the rounding below divides by it.
    const int half = std::max(1, static_cast<int>(std::lround(character / 2)));
    const int end = twips(look.leftChars, look.left) + twips(look.firstLineChars, look.firstLine) +
                    static_cast<int>(std::ceil(width)) + half;
    // Rounds up to a multiple of half. With a left indent of 400, "1.1" and half = 105, end is 400
    // + 315 + 105 = 820, and (820 + 104) / 105 gives 8, so the stop is at 840.
    return (end + half - 1) / half * half;
}

pugi::xml_node NewEntryParagraph(Document& document, pugi::xml_node before, const std::string& style, int numberStop,
                                 int tabPosition)
{
    const xml::WordXml& names = document.Main().Names();
    // Each paragraph goes directly before the same block, so repeated calls leave the entries in
    // the order they were made.
    pugi::xml_node paragraph = names.InsertBefore(before.parent(), before, "p");
    pugi::xml_node properties = names.Append(paragraph, "pPr");
    names.SetChildVal(properties, "pStyle", style);
    pugi::xml_node tabs = names.Append(properties, "tabs");
    // 0 stands for an entry without a number. A stop at or past the right one is left out too,
    // which also keeps the stops in rising order.
    if (numberStop > 0 && numberStop < tabPosition) {
        pugi::xml_node number = names.Append(tabs, "tab");
        names.SetValue(number, "val", "left");
        names.SetValue(number, "pos", std::to_string(numberStop));
    }
    pugi::xml_node tab = names.Append(tabs, "tab");
    names.SetValue(tab, "val", "right");
    names.SetValue(tab, "leader", "dot");
    names.SetValue(tab, "pos", std::to_string(tabPosition));
    return paragraph;
}

void AppendEntry(const xml::WordXml& names, pugi::xml_node paragraph, const Heading& heading)
{
    pugi::xml_node link = names.Append(paragraph, "hyperlink");
    names.SetValue(link, "anchor", heading.bookmark.toStdString());
    names.SetValue(link, "history", "1");
    // As the word processor writes an entry: the heading's number, a tab, its text.
    if (!heading.label.isEmpty()) {
        AppendText(names, link, heading.label);
        names.Append(AppendRun(names, link), "tab");
    }
    AppendText(names, link, heading.text);
    // This tab carries the page number to the right stop. It is the entry's last tab, and
    // TocEntries cuts the text there.
    names.Append(AppendRun(names, link), "tab");
    AppendFieldChar(names, link, "begin");
    AppendCode(names, link, " PAGEREF " + heading.bookmark.toStdString() + " \\h ");
    // Nothing stands between separate and end yet; SetPageRefResult puts the page number there.
    AppendFieldChar(names, link, "separate");
    AppendFieldChar(names, link, "end");
}

// The runs of a paragraph in reading order, looking through hyperlinks and the like.
void CollectRuns(const xml::WordXml& names, pugi::xml_node node, std::vector<pugi::xml_node>& runs)
{
    for (pugi::xml_node child : node.children()) {
        // A run is taken whole and not searched, so runs nested in it, such as those of a text
        // box, are not collected.
        if (names.Is(child, "r"))
            runs.push_back(child);
        else if (xml::IsElement(child) && !names.Is(child, "pPr"))
            CollectRuns(names, child, runs);
    }
}

bool RunHas(const xml::WordXml& names, pugi::xml_node run, const char* type)
{
    return names.Value(names.Child(run, "fldChar"), "fldCharType") == type;
}

// The entry paragraphs of a table of contents with the bookmark their PAGEREF names.
std::vector<std::pair<pugi::xml_node, QString>> EntryParagraphs(Document& document, const FieldSpan& toc)
{
    Story& main = document.Main();
    const xml::WordXml& names = main.Names();
    std::vector<std::pair<pugi::xml_node, QString>> entries;
    // The span counts units, which include row ends, hence the test for paragraphs below.
    const auto [first, last] = main.UnitSpan(toc.start, toc.end);
    for (size_t i = first; i <= last; ++i) {
        const StoryUnit& unit = main.Unit(i);
        if (unit.kind != StoryUnit::Kind::Paragraph)
            continue;
        std::vector<pugi::xml_node> runs;
        CollectRuns(names, unit.node, runs);
        for (pugi::xml_node run : runs) {
            const QString code = ItemText(names.Child(run, "instrText"));
            if (FieldKind(code) == kPageRefKind) {
                // The code " PAGEREF _Toc100000001 \h " splits at its spaces into the kind, the
                // bookmark and the switch; section 1 is the bookmark. Leaving the loop here gives
                // each paragraph one entry at most.
                entries.emplace_back(unit.node, code.simplified().section(QChar(' '), 1, 1));
                break;
            }
        }
    }
    return entries;
}

void SetPageRefResult(const xml::WordXml& names, pugi::xml_node paragraph, const QString& text)
{
    std::vector<pugi::xml_node> runs;
    CollectRuns(names, paragraph, runs);
    // Three scans in a row find the run with the PAGEREF code, then its separate mark, or its end
    // mark when it has no result part, then the end. Starting at the code passes over the marks of
    // the TOC field, which begins in the same paragraph as the first entry.
    size_t code = 0;
    while (code < runs.size() && FieldKind(ItemText(names.Child(runs[code], "instrText"))) != kPageRefKind)
        ++code;
    size_t separator = code;
    while (separator < runs.size() && !RunHas(names, runs[separator], "separate") && !RunHas(names, runs[separator], "end"))
        ++separator;
    size_t end = separator;
    while (end < runs.size() && !RunHas(names, runs[end], "end"))
        ++end;
    // Tested before any run is removed. The exception leaves through the StoryEdit of
    // SetTocPageNumbers, which puts the blocks back, entries already filled in included.
    if (end >= runs.size())
        throw DocumentError("目录项的页码域没有结尾，文档已损坏。");
    // Takes out the old result. The separate and end runs stay, and when separator equals end the
    // loop does nothing.
    for (size_t i = separator + 1; i < end; ++i)
        runs[i].parent().remove_child(runs[i]);
    pugi::xml_node after = runs[separator];
    // The scan stopped at the end mark, so a separate mark is put in before it and the result
    // follows that.
    if (separator == end) {  // a field without a result yet
        after = names.InsertBefore(runs[end].parent(), runs[end], "r");
        names.SetValue(names.Append(after, "fldChar"), "fldCharType", "separate");
    }
    // Inserted beside the separate mark, so the number lands in the same hyperlink when the field
    // lies in one.
    pugi::xml_node result = names.InsertAfter(after.parent(), after, "r");
    pugi::xml_node element = names.Append(result, "t");
    element.text().set(text.toStdString().c_str());
}

// The outermost table that begins at position, if any: a table of contents asked for there
// goes before it rather than into its first cell.
pugi::xml_node TableStartingAt(Story& story, int position)
{
    const size_t unit = story.Locate(position).unit;
    pugi::xml_node table = story.Unit(unit).table;
    // Position must be the very start of a unit in a table, and the unit before it must not belong
    // to that table. A later cell's start therefore answers null, and the caller splits the
    // paragraph there instead.
    if (!table || (unit > 0 && story.Unit(unit - 1).table == table) || story.UnitStart(unit) != position)
        return {};
    return table;
}

// Puts the TOC field with an entry per heading (or the text saying there is none) before
// `before`, the block now at position start.
void InsertEntries(Document& document, int start, pugi::xml_node before, const std::vector<Heading>& headings,
                   int upperLevel, int lowerLevel, int tabPosition)
{
    Story& main = document.Main();
    const xml::WordXml& names = main.Names();
    // The new paragraphs stand beside existing blocks, not inside one, so the edit has to cover
    // whole blocks of the story's root.
    const StoryEdit edit(main, start, start, StoryEdit::Blocks::TopLevel);
    const std::string code =
        " TOC \\o \"" + std::to_string(upperLevel) + "-" + std::to_string(lowerLevel) + "\" \\h \\z \\u ";
    pugi::xml_node first;
    pugi::xml_node paragraph;
    if (headings.empty()) {
        paragraph = first = names.InsertBefore(before.parent(), before, "p");
        AppendFieldChar(names, paragraph, "begin");
        AppendCode(names, paragraph, code);
        AppendFieldChar(names, paragraph, "separate");
        AppendText(names, paragraph, QString::fromUtf8(kNoEntries));
    }
    // The entries' styles exist before their look is read.
    std::vector<std::string> styles;
    for (const Heading& heading : headings)
        styles.push_back(EntryStyle(document, heading.level));
    FormatResolver formats(document.GetPackage(), document.MainPartName());
    for (size_t i = 0; i < headings.size(); ++i) {
        const Heading& heading = headings[i];
        const int numberStop = heading.label.isEmpty() ? 0 : NumberStop(formats, styles[i], heading.label);
        paragraph = NewEntryParagraph(document, before, styles[i], numberStop, tabPosition);
        // The field opens in the first entry only, and the end mark after the loop closes it in
        // the last, so one field spans all the entries.
        if (!first) {
            first = paragraph;
            AppendFieldChar(names, paragraph, "begin");
            AppendCode(names, paragraph, code);
            AppendFieldChar(names, paragraph, "separate");
        }
        AppendEntry(names, paragraph, heading);
    }
    // paragraph is the last entry here, or the single paragraph with the text for no headings,
    // which holds the whole field.
    AppendFieldChar(names, paragraph, "end");
}

}  // namespace

std::vector<FieldSpan> TablesOfContents(Document& document)
{
    return FieldsOfKind(document.Main(), kTocKind);
}

std::pair<int, int> TocRange(Document& document, const FieldSpan& toc)
{
    Story& main = document.Main();
    const Story::Location last = main.Locate(toc.end);
    // Tells whether the paragraph's mark alone follows the field; the range then takes in the mark
    // too. With a paragraph of 51 characters starting at 0, a field ending at 50 has offset 50 =
    // 51 - 1, and the range ends at 51.
    const bool onlyMarkFollows = last.offset == main.Unit(last.unit).length - 1;
    return {toc.start, onlyMarkFollows && toc.end < main.Length() ? toc.end + 1 : toc.end};
}

std::pair<int, int> AddTableOfContents(Document& document, int start, int end, int upperLevel, int lowerLevel)
{
    Story& main = document.Main();
    const UndoGroup step(document.Undo());
    const PartsEdit parts(document);  // the TOC styles
    if (end > start)
        DeleteRange(main, start, end);
    const int tabPosition = TextWidth(document, start);
    // before is the block the entries go ahead of: a table that begins at start, or else the
    // paragraph that splitting at start leaves there.
    pugi::xml_node before = TableStartingAt(main, start);
    if (!before)
        before = SplitParagraphAt(main, start);
    // Collected only after the deletion and the split, since both change the unit numbers that the
    // headings record and MarkHeadings uses.
    std::vector<Heading> headings = CollectHeadings(document, upperLevel, lowerLevel);
    MarkHeadings(document, headings);
    InsertEntries(document, start, before, headings, upperLevel, lowerLevel, tabPosition);
    // The table's paragraphs are one unit each, from the one now at start on.
    const size_t firstUnit = main.Locate(start).unit;
    // With no heading there is still one paragraph, hence the 1. Five headings from unit 2 on end
    // with unit 2 + 5 - 1 = 6.
    return {start, main.UnitEnd(firstUnit + std::max<size_t>(headings.size(), 1) - 1)};
}

std::pair<int, int> UpdateTableOfContents(Document& document, const FieldSpan& toc)
{
    Story& main = document.Main();
    int upper = kTocUpperLevel;
    int lower = kTocLowerLevel;
    const QRegularExpressionMatch levels =
        QRegularExpression(QStringLiteral("\\\\o\\s*\"?(\\d)-(\\d)")).match(toc.code);
    if (levels.hasMatch()) {
        // Word's levels run from 1 to 9, and lower may not fall below upper: "0-3" gives 1 to 3,
        // and "3-1" gives 3 to 3. Without a match the default levels stand.
        upper = std::clamp(levels.captured(1).toInt(), 1, 9);
        lower = std::clamp(levels.captured(2).toInt(), upper, 9);
    }
    const auto [start, end] = TocRange(document, toc);
    const auto [first, last] = main.UnitSpan(start, end);
    // Removing whole paragraphs requires that the range begins and ends at paragraph bounds, that
    // neither end lies in a table, whose cells need a paragraph, and that a unit follows, because
    // the story's final paragraph has to stay. Otherwise AddTableOfContents deletes the range as
    // text.
    const bool wholeParagraphs = start == main.UnitStart(first) && end == main.UnitEnd(last) &&
                                 !main.Unit(first).table && !main.Unit(last).table && last + 1 < main.UnitCount();
    const UndoGroup step(document.Undo());
    if (wholeParagraphs) {
        // Its own paragraphs go, so that the paragraph after it keeps its properties.
        {
            // The inner braces end this edit before AddTableOfContents runs. An edit still open
            // would turn the edits made there into inner ones that do nothing, and the unit
            // numbers read there would not match the XML.
            const StoryEdit edit(main, start, end);
            std::vector<pugi::xml_node> paragraphs;
            for (size_t i = first; i <= last; ++i)
                paragraphs.push_back(main.Unit(i).node);
            // The nodes were gathered first, so the removal does not ask the index about
            // paragraphs already gone.
            for (pugi::xml_node paragraph : paragraphs)
                paragraph.parent().remove_child(paragraph);
        }
        // The old paragraphs are gone, so the range is empty and nothing more is deleted.
        return AddTableOfContents(document, start, start, upper, lower);
    }
    return AddTableOfContents(document, start, end, upper, lower);
}

std::vector<TocEntry> TocEntries(Document& document, const FieldSpan& toc)
{
    Story& main = document.Main();
    const xml::WordXml& names = main.Names();
    Styles& styles = document.GetStyles();
    std::map<std::string, int> levels;
    // Style ids differ between documents, so each entry's level is found through the style names,
    // whatever the ids are. Levels whose style the document lacks are left out of the map.
    for (int level = 1; level <= 9; ++level)
        if (const auto id = styles.IdOfName(QStringLiteral("toc %1").arg(level)))
            levels.try_emplace(*id, level);
    std::vector<TocEntry> entries;
    for (const auto& [paragraph, bookmark] : EntryParagraphs(document, toc)) {
        TocEntry entry;
        entry.bookmark = bookmark;
        const auto level = levels.find(names.ChildVal(names.Child(paragraph, "pPr"), "pStyle").value_or(""));
        // A paragraph in any other style, or with none, counts as level 1.
        entry.level = level == levels.end() ? 1 : level->second;
        const QString text = VisibleText(names, paragraph);
        // The last tab stands before the page number: "1.1", tab, "Scope", tab, "7" keeps the
        // number and the title with the tab between them. Text without a tab is kept whole.
        const qsizetype tab = text.lastIndexOf(QChar('\t'));
        entry.text = (tab < 0 ? text : text.left(tab)).trimmed();
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Numbers are matched to entries by order alone, so pageNumbers must follow the order of
// TocEntries, which gets its entries from the same search. A different count is refused before
// anything changes.
void SetTocPageNumbers(Document& document, const FieldSpan& toc, const std::vector<QString>& pageNumbers)
{
    const auto entries = EntryParagraphs(document, toc);
    if (entries.size() != pageNumbers.size())
        throw std::invalid_argument("The table of contents has " + std::to_string(entries.size()) +
                                    " entries, not " + std::to_string(pageNumbers.size()) + ".");
    const xml::WordXml& names = document.Main().Names();
    const StoryEdit edit(document.Main(), toc.start, toc.end);
    for (size_t i = 0; i < entries.size(); ++i)
        SetPageRefResult(names, entries[i].first, pageNumbers[i]);
}

}  // namespace praxel::wordproc::model
