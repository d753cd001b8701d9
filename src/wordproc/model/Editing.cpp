#include "wordproc/model/Editing.h"

#include "wordproc/model/ControlCharacters.h"
#include "wordproc/model/Inline.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace praxel::wordproc::model {

namespace {

using Kind = InlineItem::Kind;

// A place between two children of parent: before `before`, or at the end when it is null.
struct InlinePoint {
    pugi::xml_node parent;
    pugi::xml_node before;
};

void SetText(pugi::xml_node textElement, const QString& text)
{
    textElement.text().set(text.toStdString().c_str());
    if (!textElement.attribute("xml:space"))
        textElement.append_attribute("xml:space") = "preserve";
}

// Splits a text element at offset: the text from offset on moves into a new element after it.
pugi::xml_node SplitText(pugi::xml_node textElement, int offset)
{
    const QString text = ItemText(textElement);
    pugi::xml_node second = textElement.parent().insert_child_after(textElement.name(), textElement);
    SetText(textElement, text.left(offset));
    SetText(second, text.mid(offset));
    return second;
}

// Splits run so that child starts a run of its own (with the same properties); returns that run.
pugi::xml_node SplitRunBefore(const xml::WordXml& names, pugi::xml_node run, pugi::xml_node child)
{
    bool contentBefore = false;
    for (pugi::xml_node node = run.first_child(); node && node != child; node = node.next_sibling())
        contentBefore |= xml::IsElement(node) && !names.Is(node, "rPr");
    if (!contentBefore)
        return run;
    pugi::xml_node second = run.parent().insert_child_after(run.name(), run);
    for (pugi::xml_attribute attribute : run.attributes())
        second.append_attribute(attribute.name()) = attribute.value();
    if (pugi::xml_node properties = names.Child(run, "rPr"))
        second.append_copy(properties);
    for (pugi::xml_node node = child; node;) {
        pugi::xml_node next = node.next_sibling();
        second.append_move(node);
        node = next;
    }
    return second;
}

// The place in paragraph at offset characters. Markers standing exactly at offset lie
// before the place when they are starts and startsBefore is true, or when they are ends
// and startsBefore is false; the others lie after it.
InlinePoint FindPoint(const xml::WordXml& names, pugi::xml_node paragraph, int offset, bool startsBefore)
{
    InlinePoint point{paragraph, pugi::xml_node()};
    int position = 0;
    ForEachInline(names, paragraph, [&](const InlineItem& item) {
        if (item.kind == Kind::StartMarker || item.kind == Kind::EndMarker) {
            if (position < offset)
                return true;
            const bool before = (item.kind == Kind::StartMarker) == startsBefore;
            if (before)
                return true;
            point = {item.node.parent(), item.node};
            return false;
        }
        if (position + item.length <= offset) {
            position += item.length;
            return true;
        }
        pugi::xml_node node = item.node;
        if (offset > position)
            node = SplitText(node, offset - position);
        pugi::xml_node run = SplitRunBefore(names, node.parent(), node);
        point = {run.parent(), run};
        return false;
    });
    return point;
}

// Run properties for new text at point: those of the run before it, else of the run
// after it, else of the paragraph's mark (without its revision marks).
pugi::xml_node FormattingAt(const xml::WordXml& names, pugi::xml_node paragraph, const InlinePoint& point)
{
    const auto runProperties = [&](pugi::xml_node run) {
        return names.Is(run, "r") ? names.Child(run, "rPr") : pugi::xml_node();
    };
    pugi::xml_node previous = point.before ? point.before.previous_sibling() : point.parent.last_child();
    while (previous && !xml::IsElement(previous))
        previous = previous.previous_sibling();
    if (names.Is(previous, "r"))
        return runProperties(previous);
    if (names.Is(point.before, "r"))
        return runProperties(point.before);
    return names.Child(names.Child(paragraph, "pPr"), "rPr");
}

pugi::xml_node NewRun(const xml::WordXml& names, const InlinePoint& point, pugi::xml_node properties)
{
    pugi::xml_node run = names.InsertBefore(point.parent, point.before, "r");
    if (properties) {
        pugi::xml_node copy = run.append_copy(properties);
        copy.set_name(names.Name("rPr").c_str());
        for (const char* revision : {"ins", "del", "moveFrom", "moveTo", "rPrChange"})
            while (pugi::xml_node mark = names.Child(copy, revision))
                copy.remove_child(mark);
    }
    return run;
}

// The run just before point when new text can go on its end: text typed there takes that
// run's properties anyway, and one run per keystroke would bloat the part. Runs whose
// properties record a revision get a new run (NewRun leaves the revision marks out).
pugi::xml_node RunToExtend(const xml::WordXml& names, const InlinePoint& point)
{
    pugi::xml_node previous = point.before ? point.before.previous_sibling() : point.parent.last_child();
    while (previous && !xml::IsElement(previous))
        previous = previous.previous_sibling();
    if (!names.Is(previous, "r"))
        return {};
    pugi::xml_node last = previous.last_child();
    while (last && !xml::IsElement(last))
        last = last.previous_sibling();
    if (!names.Is(last, "t"))
        return {};
    const pugi::xml_node properties = names.Child(previous, "rPr");
    for (const char* revision : {"ins", "del", "moveFrom", "moveTo", "rPrChange"})
        if (names.Child(properties, revision))
            return {};
    return previous;
}

// Whether a character can stand in XML text: most control characters, U+FFFE, U+FFFF and
// halves of surrogate pairs standing alone cannot, and a part holding them cannot be read.
bool IsXmlCharacter(const QString& line, qsizetype at)
{
    const char16_t code = line[at].unicode();
    if (QChar::isHighSurrogate(code))
        return at + 1 < line.size() && line[at + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(code))
        return at > 0 && line[at - 1].isHighSurrogate();
    return code >= 0x20 ? code != 0xFFFE && code != 0xFFFF : code == '\t' || code == '\n' || code == '\r';
}

// Appends the characters of one line (no paragraph breaks) to run; characters that XML
// cannot hold are left out. Answers the number of characters appended.
int AppendLine(const xml::WordXml& names, pugi::xml_node run, const QString& line)
{
    QString pending;
    int appended = 0;
    const auto flush = [&] {
        if (!pending.isEmpty()) {
            pugi::xml_node last = run.last_child();
            if (names.Is(last, "t"))
                SetText(last, ItemText(last) + pending);  // typing on: the run's text grows
            else
                SetText(names.Append(run, "t"), pending);
        }
        appended += static_cast<int>(pending.size());
        pending.clear();
    };
    const auto element = [&](std::string_view local, const char* breakType = nullptr) {
        flush();
        pugi::xml_node node = names.Append(run, local);
        if (breakType)
            names.SetValue(node, "type", breakType);
        ++appended;
    };
    for (qsizetype at = 0; at < line.size(); ++at) {
        switch (line[at].unicode()) {
        case control::kTab:
            element("tab");
            break;
        case control::kLineBreak:
            element("br");
            break;
        case control::kPageBreak:
            element("br", "page");
            break;
        case control::kColumnBreak:
            element("br", "column");
            break;
        case control::kNonBreakingHyphen:
            element("noBreakHyphen");
            break;
        case control::kOptionalHyphen:
            element("softHyphen");
            break;
        default:
            if (IsXmlCharacter(line, at))
                pending += line[at];
        }
    }
    flush();
    return appended;
}

QStringList SplitLines(const QString& text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    normal.replace(QChar('\n'), QChar('\r'));
    return normal.split(QChar('\r'));
}

// Field characters (begin, separator, end) that a deletion must leave in place.
struct KeptFieldCharacters {
    std::set<pugi::xml_node> nodes;
    std::set<pugi::xml_node> tables;  // outermost tables holding one of them

