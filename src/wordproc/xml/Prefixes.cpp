/*
 * Looks up, adds and renames namespace prefixes by working on the names of pugixml nodes and
 * attributes. Lookups read the declarations on the given root only, so one made further down the
 * tree is not seen. RenamePrefixes walks a subtree and passes each element to RenameOne, which
 * rewrites a name only when RenamedQName finds its prefix in the map. Renaming touches names
 * alone, so the new prefixes must be declared by the root that receives the content.
 */
#include "wordproc/xml/Prefixes.h"

namespace praxel::wordproc::xml {

namespace {

// The renamed qualified name; empty when its prefix is not renamed.
std::string RenamedQName(std::string_view qname, const std::map<std::string, std::string>& renames)
{
    // A name without a colon has the empty prefix, so an entry for "" catches elements of the
    // default namespace: with "" mapped to "w", "p" becomes "w:p". With "w" mapped to "", "w:p"
    // becomes "p".
    const size_t colon = qname.find(':');
    const std::string prefix(colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon));
    // These two are reserved by XML; renaming the first would destroy the declarations.
    if (prefix == "xmlns" || prefix == "xml")
        return {};
    const auto found = renames.find(prefix);
    if (found == renames.end())
        return {};
    const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    return found->second.empty() ? std::string(local) : found->second + ":" + std::string(local);
}

void RenameOne(pugi::xml_node element, const std::map<std::string, std::string>& renames)
{
    // Each name is looked up once, from its old prefix, so a map that swaps two prefixes works.
    const std::string name = RenamedQName(element.name(), renames);
    if (!name.empty())
        element.set_name(name.c_str());
    for (pugi::xml_attribute attribute : element.attributes()) {
        const std::string_view qname = attribute.name();
        if (qname.find(':') == std::string_view::npos)
            continue;  // unprefixed attributes belong to no namespace
        const std::string renamed = RenamedQName(qname, renames);
        if (!renamed.empty())
            attribute.set_name(renamed.c_str());
    }
}

}  // namespace

std::map<std::string, std::string> Declarations(pugi::xml_node root)
{
    std::map<std::string, std::string> result;
    for (pugi::xml_attribute attribute : root.attributes()) {
        const std::string_view name = attribute.name();
        if (name == "xmlns")
            result[""] = attribute.value();
        else if (name.starts_with("xmlns:"))
            result[std::string(name.substr(6))] = attribute.value();
    }
    return result;
}

std::optional<std::string> PrefixOf(pugi::xml_node root, std::string_view uri)
{
    // When several prefixes are bound to uri, the one declared first on root wins.
    for (pugi::xml_attribute attribute : root.attributes()) {
        const std::string_view name = attribute.name();
        if (attribute.value() != uri)
            continue;
        if (name == "xmlns")
            return std::string();
        if (name.starts_with("xmlns:"))
            return std::string(name.substr(6));
    }
    return std::nullopt;
}

std::optional<std::string> PrefixOfAny(pugi::xml_node root, std::initializer_list<std::string_view> uris)
{
    // The order of uris decides, not the order of the declarations on root.
    for (std::string_view uri : uris)
        if (std::optional<std::string> prefix = PrefixOf(root, uri))
            return prefix;
    return std::nullopt;
}

std::string EnsurePrefix(pugi::xml_node root, std::string_view uri, const std::string& wanted)
{
    // A default namespace is not enough here, because XML does not apply it to unprefixed
    // attributes.
    if (std::optional<std::string> prefix = PrefixOf(root, uri); prefix && !prefix->empty())
        return *prefix;
    std::string prefix = wanted;
    // With "r" taken by another namespace, "rr" is tried, then "rrr". wanted must not be empty.
    while (root.attribute(("xmlns:" + prefix).c_str()))
        prefix += wanted;
    root.append_attribute(("xmlns:" + prefix).c_str()) = std::string(uri).c_str();
    return prefix;
}

pugi::xml_node StartPartLike(pugi::xml_document& document, pugi::xml_node root)
{
    // document should be empty on entry, since everything is appended and the XML declaration has
    // to come first.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
    pugi::xml_node made = document.append_child(root.name());
    for (pugi::xml_attribute attribute : root.attributes())
        made.append_copy(attribute);
    return made;
}

void RenamePrefixes(pugi::xml_node node, const std::map<std::string, std::string>& renames)
{
    if (renames.empty())
        return;
    // Depth-first walk of node's subtree.
    for (pugi::xml_node element = node; element;) {
        if (element.type() == pugi::node_element)
            RenameOne(element, renames);
        if (element.first_child()) {
            element = element.first_child();
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling, but not past node, so node's own
        // siblings keep their names.
        while (element && element != node && !element.next_sibling())
            element = element.parent();
        if (!element || element == node)
            break;
        element = element.next_sibling();
    }
}

}  // namespace praxel::wordproc::xml
