#pragma once

// Helpers the commands of the file tree and of the outline share: where a
// node lies, the recycle bin of a tree, and the tree's own shortcuts for its
// popup's commands.

#include <QKeySequence>
#include <QObject>

#include <functional>

class QEvent;
class QMenu;
class QTreeView;
class QWidget;

namespace praxel {

class TTreeNode;
class TTreeNodes;

// Node is root or lies below it; false for no node.
bool IsNodeInTree(const TTreeNode* root, const TTreeNode* node);
// The tree's recycle bin: its first node of that kind in tree order.
TTreeNode* FindRecycleNode(TTreeNodes& nodes);
// The recycle bin "回收站", added as the last top-level node when missing.
TTreeNode* EnsureRecycleNode(TTreeNodes& nodes);

// Qt ignores the shortcuts of hidden actions, and a popup hides the items
// that do not fit the node it opened on. The tree therefore carries the
// shortcuts itself: the popup's actions are taken off the tree, and each
// shortcut runs its command while the focus is in the tree (not in a label
// being edited); the commands check their own preconditions.
void DetachPopupShortcuts(QMenu* popup, QWidget* tree);
void AddTreeShortcut(QWidget* tree, const QKeySequence& keys, QObject* receiver, std::function<void()> handler);

// Drag and drop onto a tree, decided by its commands: a drag that enters
// from the tree itself first records its dragged node (start), each position
// is accepted or refused by accept, and a drop runs drop. The tree's nodes
// are moved by the commands, never by Qt's own drop. Lives as long as the
// tree.
class TTreeDrops : public QObject {
public:
    using TStart = std::function<void()>;
    using TAccept = std::function<bool(QTreeView* source, TTreeNode* target)>;
    using TDrop = std::function<void(QTreeView* source, TTreeNode* target)>;

    TTreeDrops(QTreeView* tree, TStart start, TAccept accept, TDrop drop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeView* tree_;
    TStart start_;
    TAccept accept_;
    TDrop drop_;
};

}  // namespace praxel
