/*
 * Offers a list of template libraries, loads the chosen one into a tree and pastes the source node
 * into it. The list is refilled at each drop-down, and only the user's choice of an entry loads a
 * library. OK then works on what the tree holds: it pastes, writes the tree file, and records the
 * library's name before the dialog closes. Closing unloads the library, so callers rely on the
 * recorded name afterwards.
 */
#include "ui/dfmSaveToTemPlate.h"

#include "store/Bookdbcmanage.h"
#include "store/Worddocdbc.h"
#include "ui/services/Messagebox.h"
#include "ui/Mobantree.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace praxel {

// A drop-down list that lets its owner refill it each time it drops down.
class TDropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;

    void showPopup() override
    {
        // The refill runs before the base call, so the popup opens with the new entries.
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

namespace {

void Tell(const QString& text)
{
    ShowBox(TBox::Topmost(text, QStringLiteral("提示"), QMessageBox::Information));
}

}  // namespace

TfmSaveToTemPlate::TfmSaveToTemPlate(const Tcopynode& source, int mobanIndex, TBookDbcmanage& registry,
                                     QWidget* parent)
    : QDialog(parent), copySource_(source), registry_(registry), mobanIndex_(mobanIndex)
{
    setObjectName(QStringLiteral("fmSaveToTemPlate"));
    setWindowTitle(QStringLiteral("保存到模板"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lblNodeText = new QLabel(copySource_.Node ? copySource_.Node->Text() : QString(), this);
    lblNodeText->setObjectName(QStringLiteral("lblNodeText"));
    cbbMobanType = new TDropDownCombo(this);
    cbbMobanType->setObjectName(QStringLiteral("cbbMobanType"));
    cbbMobanType->onDropDown = [this]() { cbbMobanTypeDropDown(); };
    treeMoban = new TMobanTree(this);
    QPushButton* btnOk = nullptr;
    QHBoxLayout* body = TreeWithButtons(*this, *treeMoban, btnOk);
    // activated fires on the user's choice, not on setCurrentIndex, so preselecting an entry in
    // code loads nothing.
    connect(cbbMobanType, &QComboBox::activated, this, [this]() { LoadMoban(cbbMobanType->currentText()); });
    connect(btnOk, &QPushButton::clicked, this, &TfmSaveToTemPlate::btnOkClick);

    auto* node = new QHBoxLayout;
    node->addWidget(new QLabel(QStringLiteral("保存的文档："), this));
    node->addWidget(lblNodeText, 1);
    auto* library = new QHBoxLayout;
    library->addWidget(new QLabel(QStringLiteral("保存到模板："), this));
    library->addWidget(cbbMobanType, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(node);
    layout->addLayout(library);
    layout->addLayout(body, 1);
    resize(543, 449);
}

TfmSaveToTemPlate::~TfmSaveToTemPlate() = default;

TWordDocumentDbc* TfmSaveToTemPlate::MobanDbc() const
{
    return treeMoban->Library();
}

int TfmSaveToTemPlate::SavedMobanIndex() const
{
    // The index is looked up afresh because a refill may have moved the entry.
    return savedName_.isEmpty() ? -1 : cbbMobanType->findText(savedName_);
}

void TfmSaveToTemPlate::done(int result)
{
    // Whatever closes the dialog, the library is let go of.
    treeMoban->Unload();
    QDialog::done(result);
}

void TfmSaveToTemPlate::cbbMobanTypeDropDown()
{
    registry_.FillMobanList(*cbbMobanType);
    // The refilled list may be shorter than before: index 3 with three entries left fails the test
    // and is not applied.
    if (mobanIndex_ >= 0 && mobanIndex_ < cbbMobanType->count())
        cbbMobanType->setCurrentIndex(mobanIndex_);
}

bool TfmSaveToTemPlate::LoadMoban(const QString& name)
{
    return treeMoban->Load(registry_, name, TMobanTree::TOpen::ForEdit);
}

void TfmSaveToTemPlate::btnOkClick()
{
    TWordDocumentDbc* library = treeMoban->Library();
    TTreeNode* top = treeMoban->Nodes().GetFirstNode();
    if (!library || !top) {
        Tell(QStringLiteral("请先选择模板库！"));
        return;
    }
    // With nothing selected the source goes below the library's top node.
    TTreeNode* target = treeMoban->SelectedNode() ? treeMoban->SelectedNode() : top;
    treeMoban->Nodes().BeginUpdate();
    const bool pasted = library->Paste(target, copySource_) == 1;
    // A tree file that could not be written has been reported by the store:
    // nothing is claimed as saved then.
    const bool saved = pasted && library->SaveTree();
    // Ends the update before the early return, so a failed paste or save does not leave the tree
    // in its updating state.
    treeMoban->Nodes().EndUpdate();
    if (!saved)
        return;
    // Taken from the loaded library, not the combo, whose shown entry goes back to mobanIndex_ at
    // each drop-down.
    savedName_ = treeMoban->LibraryName();
    cbbMobanType->setCurrentIndex(cbbMobanType->findText(savedName_));
    Tell(QStringLiteral("已保存到该模板中！"));
    accept();
}

}  // namespace praxel
