#include "store/Treecommand.h"

#include "store/Nodekind.h"
#include "store/Treenodes.h"

namespace praxel {

namespace {

bool IsTitleImage(int image)
{
    return image >= FirstTitleImage && image <= LastTitleImage;
}

}  // namespace

// Documents never change and a recycle bin keeps its image wherever it is.
// Under a bid file a node becomes a level-1 title, under a title one level
// deeper (below level nine the deep title image), under a root or folder a
// title or bid file becomes a bid file and a folder or root a folder.
void TTreeCommand::UpdateNodeImage(TTreeNode* node, const TTreeNode* parent)
{
    const int image = node->ImageIndex();
    if (image == DocumentImage || image == RecycleBinImage)
        return;
    const int above = parent->ImageIndex();
    if (above == BidFileImage) {
        node->SetImages(FirstTitleImage, FirstTitleImage);
    } else if (IsTitleImage(above) || above == DeepTitleImage) {
        const int deeper = above == DeepTitleImage ? DeepTitleImage : above + 1;
        node->SetImages(deeper, deeper);
    } else if (above == RootImage || above == FolderImage) {
        if (image == BidFileImage || IsTitleImage(image))
            node->SetImages(BidFileImage, BidFileSelected);
        else if (image == FolderImage || image == RootImage)
            node->SetImages(FolderImage, FolderSelected);
    }
}

void TTreeCommand::UpdateSubtreeImages(TTreeNode* node)
{
    if (!node)
        return;
    for (int i = 0; i < node->Count(); ++i) {
        TTreeNode* child = node->Item(i);
        UpdateNodeImage(child, node);
        UpdateSubtreeImages(child);
    }
}

int TTreeCommand::SwapNodes(TTreeNode* node, TTreeNode* partner)
{
    if (!node || !partner || partner->ImageIndex() == RootImage || partner->ImageIndex() == OutlineRootImage)
        return 0;
    const bool expanded = partner->Expanded();
    TTreeNodes* nodes = partner->Owner();
    if (partner->GetNextSibling() == node)
        nodes->MoveBefore(node, partner);
    else
        nodes->MoveBefore(partner, node);
    partner->SetExpanded(expanded);
    return 1;
}

}  // namespace praxel