    bool HoldsAny(pugi::xml_node run) const
    {
        for (pugi::xml_node child : run.children())
            if (nodes.contains(child))
                return true;
        return false;
    }
};

// The field characters from start to end of fields that the span covers only in part. A
// field whose begin, separator or end went alone would take the text after it into its
// code (a begin without an end runs on to the end of the story), so those stay; fields
// wholly inside the span go whole.
KeptFieldCharacters FieldCharactersToKeep(Story& story, size_t first, size_t last, int start, int end)
{
    const xml::WordXml& names = story.Names();
    KeptFieldCharacters kept;
    std::vector<std::vector<std::pair<pugi::xml_node, size_t>>> open;  // characters of fields begun in the span
    const auto keep = [&](pugi::xml_node node, size_t unit) {
        kept.nodes.insert(node);
        if (story.Unit(unit).table)
            kept.tables.insert(story.Unit(unit).table);
    };
    for (size_t i = first; i <= last; ++i) {
        if (story.Unit(i).kind != StoryUnit::Kind::Paragraph)
            continue;
        int position = story.UnitStart(i);
        ForEachInline(names, story.Unit(i).node, [&](const InlineItem& item) {
            const int at = position;
            position += item.length;
            if (at >= end)
                return false;
            if (at < start || item.kind != Kind::Character || !names.Is(item.node, "fldChar"))
                return true;
            if (item.character == QChar(control::kFieldBegin)) {
                open.push_back({{item.node, i}});
            } else if (open.empty()) {
                keep(item.node, i);  // its field began before the span
            } else if (item.character == QChar(control::kFieldSeparator)) {
                open.back().push_back({item.node, i});
            } else {
                open.pop_back();  // the whole field lies in the span
            }
            return true;
        });
    }
    for (const auto& field : open)  // their fields end after the span
        for (const auto& [node, unit] : field)
            keep(node, unit);
    return kept;
}

// Removes element but not the markers inside it, nor the runs holding kept field
// characters: they move to keep when it is given, else they stand where element stood
// (markers may stand between blocks).
void RemoveKeepingMarkers(const xml::WordXml& names, pugi::xml_node element, InlinePoint* keep = nullptr,
                          const KeptFieldCharacters& fieldCharacters = {})
{
    std::vector<pugi::xml_node> markers;
    const auto collect = [&](auto& self, pugi::xml_node node) -> void {
        for (pugi::xml_node child : node.children()) {
            if (IsRangeMarker(names.LocalName(child)) || (names.Is(child, "r") && fieldCharacters.HoldsAny(child)))
                markers.push_back(child);
            else if (xml::IsElement(child))
                self(self, child);
        }
    };
    collect(collect, element);
    for (pugi::xml_node marker : markers) {
        if (!keep)
            element.parent().insert_move_before(marker, element);
        else if (keep->before)
            keep->parent.insert_move_before(marker, keep->before);
        else
            keep->parent.append_move(marker);
    }
    element.parent().remove_child(element);
}

// Deletes the characters from `from` to `to` inside one paragraph (its mark untouched),
// but for the kept field characters.
void DeleteInParagraph(const xml::WordXml& names, pugi::xml_node paragraph, int from, int to,
                       const KeptFieldCharacters& fieldCharacters)
{
    if (to <= from)
        return;
    struct Cut {
        pugi::xml_node node;
        int from;
        int to;
        int length;
    };
    std::vector<Cut> cuts;
    int position = 0;
    ForEachInline(names, paragraph, [&](const InlineItem& item) {
        const int start = position;
        position += item.length;
        if (item.length == 0 || position <= from)
            return true;
        if (start >= to)
            return false;
        if (fieldCharacters.nodes.contains(item.node))
            return true;
        cuts.push_back({item.node, std::max(from, start) - start, std::min(to, position) - start, item.length});
        return true;
    });
    std::set<pugi::xml_node> touchedRuns;
    for (const Cut& cut : cuts) {
        pugi::xml_node run = cut.node.parent();
        if (cut.from == 0 && cut.to == cut.length) {
            run.remove_child(cut.node);
        } else {
            const QString text = ItemText(cut.node);
            SetText(cut.node, text.left(cut.from) + text.mid(cut.to));
        }
        if (names.Is(run, "r"))
            touchedRuns.insert(run);
    }
    for (pugi::xml_node run : touchedRuns) {
        bool content = false;
        for (pugi::xml_node child : run.children())
            content |= xml::IsElement(child) && !names.Is(child, "rPr");
        if (!content)
            run.parent().remove_child(run);
    }
}



// The half of a split content control after the split gets an id of its own (its tag and
// properties stay), so that forms can still tell their controls apart: the next after the
// highest id of the part's controls.
void GiveControlNewId(const xml::WordXml& names, pugi::xml_node storyRoot, pugi::xml_node control)
{
    pugi::xml_node id = names.Child(names.Child(control, "sdtPr"), "id");
    if (!id)
        return;
    long long highest = 0;
    const std::string properties = names.Name("sdtPr");
    for (const pugi::xpath_node& found : storyRoot.root().select_nodes(("//" + properties).c_str()))
        highest = std::max(highest, std::atoll(names.Value(names.Child(found.node(), "id"), "val").value_or("0").c_str()));
    // Ids are signed 32-bit numbers; past the top, count on from the bottom.
    const long long next = highest >= 0x7FFFFFFF ? -0x7FFFFFFF : highest + 1;
    names.SetValue(id, "val", std::to_string(next));
}

// Puts a new paragraph mark offset characters into paragraph; returns the paragraph after it.
pugi::xml_node SplitParagraph(Story& story, pugi::xml_node paragraph, int offset)
{
    const xml::WordXml& names = story.Names();
    InlinePoint point = FindPoint(names, paragraph, offset, false);
    // Containers (hyperlinks, tracked changes ...) around the place are split as well.
    while (point.parent != paragraph) {
        pugi::xml_node container = point.parent;
        if (!point.before) {
            point = {container.parent(), container.next_sibling()};
            continue;
        }
        pugi::xml_node second = container.parent().insert_child_after(container.name(), container);
        for (pugi::xml_attribute attribute : container.attributes())
            second.append_attribute(attribute.name()) = attribute.value();
        for (pugi::xml_node child : container.children())
            if (std::string_view(child.name()).ends_with("Pr") && child != point.before)
                second.append_copy(child);
        for (pugi::xml_node node = point.before; node;) {
            pugi::xml_node next = node.next_sibling();
            second.append_move(node);
            node = next;
        }
        if (names.Is(container, "sdt"))
            GiveControlNewId(names, story.Root(), second);
        point = {container.parent(), second};
    }

    pugi::xml_node next = paragraph.parent().insert_child_after(paragraph.name(), paragraph);
    for (pugi::xml_attribute attribute : paragraph.attributes()) {
        const std::string_view name = attribute.name();
        if (!name.ends_with(":paraId") && !name.ends_with(":textId"))
            next.append_attribute(attribute.name()) = attribute.value();
    }
    if (pugi::xml_node properties = names.Child(paragraph, "pPr")) {
        next.append_copy(properties);
        // The section break belongs to the original mark, which now ends the second part.
        if (pugi::xml_node sectionBreak = names.Child(properties, "sectPr"))
            properties.remove_child(sectionBreak);
    }
    for (pugi::xml_node node = point.before; node;) {
        pugi::xml_node following = node.next_sibling();
        next.append_move(node);
        node = following;
    }
    return next;
}

}  // namespace

