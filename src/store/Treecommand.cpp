#include "store/Treecommand.h"

#include "foundation/Services.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"

#include <vector>

namespace praxel {

namespace {

bool IsTitleImage(int image)
{
    return image >= FirstTitleImage && image <= LastTitleImage;
}

// What a copy takes of a subtree, read in full before the first node is
// added, so that a copy into the source's own subtree (or a replace of a node
// by one of its descendants) copies the subtree as it was.
struct TSubtreeCopy {
    QString text;
    int image = 0;
    int selected = 0;
    std::shared_ptr<TTreeNodeData> data;
    std::vector<TSubtreeCopy> children;
};

TSubtreeCopy TakeSubtree(const TTreeNode* node)
{
    TSubtreeCopy copy{node->Text(), node->ImageIndex(), node->SelectedIndex(), node->Data(), {}};
    copy.children.reserve(static_cast<size_t>(node->Count()));
    for (int i = 0; i < node->Count(); ++i)
        copy.children.push_back(TakeSubtree(node->Item(i)));
    return copy;
}

// The images go first: the data then stays the shared object it is.
void TakeOver(TTreeNode* node, const TSubtreeCopy& copy)
{
    node->SetText(copy.text);
    node->SetImages(copy.image, copy.selected);
    node->SetData(copy.data);
}

TTreeNode* AddSubtree(TTreeNode* parent, const TSubtreeCopy& copy)
{
    TTreeNode* added = parent->Owner()->AddChild(parent, copy.text);
    TakeOver(added, copy);
    for (const TSubtreeCopy& child : copy.children)
        AddSubtree(added, child);
    return added;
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

int TTreeCommand::PromoteNode(TTreeNode* node)
{
    if (!node)
        return 0;
    TTreeNode* parent = node->Parent();
    const int kind = GetNodeKind(node);
    const int parentKind = parent ? GetNodeKind(parent) : NodeKindOther;
    if (kind == NodeKindBiaoshu || kind == NodeKindDoc || !parent || parentKind == NodeKindRoot ||
        parentKind == NodeKindOutlineRoot) {
        Services().ShowMessage({QStringLiteral("该节点不能升级！"), QStringLiteral("警告"), TMessageIcon::Warning,
                          TMessageOwner::Application});
        return 0;
    }
    SwapNodes(parent, node);
    UpdateSubtreeImages(node->Parent());
    return 1;
}

TTreeNode* TTreeCommand::CopySubtree(TTreeNode* parent, TTreeNode* source)
{
    if (!parent || !source)
        return nullptr;
    return AddSubtree(parent, TakeSubtree(source));
}

void TTreeCommand::ReplaceNode(TTreeNode* destination, TTreeNode* source)
{
    if (!destination || !source)
        return;
    const TSubtreeCopy copy = TakeSubtree(source);
    TTreeNodes* nodes = destination->Owner();
    nodes->BeginUpdate();
    TakeOver(destination, copy);
    nodes->RemoveChildren(destination);
    for (const TSubtreeCopy& child : copy.children)
        AddSubtree(destination, child);
    nodes->EndUpdate();
}

bool TTreeCommand::IsInSubtree(const TTreeNode* root, const TTreeNode* node) const
{
    return root && node && (root == node || node->HasAsParent(root));
}

void TTreeCommand::ClearNodeData(TTreeNodes& nodes)
{
    nodes.ForEach([](TTreeNode* node) {
        FreeNodeData(node);
        node->SetData(nullptr);
    });
}

}  // namespace praxel
