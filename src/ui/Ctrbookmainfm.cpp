/*
 * Carries out the main window's commands on two libraries: the template library, kept here as
 * MobanDbc, and the book library, which the window holds as BookDbc. Selecting a node in either
 * tree leads to ShowNodeDocument, which loads the node's document into the one container both
 * trees share and records in the window's CurDocContent what is shown and under which content id.
 * An open library holds its tree file, so a library open as template is released before the book
 * tree opens the same one. Other methods run the management dialogs and show or hide the title
 * panel.
 */
#include "ui/Ctrbookmainfm.h"

#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Worddocdbc.h"
#include "ui/services/Messagebox.h"
#include "ui/Nodetreemodel.h"
#include "ui/dfmPraxelmain.h"
#include "ui/dfmMarcoSet.h"
#include "ui/dfmMobanManage.h"
#include "ui/dfmSetPopeDom.h"
#include "ui/dfmUsermanage.h"
#include "ui/fmlogging.h"
#include "ui/olewordfm1.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"
#include "foundation/Kxvariant.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

namespace praxel {

namespace {

const QString kTemplateCaption = QStringLiteral("模板文档");
const QString kBusyEditing = QStringLiteral("正在编辑标书，请退出后在试！");

}  // namespace

CBookMainfmCtr::CBookMainfmCtr() = default;

CBookMainfmCtr::~CBookMainfmCtr() = default;

void CBookMainfmCtr::CloseMobanLibrary()
{
    MobanDbc.reset();
}

bool CBookMainfmCtr::Login(QWidget* owner)
{
    Tloggingfm dialog(DbcManage_, owner);
    return dialog.exec() == QDialog::Accepted;
}

void CBookMainfmCtr::ShowCurrentUser(TPraxelmainfm& window)
{
    window.lblUser()->setText(QStringLiteral("当前操作人员：") + DbcManage_.GetCurrentUser());
}

void CBookMainfmCtr::FillMobanTypes(QComboBox& combo)
{
    DbcManage_.FillMobanList(combo);
}

void CBookMainfmCtr::LoadMobanLibrary(TPraxelmainfm& window)
{
    FillMobanTypes(*window.cbbMobanType());
    // An empty combo gives no name to open, so MobanDbc stays as it was.
    if (window.cbbMobanType()->count() == 0)
        return;
    QString ignored;  // the tree stays empty; the library's own warnings still show
    MobanDbc = DbcManage_.OpenMobanForUse(&window.MobanNodes(), window.cbbMobanType()->currentText(), ignored);
    if (MobanDbc)
        window.ExpandNode(window.treemoban(), window.MobanNodes().GetFirstNode());
}

bool CBookMainfmCtr::ReloadMobanLibrary(TTreeNodes& tree, const QString& name, QString& errorText)
{
    // Reset first: the assignment alone would destroy the old library only after the new one had
    // been opened into the same tree, with the old tree file still held. When the open fails, no
    // template library is left.
    MobanDbc.reset();
    MobanDbc = DbcManage_.OpenMobanForUse(&tree, name, errorText);
    return MobanDbc != nullptr;
}

bool CBookMainfmCtr::EditMobanInBookTree(TPraxelmainfm& window)
{
    if (!window.BookDbc || !MobanDbc)
        return false;
    // A copy, because it is still needed after the template library is closed. Close has to come
    // before OpenLibrary, which refuses a library whose tree file is in use.
    const TBookDataSource source = MobanDbc->DataSource;
    MobanDbc->Close();
    const bool opened = window.BookDbc->OpenLibrary(source, 0x12);
    if (opened)
        window.ExpandNode(window.treebook(), window.BookNodes().GetFirstNode());
    // Dropped whether or not the open succeeded, since Close has already emptied its tree.
    MobanDbc.reset();
    return opened;
}

void CBookMainfmCtr::OpenUserLibrary(TPraxelmainfm& window)
{
    if (window.IsEditPageActive() || window.blEditing) {
        ShowBox(TBox::Application(kBusyEditing, QStringLiteral("注意"), QMessageBox::Warning));
        return;
    }
    if (!window.BookDbc)
        return;
    const TBookDataSource source = DbcManage_.GetUserDataSource();
    // The user's own library may be open as the template (OpenUserLibraryAsMoban) and would then
    // block the open below. MobanDbc stays set but closed, so code that needs an open library must
    // ask HoldsTreeFile, as ShowPopeDom does.
    if (MobanDbc && MobanDbc->IsLibrary(source.LsFile))
        MobanDbc->Close();
    if (window.BookDbc->OpenLibrary(source, 0x12))
        window.ExpandNode(window.treebook(), window.BookNodes().GetFirstNode());
}

bool CBookMainfmCtr::OpenUserLibraryAsMoban(TPraxelmainfm& window)
{
    if (window.IsEditPageActive() || window.blEditing) {
        ShowBox(TBox::Topmost(kBusyEditing, QStringLiteral("提示"), QMessageBox::Information));
        return false;
    }
    // The earlier template library goes before the new one fills the same tree; after a failed
    // open there is none, and MobanDbc is null.
    MobanDbc.reset();
    QString errorText;
    MobanDbc = DbcManage_.OpenUserLibraryShared(&window.MobanNodes(), errorText);
    if (!MobanDbc) {
        ShowBox(TBox::Topmost(errorText, QStringLiteral("提示"), QMessageBox::Information));
        return false;
    }
    window.ExpandNode(window.treemoban(), window.MobanNodes().GetFirstNode());
    return true;
}

void CBookMainfmCtr::ShowUserManage(QWidget* owner)
{
    TfmUsermanage dialog(DbcManage_, owner);
    dialog.exec();
}

void CBookMainfmCtr::ShowMobanManage(TPraxelmainfm& window)
{
    if (!DbcManage_.IsManager(DbcManage_.GetCurrentUser())) {
        ShowBox(TBox::Application(QStringLiteral("当前用户没有这个权限！"), QStringLiteral("提示"), QMessageBox::Warning));
        return;
    }
    TfmMobanManage(DbcManage_, &window).exec();
    // Refilled whatever the dialog returned, and before the reload, which opens the library by the
    // name the combo then shows.
    FillMobanTypes(*window.cbbMobanType());
    QString errorText;
    if (ReloadMobanLibrary(window.MobanNodes(), window.cbbMobanType()->currentText(), errorText))
        window.ExpandNode(window.treemoban(), window.MobanNodes().GetFirstNode());
    else if (!errorText.isEmpty())
        ShowBox(TBox::Topmost(errorText, QStringLiteral("提示"), QMessageBox::Information));
}

void CBookMainfmCtr::ShowPopeDom(QWidget* owner)
{
    if (!DbcManage_.IsManager(DbcManage_.GetCurrentUser())) {
        ShowBox(TBox::Topmost(QStringLiteral("当前用户不能使用该功能"), QStringLiteral("提示"), QMessageBox::Information));
        return;
    }
    // A library that OpenUserLibrary closed is still set but holds no tree file; no dialog is
    // shown for it.
    if (MobanDbc && MobanDbc->HoldsTreeFile())
        TfmSetPopeDom(*MobanDbc, DbcManage_, owner).exec();
}

void CBookMainfmCtr::ShowMarcoSet(TPraxelmainfm& window)
{
    if (!marcoSet_) {
        // Checked only when the dialog is first made; later calls just bring the existing one to
        // the front, whatever node is open by then.
        if (!window.OpenBookNode || GetNodeKind(window.OpenBookNode) != NodeKindBiaoshu || !window.BookDbc)
            return;
        // The node and the library are passed as functions, not pointers: the dialog is kept
        // between calls while the window may open another node or library. Both capture the window
        // by reference, so it must outlive them.
        TMarcoTarget target{[&window]() { return window.OpenBookNode.Get(); },
                            [&window]() { return window.BookDbc.get(); }, &window.oleBookdoc()};
        marcoSet_ = new TfmMarcoSet(std::move(target), &window);
    }
    marcoSet_->show();
    marcoSet_->raise();
    marcoSet_->activateWindow();
}

bool CBookMainfmCtr::CopyMobanNode(TPraxelmainfm& window, TTreeNode* node)
{
    if (!node || !node->Parent() || !MobanDbc)
        return false;
    MobanDbc->CopyNode(window.CopyBuffer, node);
    return true;
}

void CBookMainfmCtr::UpdateMobanPopup(TPraxelmainfm& window)
{
    const TTreeNode* node = window.SelectedNode(window.treemoban());
    QAction* copy = window.Action(QStringLiteral("popmcopymoban"));
    if (!node) {
        copy->setVisible(false);
        return;
    }
    window.Action(QStringLiteral("Editmobanpopm"))->setEnabled(MobanDbc != nullptr);
    // The same rule as in CopyMobanNode, which refuses a root.
    copy->setVisible(node->Parent() != nullptr);
}

void CBookMainfmCtr::SelectBookNode(TPraxelmainfm& window, TTreeNode* node, TWordDocumentDbc* library)
{
    if (!node)
        return;
    // Without a library the kind comes from the node alone, so the buttons are still set, but
    // LoadNodeDocument then leaves the container untouched.
    const int kind = library ? library->GetNodeKind(node) : GetNodeKind(node);
    const bool container = kind == NodeKindRoot || kind == NodeKindFolder;
    for (const char* name : {"butInputfile", "addchildfolderbut", "addbookbut"})
        window.EnableButton(QString::fromLatin1(name), container);
    // Applies to the tree's model as a whole, so it is set again at each selection; choosing a
    // node of another kind lifts it.
    window.ModelOf(window.treebook()).SetReadOnlyLabels(kind == NodeKindRecycleBin);
    window.EnableButton(QStringLiteral("editbookbut"), kind == NodeKindBiaoshu);
    window.olewordfm()->HideCaption();
    ShowNodeDocument(window, node, 0, library, window.oleBookdoc());
}

void CBookMainfmCtr::SelectMobanNode(TPraxelmainfm& window, TTreeNode* node)
{
    if (!node || !MobanDbc)
        return;
    window.olewordfm()->ShowCaption(kTemplateCaption);
    // The document being edited is offered for saving first; one whose save
    // failed stays shown. Template documents are never written back,
    // whatever the mode.
    if (window.blEditing && !window.AskSaveModifiedDoc(window.CurDocContent, window.treemoban(), window.oleBookdoc()))
        return;
    const int32_t mode = window.blEditing ? 1 : 0;
    ShowNodeDocument(window, node, mode, MobanDbc.get(), window.oleBookdoc());
    // Must follow ShowNodeDocument, which has just recorded the template document's real content
    // id. Replacing it with -1 is what keeps edits from being written into the template's file.
    window.CurDocContent = TDocContent(node, -1, &window.oleBookdoc(), MobanDbc.get());
}

// False only for a document node that could not be loaded. A folder clears the container and gives
// true; a null node or library gives true and leaves the container as it is.
bool CBookMainfmCtr::LoadNodeDocument(TTreeNode* node, int32_t mode, TWordDocumentDbc* library,
                                      TOleContainer& container)
{
    if (!node || !library)
        return true;
    TOleWordCommand command;
    if (library->GetNodeKind(node) == NodeKindDoc) {
        if (library->OpenDocument(container, node->DataAs<Tiddoc>(), mode) == 1)
            return true;
    }
    // Reached for a failed document too, so that the previous node's text does not stay on show
    // under the new one.
    command.ClearDocument(container);
    return library->GetNodeKind(node) != NodeKindDoc;
}

void CBookMainfmCtr::ShowNodeDocument(TPraxelmainfm& window, TTreeNode* node, int32_t mode,
                                      TWordDocumentDbc* library, TOleContainer& container)
{
    const bool shown = LoadNodeDocument(node, mode, library, container);
    // Needed beside shown, which is also true for a folder.
    const bool isDocument = node && library && library->GetNodeKind(node) == NodeKindDoc;
    const Tiddoc* document = isDocument ? node->DataAs<Tiddoc>() : nullptr;
    // A document that could not be shown records no id: nothing may be saved
    // into its file from what the host holds.
    const int32_t id = shown && document ? document->DocId : -1;
    // Recorded before the state test below, so the current node is right even when the container
    // is not active.
    window.CurDocContent = TDocContent(node, id, &container, library);
    if (container.State() != osUIActive)
        return;
    TKxVariant host(container.OleObject());
    // Loading can leave Word's document marked as changed; setting Saved makes only later edits
    // count. Clearing the undo list then keeps Undo from stepping back into the loading.
    if (isDocument)
        host.Set(QStringLiteral("Saved"), true);
    host.TryExec(QStringLiteral("UndoClear"));
}

// Gives 0 for a document, even when the container is not active and nothing took the focus, and
// the node's kind for anything else.
int CBookMainfmCtr::ActivateDocOnClick(TTreeNode* node, TOleContainer& container)
{
    const int kind = GetNodeKind(node);
    if (kind != NodeKindDoc)
        return kind;
    if (QWidget* view = container.State() == osUIActive ? container.View() : nullptr) {
        view->activateWindow();
        view->setFocus(Qt::MouseFocusReason);
    }
    return 0;
}

void CBookMainfmCtr::SetTitleVisible(TPraxelmainfm& window, bool visible)
{
    if (visible != blShowTitle)
        blShowTitle = visible;
    // Applied even when the flag did not change: RefreshTitlePanel passes the current value just
    // to bring the panel and the button's text back in line.
    window.PanelLeft()->setVisible(blShowTitle);
    window.Button(QStringLiteral("mulubut"))->setText(blShowTitle ? QStringLiteral("隐藏标题") : QStringLiteral("显示标题"));
}

void CBookMainfmCtr::RefreshTitlePanel(TPraxelmainfm& window)
{
    // Equal values mean disagreement: hidden is true while the title should show, or false while
    // it should not. isHidden reports the panel's own setting, where isVisible would also be false
    // under a hidden parent.
    if (window.PanelLeft()->isHidden() == blShowTitle)
        SetTitleVisible(window, blShowTitle);
}

}  // namespace praxel