void JoinParagraphs(const xml::WordXml& names, pugi::xml_node into, pugi::xml_node from)
{
    for (pugi::xml_node child = from.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        if (!names.Is(child, "pPr"))
            into.append_move(child);
        child = next;
    }
    // into's own mark (and its section break) is the one deleted; from's mark stays.
    pugi::xml_node intoProperties = names.Child(into, "pPr");
    if (pugi::xml_node oldBreak = names.Child(intoProperties, "sectPr"))
        intoProperties.remove_child(oldBreak);
    if (pugi::xml_node sectionBreak = names.Child(names.Child(from, "pPr"), "sectPr")) {
        if (!intoProperties)
            intoProperties = names.EnsureChild(into, "pPr", true);
        // A section break comes last but for a record of property changes.
        if (pugi::xml_node change = names.Child(intoProperties, "pPrChange"))
            intoProperties.insert_move_before(sectionBreak, change);
        else
            intoProperties.append_move(sectionBreak);
    }
    from.parent().remove_child(from);
}

pugi::xml_node SplitParagraphAt(Story& story, int position)
{
    const Story::Location location = story.LocateParagraph(position);
    pugi::xml_node paragraph = story.Unit(location.unit).node;
    if (location.offset == 0)
        return paragraph;
    const StoryEdit edit(story, position, position);
    return SplitParagraph(story, paragraph, location.offset);
}

