/*
 * Maps list ids while content is being rewritten, and copies only what those ids lead to. MapList
 * notes source lists; Rewrite follows them to their abstract definitions, and from there to
 * picture bullets, editing the source nodes in place. Lists built over receiving definitions are
 * kept in a separate document in the meantime. Commit puts everything into the receiving root. The
 * calls must therefore come in this order: FollowReceiving, MapList and RestartedList, Rewrite,
 * Commit. New list ids of both kinds come from one counter, so they cannot collide.
 */
#include "wordproc/merge/NumberingMerge.h"

#include "wordproc/merge/ContentRewriter.h"
#include "wordproc/xml/Text.h"
#include "wordproc/xml/WordXml.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace praxel::wordproc::merge {

namespace {

using xml::Number;

std::uint32_t Hex(const char* text)
{
    return Number<std::uint32_t>(text, 0, 16);
}

}  // namespace

// Sets each counter one above the highest receiving id and indexes the source by id. Without a
// target root the counters keep their initial values; without a source root the indexes stay
// empty, so MapList answers "0" for every id.
NumberingMerge::NumberingMerge(pugi::xml_node sourceRoot, pugi::xml_node targetRoot) : targetRoot_(targetRoot)
{
    if (targetRoot) {
        const xml::WordXml names(targetRoot);
        const std::string numId = names.Name("numId"), abstractNumId = names.Name("abstractNumId"),
                          bulletId = names.Name("numPicBulletId");
        for (pugi::xml_node child : targetRoot.children()) {
            const std::string_view local = names.LocalName(child);
            if (local == "num")
                nextList_ = std::max(nextList_, Number(child.attribute(numId.c_str()).value()) + 1);
            else if (local == "abstractNum") {
                nextAbstract_ = std::max(nextAbstract_, Number(child.attribute(abstractNumId.c_str()).value()) + 1);
                const std::uint32_t nsid = Hex(names.Attr(names.Child(child, "nsid"), "val").value());
                // For an nsid of FFFFFFFF the sum wraps to 0, and max then keeps the earlier
                // value.
                nextNsid_ = std::max(nextNsid_, nsid + 1);
            }
            else if (local == "numPicBullet")
                nextBullet_ = std::max(nextBullet_, Number(child.attribute(bulletId.c_str()).value()) + 1);
        }
    }
    if (!sourceRoot)
        return;
    const xml::WordXml names(sourceRoot);
    prefix_ = names.Name("");
    for (pugi::xml_node child : sourceRoot.children()) {
        const std::string_view local = names.LocalName(child);
        if (local == "num")
            sourceLists_.emplace(names.Value(child, "numId").value_or(""), child);
        else if (local == "abstractNum")
            sourceAbstracts_.emplace(names.Value(child, "abstractNumId").value_or(""), child);
        else if (local == "numPicBullet")
            sourceBullets_.emplace(names.Value(child, "numPicBulletId").value_or(""), child);
    }
}

std::string NumberingMerge::MapList(const std::string& sourceId)
{
    // Answers are remembered, so all paragraphs of one source list stay in one list and it is
    // noted for copying once.
    if (const auto done = listIds_.find(sourceId); done != listIds_.end())
        return done->second;
    const auto list = sourceLists_.find(sourceId);
    std::string id = "0";
    if (list != sourceLists_.end() && sourceId != "0") {
        id = FollowingList(sourceId, list->second);
        // Empty means that the list follows no receiving list, or that the receiving definition
        // was not found; the source list is then copied. With receiving lists up to 7, the first
        // one copied gets "8".
        if (id.empty()) {
            id = std::to_string(nextList_++);
            lists_.push_back(list->second);
        }
    }
    listIds_.emplace(sourceId, id);
    return id;
}

void NumberingMerge::FollowReceiving(const std::string& sourceListId, const std::string& receivingId)
{
    // The entry is keyed by the list's abstract definition, so it covers every source list built
    // on it. The first call for a definition wins, because try_emplace leaves an existing entry
    // alone.
    const auto list = sourceLists_.find(sourceListId);
    if (list != sourceLists_.end())
        followed_.try_emplace(SourceAbstractOf(list->second), Followed{sourceListId, receivingId});
}

std::string NumberingMerge::SourceAbstractOf(pugi::xml_node list) const
{
    return list.child(Qualified("abstractNumId").c_str()).attribute(Qualified("val").c_str()).value();
}

