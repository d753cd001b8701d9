/*
 * Looks up and edits the numbering part in place, on the nodes of its tree. Reading goes from a
 * style through its w:numPr to a list id, and from that list to its template; LinkStyle writes the
 * link at both ends, in the style and in the level. In a document without a numbering part root_
 * stays null: the lookups then find nothing and LinkStyle throws. The free functions at the end
 * translate between a level's w:numFmt and w:isLgl and the style numbers.
 */
#include "wordproc/model/Numbering.h"

#include "wordproc/model/Document.h"
#include "wordproc/model/Properties.h"
#include "wordproc/model/Styles.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Text.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace praxel::wordproc::model {

namespace {


// Searched in both directions, by number and by word, so both must stay unique. Legal numbering
// has no row because it shares the word decimal with 0 and differs only by w:isLgl; the functions
// that use the table treat it apart.
constexpr std::pair<int, const char*> kNumberStyles[] = {
    {0, "decimal"},
    {1, "upperRoman"},
    {2, "lowerRoman"},
    {3, "upperLetter"},
    {4, "lowerLetter"},
    {5, "ordinal"},
    {6, "cardinalText"},
    {7, "ordinalText"},
    {10, "japaneseCounting"},
    {14, "decimalFullWidth"},
    {18, "decimalEnclosedCircle"},
    {22, "decimalZero"},
    {23, "bullet"},
    {26, "decimalEnclosedFullstop"},
    {27, "decimalEnclosedParen"},
    {28, "decimalEnclosedCircleChinese"},
    {29, "ideographEnclosedCircle"},
    {30, "ideographTraditional"},
    {31, "ideographZodiac"},
    {32, "ideographZodiacTraditional"},
    {33, "taiwaneseCounting"},
    {34, "ideographLegalTraditional"},
    {35, "taiwaneseCountingThousand"},
    {36, "taiwaneseDigital"},
    {37, "chineseCounting"},
    {38, "chineseLegalSimplified"},
    {39, "chineseCountingThousand"},
    {kListNumberStyleNone, "none"},
};

constexpr size_t kLevels = 9;

int ToInt(const std::optional<std::string>& text, int fallback)
{
    return text ? xml::Number(*text, fallback) : fallback;
}

}  // namespace

// Unlike ListNumbering, this catches nothing: an error while reading the part reaches the caller.
Numbering::Numbering(Document& document) : document_(document)
{
    Package& package = document.GetPackage();
    const auto part = Relationships(package, document.MainPartName()).TargetPartOfType(reltype::kNumbering);
    if (!part || !package.Has(*part))
        return;
    root_ = package.Xml(*part).document_element();
    names_ = xml::WordXml(root_);
}

std::vector<pugi::xml_node> Numbering::Templates()
{
    std::vector<pugi::xml_node> templates;
    for (pugi::xml_node child : root_.children())
        if (names_.Is(child, "abstractNum"))
            templates.push_back(child);
    return templates;
}

// Ids are compared as text, and the first template in document order wins. The null node for an
// unknown id can be passed on, as Levels of it is empty.
pugi::xml_node Numbering::Template(const std::string& abstractId)
{
    for (pugi::xml_node listTemplate : Templates())
        if (TemplateId(listTemplate) == abstractId)
            return listTemplate;
    return {};
}

std::string Numbering::TemplateId(pugi::xml_node listTemplate) const
{
    return names_.Value(listTemplate, "abstractNumId").value_or("");
}

pugi::xml_node Numbering::TemplateOfList(const std::string& listId)
{
    for (pugi::xml_node list : root_.children())
        if (names_.Is(list, "num") && names_.Value(list, "numId") == listId)
            return Template(names_.ChildVal(list, "abstractNumId").value_or(""));
    return {};
}

// Levels without a w:ilvl sort as 0, and the stable sort leaves levels of equal index in document
// order.
std::vector<pugi::xml_node> Numbering::Levels(pugi::xml_node listTemplate) const
{
    std::vector<pugi::xml_node> levels;
    for (pugi::xml_node child : listTemplate.children())
        if (names_.Is(child, "lvl"))
            levels.push_back(child);
    std::stable_sort(levels.begin(), levels.end(), [this](pugi::xml_node a, pugi::xml_node b) {
        return ToInt(names_.Value(a, "ilvl"), 0) < ToInt(names_.Value(b, "ilvl"), 0);
    });
    return levels;
}

