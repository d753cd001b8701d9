#pragma once
// What the merges of the parts the main part refers to by kind (styles, lists, notes,
// comments, fonts) have in common: content of the inserted document's part, rewritten
// beforehand, added to the receiving document's part of that kind at commit.

#include <pugixml.hpp>

#include <vector>

namespace praxel::wordproc::merge {

class PartMerge {
public:
    virtual ~PartMerge() = default;
    virtual bool CopiesNothing() const = 0;
    virtual void Commit(pugi::xml_node targetRoot) const = 0;
    // What a part made for a receiving document that has none starts with.
    virtual std::vector<pugi::xml_node> FirstChildren() const { return {}; }
};

}  // namespace praxel::wordproc::merge
