/*
 * Reads and edits word-processing markup by local name, whatever prefix the part uses. The
 * constructor settles the prefix from the root once; Name adds it to build qualified names and
 * LocalName strips it to recognise elements. The other methods rest on these two, so callers never
 * write a prefix themselves. The Ensure methods return an existing child before they make one, and
 * the order tables tell EnsureOrderedChild where a new child belongs.
 */
#include "wordproc/xml/WordXml.h"

#include "wordproc/xml/Prefixes.h"

#include <cstring>

namespace praxel::wordproc::xml {

namespace {
// These tables follow the sequence the schema demands of the children of each properties element.
// A position in a table is the rank EnsureOrderedChild compares, so moving an entry changes where
// new elements are placed.
constexpr std::string_view kParagraphProperties[] = {
    "pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl", "numPr",
    "suppressLineNumbers", "pBdr", "shd", "tabs", "suppressAutoHyphens", "kinsoku", "wordWrap",
    "overflowPunct", "topLinePunct", "autoSpaceDE", "autoSpaceDN", "bidi", "adjustRightInd", "snapToGrid",
    "spacing", "ind", "contextualSpacing", "mirrorIndents", "suppressOverlap", "jc", "textDirection",
    "textAlignment", "textboxTightWrap", "outlineLvl", "divId", "cnfStyle", "rPr", "sectPr", "pPrChange"};
constexpr std::string_view kRunProperties[] = {
    "rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "dstrike", "outline", "shadow",
    "emboss", "imprint", "noProof", "snapToGrid", "vanish", "webHidden", "color", "spacing", "w", "kern",
    "position", "sz", "szCs", "highlight", "u", "effect", "bdr", "shd", "fitText", "vertAlign", "rtl", "cs", "em",
    "lang", "eastAsianLayout", "specVanish", "oMath", "ins", "del", "moveFrom", "moveTo", "rPrChange"};
constexpr std::string_view kSectionProperties[] = {
    "headerReference", "footerReference", "footnotePr", "endnotePr", "type", "pgSz", "pgMar", "paperSrc",
    "pgBorders", "lnNumType", "pgNumType", "cols", "formProt", "vAlign", "noEndnote", "titlePg", "textDirection",
    "bidi", "rtlGutter", "docGrid", "printerSettings", "sectPrChange"};
constexpr std::string_view kStyleProperties[] = {
    "name", "aliases", "basedOn", "next", "link", "autoRedefine", "hidden", "uiPriority", "semiHidden",
    "unhideWhenUsed", "qFormat", "locked", "personal", "personalCompose", "personalReply", "rsid", "pPr", "rPr",
    "tblPr", "trPr", "tcPr", "tblStylePr"};
constexpr std::string_view kListLevelProperties[] = {
    "start", "numFmt", "lvlRestart", "pStyle", "isLgl", "suff", "lvlText", "lvlPicBulletId", "legacy", "lvlJc",
    "pPr", "rPr"};
}  // namespace

// The spans only point at the arrays above, which last for the whole run of the program.
const std::span<const std::string_view> kParagraphPropertyOrder(kParagraphProperties);
const std::span<const std::string_view> kRunPropertyOrder(kRunProperties);
const std::span<const std::string_view> kSectionPropertyOrder(kSectionProperties);
const std::span<const std::string_view> kStylePropertyOrder(kStyleProperties);
const std::span<const std::string_view> kListLevelPropertyOrder(kListLevelProperties);

// local goes into the markup unescaped, so it must be a valid XML name: "styles" gives an empty
// w:styles root.
std::string EmptyWordPart(std::string_view local)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:" + std::string(local) +
           " xmlns:w=\"" + kWordNs + "\"/>";
}

// The usual namespace is tried before the strict one. An empty prefix is a real answer, meaning
// the default namespace; "w" steps in only when root declares neither.
WordXml::WordXml(pugi::xml_node root) : prefix_(PrefixOfAny(root, {kWordNs, kWordStrictNs}).value_or("w"))
{
}

std::string WordXml::Name(std::string_view local) const
{
    if (prefix_.empty())
        return std::string(local);
    std::string name;
    name.reserve(prefix_.size() + 1 + local.size());
    name.append(prefix_).append(1, ':').append(local);
    return name;
}

std::string_view WordXml::LocalName(pugi::xml_node node) const
{
    // Text, comments and other nodes that are not elements answer with an empty name, as do
    // elements with another prefix.
    if (node.type() != pugi::node_element)
        return {};
    const std::string_view name = node.name();
    // With the word-processing namespace as the default, a name that has a colon belongs to some
    // other namespace.
    if (prefix_.empty())
        return name.find(':') == std::string_view::npos ? name : std::string_view();
    // At least one character must follow the colon. For the prefix "w", "w:p" passes, while
    // "wp:inline" fails because its second character is not a colon.
    if (name.size() <= prefix_.size() + 1 || name.compare(0, prefix_.size(), prefix_) != 0 || name[prefix_.size()] != ':')
        return {};
    return name.substr(prefix_.size() + 1);
}

