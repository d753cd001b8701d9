#include "wordproc/model/RangeCopy.h"

#include "wordproc/model/Editing.h"
#include "wordproc/package/Package.h"

#include <sstream>

namespace praxel::wordproc::model {

namespace {

constexpr const char* kEndsWithMark = "praxel-ends-with-mark";

bool IsLeftBehind(std::string_view local)
{
    return local == "bookmarkStart" || local == "bookmarkEnd" || local == "permStart" || local == "permEnd" ||
           local == "commentRangeStart" || local == "commentRangeEnd" || local == "commentReference";
}

// Removes what a copy must not repeat from node and below.
void StripUnique(const xml::WordXml& names, pugi::xml_node node)
{
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;) {
        pugi::xml_attribute next = attribute.next_attribute();
        const std::string_view name = attribute.name();
        if (name.ends_with(":paraId") || name.ends_with(":textId"))
            node.remove_attribute(attribute);
        attribute = next;
    }
    for (pugi::xml_node child = node.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        if (IsLeftBehind(names.LocalName(child)))
            node.remove_child(child);
        else if (xml::IsElement(child))
            StripUnique(names, child);
        child = next;
    }
}

// The root element of the part a node belongs to: it declares the namespace prefixes.
pugi::xml_node PartRoot(pugi::xml_node node)
{
    while (node.parent() && node.parent().type() == pugi::node_element)
        node = node.parent();
    return node;
}

}  // namespace

std::optional<std::string> CopyRange(Story& story, int start, int end)
{
    if (end <= start)
        return std::nullopt;
    const auto [first, last] = story.UnitSpan(start, end);
    const auto units = [&story](size_t unit) -> const StoryUnit& { return story.Unit(unit); };
    for (size_t i = first; i <= last; ++i)
        if (units(i).table || units(i).kind != StoryUnit::Kind::Paragraph)
            return std::nullopt;
    const int base = story.UnitStart(first);
    const bool endsWithMark = end >= story.UnitEnd(last);

    pugi::xml_document holder;
    pugi::xml_node root = holder.append_child(story.Root().name());
    for (pugi::xml_attribute attribute : PartRoot(story.Root()).attributes())
        if (std::string_view(attribute.name()).starts_with("xmlns"))
            root.append_attribute(attribute.name()) = attribute.value();
    for (size_t i = first; i <= last; ++i)
        root.append_copy(units(i).node);
    Story copy(root);
    StripUnique(copy.Names(), root);
    copy.Reindex();
    // Trim the end first so that the start's positions still hold.
    if (!endsWithMark)
        DeleteRange(copy, end - base, copy.Length() - 1);
    DeleteRange(copy, 0, start - base);
    root.append_attribute(kEndsWithMark) = endsWithMark ? "1" : "0";
    std::ostringstream out;
    holder.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

std::optional<int> PasteRange(Story& story, int position, const std::string& fragment)
{
    pugi::xml_document holder;
    if (!holder.load_buffer(fragment.data(), fragment.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        return std::nullopt;
    pugi::xml_node root = holder.document_element();
    const xml::WordXml fragmentNames(root);
    std::vector<pugi::xml_node> paragraphs;
    for (pugi::xml_node child : root.children())
        if (fragmentNames.Is(child, "p"))
            paragraphs.push_back(child);
    if (paragraphs.empty())
        return std::nullopt;
    const bool endsWithMark = std::string_view(root.attribute(kEndsWithMark).value()) == "1";

    const Story::Location location = story.LocateParagraph(position);
    const bool splits = location.offset > 0;
    // Each step is an edit of its own (callers group them into one undo step), so every
    // step reads positions from an index that is up to date.
    pugi::xml_node after = SplitParagraphAt(story, position);
    const size_t afterUnit = location.unit + (splits ? 1 : 0);
    const int at = story.UnitStart(afterUnit);
    {
        const StoryEdit edit(story, at, at);
        for (pugi::xml_node paragraph : paragraphs)
            after.parent().insert_copy_before(paragraph, after);
    }
    size_t following = afterUnit + paragraphs.size();  // the paragraph that was after position
    if (splits) {
        DeleteRange(story, at - 1, at);  // the first copied paragraph joins the one before
        --following;
    }
    const int lastMark = story.UnitStart(following) - 1;
    if (endsWithMark)
        return lastMark + 1;
    DeleteRange(story, lastMark, lastMark + 1);  // what followed joins the last copied paragraph
    return lastMark;
}

}  // namespace praxel::wordproc::model
