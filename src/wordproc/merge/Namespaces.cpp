#include "wordproc/merge/Namespaces.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace praxel::wordproc::merge {

namespace {

// The prefix -> namespace declarations on root.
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

std::vector<std::string> Words(std::string_view text)
{
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The mc:Ignorable attribute of root (under whatever prefix root gives that namespace).
pugi::xml_attribute IgnorableAttribute(pugi::xml_node root)
{
    const std::optional<std::string> prefix = PrefixOf(root, kMarkupCompatibilityNs);
    if (!prefix || prefix->empty())
        return {};
    return root.attribute((*prefix + ":Ignorable").c_str());
}

std::string RenamedQName(std::string_view qname, const std::map<std::string, std::string>& renames)
{
    const size_t colon = qname.find(':');
    const std::string prefix(colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon));
    if (prefix == "xmlns" || prefix == "xml")
        return {};
    const auto found = renames.find(prefix);
    if (found == renames.end())
        return {};
    const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    return found->second.empty() ? std::string(local) : found->second + ":" + std::string(local);
}

}  // namespace

std::optional<std::string> PrefixOf(pugi::xml_node root, std::string_view uri)
{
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

NamespacePlan::NamespacePlan(pugi::xml_node sourceRoot, pugi::xml_node targetRoot)
{
    const std::map<std::string, std::string> source = Declarations(sourceRoot);
    std::map<std::string, std::string> target = Declarations(targetRoot);
    std::map<std::string, std::string> targetPrefixOf;  // uri -> prefix
    for (const auto& [prefix, uri] : target)
        targetPrefixOf.emplace(uri, prefix);

    for (const auto& [prefix, uri] : source) {
        const auto same = targetPrefixOf.find(uri);
        if (same != targetPrefixOf.end()) {
            if (same->second != prefix)
                renames_[prefix] = same->second;
            continue;
        }
        // A namespace the target lacks: declare it under its own prefix when that is free.
        std::string wanted = prefix.empty() ? std::string("ns") : prefix;
        std::string chosen = prefix;
        if (prefix.empty() || target.contains(prefix)) {
            for (int n = 1; target.contains(chosen = wanted + std::to_string(n)); ++n) {
            }
            renames_[prefix] = chosen;
        }
        target[chosen] = uri;
        targetPrefixOf[uri] = chosen;
        declare_.emplace_back(chosen, uri);
    }

    // Prefixes the source lets older readers ignore stay ignorable in the target.
    const pugi::xml_attribute sourceIgnorable = IgnorableAttribute(sourceRoot);
    const pugi::xml_attribute targetIgnorable = IgnorableAttribute(targetRoot);
    const std::vector<std::string> present = Words(targetIgnorable.value());
    for (const std::string& prefix : Words(sourceIgnorable.value())) {
        const auto renamed = renames_.find(prefix);
        const std::string name = renamed == renames_.end() ? prefix : renamed->second;
        if (std::find(present.begin(), present.end(), name) == present.end() &&
            std::find(ignorable_.begin(), ignorable_.end(), name) == ignorable_.end())
            ignorable_.push_back(name);
    }
    // mc itself must be declared in the target for the attribute to mean anything.
    if (!ignorable_.empty() && !targetPrefixOf.contains(kMarkupCompatibilityNs))
        ignorable_.clear();
}

void NamespacePlan::RenamePrefixes(pugi::xml_node node) const
{
    if (renames_.empty())
        return;
    for (pugi::xml_node element = node; element;) {
        if (element.type() == pugi::node_element) {
            const std::string name = RenamedQName(element.name(), renames_);
            if (!name.empty())
                element.set_name(name.c_str());
            for (pugi::xml_attribute attribute : element.attributes()) {
                const std::string_view qname = attribute.name();
                if (qname.find(':') == std::string_view::npos)
                    continue;  // unprefixed attributes belong to no namespace
                const std::string renamed = RenamedQName(qname, renames_);
                if (!renamed.empty())
                    attribute.set_name(renamed.c_str());
            }
        }
        // Depth-first walk of node's subtree.
        if (element.first_child()) {
            element = element.first_child();
            continue;
        }
        while (element && element != node && !element.next_sibling())
            element = element.parent();
        if (!element || element == node)
            break;
        element = element.next_sibling();
    }
}

void NamespacePlan::Apply(pugi::xml_node targetRoot) const
{
    for (const auto& [prefix, uri] : declare_) {
        const std::string name = prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix;
        targetRoot.append_attribute(name.c_str()) = uri.c_str();
    }
    if (ignorable_.empty())
        return;
    const std::optional<std::string> mc = PrefixOf(targetRoot, kMarkupCompatibilityNs);
    if (!mc || mc->empty())
        return;
    const std::string name = *mc + ":Ignorable";
    pugi::xml_attribute attribute = targetRoot.attribute(name.c_str());
    if (!attribute)
        attribute = targetRoot.append_attribute(name.c_str());
    std::string value = attribute.value();
    for (const std::string& prefix : ignorable_)
        value += (value.empty() ? "" : " ") + prefix;
    attribute.set_value(value.c_str());
}

}  // namespace praxel::wordproc::merge
