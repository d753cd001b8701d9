#pragma once
// The styles of an inserted document in the receiving document. Styles are matched by name
// (without regard to case): a style the receiving document has keeps the receiving
// definition, and the inserted content is pointed at the receiving style's id. Every other
// style is copied; its id is kept unless the receiving document uses it, in which case it
// gets a new one. The inserted document's defaults and latent styles are not carried over.

#include "wordproc/merge/PartMerge.h"

#include <pugixml.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace praxel::wordproc::merge {

class ContentRewriter;

class StyleMerge : public PartMerge {
public:
    // Either root may be null (a document without a styles part).
    StyleMerge(pugi::xml_node sourceRoot, pugi::xml_node targetRoot);

    // Source style id -> receiving style id, for every style of the source.
    const std::map<std::string, std::string>& IdMap() const { return ids_; }
    // Source style ids whose styles the receiving document already had.
    const std::set<std::string>& Receiving() const { return receiving_; }
    bool CopiesNothing() const override { return copies_.empty(); }
    const std::vector<pugi::xml_node>& Copies() const { return copies_; }

    // Rewrites the styles to copy (where they stand in the source) for the receiving document.
    void Rewrite(ContentRewriter& rewriter);
    void Commit(pugi::xml_node targetRoot) const override;

private:
    std::map<std::string, std::string> ids_;
    std::set<std::string> receiving_;
    std::vector<pugi::xml_node> copies_;
    std::string sourceStyleId_;  // qualified attribute names of the source
    std::string sourceDefault_;
    std::string sourceType_;
    std::set<std::string> targetDefaults_;  // style types the receiving document has a default for
};

}  // namespace praxel::wordproc::merge
