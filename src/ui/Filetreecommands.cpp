/*
 * Carries out the commands of the file tree: creating, renaming, moving, copying, deleting,
 * importing and exporting its nodes, from the popup, buttons, shortcuts and drags. Opening the
 * popup works out what suits the selected node and keeps the result in state_, which copy, cut,
 * delete and rename check again when they run. Changes of structure such as pasting, moving and
 * deleting run inside ChangeTree, which brackets the update and then writes the tree file. The
 * copy buffer, the dragged node, the open book and the search start are held by the window, so
 * ForgetSubtree has to clear them before a subtree is deleted or moved to the bin.
 */
#include "ui/Filetreecommands.h"

#include "foundation/Kxcbfiles.h"
#include "store/Idbiaoshu.h"
#include "store/Librarypackage.h"
#include "store/Librarytreefile.h"
#include "store/Nodekind.h"
#include "store/Treecommand.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "ui/services/Messagebox.h"
#include "ui/Nodetreemodel.h"
#include "ui/Updatebracket.h"
#include "ui/dfmNewBook.h"
#include "ui/dfmSaveToTemPlate.h"
#include "ui/dfmPraxelmain.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace praxel {

namespace {

const QString kHint = QStringLiteral("提示");
const QString kWarning = QStringLiteral("警告");
const QString kSelectFirst = QStringLiteral("请先选中节点！");

// Tells which nodes treebookDragOver refuses to have dragged.
bool IsRootKind(int kind)
{
    return kind == NodeKindRoot || kind == NodeKindOutlineRoot;
}

// A bid file may stand only under a root, a folder or the recycle bin:
// anywhere else it would turn into a title and lose its replacement items.
bool MayHoldBidFile(const TTreeNode* parent)
{
    // No parent means the top level, which is treated like a root and accepts a bid file.
    const int kind = parent ? GetNodeKind(parent) : NodeKindRoot;
    return kind == NodeKindRoot || kind == NodeKindFolder || kind == NodeKindRecycleBin;
}

}  // namespace

// Works from its two arguments alone and touches no widget. It starts from the defaults of
// TBookPopupState and changes what the kind calls for: a recycle bin, for example, loses remove,
// copy, cut, the moves and rename, and gains emptyBin.
TBookPopupState BookPopupState(int kind, bool bufferHoldsNode)
{
    TBookPopupState state;
    // pasteEnabled only greys the entry when the buffer is empty; whether it is visible at all is
    // the separate flag paste.
    state.pasteEnabled = bufferHoldsNode;
    if (kind == NodeKindBiaoshu)
        state.editBook = true;
    if (kind == NodeKindRoot || kind == NodeKindFolder) {
        state.newBook = state.addFolder = state.importFiles = state.importWord = true;
        state.editBook = false;
    }
    if (kind == NodeKindRoot || kind == NodeKindRecycleBin)
        state.remove = state.copy = state.cut = state.moveUp = state.moveDown = state.promote = state.rename = false;
    state.emptyBin = kind == NodeKindRecycleBin;
    // A document takes no children, so nothing can be pasted under it.
    if (kind == NodeKindDoc)
        state.paste = false;
    // The test relies on the numeric order of the node kinds. mniSaveToTemPlateClick tests the
    // same range, so a new kind or another order has to suit both.
    state.saveToTemplate = kind >= NodeKindDoc && kind <= NodeKindFolder;
    return state;
}

// The window must have built its tree, popups and actions before this runs, because the commands
// are connected to them by name at once.
TFileTreeCommands::TFileTreeCommands(TPraxelmainfm& window)
    : QObject(&window), window_(window), tree_(window.treebook())
{
    // EnoughSpaceFor asks for free space through this function and takes a negative answer as
    // unknown.
    freeSpace_ = [](const QString& folder) { return FreeBytesIn(folder); };
    ConnectCommands();
    AddShortcuts();
}

