#pragma once
// Footnotes, endnotes or comments of an inserted document in the receiving document's part
// of that kind: each gets an id above the receiving ones, and the references in the inserted
// content follow. The separators of notes stay the receiving document's own.

#include "wordproc/merge/PartMerge.h"

#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

namespace praxel::wordproc::merge {

class ContentRewriter;

class NoteMerge : public PartMerge {
public:
    // local: "footnote", "endnote" or "comment". Either root may be null.
    NoteMerge(pugi::xml_node sourceRoot, pugi::xml_node targetRoot, const char* local);

    const std::map<std::string, std::string>& IdMap() const { return ids_; }
    bool CopiesNothing() const override { return notes_.empty(); }
    // Notes with a w:type (separators): what a part made for the receiving document starts with.
    std::vector<pugi::xml_node> FirstChildren() const override { return separators_; }

    void Rewrite(ContentRewriter& rewriter);
    void Commit(pugi::xml_node targetRoot) const override;

private:
    std::string id_;  // "w:id" of the source part
    std::map<std::string, std::string> ids_;
    std::vector<pugi::xml_node> notes_;
    std::vector<pugi::xml_node> separators_;
};

}  // namespace praxel::wordproc::merge
