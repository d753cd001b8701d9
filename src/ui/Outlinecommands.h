#pragma once

// The commands of the outline: the open bid file's working copy under the
// fixed root "编辑", with its own copy of the recycle bin. Every change made
// here is copied back into the file tree's bid-file node (and its bin), and
// then the library's tree file is written.

#include <QObject>

class QTreeView;

namespace praxel {

class TPraxelmainfm;
class TTreeNode;

class TOutlineCommands : public QObject {
    Q_OBJECT

public:
    explicit TOutlineCommands(TPraxelmainfm& window);

    // Opens a file-tree bid-file node as the outline; anything else is ignored.
    void OpenBookInEditTree(TTreeNode* bookNode);
    // Replaces the tree's recycle bin by a copy of bin, or removes it when
    // bin is null. Node data is shared, never freed here.
    void CopyRecycleToTree(QTreeView* tree, TTreeNode* bin);
    // A new document under or beside node, entering edit mode.
    void AddDocNode(QTreeView* tree, TTreeNode* node);
    // Copies the outline's bid file back into the file tree (and the bin when
    // the change moved nodes into or out of it), then writes the tree file.
    void CopyOutlineBack(bool binChanged = false);

    // The fixed root "编辑" and the working copy of the open bid file below
    // it (null when none is open).
    TTreeNode* OutlineRoot() const;
    TTreeNode* OutlineBook() const;

private:
    // The file tree's recycle bin becomes a copy of the outline's (made when
    // missing, removed when the outline has none).
    void CopyBinBack();

    TPraxelmainfm& window_;
};

}  // namespace praxel