int InsertParagraphMark(Story& story, int position)
{
    const Story::Location location = story.LocateParagraph(position);
    const int start = story.UnitStart(location.unit);
    {
        const StoryEdit edit(story, position, position);
        SplitParagraph(story, story.Unit(location.unit).node, location.offset);
    }
    return start + location.offset + 1;
}

int InsertText(Story& story, int position, const QString& text)
{
    const xml::WordXml& names = story.Names();
    const QStringList lines = SplitLines(text);
    const StoryEdit edit(story, position, position);
    Story::Location location = story.LocateParagraph(position);
    int end = story.UnitStart(location.unit) + location.offset;
    pugi::xml_node paragraph = story.Unit(location.unit).node;
    int offset = location.offset;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            paragraph = SplitParagraph(story, paragraph, offset);
            offset = 0;
            ++end;
        }
        if (!lines[i].isEmpty()) {
            const InlinePoint point = FindPoint(names, paragraph, offset, true);
            pugi::xml_node run = RunToExtend(names, point);
            const bool fresh = !run;
            if (fresh)
                run = NewRun(names, point, FormattingAt(names, paragraph, point));
            const int appended = AppendLine(names, run, lines[i]);
            if (appended == 0 && fresh)
                run.parent().remove_child(run);
            offset += appended;
            end += appended;
        }
    }
    return end;
}

