#include "ui/Findnode.h"

#include "store/Treenodes.h"

namespace praxel {

namespace {

// The node after node in tree order, or null at the end of the tree.
TTreeNode* NextInTreeOrder(TTreeNode* node)
{
    if (TTreeNode* child = node->GetFirstChild())
        return child;
    for (TTreeNode* up = node; up; up = up->Parent())
        if (TTreeNode* sibling = up->GetNextSibling())
            return sibling;
    return nullptr;
}

}  // namespace

TTreeNode* FindNextNode(TTreeNode* start, const QString& text)
{
    if (!start || text.isEmpty())
        return nullptr;
    for (TTreeNode* node = NextInTreeOrder(start); node; node = NextInTreeOrder(node))
        if (node->Text().contains(text, Qt::CaseSensitive))
            return node;
    return nullptr;
}

}  // namespace praxel
