// Library tree files of every layout, and subtree files (one NODE): whatever
// the reader keeps of a file is written again in the current layout, and that
// must read back whole and write the same bytes once more. An input whose
// first byte is odd is a recipe: a tree (nodes of every kind, document ids
// and rights at their edges) written by the program's own writer and then
// damaged in a few places, so that the reader's checks deep inside a
// well-formed file are reached.

#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Librarytreefile.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "support/FuzzSupport.h"
#include "support/Recipe.h"

#include <array>
#include <memory>

using namespace praxel;

namespace {

std::string Write(TTreeNodes& nodes)
{
    TRecordWriter out;
    TTreeFileWriter(out, {}).WriteTree(nodes);
    return out.Bytes();
}

void CheckWrittenReadsBack(TTreeNodes& nodes)
{
    const std::string written = Write(nodes);
    TTreeNodes again;
    TTreeFileReader reader(written, {});
    fuzz::Require(reader.ReadTree(again) == TTreeFileLayout::Binary, "a written tree is binary");
    fuzz::Require(!reader.Damaged(), "a written tree reads back whole");
    fuzz::Require(again.Count() == nodes.Count(), "a written tree keeps its nodes");
    fuzz::Require(Write(again) == written, "a written tree writes the same again");
}

std::vector<TPopeDom> Rights(fuzz::TRecipe& recipe)
{
    std::vector<TPopeDom> rights(recipe.Byte() % 4);
    for (TPopeDom& right : rights)
        right.Set(static_cast<int32_t>(recipe.Id()), recipe.Byte() % 4 - 1);
    return rights;
}

void GiveData(TTreeNode* node, int image, fuzz::TRecipe& recipe)
{
    if (image == DocumentImage) {
        auto doc = std::make_shared<Tiddoc>(nullptr, static_cast<int32_t>(recipe.Id()));
        doc->SetProtection(recipe.Byte() % 4 - 1, QString::fromUtf8(recipe.Piece(8)));
        node->SetData(doc);
    } else if (image == BidFileImage) {
        auto bid = std::make_shared<TIdBiaoshu>(Rights(recipe));
        bid->MarcoNo = static_cast<int32_t>(recipe.Id());
        node->SetData(bid);
    } else if (recipe.Byte() % 2 == 0) {
        node->SetData(std::make_shared<TIdMulu>(Rights(recipe)));
    }
}

// A tree of up to 64 nodes: each step adds a node below, beside or above
// the last one.
std::string WrittenTree(fuzz::TRecipe& recipe)
{
    static constexpr std::array images{RootImage, OutlineRootImage, BidFileImage, DocumentImage, FolderImage,
                                       FirstTitleImage, LastTitleImage, DeepTitleImage, RecycleBinImage, 3};
    TTreeNodes tree;
    TTreeNode* last = nullptr;
    for (int count = 0; count < 64 && !recipe.Done(); ++count) {
        const std::uint8_t step = recipe.Byte();
        TTreeNode* parent = last == nullptr ? nullptr : step % 3 == 0 ? last : step % 3 == 1 ? last->Parent() : nullptr;
        if (step % 3 == 2 && last != nullptr && last->Parent() != nullptr)
            parent = last->Parent()->Parent();
        const int image = images[(step / 3) % images.size()];
        last = parent ? tree.AddChild(parent, QString::fromUtf8(recipe.Piece(12))) : tree.Add(QString::fromUtf8(recipe.Piece(12)));
        last->SetImages(image, image + 1);
        GiveData(last, image, recipe);
    }
    TRecordWriter out;
    TTreeFileWriter(out, {}).WriteTree(tree);
    return out.Bytes();
}

// The written tree with a few bytes changed and perhaps cut short.
std::string Damaged(std::string bytes, fuzz::TRecipe& recipe)
{
    for (int edits = recipe.Byte() % 4; edits > 0 && !bytes.empty(); --edits) {
        const std::size_t at = static_cast<std::uint32_t>(recipe.Int32()) % bytes.size();
        bytes[at] = static_cast<char>(recipe.Byte());
    }
    if (recipe.Byte() % 4 == 0 && !bytes.empty())
        bytes.resize(static_cast<std::uint32_t>(recipe.Int32()) % bytes.size());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::TRecipe recipe(fuzz::Input(data, size));
    std::string built;
    if (recipe.Byte() % 2 == 1) {
        fuzz::TRecipe damage(recipe.Piece(24));
        built = Damaged(WrittenTree(recipe), damage);
    }
    const std::string_view bytes = built.empty() ? fuzz::Input(data, size) : std::string_view(built);
    TTreeNodes tree;
    TTreeFileReader(bytes, {}).ReadTree(tree);
    CheckWrittenReadsBack(tree);

    TTreeNodes subtree;
    TTreeNode* top = subtree.Add(QString());
    TTreeFileReader(bytes, {}).ReadNode(top);
    CheckWrittenReadsBack(subtree);
    return 0;
}
