/*
 * Flattens a paragraph's XML into a sequence of inline items: texts, single characters and range
 * markers. The visitors go down through runs and containers in document order, and a false from
 * the callback travels back up through each level to stop the walk. Lengths and texts are built on
 * this one walk, so the item lengths define the character positions that callers count with. A new
 * kind of run content therefore has to be added in RunCharacter or IsTextElement, or it takes up
 * no position.
 */
#include "wordproc/model/Inline.h"

#include "wordproc/model/ControlCharacters.h"

#include <string_view>

namespace praxel::wordproc::model {

namespace {

using Kind = InlineItem::Kind;

// Containers whose children are read as if they stood in the paragraph itself.
bool IsContainer(std::string_view local)
{
    // Deleted and moved text is included, so it takes up positions like other text. Property
    // children such as w:sdtPr are not listed and are therefore skipped.
    return local == "hyperlink" || local == "ins" || local == "del" || local == "moveFrom" || local == "moveTo" ||
           local == "smartTag" || local == "sdt" || local == "sdtContent" || local == "fldSimple" ||
           local == "customXml" || local == "dir" || local == "bdo";
}

// Deleted text and field instructions count towards positions although they do not belong to the
// visible text.
bool IsTextElement(std::string_view local)
{
    return local == "t" || local == "delText" || local == "instrText" || local == "delInstrText";
}

bool IsStartMarker(std::string_view local)
{
    return local == "bookmarkStart" || local == "permStart" || local == "commentRangeStart" ||
           local == "moveFromRangeStart" || local == "moveToRangeStart";
}

bool IsEndMarker(std::string_view local)
{
    return local == "bookmarkEnd" || local == "permEnd" || local == "commentRangeEnd" ||
           local == "moveFromRangeEnd" || local == "moveToRangeEnd";
}

// The character an element of a run stands for; a null character when it stands for none.
QChar RunCharacter(const xml::WordXml& names, pugi::xml_node element, std::string_view local)
{
    // The local name is empty outside the WordprocessingML namespace, so this test needs the full
    // name, prefix included.
    if (local.empty())  // an element of another namespace: alternate content holds a drawing
        return std::string_view(element.name()).ends_with(":AlternateContent") ? QChar(control::kPicture) : QChar();
    if (local == "tab" || local == "ptab")
        return QChar(control::kTab);
    if (local == "br") {
        // A w:br without a type, or with an unlisted one, is a line break.
        const std::string type = names.Value(element, "type").value_or("");
        return type == "page"     ? QChar(control::kPageBreak)
               : type == "column" ? QChar(control::kColumnBreak)
                                  : QChar(control::kLineBreak);
    }
    if (local == "cr")
        return QChar(control::kLineBreak);
    if (local == "noBreakHyphen")
        return QChar(control::kNonBreakingHyphen);
    if (local == "softHyphen")
        return QChar(control::kOptionalHyphen);
    if (local == "sym") {
        bool ok = false;
        // The code is hexadecimal: "F0B7" gives U+F0B7. A missing, unreadable or zero code, or one
        // too large for a single UTF-16 unit, becomes "(", so that the symbol still takes up
        // exactly one position.
        const uint code = QString::fromStdString(names.Value(element, "char").value_or("")).toUInt(&ok, 16);
        return ok && code > 0 && code < 0x10000 ? QChar(static_cast<char16_t>(code)) : QChar('(');
    }
    if (local == "drawing" || local == "pict" || local == "object")
        return QChar(control::kPicture);
    if (local == "footnoteReference" || local == "endnoteReference" || local == "footnoteRef" ||
        local == "endnoteRef" || local == "separator" || local == "continuationSeparator")
        return QChar(control::kNoteReference);
    if (local == "commentReference" || local == "annotationRef")
        return QChar(control::kCommentReference);
    if (local == "fldChar") {
        const std::string type = names.Value(element, "fldCharType").value_or("");
        // A type other than begin or separate is read as the field's end.
        return type == "begin"      ? QChar(control::kFieldBegin)
               : type == "separate" ? QChar(control::kFieldSeparator)
                                    : QChar(control::kFieldEnd);
    }
    // Elements such as w:rPr end up here and take no position.
    return QChar();
}

// Visits what one child of a run stands for; false when visit answers false.
bool VisitRunChild(const xml::WordXml& names, pugi::xml_node child, const std::function<bool(const InlineItem&)>& visit)
{
    if (!xml::IsElement(child))
        return true;
    const std::string_view local = names.LocalName(child);
    InlineItem item;
    item.node = child;
    if (IsTextElement(local)) {
        item.kind = Kind::Text;
        // The length is in UTF-16 units, as QString counts: a character beyond U+FFFF counts as 2.
        item.length = static_cast<int>(ItemText(child).size());
    } else {
        const QChar character = RunCharacter(names, child, local);
        if (character.isNull())
            return true;
        item.kind = Kind::Character;
        item.length = 1;
        item.character = character;
    }
    // An empty text element is passed over without a call, so visitors do not see text of length
    // zero.
    return item.length == 0 || visit(item);
}

// Declared ahead because VisitChild and VisitChildren call each other to follow nested containers,
// such as a hyperlink inside an insertion.
bool VisitChildren(const xml::WordXml& names, pugi::xml_node parent,
                   const std::function<bool(const InlineItem&)>& visit);

// Visits the items of one child of a paragraph or container; false when visit answers false.
bool VisitChild(const xml::WordXml& names, pugi::xml_node child, const std::function<bool(const InlineItem&)>& visit)
{
    const std::string_view local = names.LocalName(child);
    if (local == "r") {
        for (pugi::xml_node element : child.children())
            if (!VisitRunChild(names, element, visit))
                return false;
    } else if (IsContainer(local)) {
        return VisitChildren(names, child, visit);
    } else if (IsStartMarker(local) || IsEndMarker(local)) {
        // Markers are reported with their node and kind only; no length is set here. Visitors that
        // want just text have to check the kind or the length.
        InlineItem item;
        item.node = child;
        item.kind = IsStartMarker(local) ? Kind::StartMarker : Kind::EndMarker;
        return visit(item);
    }
    // Other children, such as w:pPr, are skipped and the walk goes on.
    return true;
}

bool VisitChildren(const xml::WordXml& names, pugi::xml_node parent,
                   const std::function<bool(const InlineItem&)>& visit)
{
    for (pugi::xml_node child : parent.children())
        if (!VisitChild(names, child, visit))
            return false;
    return true;
}

}  // namespace

bool IsRangeMarker(std::string_view local)
{
    return IsStartMarker(local) || IsEndMarker(local);
}

// Converts the element's UTF-8 text to UTF-16. An element without text gives an empty string.
QString ItemText(pugi::xml_node textElement)
{
    return QString::fromUtf8(textElement.text().get());
}

void ForEachInline(const xml::WordXml& names, pugi::xml_node paragraph,
                   const std::function<bool(const InlineItem&)>& visit)
{
    VisitChildren(names, paragraph, visit);
}

// Resumes a walk behind item, which is not visited itself. For a text in a run in a hyperlink, it
// visits the rest of the run, then what follows the run in the hyperlink, then what follows the
// hyperlink in the paragraph.
void ForEachInlineAfter(const xml::WordXml& names, pugi::xml_node paragraph, pugi::xml_node item,
                        const std::function<bool(const InlineItem&)>& visit)
{
    // The rest of the item's run or container, then the rest of each container about it.
    for (pugi::xml_node node = item; node && node != paragraph; node = node.parent()) {
        // What follows inside a run is run content; at the levels above it is runs, containers and
        // markers. Each needs its own visitor.
        const bool inRun = names.Is(node.parent(), "r");
        for (pugi::xml_node next = node.next_sibling(); next; next = next.next_sibling())
            if (!(inRun ? VisitRunChild(names, next, visit) : VisitChild(names, next, visit)))
                return;
    }
}

// A run with "ab", a tab and "c" has length 2 + 1 + 1 = 4. The paragraph mark is not an item and
// is not counted.
int InlineLength(const xml::WordXml& names, pugi::xml_node paragraph)
{
    int length = 0;
    ForEachInline(names, paragraph, [&](const InlineItem& item) {
        length += item.length;
        return true;
    });
    return length;
}

// Characters such as breaks and pictures stand in the text as their control characters, so an
// index into it matches the positions of the walk. Markers add nothing.
QString InlineText(const xml::WordXml& names, pugi::xml_node paragraph)
{
    QString text;
    ForEachInline(names, paragraph, [&](const InlineItem& item) {
        if (item.kind == Kind::Text)
            text += ItemText(item.node);
        else if (item.kind == Kind::Character)
            text += item.character;
        return true;
    });
    return text;
}

// Keeps only w:t text and tabs; deleted text, field instructions, breaks and pictures drop out.
// The result can be shorter than InlineLength, so its indexes must not be used as positions in the
// paragraph.
QString VisibleText(const xml::WordXml& names, pugi::xml_node paragraph)
{
    QString text;
    ForEachInline(names, paragraph, [&](const InlineItem& item) {
        if (item.kind == Kind::Text && names.Is(item.node, "t"))
            text += ItemText(item.node);
        else if (item.kind == Kind::Character && item.character == QChar('\t'))
            text += QChar('\t');
        return true;
    });
    return text;
}

}  // namespace praxel::wordproc::model
