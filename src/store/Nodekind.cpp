/*
 * Derives a node's kind from its image index and makes the node's attached data agree with that
 * kind. The predicates and both data functions go through GetNodeKind, so a changed image changes
 * their answers at once. The data is not adjusted by itself: FitNodeDataToKind has to run after
 * the image is set.
 */
#include "store/Nodekind.h"

#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Treenodes.h"

namespace praxel {

int GetImageKind(int image)
{
    switch (image) {
    case DocumentImage: return NodeKindDoc;
    case BidFileImage: return NodeKindBiaoshu;
    case FolderImage: return NodeKindFolder;
    case RecycleBinImage: return NodeKindRecycleBin;
    case RootImage: return NodeKindRoot;
    case OutlineRootImage: return NodeKindOutlineRoot;
    // Image 14 is a title; 22 is past the range and becomes NodeKindOther.
    default: return image >= FirstTitleImage && image <= LastTitleImage ? NodeKindTitle : NodeKindOther;
    }
}

int GetNodeKind(const TTreeNode* node)
{
    return GetImageKind(node->ImageIndex());
}

bool IsDocNode(const TTreeNode* node)
{
    return GetNodeKind(node) == NodeKindDoc;
}

bool IsBiaoshuNode(const TTreeNode* node)
{
    return GetNodeKind(node) == NodeKindBiaoshu;
}

bool IsMuluNode(const TTreeNode* node)
{
    const int kind = GetNodeKind(node);
    return kind == NodeKindTitle || kind == NodeKindFolder;
}

void FreeNodeData(TTreeNode* node)
{
    const int kind = GetNodeKind(node);
    // Relies on the enum's numbering: document, title, bid file and folder are 0 to 3, so a kind
    // inserted among them would lose its data here too.
    if (kind >= NodeKindDoc && kind <= NodeKindFolder)
        node->SetData(nullptr);
}

void FitNodeDataToKind(TTreeNode* node)
{
    TTreeNodeData* data = node->Data().get();
    if (!data)
        return;
    const bool isDoc = dynamic_cast<Tiddoc*>(data) != nullptr;
    auto* rights = dynamic_cast<TIdMulu*>(data);
    auto* bid = dynamic_cast<TIdBiaoshu*>(data);
    switch (GetNodeKind(node)) {
    case NodeKindDoc:
        if (!isDoc)
            node->SetData(nullptr);
        return;
    case NodeKindBiaoshu:
        // Document data carries no rights to take over, so it is dropped, not converted.
        if (isDoc || !rights)
            node->SetData(nullptr);
        else if (!bid)
            node->SetData(std::make_shared<TIdBiaoshu>(rights->PopeDomList));
        // The new object is built from the old list before SetData replaces the data that rights
        // points to.
        return;
    default:
        if (isDoc || !rights)
            node->SetData(nullptr);
        else if (bid)
            node->SetData(std::make_shared<TIdMulu>(bid->PopeDomList));
        return;
    }
}

}  // namespace praxel
