#pragma once
// The lists of an inserted document in the receiving numbering part. Every list (w:num)
// the inserted content uses is copied with its abstract definition under new ids, and the
// definition gets a new w:nsid (the next after the receiving document's): each inserted document's lists then start where they
// started in that document, and neither continue nor disturb the receiving document's
// lists. Id 0 (no list) stays 0. A paragraph that takes its list from a style the receiving
// document already has follows that style's list, as the style keeps the receiving definition.

#include "wordproc/merge/PartMerge.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace praxel::wordproc::merge {

class ContentRewriter;

class NumberingMerge : public PartMerge {
public:
    // Either root may be null (a document without a numbering part).
    NumberingMerge(pugi::xml_node sourceRoot, pugi::xml_node targetRoot);

    // The receiving id of a source list id, noting the list for copying; "0" for 0 and for
    // ids the source does not define (no list shows for them in the source either).
    std::string MapList(const std::string& sourceId);
    // A new list over the definition of the receiving list receivingId, starting anew at
    // every level (one per receiving list and merge): for inserted paragraphs numbered
    // through a style the receiving document has, which would else continue its count.
    // Empty when the receiving document defines no such list.
    std::string RestartedList(const std::string& receivingId);
    // The source's lists over the definition of its list sourceListId count on with the
    // receiving list receivingId, as a kept style numbers inserted paragraphs with it: that
    // list maps to the receiving list restarted (RestartedList), each other to a new list
    // over the receiving definition with its own restarts. Call before the first MapList.
    void FollowReceiving(const std::string& sourceListId, const std::string& receivingId);
    bool CopiesNothing() const override { return lists_.empty() && restarted_.empty(); }

    // Rewrites the noted lists and their definitions for the receiving document.
    // receivingStyles: source style ids of styles the receiving document keeps its own
    // definition of; a level of a copied definition does not claim those styles.
    void Rewrite(ContentRewriter& rewriter, const std::set<std::string>& receivingStyles);
    void Commit(pugi::xml_node targetRoot) const override;

private:
    std::string SourceAbstractOf(pugi::xml_node list) const;
    // The receiving list a source list follows (FollowReceiving); empty when it follows none.
    std::string FollowingList(const std::string& sourceId, pugi::xml_node list);
    // A new list over the definition of the receiving list receivingId, restarting each level
    // startsOf (given that definition) names at the start it gives; empty when the receiving
    // document defines no such list.
    std::string AddReceivingList(const std::string& receivingId,
                                 const std::function<std::map<std::string, std::string>(pugi::xml_node)>& startsOf);
    std::string MapAbstract(const std::string& sourceId);
    std::string NewNsid();
    std::string MapPictureBullet(const std::string& sourceId);
    // The new id of a definition (abstract or picture bullet), noting it for copying.
    static std::string MapDefinition(const std::string& sourceId, const std::map<std::string, pugi::xml_node>& source,
                                     int& next, std::map<std::string, std::string>& ids,
                                     std::vector<pugi::xml_node>& copies);
    std::string Qualified(const char* local) const { return prefix_ + local; }

    std::string prefix_;  // "w:" of the source part
    std::map<std::string, pugi::xml_node> sourceLists_, sourceAbstracts_, sourceBullets_;
    int nextList_ = 1, nextAbstract_ = 0, nextBullet_ = 0;
    std::uint32_t nextNsid_ = 1;
    std::map<std::string, std::string> listIds_, abstractIds_, bulletIds_;
    std::vector<pugi::xml_node> lists_, abstracts_, bullets_;
    pugi::xml_node targetRoot_;
    struct Followed {
        std::string sourceList, receivingList;
    };
    std::map<std::string, Followed> followed_;       // source definition id -> the lists it follows
    std::map<std::string, std::string> restartIds_;  // receiving list id -> its restarted list
    pugi::xml_document restarted_;                   // the restarted lists, in the receiving prefix
};

}  // namespace praxel::wordproc::merge
