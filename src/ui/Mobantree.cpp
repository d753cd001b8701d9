/*
 * Shows one template library in a tree view that owns both the nodes and the model over them. Load
 * closes the current library, has the registry open the named one into the same nodes, and expands
 * the first node. The open library works on those nodes, so it must be closed before they are
 * destroyed or filled again. TreeWithButtons puts such a tree beside the two buttons of a dialog.
 */
#include "ui/Mobantree.h"

#include "foundation/Services.h"
#include "store/Bookdbcmanage.h"
#include "store/Worddocdbc.h"
#include "ui/services/Messagebox.h"
#include "ui/Nodetreemodel.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QHeaderView>

namespace praxel {

namespace {

// The registry gives no reason when there is nothing to open.
QString FailureText(const QString& error, const QString& name)
{
    // The registry's own reason comes first; without one, an empty name means there was no library
    // to choose.
    if (!error.isEmpty())
        return error;
    return name.isEmpty() ? QStringLiteral("还没有模板库，请先在“文档库管理”中新建模板库！")
                          : QStringLiteral("该模板库不能打开！");
}

}  // namespace

TMobanTree::TMobanTree(QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("treeMoban"));
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    model_ = new TNodeTreeModel(nodes_, this);
    // Returning true accepts the edit; nothing is saved here.
    model_->SetRenameHandler([](TTreeNode* node, const QString& text) {
        node->SetText(text);
        return true;
    });
    setModel(model_);
}

TMobanTree::~TMobanTree()
{
    // The library empties the nodes, and the model lets go of them, while
    // the nodes are still there.
    Unload();
    setModel(nullptr);
    delete model_;
}

bool TMobanTree::Load(const TBookDbcmanage& registry, const QString& name, TOpen open)
{
    std::unique_ptr<TProgressWindow> progress = Services().CreateProgressWindow();
    progress->SetCancelVisible(false);
    progress->SetHint(QStringLiteral("模板读取中..."));
    progress->Show();
    // Opening blocks the event loop, so pending events are handled now to let the progress window
    // paint.
    QCoreApplication::processEvents();
    // This comes before the opening because both libraries would use nodes_. A failed opening
    // therefore leaves the tree empty and not on the old library.
    Unload();
    QString error;
    library_ = open == TOpen::ForEdit ? registry.OpenMobanForEdit(&nodes_, name, error)
                                      : registry.OpenMobanForUse(&nodes_, name, error);
    // The progress window goes before a message box can appear.
    progress.reset();
    if (!library_) {
        ShowBox(TBox::Topmost(FailureText(error, name), QStringLiteral("提示"), QMessageBox::Information));
        return false;
    }
    libraryName_ = name;
    expand(model_->IndexOf(nodes_.GetFirstNode()));
    return true;
}

void TMobanTree::Unload()
{
    library_.reset();
    libraryName_.clear();
}

TTreeNode* TMobanTree::SelectedNode() const
{
    return TNodeTreeModel::NodeAt(currentIndex());
}

QHBoxLayout* TreeWithButtons(QDialog& dialog, TMobanTree& tree, QPushButton*& ok)
{
    // Only the cancel button is connected here; the caller gets ok back and decides what it does.
    ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(&tree, 1);
    body->addLayout(buttons);
    return body;
}

}  // namespace praxel
