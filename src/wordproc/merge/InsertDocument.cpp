#include "wordproc/merge/InsertDocument.h"

#include "wordproc/model/Editing.h"

#include <algorithm>
#include <stdexcept>

namespace praxel::wordproc::merge {

int InsertDocument(model::Document& target, int position, const QString& path)
{
    // Read everything first: a damaged source leaves the target untouched.
    const std::shared_ptr<model::Document> source = model::Document::Open(path);
    return InsertDocument(target, position, *source);
}

int InsertDocument(model::Document& target, int position, model::Document& source)
{
    model::Story& from = source.Main();
    const xml::WordXml& sourceNames = from.Names();

    model::Story& story = target.Main();
    const xml::WordXml& names = story.Names();
    position = std::clamp(position, 0, story.Length() - 1);
    if (story.Locate(position).unit < story.Units().size() && story.Units()[story.Locate(position).unit].table)
        throw std::runtime_error("A document cannot be inserted inside a table.");

    pugi::xml_node before = model::SplitParagraphAt(story, position);
    pugi::xml_node parent = before.parent();
    for (pugi::xml_node block : from.Root().children()) {
        const std::string_view local = sourceNames.LocalName(block);
        if (local != "p" && local != "tbl")
            continue;
        pugi::xml_node copy = parent.insert_copy_before(block, before);
        copy.set_name(names.Name(local).c_str());
    }
    story.Reindex();
    target.Changed();
    return story.UnitStart(story.UnitOf(before));
}

}  // namespace praxel::wordproc::merge
