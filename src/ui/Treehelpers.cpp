/*
 * Finds nodes and the recycle bin, and routes a tree's shortcuts and drag events to callbacks.
 * TTreeDrops filters the viewport's events: a drag entering from the same tree runs start_,
 * accept_ then judges each position, and a drop runs drop_. Handled events stop at the filter, so
 * the view's own drop code does not run.
 */
#include "ui/Treehelpers.h"

#include "store/Nodekind.h"
#include "store/Treenodes.h"

#include "ui/Nodetreemodel.h"

#include <QAction>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QShortcut>
#include <QTreeView>

namespace praxel {

bool IsNodeInTree(const TTreeNode* root, const TTreeNode* node)
{
    return root && node && (node == root || node->HasAsParent(root));
}

TTreeNode* FindRecycleNode(TTreeNodes& nodes)
{
    TTreeNode* bin = nullptr;
    // The walk goes on after a match; testing bin keeps the first one.
    nodes.ForEach([&bin](TTreeNode* node) {
        if (!bin && GetNodeKind(node) == NodeKindRecycleBin)
            bin = node;
    });
    return bin;
}

TTreeNode* EnsureRecycleNode(TTreeNodes& nodes)
{
    if (TTreeNode* bin = FindRecycleNode(nodes))
        return bin;
    TTreeNode* bin = nodes.Add(QStringLiteral("回收站"));
    bin->SetImages(RecycleBinImage, RecycleBinImage);
    return bin;
}

void DetachPopupShortcuts(QMenu* popup, QWidget* tree)
{
    for (QAction* action : popup->actions())
        tree->removeAction(action);
}

void AddTreeShortcut(QWidget* tree, const QKeySequence& keys, QObject* receiver, std::function<void()> handler)
{
    auto* shortcut = new QShortcut(keys, tree);
    shortcut->setContext(Qt::WidgetShortcut);
    // receiver is the connection's context: once it is destroyed, the handler no longer runs.
    QObject::connect(shortcut, &QShortcut::activated, receiver, [handler = std::move(handler)]() { handler(); });
}

TTreeDrops::TTreeDrops(QTreeView* tree, TStart start, TAccept accept, TDrop drop)
    : QObject(tree), tree_(tree), start_(std::move(start)), accept_(std::move(accept)), drop_(std::move(drop))
{
    tree_->viewport()->installEventFilter(this);
    tree_->setDragDropMode(QAbstractItemView::DragDrop);
}

bool TTreeDrops::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != tree_->viewport())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Null when the drag comes from another program or from a widget that is not a tree view.
        auto* source = qobject_cast<QTreeView*>(drag->source());
        if (event->type() == QEvent::DragEnter && source == tree_)
            start_();
        TTreeNode* target = TNodeTreeModel::NodeAt(tree_->indexAt(drag->position().toPoint()));
        if (accept_(source, target))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        auto* source = qobject_cast<QTreeView*>(drop->source());
        TTreeNode* target = TNodeTreeModel::NodeAt(tree_->indexAt(drop->position().toPoint()));
        // Reporting a copy keeps the source view from removing its dragged rows, as it would after
        // a move; drop_ alone changes the nodes.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        drop_(source, target);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace praxel
