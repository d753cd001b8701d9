#include "wordproc/merge/RangeCopy.h"

#include "wordproc/merge/InsertDocument.h"
#include "wordproc/model/Editing.h"

#include <algorithm>

namespace praxel::wordproc::merge {

namespace {

// The copies live in memory only, read back at once: compressing their text
// parts would cost more than the copy itself on a long document.
constexpr Package::Compression kInMemory = Package::Compression::Store;

// The child of the story's root that holds node.
pugi::xml_node TopBlock(pugi::xml_node root, pugi::xml_node node)
{
    while (node && node.parent() != root)
        node = node.parent();
    return node;
}

// The block that starts at position, when position is where a paragraph outside tables begins.
pugi::xml_node BlockStartingAt(model::Story& story, int position)
{
    const model::Story::Location location = story.Locate(position);
    const model::StoryUnit& unit = story.Unit(location.unit);
    if (location.offset != 0 || unit.table || unit.kind != model::StoryUnit::Kind::Paragraph)
        return {};
    return TopBlock(story.Root(), unit.node);
}

// Leaves out everything from end on. Whole paragraphs and tables go with their markup;
// a range ending inside a paragraph or a table loses the rest as a deletion would.
void TrimAfter(model::Story& story, int end)
{
    const xml::WordXml& names = story.Names();
    pugi::xml_node root = story.Root();
    pugi::xml_node first = BlockStartingAt(story, end);
    if (!first) {
        model::DeleteRange(story, end, story.Length());
        return;
    }
    const model::StoryEdit edit(story, end, story.Length(), model::StoryEdit::Blocks::TopLevel);
    for (pugi::xml_node block = first; block;) {
        pugi::xml_node next = block.next_sibling();
        if (!names.Is(block, "sectPr"))
            root.remove_child(block);
        block = next;
    }
    // The story ends in a paragraph, as every story does.
    pugi::xml_node last = names.Child(root, "sectPr") ? names.Child(root, "sectPr").previous_sibling() : root.last_child();
    while (last && !xml::IsElement(last))
        last = last.previous_sibling();
    if (!names.Is(last, "p"))
        names.InsertBefore(root, names.Child(root, "sectPr"), "p");
}

void TrimBefore(model::Story& story, int start)
{
    pugi::xml_node root = story.Root();
    pugi::xml_node first = BlockStartingAt(story, start);
    if (!first) {
        model::DeleteRange(story, 0, start);
        return;
    }
    const model::StoryEdit edit(story, 0, start, model::StoryEdit::Blocks::TopLevel);
    while (root.first_child() != first)
        root.remove_child(root.first_child());
}

}  // namespace

std::string CopyRange(model::Document& source, int start, int end)
{
    const std::shared_ptr<model::Document> copy =
        model::Document::FromPackage(Package::FromBytes(source.GetPackage().ToBytes(kInMemory)));
    model::Story& story = copy->Main();
    const int length = story.Length();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    // The end first, so that start keeps its place.
    if (end < length)
        TrimAfter(story, end);
    if (start > 0)
        TrimBefore(story, start);
    return copy->GetPackage().ToBytes(kInMemory);
}

int PasteRange(model::Document& target, int start, int end, const std::string& copy)
{
    const std::shared_ptr<model::Document> source = model::Document::FromPackage(Package::FromBytes(copy));
    return InsertDocument(target, start, end, *source);
}

}  // namespace praxel::wordproc::merge
