/*
 * Picks the source fonts whose case-folded names the receiving font table lacks, has them
 * rewritten within the source tree, and appends copies to the receiving root. The picked nodes
 * still belong to the source, which must live until Commit.
 */
#include "wordproc/merge/FontMerge.h"

#include "wordproc/merge/ContentRewriter.h"
#include "wordproc/xml/WordXml.h"

#include <QString>

#include <set>

namespace praxel::wordproc::merge {

namespace {

QString FontName(const xml::WordXml& names, pugi::xml_node font)
{
    return QString::fromUtf8(names.Value(font, "name").value_or("").c_str()).toCaseFolded();
}

}  // namespace

FontMerge::FontMerge(pugi::xml_node sourceRoot, pugi::xml_node targetRoot)
{
    if (!sourceRoot)
        return;
    std::set<QString> known;
    if (targetRoot) {
        const xml::WordXml names(targetRoot);
        const std::string element = names.Name("font");
        for (pugi::xml_node font : targetRoot.children(element.c_str()))
            known.insert(FontName(names, font));
    }
    const xml::WordXml names(sourceRoot);
    const std::string element = names.Name("font");
    // Insertion fails for a name already known, so a source listing both Arial and ARIAL yields
    // one copy. A font without a name counts under the empty name.
    for (pugi::xml_node font : sourceRoot.children(element.c_str()))
        if (known.insert(FontName(names, font)).second)
            copies_.push_back(font);
}

void FontMerge::Rewrite(ContentRewriter& rewriter)
{
    for (pugi::xml_node font : copies_)
        rewriter.Rewrite(font);
}

void FontMerge::Commit(pugi::xml_node targetRoot) const
{
    for (pugi::xml_node font : copies_)
        targetRoot.append_copy(font);
}

}  // namespace praxel::wordproc::merge
