#pragma once
// The fonts an inserted document names (its font table: alternative names, character sets,
// pitch, embedded fonts) join the receiving font table when it lacks a font of that name,
// so that the receiving document falls back for them as the inserted one did.

#include "wordproc/merge/PartMerge.h"

#include <pugixml.hpp>

#include <vector>

namespace praxel::wordproc::merge {

class ContentRewriter;

class FontMerge : public PartMerge {
public:
    // Either root may be null (a document without a font table).
    FontMerge(pugi::xml_node sourceRoot, pugi::xml_node targetRoot);

    bool CopiesNothing() const override { return copies_.empty(); }
    // Rewrites the fonts to copy (embedded fonts are relationships of the font table).
    void Rewrite(ContentRewriter& rewriter);
    void Commit(pugi::xml_node targetRoot) const override;

private:
    std::vector<pugi::xml_node> copies_;
};

}  // namespace praxel::wordproc::merge