bool WordXml::Is(pugi::xml_node node, std::string_view local) const
{
    // local must not be empty, since nodes outside the namespace also have an empty local name.
    return LocalName(node) == local;
}

pugi::xml_node WordXml::Child(pugi::xml_node parent, std::string_view local) const
{
    // A paragraph's properties stand before its runs: a paragraph of a million runs and no
    // properties is not read through for them at every look.
    const bool beforeRuns = local == "pPr";
    for (pugi::xml_node child : parent.children()) {
        const std::string_view name = LocalName(child);
        if (name == local)
            return child;
        // A pPr that stands after the first run therefore counts as absent.
        if (beforeRuns && name == "r")
            break;
    }
    return {};
}

pugi::xml_node WordXml::EnsureChild(pugi::xml_node parent, std::string_view local, bool first) const
{
    // An existing child is returned where it stands; first only decides the place of a new one.
    if (pugi::xml_node child = Child(parent, local))
        return child;
    const std::string name = Name(local);
    return first ? parent.prepend_child(name.c_str()) : parent.append_child(name.c_str());
}

pugi::xml_node WordXml::EnsureOrderedChild(pugi::xml_node parent, std::string_view local,
                                           std::span<const std::string_view> order) const
{
    if (pugi::xml_node child = Child(parent, local))
        return child;
    // A name that order does not list ranks after all that it does.
    const auto rank = [&](std::string_view name) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == name)
                return i;
        return order.size();
    };
    const size_t wanted = rank(local);
    // The new child goes before the first one that ranks higher. With pStyle (0) and jc (26)
    // present, spacing (21) lands between them. When nothing ranks higher, which includes a local
    // missing from order, it is appended.
    for (pugi::xml_node child : parent.children()) {
        if (IsElement(child) && rank(LocalName(child)) > wanted)
            return parent.insert_child_before(Name(local).c_str(), child);
    }
    return Append(parent, local);
}

pugi::xml_node WordXml::Append(pugi::xml_node parent, std::string_view local) const
{
    return parent.append_child(Name(local).c_str());
}

pugi::xml_node WordXml::InsertBefore(pugi::xml_node parent, pugi::xml_node before, std::string_view local) const
{
    // A null before means the end of parent. A before that is not a child of parent makes pugixml
    // insert nothing and return a null node.
    return before ? parent.insert_child_before(Name(local).c_str(), before) : parent.append_child(Name(local).c_str());
}

pugi::xml_node WordXml::InsertAfter(pugi::xml_node parent, pugi::xml_node after, std::string_view local) const
{
    // A null after means that nothing precedes the new element, so it becomes the first child.
    return after ? parent.insert_child_after(Name(local).c_str(), after) : parent.prepend_child(Name(local).c_str());
}

pugi::xml_attribute WordXml::Attr(pugi::xml_node node, std::string_view local) const
{
    return node.attribute(Name(local).c_str());
}

std::optional<std::string> WordXml::Value(pugi::xml_node node, std::string_view local) const
{
    // An absent attribute gives nothing, while one present but empty gives an empty string.
    pugi::xml_attribute attribute = Attr(node, local);
    if (!attribute)
        return std::nullopt;
    return std::string(attribute.value());
}

void WordXml::SetValue(pugi::xml_node node, std::string_view local, const std::string& value) const
{
    // An existing attribute is overwritten in place, so it keeps its position and no duplicate
    // arises.
    pugi::xml_attribute attribute = Attr(node, local);
    if (!attribute)
        attribute = node.append_attribute(Name(local).c_str());
    attribute.set_value(value.c_str());
}

void WordXml::RemoveAttr(pugi::xml_node node, std::string_view local) const
{
    node.remove_attribute(Name(local).c_str());
}

std::optional<std::string> WordXml::ChildVal(pugi::xml_node parent, std::string_view local) const
{
    // The answer is empty both when the child is missing and when it has no val. An on/off element
    // such as w:b may legally omit val, so use Child to tell the two apart.
    pugi::xml_node child = Child(parent, local);
    if (!child)
        return std::nullopt;
    return Value(child, "val");
}

pugi::xml_node WordXml::SetChildVal(pugi::xml_node parent, std::string_view local, const std::string& value,
                                    bool first) const
{
    // Only val is written, so other attributes of an existing child survive. A new child is placed
    // first or last, not by schema order; where order matters, call EnsureOrderedChild before
    // this.
    pugi::xml_node child = EnsureChild(parent, local, first);
    SetValue(child, "val", value);
    return child;
}

}  // namespace praxel::wordproc::xml
