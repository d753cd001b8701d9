#pragma once
// Namespace prefixes as part roots declare them. Parts choose their own prefixes; code that
// builds or compares qualified names learns them from the root (WordXml for w:), and content
// moved between parts has its prefixes renamed to those of the receiving root.

#include <pugixml.hpp>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace praxel::wordproc::xml {

// The prefix -> namespace declarations on root ("" for the default namespace).
std::map<std::string, std::string> Declarations(pugi::xml_node root);

// The prefix root binds to uri ("" for the default namespace), if any.
std::optional<std::string> PrefixOf(pugi::xml_node root, std::string_view uri);
// The prefix root binds to the first of uris it declares (a namespace and its strict twin).
std::optional<std::string> PrefixOfAny(pugi::xml_node root, std::initializer_list<std::string_view> uris);

// The prefix root binds to uri; when it binds none, wanted (lengthened while another
// namespace holds it) is declared on root for it.
std::string EnsurePrefix(pugi::xml_node root, std::string_view uri, const std::string& wanted);

// Starts document as a new part whose root is named and declared as root is (its namespace
// declarations and other attributes), without content; answers the new root.
pugi::xml_node StartPartLike(pugi::xml_document& document, pugi::xml_node root);

// Renames the prefixes of the elements and attributes under node (node included): prefix ->
// new prefix, "" for none. Declarations and unprefixed attributes are left as they are.
void RenamePrefixes(pugi::xml_node node, const std::map<std::string, std::string>& renames);

}  // namespace praxel::wordproc::xml
