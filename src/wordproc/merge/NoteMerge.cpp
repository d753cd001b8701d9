/*
 * Numbers the incoming notes in the constructor, so that IdMap is ready before any content is
 * rewritten. Rewrite then changes the source nodes in place, and Commit copies them into the
 * target. Rewrite must run once and before Commit, since it finds each new id by the note's old
 * one.
 */
#include "wordproc/merge/NoteMerge.h"

#include "wordproc/merge/ContentRewriter.h"
#include "wordproc/xml/Text.h"
#include "wordproc/xml/WordXml.h"

#include <algorithm>

namespace praxel::wordproc::merge {

NoteMerge::NoteMerge(pugi::xml_node sourceRoot, pugi::xml_node targetRoot, const char* local)
{
    // Starting at 1 keeps negative and zero ids from lowering the count. With receiving ids -1, 0
    // and 3, the first two incoming notes get 4 and 5.
    long long next = 1;
    if (targetRoot) {
        const xml::WordXml names(targetRoot);
        const std::string id = names.Name("id");
        const std::string element = names.Name(local);
        for (pugi::xml_node note : targetRoot.children(element.c_str()))
            next = std::max(next, xml::Number<long long>(note.attribute(id.c_str()).value()) + 1);
    }
    if (!sourceRoot)
        return;
    const xml::WordXml names(sourceRoot);
    id_ = names.Name("id");
    const std::string element = names.Name(local);
    for (pugi::xml_node note : sourceRoot.children(element.c_str())) {
        const std::string type = names.Value(note, "type").value_or("normal");
        if (type != "normal") {
            // Kept apart without a new id, so separators are neither rewritten nor committed here.
            separators_.push_back(note);
            continue;
        }
        ids_.emplace(note.attribute(id_.c_str()).value(), std::to_string(next++));
        notes_.push_back(note);
    }
}

void NoteMerge::Rewrite(ContentRewriter& rewriter)
{
    for (pugi::xml_node note : notes_) {
        pugi::xml_attribute id = note.attribute(id_.c_str());
        const std::string newId = ids_.at(id.value());
        rewriter.Rewrite(note);
        id.set_value(newId.c_str());
    }
}

void NoteMerge::Commit(pugi::xml_node targetRoot) const
{
    for (pugi::xml_node note : notes_)
        targetRoot.append_copy(note);
}

}  // namespace praxel::wordproc::merge
