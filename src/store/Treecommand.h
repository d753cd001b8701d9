#pragma once

// Operations on the nodes of a library's tree: moves that keep every title
// showing its level, deep copies of subtrees, and freeing a tree's node data.
// Holds no state: make one where it is needed.

namespace praxel {

class TTreeNode;
class TTreeNodes;

class TTreeCommand {
public:
    // Gives every descendant of node, each before its own children, the
    // images its new parent calls for; null does nothing.
    void UpdateSubtreeImages(TTreeNode* node);
    // Moves node before partner when node is partner's next sibling, else
    // partner before node; 1, or 0 without change when node is null or the
    // partner is a root (image 0 or 1).
    int SwapNodes(TTreeNode* node, TTreeNode* partner);
    // Moves node out of its parent to the place just before it and renumbers
    // the images there; 1, or 0 with a warning when a bid file, a document, a
    // top-level node or a child of a root cannot go up.
    int PromoteNode(TTreeNode* node);

    // Adds a copy of source with its whole subtree as the last child of
    // parent, which may lie in another tree. The copies share the source's
    // node data (the outline is such a working copy). Returns the copy, null
    // when either node is null.
    TTreeNode* CopySubtree(TTreeNode* parent, TTreeNode* source);
    // Destination takes the source's text, images and data and copies of its
    // children instead of its own (whose data is not freed: it may be shared).
    void ReplaceNode(TTreeNode* destination, TTreeNode* source);
    // Node is root or lies below it.
    bool IsInSubtree(const TTreeNode* root, const TTreeNode* node) const;
    // Releases the data of every node of the tree.
    void ClearNodeData(TTreeNodes& nodes);

private:
    void UpdateNodeImage(TTreeNode* node, const TTreeNode* parent);
};

}  // namespace praxel
