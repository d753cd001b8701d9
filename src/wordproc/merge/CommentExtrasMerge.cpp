/*
 * Chooses which entries about comments and their authors go over to the receiving document, and
 * gives them their new ids. The constructor reads what the receiving part already holds, Rewrite
 * changes the source entries in place and remembers those to copy, and Commit appends them. The
 * order across kinds matters: paragraphIds must be filled before Extended and Ids are rewritten,
 * and Ids fills the durableIds that Extensible looks up.
 */
#include "wordproc/merge/CommentExtrasMerge.h"

#include "wordproc/merge/ContentRewriter.h"
#include "wordproc/xml/Text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace praxel::wordproc::merge {

namespace {

using xml::AttributeByLocal;

// Maps the attribute through map; answers false when the attribute is there but unknown.
bool MapAttribute(pugi::xml_node node, const char* local, const std::map<std::string, std::string>& map)
{
    pugi::xml_attribute attribute = AttributeByLocal(node, local);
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
            people_.insert(AttributeByLocal(person, "author").value());
    if (kind_ == Kind::Ids && targetRoot)
        for (pugi::xml_node entry : targetRoot.children()) {
            // Ids are hexadecimal: after 0000001F the next one is 00000020. Taking the maximum
            // makes the order of the entries irrelevant.
            const std::uint32_t value = xml::Number<std::uint32_t>(AttributeByLocal(entry, "durableId").value(), 0, 16);
            nextDurable_ = std::max(nextDurable_, value + 1);
        }
}

std::string CommentExtrasMerge::NewDurableId()
{
    // The next after the receiving document's own (below 7FFFFFFF, as the format asks), so
    // that the same documents merge to the same bytes.
    if (nextDurable_ == 0 || nextDurable_ >= 0x7FFFFFFFu)
        nextDurable_ = 1;
    // Eight hexadecimal digits and the terminating null.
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
        // MapAttribute answers true for an attribute that is absent, so an entry without a paraId
        // has to be turned away separately.
        if (!AttributeByLocal(entry, "paraId") || !MapAttribute(entry, "paraId", maps.paragraphIds))
            return false;
        if (!MapAttribute(entry, "paraIdParent", maps.paragraphIds))
            entry.remove_attribute(AttributeByLocal(entry, "paraIdParent"));  // its parent stayed behind
        return true;
    case Kind::Ids: {
        pugi::xml_attribute durable = AttributeByLocal(entry, "durableId");
        if (!AttributeByLocal(entry, "paraId") || !MapAttribute(entry, "paraId", maps.paragraphIds) || !durable)
            return false;
        const std::string fresh = NewDurableId();
        // The old id is the key, so it must be read before set_value overwrites it.
        maps.durableIds[durable.value()] = fresh;
        durable.set_value(fresh.c_str());
        return true;
    }
    case Kind::Extensible:
        // An id that no Ids entry has mapped keeps its entry behind.
        return AttributeByLocal(entry, "durableId") && MapAttribute(entry, "durableId", maps.durableIds);
    case Kind::People:
        // The insertion succeeds just for an author not met before, which also drops repeats
        // within the source.
        return people_.insert(AttributeByLocal(entry, "author").value()).second;
    }
    return false;
}

// copies_ holds handles into the source tree, not copies, so that tree must still exist here.
void CommentExtrasMerge::Commit(pugi::xml_node targetRoot) const
{
    for (pugi::xml_node entry : copies_)
        targetRoot.append_copy(entry);
}

}  // namespace praxel::wordproc::merge
