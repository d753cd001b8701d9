#pragma once
// Namespace declarations of part roots. Content copied from one part into another keeps the
// prefixes of the part it came from, so the receiving root must declare them; where the
// receiving root binds a prefix to another namespace, or a namespace to another prefix, the
// copied content's prefixes are renamed to the receiving part's.

#include <pugixml.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace praxel::wordproc::merge {

// What bringing content of one part into another needs: declarations the receiving root
// lacks, prefixes to rename in the copied content, and prefixes to add to mc:Ignorable.
class NamespacePlan {
public:
    NamespacePlan(pugi::xml_node sourceRoot, pugi::xml_node targetRoot);

    bool RenamesNothing() const { return renames_.empty(); }
    // Renames the prefixes of elements and attributes under node (node included).
    void RenamePrefixes(pugi::xml_node node) const;
    // Adds the missing declarations and ignorable prefixes to the receiving root.
    void Apply(pugi::xml_node targetRoot) const;

private:
    std::map<std::string, std::string> renames_;             // source prefix -> target prefix
    std::vector<std::pair<std::string, std::string>> declare_; // prefix, uri
    std::vector<std::string> ignorable_;                       // target prefixes
};

}  // namespace praxel::wordproc::merge