// List id and level are gathered separately, each from the first style in the chain that gives it.
// A style that sets only w:ilvl 1 over a base with w:numId 4 yields list 4, level 1. The styles
// have their own names object, as they lie in another part than names_ belongs to.
std::optional<Numbering::StyleList> Numbering::ListOfStyle(const std::string& styleId)
{
    Styles& styles = document_.GetStyles();
    const xml::WordXml& styleNames = styles.Names();
    std::optional<StyleList> found;
    for (pugi::xml_node style : styles.BasedOnChain(styleId)) {
        pugi::xml_node numbering = styleNames.Child(styleNames.Child(style, "pPr"), "numPr");
        if (!numbering)
            continue;
        if (!found)
            found = StyleList{};
        if (found->listId.empty())
            found->listId = styleNames.ChildVal(numbering, "numId").value_or("");
        if (!found->level)
            if (const auto level = styleNames.ChildVal(numbering, "ilvl"))
                found->level = ToInt(level, 0);
    }
    // A w:numId of 0 turns numbering off. As the first id found is kept, a 0 on the style hides a
    // list further along the chain.
    if (!found || found->listId.empty() || found->listId == "0")
        return std::nullopt;
    return found;
}

pugi::xml_node Numbering::StyleTemplate(const std::string& styleId)
{
    const std::optional<StyleList> list = ListOfStyle(styleId);
    return list ? TemplateOfList(list->listId) : pugi::xml_node();
}

// Converts from w:ilvl, counted from 0, to levels counted from 1, which leaves 0 free to mean not
// numbered. A style whose list or template cannot be found also gives 0.
int Numbering::StyleLevel(const std::string& styleId)
{
    const std::optional<StyleList> list = ListOfStyle(styleId);
    const pugi::xml_node listTemplate = list ? TemplateOfList(list->listId) : pugi::xml_node();
    if (!listTemplate)
        return 0;
    // The clamp limits a stored value to the nine levels: 2 gives 3, and 12 gives 9.
    if (list->level)
        return std::clamp(*list->level, 0, static_cast<int>(kLevels) - 1) + 1;
    // Without a level of its own the style is at the level that names it.
    for (pugi::xml_node level : Levels(listTemplate))
        if (names_.ChildVal(level, "pStyle") == styleId)
            return ToInt(names_.Value(level, "ilvl"), 0) + 1;
    // Neither the style nor the template tells the level, so the first one is taken.
    return 1;
}

// Answers the id of a w:num that uses the template, adding one when none fits. Needs a non-null
// root_, which LinkStyle checks before calling.
std::string Numbering::ListFor(pugi::xml_node listTemplate)
{
    const std::string abstractId = TemplateId(listTemplate);
    int highest = 0;
    pugi::xml_node lastList;
    for (pugi::xml_node list : root_.children()) {
        if (!names_.Is(list, "num"))
            continue;
        lastList = list;
        highest = std::max(highest, ToInt(names_.Value(list, "numId"), 0));
        // A list with a w:lvlOverride is passed over, because it can number differently from the
        // bare template.
        if (names_.ChildVal(list, "abstractNumId") == abstractId && !names_.Child(list, "lvlOverride"))
            return names_.Value(list, "numId").value_or("");
    }
    // Lists follow every template and come before the cleanup mark.
    pugi::xml_node before = lastList ? lastList.next_sibling() : pugi::xml_node();
    // Steps over comments and whitespace, so the new list goes in front of the next element, if
    // there is one.
    while (before && !xml::IsElement(before))
        before = before.next_sibling();
    if (!lastList)
        before = names_.Child(root_, "numIdMacAtCleanup");
    pugi::xml_node list = names_.InsertBefore(root_, before, "num");
    // One above the highest id in use, so with lists 1, 2 and 5 the new one is 6. The loop has
    // seen all of them by now, since it returns early only when it reuses a list.
    const std::string listId = std::to_string(highest + 1);
    names_.SetValue(list, "numId", listId);
    names_.SetChildVal(list, "abstractNumId", abstractId);
    return listId;
}

