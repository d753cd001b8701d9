/*
 * Changes and reads paragraph-level formatting directly in a story's elements. The functions that
 * write open a StoryEdit first, then go through the units ParagraphUnits finds and create or strip
 * their w:pPr. The readers take the paragraph's own value before they turn to its style, and
 * OutlineLevel relies on ParagraphStyle for that step.
 */
#include "wordproc/model/Formatting.h"

#include "wordproc/model/Editing.h"
#include "wordproc/model/Styles.h"
#include "wordproc/xml/Text.h"

#include <cmath>

namespace praxel::wordproc::model {

namespace {

// These children of a w:rPr record tracked changes and not looks. Removing them would silently
// settle or lose a change, so ClearFormatting keeps them.
bool IsRevisionMark(std::string_view local)
{
    return local == "ins" || local == "del" || local == "moveFrom" || local == "moveTo" || local == "rPrChange";
}

// Removes the children of properties except those keep answers true for.
template <class Keep>
void RemoveChildrenExcept(const xml::WordXml& names, pugi::xml_node properties, Keep keep)
{
    for (pugi::xml_node child = properties.first_child(); child;) {
        // The next sibling is taken before the removal, because a removed node no longer leads
        // anywhere. Nodes that are not elements stay.
        pugi::xml_node next = child.next_sibling();
        if (xml::IsElement(child) && !keep(names.LocalName(child)))
            properties.remove_child(child);
        child = next;
    }
}

pugi::xml_node ParagraphProperties(const xml::WordXml& names, pugi::xml_node paragraph)
{
    return names.EnsureChild(paragraph, "pPr", true);
}

}  // namespace

// An empty or reversed span gives exactly one unit. Otherwise both ends of UnitSpan are included
// and units of other kinds are left out.
std::vector<size_t> ParagraphUnits(Story& story, int start, int end)
{
    std::vector<size_t> result;
    if (end <= start) {
        result.push_back(story.LocateParagraph(start).unit);
        return result;
    }
    const auto [first, last] = story.UnitSpan(start, end);
    for (size_t i = first; i <= last; ++i)
        if (story.Unit(i).kind == StoryUnit::Kind::Paragraph)
            result.push_back(i);
    return result;
}

// Sets only w:pStyle, at its place in the schema's order. Other direct formatting stays and still
// wins over the new style.
void SetParagraphStyle(Story& story, int start, int end, const std::string& styleId)
{
    const xml::WordXml& names = story.Names();
    const StoryEdit edit(story, start, end);
    for (size_t unit : ParagraphUnits(story, start, end)) {
        pugi::xml_node properties = ParagraphProperties(names, story.Unit(unit).node);
        names.SetValue(names.EnsureOrderedChild(properties, "pStyle", xml::kParagraphPropertyOrder), "val", styleId);
    }
}

void ClearFormatting(Story& story, int start, int end)
{
    const xml::WordXml& names = story.Names();
    const StoryEdit edit(story, start, end);
    for (size_t unit : ParagraphUnits(story, start, end)) {
        pugi::xml_node properties = names.Child(story.Unit(unit).node, "pPr");
        if (!properties)
            continue;
        // w:rPr survives this pass because it can hold the tracked changes of the paragraph mark;
        // its formatting is stripped right after. Since w:pStyle is removed, the paragraph falls
        // back to the default style.
        RemoveChildrenExcept(names, properties, [](std::string_view local) { return local == "sectPr" || local == "rPr"; });
        if (pugi::xml_node markProperties = names.Child(properties, "rPr"))
            RemoveChildrenExcept(names, markProperties, IsRevisionMark);
    }
    for (pugi::xml_node run : RunsBetween(story, start, end)) {
        pugi::xml_node properties = names.Child(run, "rPr");
        if (!properties)
            continue;
        RemoveChildrenExcept(names, properties, IsRevisionMark);
        // A w:rPr that kept a revision mark must stay; only an emptied one is dropped.
        if (!properties.first_child())
            run.remove_child(properties);
    }
}

void SetFirstLineIndent(Story& story, int start, int end, double points)
{
    const xml::WordXml& names = story.Names();
    // A twip is a twentieth of a point: 21 points give 420, stored as firstLine, and -18 points
    // give -360, stored as hanging 360.
    const long twips = std::lround(points * 20.0);
    const StoryEdit edit(story, start, end);
    for (size_t unit : ParagraphUnits(story, start, end)) {
        pugi::xml_node properties = ParagraphProperties(names, story.Unit(unit).node);
        pugi::xml_node indent = names.EnsureOrderedChild(properties, "ind", xml::kParagraphPropertyOrder);
        // Indents in characters win over those in twips: both are set.
        const bool hanging = twips < 0;
        // First-line and hanging indents exclude each other, so the pair for the other direction
        // goes. The character count is set to 0 and not just removed, so that one from a style
        // cannot override the twips.
        names.RemoveAttr(indent, hanging ? "firstLine" : "hanging");
        names.RemoveAttr(indent, hanging ? "firstLineChars" : "hangingChars");
        names.SetValue(indent, hanging ? "hanging" : "firstLine", std::to_string(std::labs(twips)));
        names.SetValue(indent, hanging ? "hangingChars" : "firstLineChars", "0");
    }
}

// The id is returned as the paragraph states it, without checking that such a style exists. The
// result is empty only when there is neither an own id nor a default style.
std::optional<std::string> ParagraphStyle(Story& story, Styles& styles, pugi::xml_node paragraph)
{
    const xml::WordXml& names = story.Names();
    if (auto own = names.ChildVal(names.Child(paragraph, "pPr"), "pStyle"))
        return own;
    return styles.DefaultParagraphStyle();
}

int OutlineLevel(Story& story, Styles& styles, pugi::xml_node paragraph)
{
    constexpr int kBodyText = 10;
    const xml::WordXml& names = story.Names();
    pugi::xml_node properties = names.Child(paragraph, "pPr");
    if (const auto own = names.ChildVal(properties, "outlineLvl")) {
        // Stored levels count from 0: 0 gives 1, 8 gives 9, and 9 means body text. An own level
        // outside 0 to 8 is final too: the style is not asked.
        const int level = xml::Number(*own);
        return level >= 0 && level <= 8 ? level + 1 : kBodyText;
    }
    const std::optional<std::string> style = ParagraphStyle(story, styles, paragraph);
    if (!style)
        return kBodyText;
    const std::optional<int> level = styles.OutlineLevel(*style);
    return level ? *level + 1 : kBodyText;
}

}  // namespace praxel::wordproc::model
