#pragma once

// A Qt item model over one of the store's node trees. The tree stays the one
// copy of the nodes; the model follows its changes through the tree's
// observer, so the file tree, the outline and the library tree on screen are
// views over the libraries themselves.

#include "store/Treenodes.h"

#include <QAbstractItemModel>

#include <functional>

namespace praxel {

class TNodeTreeModel : public QAbstractItemModel, private TTreeObserver {
    Q_OBJECT

public:
    explicit TNodeTreeModel(TTreeNodes& nodes, QObject* parent = nullptr);
    ~TNodeTreeModel() override;

    TTreeNodes& Nodes() const { return nodes_; }
    // Null for an invalid index.
    static TTreeNode* NodeAt(const QModelIndex& index);
    QModelIndex IndexOf(const TTreeNode* node) const;

    // Renaming in place: the labels take edits only while a rename handler is
    // set and labels are not read only; the handler decides and renames.
    using TRenameHandler = std::function<bool(TTreeNode* node, const QString& text)>;
    void SetRenameHandler(TRenameHandler handler) { rename_ = std::move(handler); }
    void SetReadOnlyLabels(bool readOnly) { readOnlyLabels_ = readOnly; }
    bool ReadOnlyLabels() const { return readOnlyLabels_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TTreeNode* ChildOf(const QModelIndex& parent, int row) const;
    int ChildCount(const TTreeNode* parent) const;

    void NodeAboutToBeInserted(TTreeNode* parent, int row) override;
    void NodeInserted(TTreeNode* node) override;
    void NodeAboutToBeRemoved(TTreeNode* node) override;
    void NodeRemoved(TTreeNode* parent, int row) override;
    void NodeAboutToBeMoved(TTreeNode* node, TTreeNode* newParent, int newRow) override;
    void NodeMoved(TTreeNode* node) override;
    void NodeChanged(TTreeNode* node) override;
    void TreeAboutToBeReset() override;
    void TreeReset() override;

    TTreeNodes& nodes_;
    TRenameHandler rename_;
    bool readOnlyLabels_ = false;
    bool moving_ = false;
};

}  // namespace praxel
