/*
 * Shows a template library as a tree and remembers which node was accepted. The first show fills
 * the library list and loads one library; a later pick in the list loads another into the same
 * tree. btnOkClick keeps the selected node, and Chosen() pairs it with the library still held by
 * the tree.
 */
#include "ui/dfmNewBook.h"

#include "store/Bookdbcmanage.h"
#include "ui/Mobantree.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace praxel {

TfmNewBook::TfmNewBook(int mobanIndex, TBookDbcmanage& registry, QWidget* parent)
    : QDialog(parent), registry_(registry), mobanIndex_(mobanIndex)
{
    setObjectName(QStringLiteral("fmNewBook"));
    setWindowTitle(QStringLiteral("从模板创建"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    cbbMobanType = new QComboBox(this);
    cbbMobanType->setObjectName(QStringLiteral("cbbMobanType"));
    treeMoban = new TMobanTree(this);
    // Every node is one line beside an icon of one size: the view measures one row, not
    // every row it lays out, when a library of thousands of nodes comes in.
    treeMoban->setUniformRowHeights(true);
    QPushButton* btnOk = nullptr;
    QHBoxLayout* body = TreeWithButtons(*this, *treeMoban, btnOk);
    // activated fires on a user's pick only, not on setCurrentIndex, which is why InitForm calls
    // LoadMoban itself.
    connect(cbbMobanType, &QComboBox::activated, this, [this]() { LoadMoban(cbbMobanType->currentText()); });
    connect(btnOk, &QPushButton::clicked, this, &TfmNewBook::btnOkClick);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择："), this));
    top->addWidget(cbbMobanType, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    resize(584, 561);
}

TfmNewBook::~TfmNewBook() = default;

Tcopynode TfmNewBook::Chosen() const
{
    Tcopynode chosen;
    // Both are needed: a node without an open library, or OK with nothing selected, gives the
    // empty pair.
    if (chosenNode_ && MobanDbc()) {
        chosen.Node = chosenNode_.Get();
        chosen.Dbc = MobanDbc();
    }
    return chosen;
}

TWordDocumentDbc* TfmNewBook::MobanDbc() const
{
    return treeMoban->Library();
}

void TfmNewBook::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again after being hidden; the guard keeps the loaded library and the
    // selection.
    if (initialised_)
        return;
    initialised_ = true;
    InitForm();
}

void TfmNewBook::InitForm()
{
    registry_.FillMobanList(*cbbMobanType);
    if (mobanIndex_ >= 0 && mobanIndex_ < cbbMobanType->count())
        cbbMobanType->setCurrentIndex(mobanIndex_);
    LoadMoban(cbbMobanType->currentText());
}

void TfmNewBook::LoadMoban(const QString& name)
{
    // Dropped before Load replaces the nodes, so an earlier choice does not outlive its tree.
    chosenNode_ = nullptr;
    treeMoban->Load(registry_, name, TMobanTree::TOpen::ForUse);
}

void TfmNewBook::btnOkClick()
{
    chosenNode_ = treeMoban->SelectedNode();
    accept();
}

}  // namespace praxel
