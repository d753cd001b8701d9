/*
 * Builds the title nodes of a split document as a chain: each entry points to the one it was added
 * under, and a later heading climbs those links to find its parent.
 */
#include "ui/Biaoticontent.h"

#include "foundation/Kxcbfunc.h"
#include "store/Librarytreefile.h"
#include "store/Treenodes.h"

namespace praxel {

namespace {

// Longer headings are cut: a title is a name in the tree, not a paragraph.
constexpr int kTitleLength = 150;

}  // namespace

TBiaoTiContent::TBiaoTiContent(TTreeNodes& nodes, TTreeNode* node) : Node(node), Nodes(&nodes)
{
}

TBiaoTiContent::TBiaoTiContent(TTreeNodes& nodes, TTreeNode* node, int level, TBiaoTiContent* parent)
    : Node(node), Nodes(&nodes), Level(level), Parent(parent)
{
}

std::unique_ptr<TBiaoTiContent> TBiaoTiContent::AddChild(int level, const QString& text)
{
    if (Level >= level)
        return nullptr;
    TTreeNode* title = Nodes->AddChild(Node, SubStr(TrimNodeText(text), 1, kTitleLength));
    return std::unique_ptr<TBiaoTiContent>(new TBiaoTiContent(*Nodes, title, level, this));
}

std::unique_ptr<TBiaoTiContent> TBiaoTiContent::AddBiaoti(int level, const QString& text)
{
    // Asked of a level 3 entry below levels 1 and 2, a new level 2 heading passes 3 and 2 and
    // lands under 1.
    for (TBiaoTiContent* entry = this; entry; entry = entry->Parent) {
        if (entry->Level < level)
            return entry->AddChild(level, text);
    }
    return nullptr;
}

}  // namespace praxel