void TFileTreeCommands::ConnectCommands()
{
    TPraxelmainfm& w = window_;
    connect(w.Popup(QStringLiteral("popmbookmanage")), &QMenu::aboutToShow, this, &TFileTreeCommands::popmbookmanagePopup);
    w.OnTriggered(QStringLiteral("popmaddchildfolder"), [this]() { popmaddchildfolderClick(); });
    w.OnClicked(QStringLiteral("addchildfolderbut"), [this]() { popmaddchildfolderClick(); });
    // w is itself a reference, so the lambda holds on to the window and not to a local of this
    // method.
    w.OnClicked(QStringLiteral("addbookbut"), [&w]() {
        QToolButton* button = w.Button(QStringLiteral("addbookbut"));
        w.Popup(QStringLiteral("pmNewBook"))->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    w.OnTriggered(QStringLiteral("mniNewEmptyBook"), [this]() { mniNewEmptyBookClick(); });
    w.OnTriggered(QStringLiteral("mniNewBookFromMoban"), [this]() { mniNewBookFromMobanClick(); });
    w.OnTriggered(QStringLiteral("mniSaveToTemPlate"), [this]() { mniSaveToTemPlateClick(); });
    w.OnTriggered(QStringLiteral("popmcopymanage"), [this]() { popmcopymanageClick(); });
    w.OnTriggered(QStringLiteral("popmcutmanage"), [this]() { popmcutmanageClick(); });
    w.OnTriggered(QStringLiteral("popmpastemanage"), [this]() { popmpastemanageClick(); });
    w.OnTriggered(QStringLiteral("popmdelmanage"), [this]() { popmdelmanageClick(); });
    w.OnTriggered(QStringLiteral("popmDelRecycle"), [this]() { popmDelRecycleClick(); });
    w.OnTriggered(QStringLiteral("popmprevmanage"), [this]() { popmprevmanageClick(); });
    w.OnTriggered(QStringLiteral("popmnextmanage"), [this]() { popmnextmanageClick(); });
    w.OnTriggered(QStringLiteral("popmsjmanage"), [this]() { popmsjmanageClick(); });
    w.OnTriggered(QStringLiteral("popmrenamemanage"), [this]() { popmrenamemanageClick(); });
    w.OnTriggered(QStringLiteral("popmsavebook"), [this]() { popmsavebookClick(); });
    w.OnTriggered(QStringLiteral("popminputbook"), [this]() { popminputbookClick(); });
    w.OnClicked(QStringLiteral("butInputfile"), [this]() { popminputbookClick(); });
    w.OnExpandCommand(QStringLiteral("popZhankaibook"), tree_, true);
    w.OnExpandCommand(QStringLiteral("popBihebook"), tree_, false);
    // A name typed into the tree's editor ends up in treebookEdited, which stores it and saves.
    w.ModelOf(tree_).SetRenameHandler([this](TTreeNode* node, const QString& text) { return treebookEdited(node, text); });
    // With the triggers off, a click or F2 opens no editor; editing starts only where the code
    // calls edit, so the checks of the rename command cannot be bypassed.
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The first function notes the dragged node in window_.DragNode, which the other two rely on
    // when the drag comes from this same tree.
    new TTreeDrops(tree_, [this]() { window_.DragNode = Selected(); },
                   [this](QTreeView* source, TTreeNode* target) { return treebookDragOver(source, target); },
                   [this](QTreeView* source, TTreeNode* target) { treebookDragDrop(source, target); });
}

// The popup's shortcuts reach their commands without the popup being open;
// Qt ignores the shortcuts of hidden actions, so the tree carries its own
// and each command checks the visibility the popup last had.
void TFileTreeCommands::AddShortcuts()
{
    // This comes before the tree's own shortcuts, because Qt fires neither of two active shortcuts
    // that share a key.
    DetachPopupShortcuts(window_.Popup(QStringLiteral("popmbookmanage")), tree_);
    const auto add = [this](const QKeySequence& keys, std::function<void()> handler) {
        AddTreeShortcut(tree_, keys, this, std::move(handler));
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Delete), [this]() { popmdelmanageClick(); });
    add(QKeySequence(Qt::Key_Delete), [this]() { popmdelmanageClick(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_R), [this]() { popmrenamemanageClick(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_F), [this]() { window_.Action(QStringLiteral("popFind"))->trigger(); });
}

TTreeNode* TFileTreeCommands::Selected() const
{
    return window_.SelectedNode(tree_);
}

// Runs one change of the tree and saves it. change returns nonzero when it altered something, and
// that is also the result here; TSave::Always writes the file even after a zero,
// TSave::WhenChanged does not.
bool TFileTreeCommands::ChangeTree(const std::function<int()>& change, TSave save)
{
    int changed = 0;
    {
        // The inner block ends the bracket before the tree is saved, and also when change throws.
        TUpdateBracket bracket(window_, tree_);
        changed = change();
    }
    if (changed || save == TSave::Always)
        SaveBookTree();
    return changed != 0;
}

void TFileTreeCommands::SaveBookTree()
{
    if (window_.BookDbc)
        window_.BookDbc->SaveTree();
}

void TFileTreeCommands::popmbookmanagePopup()
{
    // Clearing the selection makes Selected() return null, so an empty tree takes the branch
    // without a node below.
    if (window_.BookNodes().Count() == 0)
        tree_->clearSelection();
    const TTreeNode* node = Selected();
    TBookPopupState state = BookPopupState(node ? GetNodeKind(node) : NodeKindRoot, window_.CopyBuffer.Node.Get());
    if (!node) {
        // Without a node no command that acts on one is offered.
        state = TBookPopupState();
        // These are on by default, so an empty state alone would still offer them.
        state.copy = state.cut = state.paste = state.remove = state.rename = false;
        state.moveUp = state.moveDown = state.promote = state.backup = false;
    }
    state_ = state;
    const auto show = [this](const char* name, bool visible) { window_.Action(QString::fromLatin1(name))->setVisible(visible); };
    show("popmaddbook", state.newBook);
    show("popmaddchildfolder", state.addFolder);
    show("popmeditbook", state.editBook);
    show("popmDelRecycle", state.emptyBin);
    show("popmcopymanage", state.copy);
    show("popmcutmanage", state.cut);
    show("popmpastemanage", state.paste);
    window_.Action(QStringLiteral("popmpastemanage"))->setEnabled(state.pasteEnabled);
    show("popmdelmanage", state.remove);
    show("popmrenamemanage", state.rename);
    show("popmprevmanage", state.moveUp);
    show("popmnextmanage", state.moveDown);
    show("popmsjmanage", state.promote);
    show("popminputbook", state.importFiles);
    show("popmInputWord", state.importWord);
    show("popmsavebook", state.backup);
    show("mniSaveToTemPlate", state.saveToTemplate);
}

// The node must already be in the tree. The editor is still open when this returns: the typed name
// arrives later in treebookEdited, which saves again.
void TFileTreeCommands::SelectAndEdit(TTreeNode* node)
{
    window_.SelectNode(tree_, node);
    window_.ExpandNode(tree_, node);
    tree_->edit(window_.ModelOf(tree_).IndexOf(node));
}

void TFileTreeCommands::popmaddchildfolderClick()
{
    TTreeNode* parent = Selected();
    if (!parent) {
        ShowBox(TBox::OwnedBy(&window_, kSelectFirst, kHint, QMessageBox::Warning));
        return;
    }
    // Other kinds hold no folders, and the command ends without a message.
    if (parent->ImageIndex() != RootImage && parent->ImageIndex() != FolderImage)
        return;
    // Checked for one more level before the node is made, so a refusal leaves the tree untouched.
    if (!FitsTreeDepth(parent, 1)) {
        ShowBox(TBox::OwnedBy(&window_, TreeTooDeepMessage(), kHint, QMessageBox::Warning));
        return;
    }
    TTreeNode* folder = window_.BookNodes().AddChild(parent, QStringLiteral("新文件夹"));
    folder->SetImages(FolderImage, FolderSelected);
    window_.ExpandNode(tree_, parent);
    SelectAndEdit(folder);
    // Saved under the default name at once, so the folder is in the file even if the user cancels
    // the editor.
    SaveBookTree();
}

// Adds a bid file node under a root or folder and returns it, or null when there is no parent, the
// parent has the wrong kind or the tree would get too deep. It neither selects nor saves; the
// caller does both.
TTreeNode* TFileTreeCommands::AddNewBookNode(TTreeNode* parent)
{
    if (!parent) {
        ShowBox(TBox::OwnedBy(&window_, kSelectFirst, kHint, QMessageBox::Warning));
        return nullptr;
    }
    if (parent->ImageIndex() != RootImage && parent->ImageIndex() != FolderImage)
        return nullptr;
    if (!FitsTreeDepth(parent, 1)) {
        ShowBox(TBox::OwnedBy(&window_, TreeTooDeepMessage(), kHint, QMessageBox::Warning));
        return nullptr;
    }
    TTreeNode* book = window_.BookNodes().AddChild(parent, QStringLiteral("新项目文件"));
    book->SetImages(BidFileImage, BidFileSelected);
    // Each new node gets a fresh record, so no two bid files made here share one.
    book->SetData(std::make_shared<TIdBiaoshu>());
    return book;
}

void TFileTreeCommands::mniNewEmptyBookClick()
{
    // Without a selection the first top-level node serves as the place for the new file.
    if (!Selected())
        window_.SelectNode(tree_, window_.BookNodes().GetFirstNode());
    TTreeNode* book = AddNewBookNode(Selected());
    if (!book) {
        ShowBox(TBox::OwnedBy(&window_, QStringLiteral("新建标书节点失败！"), kHint, QMessageBox::Warning));
        return;
    }
    SelectAndEdit(book);
    SaveBookTree();
}

void TFileTreeCommands::mniNewBookFromMobanClick()
{
    if (!Selected())
        window_.SelectNode(tree_, window_.BookNodes().GetFirstNode());
    TTreeNode* target = Selected();
    if (!target) {
        ShowBox(TBox::Topmost(QStringLiteral("请先选中节？"), kHint, QMessageBox::Information));
        return;
    }
    // The dialog has to live until Paste is done, because the chosen node belongs to the library
    // that the dialog holds open.
    TfmNewBook dialog(window_.cbbMobanType()->currentIndex(), window_.MainCtr.DbcManage(), &window_);
    if (dialog.exec() != QDialog::Accepted || !window_.BookDbc)
        return;
    // A buffer of its own: the user's copy buffer stays as it was.
    Tcopynode chosen = dialog.Chosen();
    if (!chosen.Node || !dialog.MobanDbc())
        return;
    // The reference empties itself if the target goes during the paste, and the selection is then
    // left alone. Otherwise the target's last child is selected as the node just pasted.
    TTreeNodeRef pasteTarget = target;
    if (ChangeTree([&] { return window_.BookDbc->Paste(target, chosen); }, TSave::WhenChanged) && pasteTarget)
        window_.SelectNode(tree_, pasteTarget->GetLastChild());
}

void TFileTreeCommands::mniSaveToTemPlateClick()
{
    TTreeNode* node = Selected();
    if (!node) {
        ShowBox(TBox::Topmost(QStringLiteral("请先选中节？"), kHint, QMessageBox::Information));
        return;
    }
    const int kind = GetNodeKind(node);
    // Repeats the popup's range test on the node selected now, since state_ dates from the last
    // time the popup opened.
    if (kind < NodeKindDoc || kind > NodeKindFolder || !window_.BookDbc)
        return;
    // The library tree lets go of its library, so that the dialog can open
    // any template library exclusively.
    window_.MainCtr.CloseMobanLibrary();
    // A buffer of its own hands the node to the dialog, so what the user copied earlier stays in
    // the window's buffer.
    Tcopynode own;
    window_.BookDbc->CopyNode(own, node);
    // Index 0 is a valid library, so -1 stands for nothing saved.
    int saved = -1;
    {
        // The dialog is destroyed at the end of this block, which lets go of its library before
        // the library tree opens one again below.
        TfmSaveToTemPlate dialog(own, window_.cbbMobanType()->currentIndex(), window_.MainCtr.DbcManage(), &window_);
        if (dialog.exec() == QDialog::Accepted)
            saved = dialog.SavedMobanIndex();
    }
    // A cancel leaves the library tree empty until a library is chosen again.
    if (saved < 0)
        return;
    window_.cbbMobanType()->setCurrentIndex(saved);
    // Called directly because Qt sends no change signal when the index is already the current one,
    // and the library closed above would then stay closed.
    window_.cbbMobanTypeChange();
}

void TFileTreeCommands::popmcopymanageClick()
{
    TTreeNode* node = Selected();
    // A top-level node is skipped without a message here, while cutting one tells the user.
    if (!state_.copy || !node || !node->Parent() || !window_.BookDbc)
        return;
    window_.BookDbc->CopyNode(window_.CopyBuffer, node);
}

void TFileTreeCommands::popmcutmanageClick()
{
    TTreeNode* node = Selected();
    if (!state_.cut || !node || !window_.BookDbc)
        return;
    // A top-level node (a template library's top node carries its rights)
    // never goes, so it is not cut either.
    if (!node->Parent()) {
        ShowBox(TBox::Application(QStringLiteral("不能剪切顶级节点！"), kWarning, QMessageBox::Warning));
        return;
    }
    window_.BookDbc->CutNode(window_.CopyBuffer, node);
}

void TFileTreeCommands::popmpastemanageClick()
{
    TTreeNode* target = Selected();
    if (!target || !window_.BookDbc || !window_.CopyBuffer.Node)
        return;
    // When Paste returns 0 nothing was placed, and the tree file is not rewritten.
    ChangeTree([&] { return window_.BookDbc->Paste(target, window_.CopyBuffer); }, TSave::WhenChanged);
}

// Clears the window's pointers into the subtree of node and must run while that subtree is still
// in place, as it searches it. dropOutlineCopy is true for a final deletion and false for a move
// to the recycle bin.
void TFileTreeCommands::ForgetSubtree(TTreeNode* node, bool dropOutlineCopy)
{
    if (IsNodeInTree(node, window_.CopyBuffer.Node))
        window_.CopyBuffer.Clear();
    if (IsNodeInTree(node, window_.OpenBookNode)) {
        // The outline shows the open book as the first child of its root, and a final deletion
        // takes that copy away too. After a move to the bin the copy stays in view, but it is no
        // longer tied to a node of the file tree.
        if (dropOutlineCopy) {
            if (TTreeNode* root = window_.EditNodes().GetFirstNode(); root && root->Count() > 0)
                window_.EditNodes().Remove(root->GetFirstChild());
        }
        window_.OpenBookNode = nullptr;
    }
    if (IsNodeInTree(node, window_.DragNode))
        window_.DragNode = nullptr;
    if (IsNodeInTree(node, window_.FindStartNode))
        window_.FindStartNode = nullptr;
}

void TFileTreeCommands::popmdelmanageClick()
{
    TTreeNode* node = Selected();
    if (!state_.remove || !node || !window_.BookDbc)
        return;
    if (!node->Parent()) {
        ShowBox(TBox::Application(QStringLiteral("不能删除顶级节点！"), kWarning, QMessageBox::Warning));
        return;
    }
    if (!AskYesNo(QStringLiteral("真的要删除 '") + node->Text() + QStringLiteral("' 吗？"), kWarning, QMessageBox::No))
        return;
    TTreeNodeRef target = node;
    ChangeTree([&] {
        // Fetched inside the change, so that a bin which has to be created first falls under the
        // same bracket and save.
        TTreeNode* bin = EnsureRecycleNode(window_.BookNodes());
        // Deletion has two stages: a file in a folder is cut and pasted into the bin, and deleting
        // it again there removes it for good.
        if (IsNodeInTree(bin, target)) {
            ForgetSubtree(target, true);
            window_.BookDbc->DeleteSubtree(target);
        } else {
            ForgetSubtree(target, false);
            // The move goes through a local buffer, so the user's own copy is kept unless it lay
            // in the deleted subtree and was forgotten above.
            Tcopynode own;
            window_.BookDbc->CutNode(own, target);
            window_.BookDbc->Paste(bin, own);
        }
        return 1;
    }, TSave::Always);
}

void TFileTreeCommands::popmDelRecycleClick()
{
    TTreeNode* bin = Selected();
    if (!bin || GetNodeKind(bin) != NodeKindRecycleBin || !window_.BookDbc)
        return;
    if (!AskYesNo(QStringLiteral("真的要清空回收站吗？"), kWarning, QMessageBox::Yes))
        return;
    // Has to come before the deletion, since afterwards the window would still point at nodes that
    // no longer exist.
    ForgetSubtree(bin, true);
    ChangeTree([&] { return int(window_.BookDbc->DeleteSubtree(bin)); }, TSave::Always);
}

void TFileTreeCommands::popmprevmanageClick()
{
    TTreeNode* node = Selected();
    if (!node || !window_.BookDbc)
        return;
    ChangeTree([&] { return window_.BookDbc->MoveNodeUp(node); }, TSave::WhenChanged);
}

void TFileTreeCommands::popmnextmanageClick()
{
    TTreeNode* node = Selected();
    if (!node || !window_.BookDbc)
        return;
    ChangeTree([&] { return window_.BookDbc->MoveNodeDown(node); }, TSave::WhenChanged);
}

void TFileTreeCommands::popmsjmanageClick()
{
    TTreeNode* node = Selected();
    if (!node)
        return;
    // A refused promotion rewrites the tree file all the same.
    ChangeTree([&] { return TTreeCommand().PromoteNode(node); }, TSave::Always);
}

void TFileTreeCommands::popmrenamemanageClick()
{
    TTreeNode* node = Selected();
    // Besides the popup's state, the model may have its labels locked as a whole, and no editor is
    // opened then.
    if (!state_.rename || !node || window_.ModelOf(tree_).ReadOnlyLabels())
        return;
    tree_->edit(window_.ModelOf(tree_).IndexOf(node));
}

bool TFileTreeCommands::treebookEdited(TTreeNode* node, const QString& text)
{
    // The name is kept as typed, blanks included.
    node->SetText(text);
    // A new label alone changes no structure, so it is saved directly without the bracket of
    // ChangeTree.
    SaveBookTree();
    return true;
}

void TFileTreeCommands::popmsavebookClick()
{
    TTreeNode* node = Selected();
    if (node && window_.BookDbc)
        window_.BookDbc->ExportToPackage(node);
}

void TFileTreeCommands::popminputbookClick()
{
    TTreeNode* node = Selected();
    if (!node) {
        ShowBox(TBox::OwnedBy(&window_, kSelectFirst, kHint, QMessageBox::Warning));
        return;
    }
    if (!window_.BookDbc)
        return;
    const QStringList paths = QFileDialog::getOpenFileNames(
        &window_, QString(), QString(), QStringLiteral("qnrz;qnrx (*.qnrz *.qnrx *.QNRZ *.QNRX)"));
    if (paths.isEmpty())
        return;
    InputBookFiles(*window_.BookDbc, node, paths);
}

// Imports the files one by one and carries on after a failure: of three paths with a bad second
// one, that one is named in a message, the third is still tried, and the result is true with two
// imported. It is false only when none came in.
bool TFileTreeCommands::InputBookFiles(TWordDocumentDbc& library, TTreeNode* node, const QStringList& paths)
{
    TTreeNodeRef target = node;
    int imported = 0;
    for (const QString& path : paths) {
        // The reference empties itself if the node goes during an import, and the remaining files
        // then have nowhere to go.
        if (!target)
            break;
        if (InputBookFile(library, target, path))
            ++imported;
        else
            ShowBox(TBox::Application(path + QStringLiteral(" 文件，导入中止或导入失败！"), kHint, QMessageBox::Warning));
    }
    // Each failure has already had its message, so no completion notice follows.
    if (imported == 0)
        return false;
    ShowBox(TBox::Topmost(QStringLiteral("文件导入完成！"), kHint, QMessageBox::Information));
    return true;
}

// A package is unpacked into the temporary folder and its documents copied
// into the library's folder: both must have room for it.
bool TFileTreeCommands::EnoughSpaceFor(const QString& path, const QString& libraryFolder)
{
    // Each folder is measured separately: for a file of 300 MB with 500 MB free in the temporary
    // folder and 200 MB in the library's, the second check fails. The first shortage ends the
    // loop, so the user gets one message.
    const qint64 size = QFileInfo(path).size();
    for (const QString& folder : {QDir::tempPath(), libraryFolder}) {
        const qint64 room = freeSpace_(folder);  // negative: unknown, the copy itself tells
        if (room >= 0 && size > room) {
            ShowBox(TBox::Application(QStringLiteral("磁盘空间不够!"), QString(), QMessageBox::NoIcon));
            return false;
        }
    }
    return true;
}

bool TFileTreeCommands::InputBookFile(TWordDocumentDbc& library, TTreeNode* node, const QString& path)
{
    // The library's folder is the one that holds its own file, LsFile.
    if (!EnoughSpaceFor(path, QFileInfo(library.DataSource.LsFile).absolutePath()))
        return false;
    // Lower case makes Plan.QNRX and plan.qnrx alike. These two extensions are read by the
    // library's own package import, and anything else is taken as a package with a whole library.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension != QLatin1String("qnrz") && extension != QLatin1String("qnrx"))
        return InputLibraryPackage(library, node, path);
    TTreeNodeRef target = node;
    const int imported = library.ImportFromPackage(node, path);
    // What was read before a cancel stays, so the tree is saved either way.
    library.SaveTree();
    if (target)
        window_.ExpandNode(tree_, target);
    // Only the result 1 counts as success; after any other the caller reports the file as failed,
    // although what was read stays in the tree.
    return imported == 1;
}

// A record package that holds a whole library: its top node with everything
// below it is pasted under node.
bool TFileTreeCommands::InputLibraryPackage(TWordDocumentDbc& library, TTreeNode* node, const QString& path)
{
    // Without a working folder nothing has been unpacked, so there is nothing to tidy up.
    const std::optional<QString> work = MakeStampedTempDir(QStringLiteral("~InPutTmp"));
    if (!work)
        return false;
    int pasted = 0;
    {
        // The block closes the unpacked library before its folder is deleted below, because
        // Windows refuses to delete files that are still open.
        TBookDataSource source;
        if (source.ImportPackage(*work + QLatin1Char('/'), path)) {
            // Declared before the library that fills it, so that it is destroyed after it.
            TTreeNodes hidden;
            TWordDocumentDbc package(source, &hidden, 0x20);
            if (hidden.GetFirstNode()) {
                Tcopynode own;
                package.CopyNode(own, hidden.GetFirstNode());
                // Pasted while the unpacked library is still open, because the buffer refers to a
                // node of that library.
                pasted = library.Paste(node, own);
            }
        }
    }
    library.SaveTree();
    DeleteDirectoryTree(*work);
    return pasted == 1;
}

// Decides whether a drop on target is allowed. treebookDragDrop asks again at the drop itself, so
// the rules live here alone.
bool TFileTreeCommands::treebookDragOver(QTreeView* source, TTreeNode* target) const
{
    if (!target)
        return false;
    // A node from the library tree is copied under the target, so anything but a document will do
    // and DragNode plays no part.
    if (source == window_.treemoban())
        return target->ImageIndex() != DocumentImage;
    TTreeNode* dragged = window_.DragNode;
    if (!dragged || IsRootKind(GetNodeKind(dragged)))
        return false;
    // Top-level nodes keep their place, and a node dropped into its own subtree would become its
    // own ancestor.
    if (!target->Parent() || IsNodeInTree(dragged, target))
        return false;
    // A bid file moved in front of a node outside a folder would become a
    // title and lose its replacement items.
    const bool swapsWithNextSibling = target == dragged->GetNextSibling();
    // Trading places with the next sibling keeps the bid file under the same parent, so it passes.
    // Dropped on a node whose parent is a title, the bid file is refused; on one inside a folder
    // it is accepted.
    return GetNodeKind(dragged) != NodeKindBiaoshu || swapsWithNextSibling || MayHoldBidFile(target->Parent());
}

void TFileTreeCommands::treebookDragDrop(QTreeView* source, TTreeNode* target)
{
    if (!treebookDragOver(source, target) || !window_.BookDbc)
        return;
    if (source == window_.treemoban()) {
        if (!window_.MainCtr.CopyMobanNode(window_, window_.SelectedNode(window_.treemoban())))
            return;
        // The paste command works on the selected node, so the selection has to move to the drop
        // target first.
        window_.SelectNode(tree_, target);
        popmpastemanageClick();
        return;
    }
    // A drag within the tree rearranges its nodes through SwapNodes and leaves the copy buffer out
    // of it.
    ChangeTree([&] { return window_.BookDbc->SwapNodes(target, window_.DragNode); }, TSave::WhenChanged);
}

}  // namespace praxel
