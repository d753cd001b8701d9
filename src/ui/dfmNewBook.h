#pragma once

// New file from a template "从模板创建": the operator picks a template
// library, which is opened shared for use into the dialog's tree, and a node
// of it. After an accepted run the caller pastes Chosen() into the file tree
// while the dialog still exists; freeing the dialog closes the library.

#include "store/Copynode.h"

#include <QDialog>

class QComboBox;

namespace praxel {

class TBookDbcmanage;
class TMobanTree;
class TTreeNode;
class TWordDocumentDbc;

class TfmNewBook : public QDialog {
    Q_OBJECT

public:
    // mobanIndex: the library shown first, when it is a valid index.
    TfmNewBook(int mobanIndex, TBookDbcmanage& registry, QWidget* parent = nullptr);
    ~TfmNewBook() override;

    // The node chosen with "确定" and its library; empty when nothing was
    // chosen or no library is open.
    Tcopynode Chosen() const;
    TWordDocumentDbc* MobanDbc() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitForm();
    void LoadMoban(const QString& name);
    void btnOkClick();

    TBookDbcmanage& registry_;
    int mobanIndex_;
    bool initialised_ = false;
    TTreeNodeRef chosenNode_;
    QComboBox* cbbMobanType = nullptr;
    TMobanTree* treeMoban = nullptr;
};

}  // namespace praxel