// Suppose source lists 2 and 5 share a definition and FollowReceiving("2", "7") was called. List 2
// then becomes the restarted copy of receiving list 7, while list 5 gets another new list over the
// definition of 7.
std::string NumberingMerge::FollowingList(const std::string& sourceId, pugi::xml_node list)
{
    const auto followed = followed_.find(SourceAbstractOf(list));
    if (followed == followed_.end())
        return {};
    const std::string& receivingId = followed->second.receivingList;
    if (sourceId == followed->second.sourceList)
        return RestartedList(receivingId);
    // Its own restarts, read from the source, over the receiving definition.
    std::map<std::string, std::string> starts;
    // A level override without a startOverride adds nothing to the map, so that level gets no
    // restart in the new list.
    const std::string overrideName = Qualified("lvlOverride");
    for (pugi::xml_node override : list.children(overrideName.c_str()))
        if (pugi::xml_node start = override.child(Qualified("startOverride").c_str()))
            starts[override.attribute(Qualified("ilvl").c_str()).value()] = start.attribute(Qualified("val").c_str()).value();
    return AddReceivingList(receivingId, [&](pugi::xml_node) { return starts; });
}

std::string NumberingMerge::RestartedList(const std::string& receivingId)
{
    // One restarted list serves the whole merge, so paragraphs numbered through a style and those
    // naming the followed source list count together. An empty answer is remembered as well.
    if (const auto done = restartIds_.find(receivingId); done != restartIds_.end())
        return done->second;
    const xml::WordXml names(targetRoot_);
    const std::string id = AddReceivingList(receivingId, [&](pugi::xml_node abstract) {
        std::map<std::string, std::string> starts;
        const std::string levelName = names.Name("lvl");  // outlives the loop over its children
        // Each level restarts at the definition's own start value, or at 1 when it gives none.
        // Levels 0 and 1 starting at 1 and 5 give the overrides 0 to 1 and 1 to 5.
        for (pugi::xml_node level : abstract.children(levelName.c_str()))
            starts[names.Value(level, "ilvl").value_or("0")] = names.ChildVal(level, "start").value_or("1");
        return starts;
    });
    restartIds_.emplace(receivingId, id);
    return id;
}

std::string NumberingMerge::AddReceivingList(
    const std::string& receivingId, const std::function<std::map<std::string, std::string>(pugi::xml_node)>& startsOf)
{
    const xml::WordXml names(targetRoot_);
    pugi::xml_node list, abstract;
    // The search does not stop at a match, so with duplicate ids the last one counts.
    for (pugi::xml_node child : targetRoot_.children())
        if (names.Is(child, "num") && names.Value(child, "numId") == receivingId)
            list = child;
    const std::optional<std::string> abstractId = names.ChildVal(list, "abstractNumId");
    for (pugi::xml_node child : targetRoot_.children())
        if (abstractId && names.Is(child, "abstractNum") && names.Value(child, "abstractNumId") == abstractId)
            abstract = child;
    // Leaves before the counter moves, so a failed lookup uses up no list id.
    if (!abstract)
        return {};
    const std::string id = std::to_string(nextList_++);
    // Built in the separate document with the receiving part's prefix and final ids. It needs no
    // pass through Rewrite, and the receiving root stays unchanged until Commit.
    pugi::xml_node added = restarted_.append_child(names.Name("num").c_str());
    names.SetValue(added, "numId", id);
    names.SetChildVal(added, "abstractNumId", *abstractId);
    for (const auto& [level, start] : startsOf(abstract)) {
        pugi::xml_node override = names.Append(added, "lvlOverride");
        names.SetValue(override, "ilvl", level);
        names.SetChildVal(override, "startOverride", start);
    }
    return id;
}

std::string NumberingMerge::MapAbstract(const std::string& sourceId)
{
    return MapDefinition(sourceId, sourceAbstracts_, nextAbstract_, abstractIds_, abstracts_);
}

std::string NumberingMerge::MapPictureBullet(const std::string& sourceId)
{
    return MapDefinition(sourceId, sourceBullets_, nextBullet_, bulletIds_, bullets_);
}

// Shared by abstract definitions and picture bullets; the caller passes the matching index,
// counter, id map and copy list. Two source lists over one definition get the same new id and
// share one copy.
std::string NumberingMerge::MapDefinition(const std::string& sourceId, const std::map<std::string, pugi::xml_node>& source,
                                          int& next, std::map<std::string, std::string>& ids,
                                          std::vector<pugi::xml_node>& copies)
{
    if (const auto done = ids.find(sourceId); done != ids.end())
        return done->second;
    const std::string id = std::to_string(next++);
    ids.emplace(sourceId, id);
    // An id the source does not define still gets a new number, but there is nothing to copy for
    // it.
    if (const auto definition = source.find(sourceId); definition != source.end())
        copies.push_back(definition->second);
    return id;
}

