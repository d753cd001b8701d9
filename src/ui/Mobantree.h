#pragma once

// The tree of the library dialogs: one template library at a time, opened
// into the tree's own nodes behind the progress window and closed again
// before the nodes go. Its labels can be edited; an edit changes the shown
// node only, the library is written by whoever saves it.

#include "store/Treenodes.h"

#include <QString>
#include <QTreeView>

#include <memory>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace praxel {

class TBookDbcmanage;
class TNodeTreeModel;
class TWordDocumentDbc;

class TMobanTree : public QTreeView {
    Q_OBJECT

public:
    enum class TOpen { ForUse, ForEdit };

    explicit TMobanTree(QWidget* parent = nullptr);
    ~TMobanTree() override;

    // Closes the library shown and opens the one of that name: shared for
    // use, or exclusively for editing. False, the tree empty, after a box
    // that says why.
    bool Load(const TBookDbcmanage& registry, const QString& name, TOpen open);
    // Closes the library shown; the tree empties.
    void Unload();

    TWordDocumentDbc* Library() const { return library_.get(); }
    // The name of the library shown; empty when none is.
    const QString& LibraryName() const { return libraryName_; }
    TTreeNodes& Nodes() { return nodes_; }
    // The selected node, or null.
    TTreeNode* SelectedNode() const;

private:
    TTreeNodes nodes_;
    TNodeTreeModel* model_ = nullptr;
    std::unique_ptr<TWordDocumentDbc> library_;
    QString libraryName_;
};

// The tree with "确定" (btnOk, handed back) and "取消" (btnCancel, which
// rejects the dialog) beside it, as the library dialogs lay them out.
QHBoxLayout* TreeWithButtons(QDialog& dialog, TMobanTree& tree, QPushButton*& ok);

}  // namespace praxel
