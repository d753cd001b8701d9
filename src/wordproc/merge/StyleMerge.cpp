/*
 * Settles for each style of an inserted document that has an id whether a style of the receiving
 * document stands in for it or a copy goes in. The constructor builds the id map and picks the
 * nodes to copy, rewriting changes those nodes in place in the source tree, and committing appends
 * copies of them. Rewriting therefore comes before committing, and the source tree must stay alive
 * until then, as only node handles are kept.
 */
#include "wordproc/merge/StyleMerge.h"

#include "wordproc/merge/ContentRewriter.h"
#include "wordproc/xml/Text.h"
#include "wordproc/xml/WordXml.h"

#include <QString>

namespace praxel::wordproc::merge {

namespace {

QString Key(const std::string& text)
{
    return QString::fromUtf8(text.c_str()).toCaseFolded();
}

// The name a style is known by: its w:name, or its id when it has none.
std::string StyleName(const xml::WordXml& names, pugi::xml_node style)
{
    return names.ChildVal(style, "name").value_or(names.Value(style, "styleId").value_or(""));
}

}  // namespace

StyleMerge::StyleMerge(pugi::xml_node sourceRoot, pugi::xml_node targetRoot)
{
    std::map<QString, std::string> targetByName;
    std::set<QString> usedIds;
    if (targetRoot) {
        const xml::WordXml names(targetRoot);
        const std::string element = names.Name("style");
        for (pugi::xml_node style : targetRoot.children(element.c_str())) {
            const std::string id = names.Value(style, "styleId").value_or("");
            // When several receiving styles share a name apart from case, emplace keeps the id of
            // the first.
            targetByName.emplace(Key(StyleName(names, style)), id);
            usedIds.insert(Key(id));
            if (xml::IsOn(names.Value(style, "default").value_or("")))
                targetDefaults_.insert(names.Value(style, "type").value_or(""));
        }
    }
    if (!sourceRoot)
        return;
    const xml::WordXml names(sourceRoot);
    sourceStyleId_ = names.Name("styleId");
    sourceDefault_ = names.Name("default");
    sourceType_ = names.Name("type");
    const std::string element = names.Name("style");
    for (pugi::xml_node style : sourceRoot.children(element.c_str())) {
        const std::string id = names.Value(style, "styleId").value_or("");
        // Content refers to styles by id, so one without an id is left out; of several with the
        // same id the first counts.
        if (id.empty() || ids_.contains(id))
            continue;
        const auto same = targetByName.find(Key(StyleName(names, style)));
        if (same != targetByName.end()) {
            ids_.emplace(id, same->second);
            receiving_.insert(id);
            continue;
        }
        // If Quote is taken, Quote1 is tried, then Quote2. Ids given to earlier copies count as
        // taken, and ids differing only in case clash.
        std::string newId = id;
        for (int number = 1; usedIds.contains(Key(newId)); ++number)
            newId = id + std::to_string(number);
        usedIds.insert(Key(newId));
        ids_.emplace(id, newId);
        copies_.push_back(style);
    }
}

void StyleMerge::Rewrite(ContentRewriter& rewriter)
{
    for (pugi::xml_node style : copies_) {
        pugi::xml_attribute id = style.attribute(sourceStyleId_.c_str());
        // Read before the rewriting, while the attribute still holds the source id that the map is
        // keyed by.
        const std::string newId = ids_.at(id.value());
        rewriter.Rewrite(style);
        id.set_value(newId.c_str());
        // The receiving document keeps its own default styles; one it lacks comes along.
        pugi::xml_attribute isDefault = style.attribute(sourceDefault_.c_str());
        const std::string type = style.attribute(sourceType_.c_str()).value();
        // Recording the type below makes a second copied default of that type lose its flag, so
        // copying adds at most one default per type.
        if (targetDefaults_.contains(type))
            style.remove_attribute(isDefault);
        else if (xml::IsOn(isDefault.value()))
            targetDefaults_.insert(type);
    }
}

void StyleMerge::Commit(pugi::xml_node targetRoot) const
{
    for (pugi::xml_node style : copies_)
        targetRoot.append_copy(style);
}

}  // namespace praxel::wordproc::merge
