#pragma once

// Operations on the nodes of a library's tree that keep every title showing
// its level after a move. Holds no state: make one where it is needed.

namespace praxel {

class TTreeNode;

class TTreeCommand {
public:
    // Gives every descendant of node, each before its own children, the
    // images its new parent calls for; null does nothing.
    void UpdateSubtreeImages(TTreeNode* node);
    // Moves node before partner when node is partner's next sibling, else
    // partner before node; 1, or 0 without change when node is null or the
    // partner is a root (image 0 or 1).
    int SwapNodes(TTreeNode* node, TTreeNode* partner);

private:
    void UpdateNodeImage(TTreeNode* node, const TTreeNode* parent);
};

}  // namespace praxel
