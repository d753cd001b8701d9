#pragma once
// The parts that annotate comments: done marks and reply threads (commentsExtended, by the
// ids of the comments' last paragraphs), durable ids (commentsIds) and their dates
// (commentsExtensible), and the people who wrote them (people). An inserted document's
// entries follow its comments, whose paragraphs get new ids; durable ids are made anew; a
// person the receiving document knows by name is not added twice.

#include "wordproc/merge/PartMerge.h"

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace praxel::wordproc::merge {

struct IdMaps;

class CommentExtrasMerge : public PartMerge {
public:
    enum class Kind { Extended, Ids, Extensible, People };

    // Either root may be null. The entries are chosen in Rewrite, once the comments have
    // been rewritten (maps then knows their paragraphs' new ids).
    CommentExtrasMerge(Kind kind, pugi::xml_node sourceRoot, pugi::xml_node targetRoot);

    void Rewrite(IdMaps& maps);
    bool CopiesNothing() const override { return copies_.empty(); }
    void Commit(pugi::xml_node targetRoot) const override;

private:
    // Answers whether the entry goes over (rewritten).
    bool RewriteEntry(pugi::xml_node entry, IdMaps& maps);
    std::string NewDurableId();

    Kind kind_;
    pugi::xml_node sourceRoot_;
    std::set<std::string> people_;  // authors the receiving document knows
    std::vector<pugi::xml_node> copies_;
    std::uint32_t nextDurable_ = 1;
};

}  // namespace praxel::wordproc::merge
