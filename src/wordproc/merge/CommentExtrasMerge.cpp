#include "wordproc/merge/CommentExtrasMerge.h"

#include "wordproc/merge/ContentRewriter.h"


#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace praxel::wordproc::merge {

namespace {

const char* LocalName(const char* qualified)
{
    const char* colon = std::strchr(qualified, ':');
    return colon ? colon + 1 : qualified;
}

// The attribute of node with that local name, whatever its prefix.
pugi::xml_attribute LocalAttribute(pugi::xml_node node, const char* local)
{
    for (pugi::xml_attribute attribute : node.attributes())
        if (std::strcmp(LocalName(attribute.name()), local) == 0)
            return attribute;
    return {};
}

// Maps the attribute through map; answers false when the attribute is there but unknown.
bool MapAttribute(pugi::xml_node node, const char* local, const std::map<std::string, std::string>& map)
{
    pugi::xml_attribute attribute = LocalAttribute(node, local);
    if (!attribute)
        return true;
    const auto found = map.find(attribute.value());
    if (found == map.end())
        return false;
    attribute.set_value(found->second.c_str());
    return true;
}

}  // namespace

CommentExtrasMerge::CommentExtrasMerge(Kind kind, pugi::xml_node sourceRoot, pugi::xml_node targetRoot)
    : kind_(kind), sourceRoot_(sourceRoot)
{
    if (kind_ == Kind::People && targetRoot)
        for (pugi::xml_node person : targetRoot.children())
            people_.insert(LocalAttribute(person, "author").value());
    if (kind_ == Kind::Ids && targetRoot)
        for (pugi::xml_node entry : targetRoot.children()) {
            const char* durable = LocalAttribute(entry, "durableId").value();
            std::uint32_t value = 0;
            std::from_chars(durable, durable + std::strlen(durable), value, 16);
            nextDurable_ = std::max(nextDurable_, value + 1);
        }
}

std::string CommentExtrasMerge::NewDurableId()
{
    // The next after the receiving document's own (below 7FFFFFFF, as the format asks), so
    // that the same documents merge to the same bytes.
    if (nextDurable_ == 0 || nextDurable_ >= 0x7FFFFFFFu)
        nextDurable_ = 1;
    char text[9];
    std::snprintf(text, sizeof text, "%08X", nextDurable_++);
    return text;
}

void CommentExtrasMerge::Rewrite(IdMaps& maps)
{
    for (pugi::xml_node entry : sourceRoot_.children())
        if (entry.type() == pugi::node_element && RewriteEntry(entry, maps))
            copies_.push_back(entry);
}

bool CommentExtrasMerge::RewriteEntry(pugi::xml_node entry, IdMaps& maps)
{
    switch (kind_) {
    case Kind::Extended:
        if (!LocalAttribute(entry, "paraId") || !MapAttribute(entry, "paraId", maps.paragraphIds))
            return false;
        if (!MapAttribute(entry, "paraIdParent", maps.paragraphIds))
            entry.remove_attribute(LocalAttribute(entry, "paraIdParent"));  // its parent stayed behind
        return true;
    case Kind::Ids: {
        pugi::xml_attribute durable = LocalAttribute(entry, "durableId");
        if (!LocalAttribute(entry, "paraId") || !MapAttribute(entry, "paraId", maps.paragraphIds) || !durable)
            return false;
        const std::string fresh = NewDurableId();
        maps.durableIds[durable.value()] = fresh;
        durable.set_value(fresh.c_str());
        return true;
    }
    case Kind::Extensible:
        return LocalAttribute(entry, "durableId") && MapAttribute(entry, "durableId", maps.durableIds);
    case Kind::People:
        return people_.insert(LocalAttribute(entry, "author").value()).second;
    }
    return false;
}

void CommentExtrasMerge::Commit(pugi::xml_node targetRoot) const
{
    for (pugi::xml_node entry : copies_)
        targetRoot.append_copy(entry);
}

}  // namespace praxel::wordproc::merge