void DeleteRange(Story& story, int start, int end)
{
    const xml::WordXml& names = story.Names();
    const int length = story.Length();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length - 1);
    if (end <= start)
        return;
    const StoryEdit edit(story, start, end);
    const auto [first, last] = story.UnitSpan(start, end);
    const auto units = [&story](size_t unit) -> const StoryUnit& { return story.Unit(unit); };
    const size_t unitCount = story.UnitCount();
    const KeptFieldCharacters fieldCharacters = FieldCharactersToKeep(story, first, last, start, end);

    // Tables wholly inside the span go; others keep their structure.
    const auto isWholeTable = [&](size_t unit) {
        const pugi::xml_node table = units(unit).table;
        size_t begin = unit;
        size_t finish = unit;
        while (begin > 0 && units(begin - 1).table == table)
            --begin;
        while (finish + 1 < unitCount && units(finish + 1).table == table)
            ++finish;
        return story.UnitStart(begin) >= start && story.UnitEnd(finish) <= end && !fieldCharacters.tables.contains(table);
    };
    std::vector<size_t> wholeTableUnits;  // the first unit of each
    std::vector<size_t> freeParagraphs;
    for (size_t i = first; i <= last; ++i) {
        const StoryUnit& unit = units(i);
        const int unitStart = story.UnitStart(i);
        const int unitEnd = unitStart + unit.length;
        if (unit.table) {
            if (isWholeTable(i)) {
                if (i == first || units(i - 1).table != unit.table)
                    wholeTableUnits.push_back(i);
            } else if (unit.kind == StoryUnit::Kind::Paragraph) {
                DeleteInParagraph(names, unit.node, std::max(start, unitStart) - unitStart,
                                  std::min(end, unitEnd - 1) - unitStart, fieldCharacters);
            }
            continue;
        }
        DeleteInParagraph(names, unit.node, std::max(start, unitStart) - unitStart, std::min(end, unitEnd - 1) - unitStart,
                          fieldCharacters);
        freeParagraphs.push_back(i);
    }
    const auto markDeleted = [&](size_t unit) { return end >= story.UnitEnd(unit); };

    // The first paragraph survives; blocks wholly deleted after it go, their markers
    // moving to where the deleted text was, in document order.
    const pugi::xml_node survivor = freeParagraphs.empty() ? pugi::xml_node() : units(freeParagraphs.front()).node;
    std::vector<size_t> removable = wholeTableUnits;
    for (size_t n = 1; n < freeParagraphs.size(); ++n)
        if (markDeleted(freeParagraphs[n]))
            removable.push_back(freeParagraphs[n]);
    std::sort(removable.begin(), removable.end());
    InlinePoint keep;
    if (survivor) {
        const int survivorStart = story.UnitStart(freeParagraphs.front());
        keep = FindPoint(names, survivor, std::max(start - survivorStart, 0), true);
    }
    for (size_t unit : removable)
        RemoveKeepingMarkers(names, units(unit).table ? units(unit).table : units(unit).node, survivor ? &keep : nullptr,
                             fieldCharacters);

    if (survivor) {
        const size_t lastFree = freeParagraphs.back();
        if (freeParagraphs.size() > 1 && !markDeleted(lastFree)) {
            JoinParagraphs(names, survivor, units(lastFree).node);
        } else if (markDeleted(lastFree)) {
            // The survivor's mark went too: the paragraph after the span joins it.
            const size_t after = lastFree + 1;
            if (after < unitCount && !units(after).table && units(after).kind == StoryUnit::Kind::Paragraph)
                JoinParagraphs(names, survivor, units(after).node);
        }
    }
}

