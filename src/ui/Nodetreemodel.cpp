/*
 * Presents a node tree to Qt views without copying it. Each valid index carries its node's
 * pointer, so lookups go straight to the tree, and an invalid index stands for the level above the
 * top nodes. Changes arrive as observer calls in pairs: the call before a change opens the
 * matching Qt begin call and the one after it closes it. Edits go the other way, through the
 * rename handler.
 */
#include "ui/Nodetreemodel.h"

#include "ui/Nodeicons.h"

namespace praxel {

TNodeTreeModel::TNodeTreeModel(TTreeNodes& nodes, QObject* parent) : QAbstractItemModel(parent), nodes_(nodes)
{
    nodes_.AddObserver(this);
}

TNodeTreeModel::~TNodeTreeModel()
{
    // The tree is used here, so it must outlive the model.
    nodes_.RemoveObserver(this);
}

TTreeNode* TNodeTreeModel::NodeAt(const QModelIndex& index)
{
    return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TNodeTreeModel::IndexOf(const TTreeNode* node) const
{
    if (!node)
        return {};
    // The row is read from the node at this moment, so an index goes stale when siblings move. The
    // const_cast is there only because createIndex stores a plain pointer.
    return createIndex(node->Index(), 0, const_cast<TTreeNode*>(node));
}

TTreeNode* TNodeTreeModel::ChildOf(const QModelIndex& parent, int row) const
{
    // Only the upper bound is checked here; index() has already refused negative rows.
    if (TTreeNode* node = NodeAt(parent))
        return row < node->Count() ? node->Item(row) : nullptr;
    return row < nodes_.TopCount() ? nodes_.TopItem(row) : nullptr;
}

int TNodeTreeModel::ChildCount(const TTreeNode* parent) const
{
    return parent ? parent->Count() : nodes_.TopCount();
}

QModelIndex TNodeTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0)
        return {};
    TTreeNode* node = ChildOf(parent, row);
    return node ? createIndex(row, 0, node) : QModelIndex();
}

QModelIndex TNodeTreeModel::parent(const QModelIndex& child) const
{
    const TTreeNode* node = NodeAt(child);
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TNodeTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    // An invalid parent becomes a null node, for which ChildCount gives the number of top nodes.
    return ChildCount(NodeAt(parent));
}

int TNodeTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TNodeTreeModel::data(const QModelIndex& index, int role) const
{
    const TTreeNode* node = NodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->Text();
    case Qt::DecorationRole:
        return NodeIcon(node->ImageIndex(), node->SelectedIndex());
    case Qt::ForegroundRole:
        // A node cut into the copy buffer shows greyed until it is pasted.
        return node->Cut() ? QVariant(QColor(Qt::gray)) : QVariant();
    default:
        return {};
    }
}

bool TNodeTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TTreeNode* node = NodeAt(index);
    if (!node || role != Qt::EditRole || !rename_ || readOnlyLabels_)
        return false;
    // No node goes nameless: it could not be told from its neighbours.
    if (value.toString().trimmed().isEmpty())
        return false;
    // The text goes on untrimmed, and the handler's answer tells the view whether the edit was
    // taken.
    return rename_(node, value.toString());
}

Qt::ItemFlags TNodeTreeModel::flags(const QModelIndex& index) const
{
    // The empty area below the nodes accepts drops too; handlers then see a null target.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (rename_ && !readOnlyLabels_)
        flags |= Qt::ItemIsEditable;
    return flags;
}

void TNodeTreeModel::NodeAboutToBeInserted(TTreeNode* parent, int row)
{
    // Nodes come one at a time, so first and last row are equal. A null parent gives the invalid
    // index, which means the top level.
    beginInsertRows(IndexOf(parent), row, row);
}

void TNodeTreeModel::NodeInserted(TTreeNode*)
{
    endInsertRows();
}

void TNodeTreeModel::NodeAboutToBeRemoved(TTreeNode* node)
{
    // Parent and row are read while the node is still in its place.
    beginRemoveRows(IndexOf(node->Parent()), node->Index(), node->Index());
}

void TNodeTreeModel::NodeRemoved(TTreeNode*, int)
{
    endRemoveRows();
}

void TNodeTreeModel::NodeAboutToBeMoved(TTreeNode* node, TTreeNode* newParent, int newRow)
{
    // Both the tree and Qt count the destination row before the node leaves
    // its place; Qt refuses a move onto the node's own place, then the view
    // is reset instead.
    moving_ = beginMoveRows(IndexOf(node->Parent()), node->Index(), node->Index(), IndexOf(newParent), newRow);
    if (!moving_)
        beginResetModel();
}

void TNodeTreeModel::NodeMoved(TTreeNode*)
{
    // The closing call must match the one chosen before the move, and moving_ carries that choice
    // between the two.
    if (moving_)
        endMoveRows();
    else
        endResetModel();
    moving_ = false;
}

void TNodeTreeModel::NodeChanged(TTreeNode* node)
{
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index);
}

void TNodeTreeModel::TreeAboutToBeReset()
{
    beginResetModel();
}

void TNodeTreeModel::TreeReset()
{
    endResetModel();
}

}  // namespace praxel