// The counter wraps to 0 after FFFFFFFF has been handed out, and 0 is skipped in favour of 1.
std::string NumberingMerge::NewNsid()
{
    // The next after the receiving document's own: the same documents merge to the same bytes.
    if (nextNsid_ == 0)
        nextNsid_ = 1;
    // Eight hexadecimal digits and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", nextNsid_++);
    return text;
}

void NumberingMerge::Rewrite(ContentRewriter& rewriter, const std::set<std::string>& receivingStyles)
{
    const std::string val = Qualified("val");
    const std::string levelName = Qualified("lvl");
    // The three loops must keep this order: mapping the lists fills abstracts_, and mapping the
    // levels' bullets fills bullets_. A list noted by MapList after this loop would be committed
    // with its source id.
    for (pugi::xml_node list : lists_) {
        pugi::xml_attribute id = list.attribute(Qualified("numId").c_str());
        // The attribute still holds the source id, which is the key of the map. A second Rewrite
        // would look up an id that has already been replaced.
        id.set_value(listIds_.at(id.value()).c_str());
        rewriter.Rewrite(list);
        pugi::xml_attribute abstract = list.child(Qualified("abstractNumId").c_str()).attribute(val.c_str());
        abstract.set_value(MapAbstract(abstract.value()).c_str());
    }
    for (pugi::xml_node abstract : abstracts_) {
        pugi::xml_attribute id = abstract.attribute(Qualified("abstractNumId").c_str());
        id.set_value(abstractIds_.at(id.value()).c_str());
        // Levels that name a style the receiving document keeps would link that style to
        // this list as well: the style's own definition decides, so the link goes.
        for (pugi::xml_node level : abstract.children(levelName.c_str())) {
            // Done before the rewriter touches the definition, while pStyle still holds the source
            // style id that receivingStyles is expressed in.
            pugi::xml_node style = level.child(Qualified("pStyle").c_str());
            if (style && receivingStyles.contains(style.attribute(val.c_str()).value()))
                level.remove_child(style);
        }
        rewriter.Rewrite(abstract);
        if (pugi::xml_node nsid = abstract.child(Qualified("nsid").c_str()))
            nsid.attribute(val.c_str()).set_value(NewNsid().c_str());
        for (pugi::xml_node level : abstract.children(levelName.c_str()))
            if (pugi::xml_node bullet = level.child(Qualified("lvlPicBulletId").c_str()))
                bullet.attribute(val.c_str()).set_value(MapPictureBullet(bullet.attribute(val.c_str()).value()).c_str());
    }
    for (pugi::xml_node bullet : bullets_) {
        pugi::xml_attribute id = bullet.attribute(Qualified("numPicBulletId").c_str());
        id.set_value(bulletIds_.at(id.value()).c_str());
        rewriter.Rewrite(bullet);
    }
}

void NumberingMerge::Commit(pugi::xml_node targetRoot) const
{
    // The schema's order: picture bullets, abstract definitions, lists, then the rest.
    const xml::WordXml names(targetRoot);
    pugi::xml_node lastBullet, lastAbstract, lastList;
    for (pugi::xml_node child : targetRoot.children()) {
        const std::string_view local = names.LocalName(child);
        if (local == "numPicBullet")
            lastBullet = child;
        else if (local == "abstractNum")
            lastAbstract = child;
        else if (local == "num")
            lastList = child;
    }
    // With nothing to insert after, the node goes to the front of the root. Each caller stores the
    // returned node as the new last one, which keeps copies in the order they were noted.
    auto insertAfter = [&](pugi::xml_node after, pugi::xml_node node) {
        return after ? targetRoot.insert_copy_after(node, after) : targetRoot.prepend_copy(node);
    };
    for (pugi::xml_node bullet : bullets_)
        lastBullet = insertAfter(lastBullet, bullet);
    // Falls back only after the bullets are in, so that lastBullet is the last of the new ones. If
    // there are no bullets either, the first definition is placed at the front, ahead of any
    // existing lists.
    if (!lastAbstract)
        lastAbstract = lastBullet;
    for (pugi::xml_node abstract : abstracts_)
        lastAbstract = insertAfter(lastAbstract, abstract);
    if (!lastList)
        lastList = lastAbstract;
    for (pugi::xml_node list : lists_)
        lastList = insertAfter(lastList, list);
    // These already carry receiving ids, so they are copied as they stand, after the lists taken
    // from the source.
    for (pugi::xml_node list : restarted_.children())
        lastList = insertAfter(lastList, list);
}

}  // namespace praxel::wordproc::merge