pugi::xml_node InsertMarkerAt(Story& story, int position, std::string_view local)
{
    const xml::WordXml& names = story.Names();
    const StoryEdit edit(story, position, position);
    const Story::Location location = story.LocateParagraph(position);
    pugi::xml_node paragraph = story.Unit(location.unit).node;
    const InlinePoint point = FindPoint(names, paragraph, location.offset, true);
    return names.InsertBefore(point.parent, point.before, local);
}

std::vector<pugi::xml_node> RunsBetween(Story& story, int start, int end)
{
    const xml::WordXml& names = story.Names();
    std::vector<pugi::xml_node> runs;
    if (end <= start)
        return runs;
    const StoryEdit edit(story, start, end);
    const auto [first, last] = story.UnitSpan(start, end);
    std::vector<std::pair<pugi::xml_node, std::pair<int, int>>> spans;
    for (size_t i = first; i <= last; ++i) {
        const StoryUnit& unit = story.Unit(i);
        if (unit.kind != StoryUnit::Kind::Paragraph)
            continue;
        const int unitStart = story.UnitStart(i);
        spans.push_back({unit.node, {std::max(start, unitStart) - unitStart, std::min(end, unitStart + unit.length - 1) - unitStart}});
    }
    for (const auto& [paragraph, span] : spans) {
        const int from = span.first;
        const int to = span.second;
        if (to <= from)
            continue;
        FindPoint(names, paragraph, to, true);    // splits the run at the end first,
        FindPoint(names, paragraph, from, true);  // then at the start
        int position = 0;
        ForEachInline(names, paragraph, [&](const InlineItem& item) {
            if (item.length > 0 && position >= from && position + item.length <= to) {
                pugi::xml_node run = item.node.parent();
                if (names.Is(run, "r") && (runs.empty() || runs.back() != run))
                    runs.push_back(run);
            }
            position += item.length;
            return position < to;
        });
    }
    return runs;
}

bool RemoveEmptyLastParagraph(Story& story)
{
    const size_t count = story.UnitCount();
    if (count < 2)
        return false;
    const StoryUnit& lastUnit = story.Unit(count - 1);
    const StoryUnit& previous = story.Unit(count - 2);
    if (lastUnit.table || previous.table || previous.kind != StoryUnit::Kind::Paragraph ||
        InlineLength(story.Names(), lastUnit.node) != 0)
        return false;
    const pugi::xml_node last = lastUnit.node;
    const StoryEdit edit(story, story.UnitStart(count - 2), story.Length());
    RemoveKeepingMarkers(story.Names(), last);
    return true;
}

}  // namespace praxel::wordproc::model
