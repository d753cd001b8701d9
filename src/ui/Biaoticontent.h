#pragma once

// Where the titles of a document split by its headings go: each title made
// by the split, and the node the split started from, as a chain of entries
// up to that start. A new heading goes under the nearest earlier heading of a
// lower outline level, or under the start node when there is none.

#include <QString>

#include <memory>

namespace praxel {

class TTreeNode;
class TTreeNodes;

class TBiaoTiContent {
public:
    // The start entry: the node the split runs under, below every level.
    TBiaoTiContent(TTreeNodes& nodes, TTreeNode* node);

    // A title of that outline level with the heading's text (trimmed, its
    // first 150 characters) as the last child of this entry's node, and its
    // entry, which the caller keeps at least as long as the entries made
    // from it; null, nothing added, when this entry's level is not below level.
    std::unique_ptr<TBiaoTiContent> AddChild(int level, const QString& text);
    // AddChild on the nearest entry of this chain whose level is below
    // level; null when the chain ends first.
    std::unique_ptr<TBiaoTiContent> AddBiaoti(int level, const QString& text);

    TTreeNode* Node = nullptr;
    TTreeNodes* Nodes = nullptr;
    int Level = -1;
    TBiaoTiContent* Parent = nullptr;

private:
    TBiaoTiContent(TTreeNodes& nodes, TTreeNode* node, int level, TBiaoTiContent* parent);
};

}  // namespace praxel
