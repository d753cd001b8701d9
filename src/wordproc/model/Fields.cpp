/*
 * Finds fields by the first word of their code. FieldsOfKind walks the story's paragraphs with a
 * stack of open fields, so nested fields and fields that run over several paragraphs are matched
 * with their own end characters. HasFieldOfKind needs no positions and searches the XML below one
 * paragraph instead.
 */
#include "wordproc/model/Fields.h"

#include "wordproc/model/ControlCharacters.h"
#include "wordproc/model/Inline.h"

#include <algorithm>

namespace praxel::wordproc::model {

// Leading and repeated spaces are skipped; a blank code gives an empty kind.
QString FieldKind(const QString& code)
{
    return code.trimmed().section(QChar(' '), 0, 0, QString::SectionSkipEmpty).toUpper();
}

std::vector<FieldSpan> FieldsOfKind(Story& story, const QString& kind)
{
    const xml::WordXml& names = story.Names();
    struct Open {
        FieldSpan span;
        bool inCode = true;
    };
    // Declared outside the paragraph loop so that a field begun in one paragraph can end in a
    // later one.
    std::vector<Open> open;
    std::vector<FieldSpan> found;
    for (size_t i = 0; i < story.UnitCount(); ++i) {
        if (story.Unit(i).kind != StoryUnit::Kind::Paragraph)
            continue;
        int position = story.UnitStart(i);
        ForEachInline(names, story.Unit(i).node, [&](const InlineItem& item) {
            const int at = position;
            position += item.length;
            if (names.Is(item.node, "instrText")) {
                // Code text belongs to the innermost open field, and only until its separator.
                if (!open.empty() && open.back().inCode)
                    open.back().span.code += ItemText(item.node);
                return true;
            }
            if (!names.Is(item.node, "fldChar"))
                return true;
            if (item.character == QChar(control::kFieldBegin)) {
                Open field;
                field.span.start = at;
                field.span.beginNode = item.node;
                open.push_back(field);
            } else if (open.empty()) {
                return true;  // a separator or end without its begin
            } else if (item.character == QChar(control::kFieldSeparator)) {
                open.back().inCode = false;
            } else {
                FieldSpan span = open.back().span;
                open.pop_back();
                span.code = span.code.trimmed();
                span.end = at + 1;
                span.endNode = item.node;
                // The comparison is exact and FieldKind returns capitals, so kind must be given in
                // capitals too.
                if (FieldKind(span.code) == kind)
                    found.push_back(span);
            }
            return true;
        });
    }
    // Fields are found in the order they end. An inner field at 20 to 30 comes before its outer
    // one at 10 to 50, and the sort puts the outer first.
    std::stable_sort(found.begin(), found.end(), [](const FieldSpan& a, const FieldSpan& b) { return a.start < b.start; });
    return found;
}

bool HasFieldOfKind(const xml::WordXml& names, pugi::xml_node paragraph, std::string_view kind)
{
    const QString wanted = QString::fromUtf8(kind.data(), static_cast<qsizetype>(kind.size()));
    bool found = false;
    const auto visit = [&](auto& self, pugi::xml_node node) -> void {
        for (pugi::xml_node child : node.children()) {
            if (found || !xml::IsElement(child))
                continue;
            if (names.Is(child, "fldSimple"))
                found = FieldKind(QString::fromUtf8(names.Value(child, "instr").value_or("").c_str())) == wanted;
            else if (names.Is(child, "instrText"))
                found = FieldKind(ItemText(child)) == wanted;
            if (!found)
                self(self, child);
        }
    };
    visit(visit, paragraph);
    return found;
}

}  // namespace praxel::wordproc::model