// The checks come before ListFor, which may already add a list to the part, so a rejected call
// leaves the document as it was.
void Numbering::LinkStyle(const std::string& styleId, pugi::xml_node listTemplate, int level)
{
    if (!root_ || !listTemplate)
        throw std::invalid_argument("The document has no such list template.");
    if (level < 1 || level > static_cast<int>(kLevels))
        throw std::invalid_argument("A list level is 1 to 9.");
    const std::vector<pugi::xml_node> levels = Levels(listTemplate);
    if (static_cast<size_t>(level) > levels.size())
        throw std::invalid_argument("The list template has no level " + std::to_string(level) + ".");
    const std::string listId = ListFor(listTemplate);

    Styles& styles = document_.GetStyles();
    PropertyWriter style(styles.Style(styleId), "pPr", xml::kStylePropertyOrder, xml::kParagraphPropertyOrder,
                         styles.Names());
    // Taken out and made anew, so that no w:ilvl or other child of the former numbering stays
    // behind.
    style.Remove("numPr");
    pugi::xml_node numbering = style.Element("numPr");
    // w:ilvl counts from 0, so level 3 is written as 2. It is written before w:numId because the
    // schema wants the two in that order.
    if (level > 1)
        styles.Names().SetChildVal(numbering, "ilvl", std::to_string(level - 1));
    styles.Names().SetChildVal(numbering, "numId", listId);

    // Goes through all templates, not just this one, since the style may have been linked to
    // another list. Levels returns a copy of the handles, so removing children here does not
    // disturb the loop.
    for (pugi::xml_node other : Templates())
        for (pugi::xml_node otherLevel : Levels(other))
            if (names_.ChildVal(otherLevel, "pStyle") == styleId)
                otherLevel.remove_child(names_.Child(otherLevel, "pStyle"));
    // The target level may have lost its own w:pStyle just above, hence the ordered child is
    // ensured only now. The index is in range through the checks at the top.
    pugi::xml_node linked = names_.EnsureOrderedChild(levels[level - 1], "pStyle", xml::kListLevelPropertyOrder);
    names_.SetValue(linked, "val", styleId);
}

// A level without w:numFmt counts as decimal. Legal numbering is recognised only together with
// decimal: upperRoman with w:isLgl still reads as 1.
int NumberStyleOf(const xml::WordXml& names, pugi::xml_node level)
{
    const std::string format = names.ChildVal(level, "numFmt").value_or("decimal");
    if (format == "decimal" && names.Child(level, "isLgl") && IsOn(names.ChildVal(level, "isLgl")))
        return kListNumberStyleLegal;
    for (const auto& [style, word] : kNumberStyles)
        if (format == word)
            return style;
    return kListNumberStyleNone;
}

std::string NumberFormatWord(int style)
{
    if (style == kListNumberStyleLegal)
        return "decimal";
    for (const auto& [number, word] : kNumberStyles)
        if (number == style)
            return word;
    // Empty text marks a number without a row, such as 8, and SetNumberStyle turns it into an
    // exception.
    return {};
}

void SetNumberStyle(const xml::WordXml& names, pugi::xml_node level, int style)
{
    const bool legal = style == kListNumberStyleLegal;
    const std::string format = NumberFormatWord(style);
    // Thrown before the first write, so the level keeps its old format.
    if (format.empty())
        throw std::invalid_argument("There is no list number style " + std::to_string(style) + ".");
    names.SetValue(names.EnsureOrderedChild(level, "numFmt", xml::kListLevelPropertyOrder), "val", format);
    if (legal)
        names.EnsureOrderedChild(level, "isLgl", xml::kListLevelPropertyOrder);
    else if (pugi::xml_node legalMark = names.Child(level, "isLgl"))
        level.remove_child(legalMark);
}

}  // namespace praxel::wordproc::model
