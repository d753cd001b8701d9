/*
 * The constructor works out a whole plan from the declarations of both roots without changing
 * either. RenamePrefixes then edits the incoming content, and Apply edits the receiving root.
 * Namespaces are matched by uri, so a prefix is just a local label that may have to give way. Both
 * later steps read the same stored plan, and renamed content fits the receiving root only once its
 * declarations have been applied too.
 */
#include "wordproc/merge/Namespaces.h"

#include "wordproc/xml/Prefixes.h"
#include "wordproc/xml/Schemas.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace praxel::wordproc::merge {

namespace {

using xml::Declarations;
using xml::PrefixOf;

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
    const std::optional<std::string> prefix = PrefixOf(root, xml::kMarkupCompatibilityNs);
    if (!prefix || prefix->empty())
        return {};
    return root.attribute((*prefix + ":Ignorable").c_str());
}

}  // namespace

NamespacePlan::NamespacePlan(pugi::xml_node sourceRoot, pugi::xml_node targetRoot)
{
    const std::map<std::string, std::string> source = Declarations(sourceRoot);
    std::map<std::string, std::string> target = Declarations(targetRoot);
    std::map<std::string, std::string> targetPrefixOf;  // uri -> prefix
    // When the target binds one uri to several prefixes, emplace keeps the first in map order and
    // ignores the rest.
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
        // A taken or empty prefix gets the first free number: if the target binds "a" to another
        // uri, "a" becomes "a1", or "a2" when "a1" is taken too. An empty prefix becomes "ns1".
        if (prefix.empty() || target.contains(prefix)) {
            for (int n = 1; target.contains(chosen = wanted + std::to_string(n)); ++n) {
            }
            renames_[prefix] = chosen;
        }
        // Recorded at once, so that a later source prefix for the same uri is renamed to this one,
        // and a later clash sees the name as taken.
        target[chosen] = uri;
        targetPrefixOf[uri] = chosen;
        declare_.emplace_back(chosen, uri);
    }

    // Prefixes the source lets older readers ignore stay ignorable in the target.
    const pugi::xml_attribute sourceIgnorable = IgnorableAttribute(sourceRoot);
    const pugi::xml_attribute targetIgnorable = IgnorableAttribute(targetRoot);
    const std::vector<std::string> present = Words(targetIgnorable.value());
    for (const std::string& prefix : Words(sourceIgnorable.value())) {
        // The source lists its own prefixes here, so each must go through the renames before it is
        // compared with the target's list.
        const auto renamed = renames_.find(prefix);
        const std::string name = renamed == renames_.end() ? prefix : renamed->second;
        if (std::find(present.begin(), present.end(), name) == present.end() &&
            std::find(ignorable_.begin(), ignorable_.end(), name) == ignorable_.end())
            ignorable_.push_back(name);
    }
    // mc itself must be declared in the target for the attribute to mean anything.
    if (!ignorable_.empty() && !targetPrefixOf.contains(xml::kMarkupCompatibilityNs))
        ignorable_.clear();
}

void NamespacePlan::RenamePrefixes(pugi::xml_node node) const
{
    xml::RenamePrefixes(node, renames_);
}

void NamespacePlan::Apply(pugi::xml_node targetRoot) const
{
    // Declarations are appended without a check for existing ones, so a root should get a plan
    // once.
    for (const auto& [prefix, uri] : declare_) {
        const std::string name = prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix;
        targetRoot.append_attribute(name.c_str()) = uri.c_str();
    }
    if (ignorable_.empty())
        return;
    // Looked up after the declarations are added, so that a markup compatibility prefix declared
    // just above is found.
    const std::optional<std::string> mc = PrefixOf(targetRoot, xml::kMarkupCompatibilityNs);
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
