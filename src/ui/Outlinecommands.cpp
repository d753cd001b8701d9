/*
 * Runs the outline, a working copy of one bid file and the recycle bin that is edited beside the
 * file tree. OpenBookInEditTree copies both from the file tree, commands change the copy, and
 * CopyOutlineBack writes it over the original and saves the library tree. FileTreeChanged covers
 * the other direction, when the file tree loses nodes the outline still shows. ownFileTreeChanges_
 * keeps the two from answering each other. Most commands go through ChangeOutline, which runs the
 * change, then the copying back. OpenBookNode links the copy to its original.
 */
#include "ui/Outlinecommands.h"

#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treecommand.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "ui/Nodetreemodel.h"
#include "ui/Treehelpers.h"
#include "ui/Updatebracket.h"
#include "ui/dfmPraxelmain.h"
#include "ui/services/Messagebox.h"
#include "word/Olewordcommand.h"
#include "word/Wordconstants.h"

#include <QAction>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace praxel {

namespace {

// The outline's page of the left tabs.
constexpr int kOutlinePage = 1;

const QString kWarning = QStringLiteral("警告");

// A bid file or a title of levels 1 to 9: what may hold new titles and
// documents.
bool HoldsTitles(int kind)
{
    return kind == NodeKindBiaoshu || kind == NodeKindTitle;
}

}  // namespace

// Works out from plain values which popup commands a node gets, without touching the window. Flags
// not set here keep their defaults from TOutlinePopupState.
TOutlinePopupState OutlinePopupState(int kind, bool topLevel, bool editing, bool bufferHoldsNode)
{
    TOutlinePopupState state;
    // Paste has two separate answers: whether the entry is shown depends on the node, whether it
    // can be clicked depends on the copy buffer.
    state.pasteEnabled = bufferHoldsNode;
    state.emptyBin = kind == NodeKindRecycleBin;
    // Nodes without a parent stop here, before importByHeadings gets a value; the popup then
    // leaves that entry's visibility alone.
    if (topLevel)
        return state;
    state.importByHeadings = HoldsTitles(kind);
    switch (kind) {
    case NodeKindBiaoshu:
        state.addTitle = state.addDoc = state.paste = true;
        state.makeBook = !editing;
        break;
    case NodeKindTitle:
        state.addTitle = state.addDoc = true;
        state.cut = state.copy = state.paste = state.remove = true;
        state.moveUp = state.moveDown = state.promote = true;
        break;
    case NodeKindDoc:
        state.addDoc = state.editDoc = true;
        state.cut = state.copy = state.remove = true;
        state.moveUp = state.moveDown = state.promote = true;
        break;
    default:
        // A title below level nine, or what the bin holds besides titles
        // and documents: no command of its own.
        break;
    }
    return state;
}

TOutlineCommands::TOutlineCommands(TPraxelmainfm& window) : QObject(&window), window_(window)
{
    ConnectCommands();
    AddShortcuts();
}

void TOutlineCommands::ConnectCommands()
{
    TPraxelmainfm& w = window_;
    // The flags are worked out anew each time just before the menu shows.
    connect(w.Popup(QStringLiteral("popmbookedit")), &QMenu::aboutToShow, this, &TOutlineCommands::popmbookeditPopup);
    w.OnTriggered(QStringLiteral("popmaddbiaoti"), [this]() { popmaddbiaotiClick(); });
    w.OnClicked(QStringLiteral("addbiaotibut"), [this]() { popmaddbiaotiClick(); });
    w.OnTriggered(QStringLiteral("popmadddoc"), [this]() { popmadddocClick(); });
    w.OnClicked(QStringLiteral("adddocbut"), [this]() { popmadddocClick(); });
    w.OnTriggered(QStringLiteral("popmcutedit"), [this]() { popmcuteditClick(); });
    w.OnTriggered(QStringLiteral("popmcopyedit"), [this]() { popmcopyeditClick(); });
    w.OnTriggered(QStringLiteral("popmpasteedit"), [this]() { popmpasteeditClick(); });
    w.OnTriggered(QStringLiteral("popmdeledit"), [this]() { popmdeleditClick(); });
    w.OnTriggered(QStringLiteral("popmDeleditRecycle"), [this]() { popmDeleditRecycleClick(); });
    w.OnTriggered(QStringLiteral("popmrenameedit"), [this]() { popmrenameeditClick(); });
    w.OnTriggered(QStringLiteral("popmprevedit"), [this]() { popmpreveditClick(); });
    w.OnTriggered(QStringLiteral("popmnextedit"), [this]() { popmnexteditClick(); });
    w.OnTriggered(QStringLiteral("popmsjedit"), [this]() { popmsjeditClick(); });
    w.OnExpandCommand(QStringLiteral("popZhankaibookedit"), Outline(), true);
    w.OnExpandCommand(QStringLiteral("popBihebookedit"), Outline(), false);
    w.OnTriggered(QStringLiteral("popmeditbook"), [this]() { editbookbutClick(); });
    w.OnClicked(QStringLiteral("editbookbut"), [this]() { editbookbutClick(); });
    // The buttons wait for a node they fit (the selection enables them).
    for (const char* name : {"addbiaotibut", "adddocbut", "editbookbut"})
        w.EnableButton(QString::fromLatin1(name), false);

    // In-place edits end in treebookeditEdited, which also carries the new name over to the file
    // tree.
    w.ModelOf(Outline()).SetRenameHandler(
        [this](TTreeNode* node, const QString& text) { return treebookeditEdited(node, text); });
    // Editing starts only through the explicit edit() calls for a new title and for the rename
    // command, not by clicks.
    Outline()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The first callback notes the dragged node in DragNode, which the other two rely on when the
    // drag starts in the outline.
    new TTreeDrops(Outline(), [this]() { window_.DragNode = Selected(); },
                   [this](QTreeView* source, TTreeNode* target) { return treebookeditDragOver(source, target); },
                   [this](QTreeView* source, TTreeNode* target) { treebookeditDragDrop(source, target); });

    TNodeTreeModel& fileTree = w.ModelOf(w.treebook());
    // Both signals also fire for changes made from here; FileTreeChanged sorts those out by the
    // counter.
    connect(&fileTree, &QAbstractItemModel::modelReset, this, &TOutlineCommands::FileTreeChanged);
    connect(&fileTree, &QAbstractItemModel::rowsRemoved, this, &TOutlineCommands::FileTreeChanged);
}

void TOutlineCommands::AddShortcuts()
{
    QTreeView* tree = Outline();
    DetachPopupShortcuts(window_.Popup(QStringLiteral("popmbookedit")), tree);
    const auto add = [this, tree](const QKeySequence& keys, std::function<void()> handler) {
        AddTreeShortcut(tree, keys, this, std::move(handler));
    };
    // Some keys only fire an existing menu action, looked up when the key is pressed. A disabled
    // action does nothing when triggered.
    const auto trigger = [this](const char* action) {
        return [this, action]() { window_.Action(QString::fromLatin1(action))->trigger(); };
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_N), [this]() { popmaddbiaotiClick(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_W), [this]() { popmadddocClick(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_E), trigger("popmeditdoc"));
    // The handler checks the node itself, since a key press can come without the popup ever having
    // been opened.
    add(QKeySequence(Qt::CTRL | Qt::Key_Delete), [this]() { popmdeleditClick(); });
    add(QKeySequence(Qt::Key_Delete), [this]() { popmdeleditClick(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_R), [this]() { popmrenameeditClick(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_F), trigger("popFindbooedit"));
}

QTreeView* TOutlineCommands::Outline() const
{
    return window_.treebookedit();
}

TTreeNode* TOutlineCommands::Selected() const
{
    return window_.SelectedNode(Outline());
}

TTreeNode* TOutlineCommands::OutlineRoot() const
{
    return window_.EditNodes().GetFirstNode();
}

TTreeNode* TOutlineCommands::OutlineBook() const
{
    // The working copy of the bid file is the first child of the first top node; the bin is a top
    // node of its own. Null means that no bid file is open.
    TTreeNode* root = OutlineRoot();
    return root ? root->GetFirstChild() : nullptr;
}

bool TOutlineCommands::InOutlineBin(const TTreeNode* node) const
{
    // Callers use this to find out whether a change touches the bin, which is copied back
    // separately from the bid file.
    return IsNodeInTree(FindRecycleNode(window_.EditNodes()), node);
}

// ---- opening, copying back, closing ----

void TOutlineCommands::OpenBookInEditTree(TTreeNode* bookNode)
{
    // Making the page current shows it, which opens the outline again.
    if (opening_ || !bookNode || bookNode->ImageIndex() != BidFileImage)
        return;
    // Set until the function returns on any path, so that the page change further down cannot
    // start a second opening.
    const QScopedValueRollback<bool> opening(opening_, true);
    QTreeView* outline = Outline();
    QTabWidget* tabs = window_.pagebook();
    tabs->setTabVisible(kOutlinePage, true);
    tabs->setTabEnabled(kOutlinePage, true);
    TTreeNodeRef book;
    {
        // The inner block ends the bracket before nodes are expanded and selected.
        TUpdateBracket bracket(window_, outline);
        TTreeNode* root = OutlineRoot();
        // The former working copy goes first, because OutlineBook takes the first child for the
        // open one.
        window_.EditNodes().RemoveChildren(root);
        // Remembers the original node, which CopyOutlineBack later overwrites with the working
        // copy.
        window_.OpenBookNode = bookNode;
        book = TTreeCommand().CopySubtree(root, bookNode);
        // The bin comes along so that deleted nodes can be handled inside the outline.
        CopyRecycleToTree(outline, FindRecycleNode(window_.BookNodes()));
    }
    tabs->setCurrentIndex(kOutlinePage);
    window_.ExpandNode(outline, OutlineRoot());
    window_.ExpandNode(outline, book);
    window_.SelectNode(outline, book);
    outline->setFocus();
}

void TOutlineCommands::CopyRecycleToTree(QTreeView* tree, TTreeNode* bin)
{
    // When the target is the file tree, the removal below would call FileTreeChanged. The counter
    // may nest: called from CopyOutlineBack it goes from 1 to 2 and back to 1.
    const QScopedValueRollback<int> own(ownFileTreeChanges_, ownFileTreeChanges_ + 1);
    TTreeNodes& nodes = window_.ModelOf(tree).Nodes();
    // The old bin is dropped whole and not merged, so with a null bin the tree simply ends up
    // without one.
    if (TTreeNode* ownBin = FindRecycleNode(nodes))
        nodes.Remove(ownBin);
    if (!bin)
        return;
    TTreeNode* copy = nodes.Add(bin->Text());
    TTreeCommand().ReplaceNode(copy, bin);
}

void TOutlineCommands::CopyOutlineBack(bool binChanged)
{
    // Replacing nodes in the file tree removes rows there, and FileTreeChanged must not take that
    // for a loss of the bid file.
    const QScopedValueRollback<int> own(ownFileTreeChanges_, ownFileTreeChanges_ + 1);
    TTreeNode* book = OutlineBook();
    // Without an open bid file this step is left out, but the bin and the tree file are still
    // dealt with.
    if (window_.OpenBookNode && book) {
        TUpdateBracket bracket(window_, window_.treebook());
        TTreeCommand().ReplaceNode(window_.OpenBookNode, book);
    }
    // The bin is copied only on request, since most edits do not touch it.
    if (binChanged)
        CopyBinBack();
    if (window_.BookDbc)
        window_.BookDbc->SaveTree();
}

void TOutlineCommands::CopyBinBack()
{
    TTreeNode* outlineBin = FindRecycleNode(window_.EditNodes());
    if (!outlineBin) {
        // The outline has no bin any more, and a null source takes it out of the file tree as
        // well.
        CopyRecycleToTree(window_.treebook(), nullptr);
        return;
    }
    TUpdateBracket bracket(window_, window_.treebook());
    // The file tree's bin is created if it has none, then takes over the outline's content.
    TTreeCommand().ReplaceNode(EnsureRecycleNode(window_.BookNodes()), outlineBin);
}

void TOutlineCommands::CloseOutline()
{
    TTreeNodes& nodes = window_.EditNodes();
    // The root node itself stays for the next opening; only what lies below it is removed.
    if (TTreeNode* root = OutlineRoot())
        nodes.RemoveChildren(root);
    while (TTreeNode* bin = FindRecycleNode(nodes))
        nodes.Remove(bin);
    // Cleared after the nodes are gone, so that no later copying back can reach the former bid
    // file.
    window_.OpenBookNode = nullptr;
    window_.pagebook()->setTabVisible(kOutlinePage, false);
}

bool TOutlineCommands::ShowsDataOutsideFileTree() const
{
    // Data objects are compared by address. The set is filled first from the whole file tree, so
    // each outline node then needs one lookup.
    QSet<const TTreeNodeData*> carried;
    window_.BookNodes().ForEach([&carried](TTreeNode* node) {
        if (node->Data())
            carried.insert(node->Data().get());
    });
    bool outside = false;
    window_.EditNodes().ForEach([&](TTreeNode* node) {
        // Nodes without data do not count: a title that carries none says nothing about whether
        // the file tree has lost something.
        outside = outside || (node->Data() && !carried.contains(node->Data().get()));
    });
    return outside;
}

void TOutlineCommands::FileTreeChanged()
{
    // A change made by the outline itself is already known here, and reacting to it would copy the
    // state back and forth.
    if (ownFileTreeChanges_ > 0)
        return;
    // An outline without a bid file and without a bin has nothing that could go out of date.
    const bool showsNodes = OutlineBook() || FindRecycleNode(window_.EditNodes());
    if (!showsNodes)
        return;
    // The bid file went (deleted, moved into the bin, its library closed).
    if (!window_.OpenBookNode) {
        CloseOutline();
        return;
    }
    // Deleted for good or the bin emptied: the file tree freed data that
    // outline nodes still carry, so the outline takes the file tree's state.
    if (!ShowsDataOutsideFileTree())
        return;
    TUpdateBracket bracket(window_, Outline());
    // This is CopyOutlineBack in reverse: the file tree is the source and the outline the target.
    if (TTreeNode* book = OutlineBook())
        TTreeCommand().ReplaceNode(book, window_.OpenBookNode);
    CopyRecycleToTree(Outline(), FindRecycleNode(window_.BookNodes()));
}

bool TOutlineCommands::ChangeOutline(const std::function<int()>& change, TCopyBack copyBack, bool binChanged)
{
    int changed = 0;
    {
        // The bracket covers only the change. Copying back runs after it has ended and opens its
        // own bracket on the file tree.
        TUpdateBracket bracket(window_, Outline());
        changed = change();
    }
    // With Always the file tree is rewritten even when change() returns 0; WhenChanged skips that
    // together with the saving of the tree.
    if (changed || copyBack == TCopyBack::Always)
        CopyOutlineBack(binChanged);
    return changed != 0;
}

// ---- the popup ----

void TOutlineCommands::popmbookeditPopup()
{
    const TTreeNode* node = Selected();
    // With nothing selected the popup acts as it does on the outline root: both count as top
    // level.
    const bool topLevel = !node || !node->Parent();
    const int kind = node ? GetNodeKind(node) : NodeKindOutlineRoot;
    const TOutlinePopupState state = OutlinePopupState(kind, topLevel, window_.blEditing, window_.CopyBuffer.Node.Get());
    // Kept because the copy and cut handlers consult it after the menu has closed.
    state_ = state;
    const auto show = [this](const char* name, bool visible) { window_.Action(QString::fromLatin1(name))->setVisible(visible); };
    for (const auto& [name, visible] :
         {std::pair{"popmaddbiaoti", state.addTitle}, {"popmadddoc", state.addDoc}, {"popmeditdoc", state.editDoc},
          {"popmmakebook", state.makeBook}, {"popmcutedit", state.cut}, {"popmcopyedit", state.copy},
          {"popmpasteedit", state.paste}, {"popmdeledit", state.remove}, {"popmprevedit", state.moveUp},
          {"popmnextedit", state.moveDown}, {"popmsjedit", state.promote}, {"popmDeleditRecycle", state.emptyBin},
          // Always offered.
          {"popFindbooedit", true}, {"popmrenameedit", true}, {"popZhankaibookedit", true},
          {"popBihebookedit", true}, {"popminputdocedit", true}})
        show(name, visible);
    window_.Action(QStringLiteral("popmpasteedit"))->setEnabled(state.pasteEnabled);
    // The value is optional, and without one the entry stays as it was last set.
    if (state.importByHeadings)
        show("popminputwordbookedit", *state.importByHeadings);
}

// ---- new titles and documents ----

void TOutlineCommands::popmaddbiaotiClick()
{
    TTreeNode* parent = Selected();
    // Nothing is added while BookMaker is busy, or below documents, folders, the bin and titles
    // deeper than level nine.
    if (!window_.BookMaker.IsIdle() || !parent || !HoldsTitles(GetNodeKind(parent)))
        return;
    TOleWordCommand word;
    word.UnprotectDocument(window_.oleBookdoc(), word::protection::kAny, QString());
    TTreeNode* title = window_.EditNodes().AddChild(parent, QStringLiteral("新标题"));
    // Level n shows image 12 + n; below a level-9 title this gives the image
    // of titles without a heading.
    const int image = GetNodeKind(parent) == NodeKindBiaoshu ? FirstTitleImage : parent->ImageIndex() + 1;
    // Below a level-2 title, which has image 14, the new title gets 15 and so becomes level 3. The
    // same image serves for both states.
    title->SetImages(image, image);
    window_.ExpandNode(Outline(), parent);
    window_.SelectNode(Outline(), title);
    // Opens the label for typing at once; the node must be expanded and selected by then. What is
    // typed comes back through treebookeditEdited.
    Outline()->edit(window_.ModelOf(Outline()).IndexOf(title));
    word.ClearDocument(window_.oleBookdoc());
    // The placeholder name is copied back right away, so the title exists in the file tree even if
    // the typing is cancelled.
    CopyOutlineBack(InOutlineBin(title));
}

void TOutlineCommands::popmadddocClick()
{
    // Held as a reference that can become empty, since adding a document may ask about unsaved
    // edits and the node may be gone afterwards.
    TTreeNodeRef node = Selected();
    window_.AddDocNode(Outline(), node);
    // AddDocNode gives no result, so the outline is copied back whether or not a document was
    // made.
    CopyOutlineBack(InOutlineBin(node));
}

// Adds an empty document below a bid file or title, or beside a document, in whichever tree is
// passed. The steps are ordered so that unsaved text is settled before the host is cleared, and
// the node appears only once its document is stored.
void TOutlineCommands::AddDocNode(QTreeView* tree, TTreeNode* node)
{
    if (!tree || !node || !window_.BookMaker.IsIdle() || !window_.BookDbc)
        return;
    const int kind = GetNodeKind(node);
    if (kind != NodeKindDoc && !HoldsTitles(kind))
        return;
    // Checked again further down, because saving and starting the edit can change the tree in
    // between.
    TTreeNodeRef at = node;
    // The host is about to be cleared: edits not yet saved are offered first,
    // and a save that failed keeps them where they are.
    if (!window_.AskSaveModifiedDoc(window_.CurDocContent, tree, window_.oleBookdoc()))
        return;
    window_.BeginEditDoc();
    if (!at)
        return;
    // What the host holds from here on belongs to no node until the new one
    // is selected: nothing may be saved from it under the shown node.
    window_.CurDocContent = TDocContent(nullptr, -1, &window_.oleBookdoc(), window_.BookDbc.get());
    // The host is cleared before it is saved, so the stored document starts out empty.
    TOleWordCommand().ClearDocument(window_.oleBookdoc());
    const int32_t id = window_.BookDbc->SaveNewDocument(window_.oleBookdoc());
    // No node may name a document that was not written (the failure is reported).
    if (id < 0)
        return;
    // On a document the new node becomes its sibling at the end of the same parent; on a title or
    // bid file it becomes the last child.
    const bool beside = kind == NodeKindDoc;
    TTreeNode* parent = beside ? at->Parent() : at.Get();
    // Below a parent called "概况" the node is named "概况文档内容"; beside a document there is no title
    // to borrow from.
    const QString text = beside ? QStringLiteral("文档内容") : at->Text() + QStringLiteral("文档内容");
    TTreeNode* document = window_.ModelOf(tree).Nodes().AddChild(parent, text);
    document->SetImages(DocumentImage, DocumentSelected);
    // The node carries the id the library has just given out, which ties it to the stored
    // document.
    document->SetData(std::make_shared<Tiddoc>(window_.BookDbc.get(), id));
    window_.ExpandNode(tree, at);
    window_.SelectNode(tree, document);
    // A new document is made to be written: the keyboard goes to it at once.
    window_.MainCtr.ActivateDocOnClick(document, window_.oleBookdoc());
}

// ---- deleting and the recycle bin ----

void TOutlineCommands::popmdeleditClick()
{
    TTreeNode* node = Selected();
    if (!node || !window_.BookDbc)
        return;
    const int kind = GetNodeKind(node);
    // Roots, the bid file and the bin cannot be deleted from here; the bin has its own command for
    // emptying.
    if (kind == NodeKindBiaoshu || kind == NodeKindRoot || kind == NodeKindOutlineRoot || kind == NodeKindRecycleBin)
        return;
    if (!AskYesNo(QStringLiteral("真的要删除 '") + node->Text() + QStringLiteral("' 吗？"), kWarning, QMessageBox::No))
        return;
    // The questions below may change the tree, so the node is held by a reference that shows when
    // it has gone.
    TTreeNodeRef target = node;
    // A buffered node inside the doomed subtree must not be pasted later.
    if (IsNodeInTree(target, window_.CopyBuffer.Node))
        window_.CopyBuffer.Clear();
    // The document being edited goes with the node: its edits are settled
    // first, and a save that failed keeps the node.
    if (IsNodeInTree(target, window_.CurDocContent.Node) &&
        !window_.AskSaveModifiedDoc(window_.CurDocContent, Outline(), window_.oleBookdoc()))
        return;
    if (!target)
        return;
    ChangeOutline([&] {
        TTreeNode* bin = EnsureRecycleNode(window_.EditNodes());
        // Deleting takes two stages: outside the bin a node moves into it, and inside the bin it
        // is deleted for good.
        if (IsNodeInTree(bin, target)) {
            window_.BookDbc->DeleteSubtree(target);
        } else {
            // A local buffer does the moving, so whatever the user has copied or cut stays in the
            // window's buffer.
            Tcopynode own;
            window_.BookDbc->CutNode(own, target);
            window_.BookDbc->Paste(bin, own);
        }
        // Both branches alter the bin, hence the fixed result and the true for binChanged below.
        return 1;
    }, TCopyBack::Always, true);
}

void TOutlineCommands::popmDeleditRecycleClick()
{
    TTreeNode* bin = Selected();
    if (!bin || GetNodeKind(bin) != NodeKindRecycleBin || !window_.BookDbc)
        return;
    if (!AskYesNo(QStringLiteral("真的要清空回收站吗？"), kWarning, QMessageBox::Yes))
        return;
    // The same precautions as for a single node, applied to the whole content of the bin.
    if (IsNodeInTree(bin, window_.CopyBuffer.Node))
        window_.CopyBuffer.Clear();
    if (IsNodeInTree(bin, window_.CurDocContent.Node) &&
        !window_.AskSaveModifiedDoc(window_.CurDocContent, Outline(), window_.oleBookdoc()))
        return;
    // ChangeOutline is not used here because a failed deletion must not lead to copying back. The
    // result is needed outside the bracket, so it is declared before the block.
    bool emptied = false;
    {
        TUpdateBracket bracket(window_, Outline());
        emptied = window_.BookDbc->DeleteSubtree(bin);
    }
    // A refusal of the database (reported) changed nothing.
    if (!emptied)
        return;
    // The outline's part is done by DeleteSubtree; a null source now removes the file tree's bin,
    // and the tree file is saved to match.
    CopyRecycleToTree(window_.treebook(), nullptr);
    window_.BookDbc->SaveTree();
}

// ---- copy, cut and paste ----

void TOutlineCommands::popmcopyeditClick()
{
    TTreeNode* node = Selected();
    // The flag dates from the last time the popup opened, so before the first opening it has its
    // default value.
    if (state_.copy && node && window_.BookDbc)
        window_.BookDbc->CopyNode(window_.CopyBuffer, node);
}

void TOutlineCommands::popmcuteditClick()
{
    TTreeNode* node = Selected();
    // The cut only fills the buffer and moves nothing yet, so no copying back is needed before the
    // paste.
    if (state_.cut && node && window_.BookDbc)
        window_.BookDbc->CutNode(window_.CopyBuffer, node);
}

// A node cut in the file tree and pasted here (or the other way round) is
// copied by the store, with documents of its own: the bid file and its
// working copy never hold two nodes with one data object or content id.
void TOutlineCommands::popmpasteeditClick()
{
    TTreeNode* target = Selected();
    if (!target || !window_.BookDbc || !window_.CopyBuffer.Node)
        return;
    // Asked before the paste, while the source node still hangs in its old place and the buffer
    // still names it.
    const bool binChanged = InOutlineBin(window_.CopyBuffer.Node) || InOutlineBin(target);
    // A paste that returns 0 changed nothing, and the file tree is then left alone.
    ChangeOutline([&] { return window_.BookDbc->Paste(target, window_.CopyBuffer); }, TCopyBack::WhenChanged,
                  binChanged);
}

// ---- moves and rename ----

void TOutlineCommands::popmpreveditClick()
{
    TTreeNode* node = Selected();
    if (!node || !node->Parent() || !window_.BookDbc)
        return;
    // The bin test is an argument and so runs before the move; a move among siblings does not take
    // a node into or out of the bin.
    ChangeOutline([&] { return window_.BookDbc->MoveNodeUp(node); }, TCopyBack::Always, InOutlineBin(node));
}

void TOutlineCommands::popmnexteditClick()
{
    TTreeNode* node = Selected();
    // The last sibling has nowhere to go, so the file tree and the tree file are not rewritten for
    // it.
    if (!node || !node->Parent() || !node->GetNextSibling() || !window_.BookDbc)
        return;
    ChangeOutline([&] { return window_.BookDbc->MoveNodeDown(node); }, TCopyBack::Always, InOutlineBin(node));
}

void TOutlineCommands::popmsjeditClick()
{
    // Levels count from 0 at the root, so the bid file has level 1. A node whose parent is a title
    // at level 2 passes the test below.
    TTreeNode* node = Selected();
    // Only below a title: a child of the bid file stays where it is.
    if (!node || !node->Parent() || node->Parent()->Level() <= 1)
        return;
    // A refused promotion (reported) is copied back all the same.
    ChangeOutline([&] { return TTreeCommand().PromoteNode(node); }, TCopyBack::Always, InOutlineBin(node));
}

void TOutlineCommands::popmrenameeditClick()
{
    TTreeNode* node = Selected();
    // The model would refuse the edit anyway; this keeps the editor from opening at all.
    if (!node || window_.ModelOf(Outline()).ReadOnlyLabels())
        return;
    Outline()->edit(window_.ModelOf(Outline()).IndexOf(node));
}

bool TOutlineCommands::treebookeditEdited(TTreeNode* node, const QString& text)
{
    const int kind = GetNodeKind(node);
    // The root and the bin keep their names. False makes the model report the edit as refused, and
    // the old label stays.
    if (kind == NodeKindOutlineRoot || kind == NodeKindRecycleBin)
        return false;
    node->SetText(text);
    CopyOutlineBack(InOutlineBin(node));
    return true;
}

// ---- the file tree's "编辑" ----

void TOutlineCommands::editbookbutClick()
{
    // The node comes from the file tree's selection, not from the outline's, which may show
    // another bid file.
    TTreeNode* book = window_.SelectedNode(window_.treebook());
    if (!book || GetNodeKind(book) != NodeKindBiaoshu)
        return;
    // The outline has to be filled before editing begins, as opening also selects the bid file's
    // copy there.
    window_.OpenBookInEditTree(book);
    window_.BeginEditDoc();
}

// ---- drag and drop ----

bool TOutlineCommands::treebookeditDragOver(QTreeView* source, TTreeNode* target) const
{
    if (!target)
        return false;
    // Nodes from the library tree are copied in, so it only matters that the target is neither a
    // document nor the outline root.
    if (source == window_.treemoban())
        return target->ImageIndex() != DocumentImage && target->ImageIndex() != OutlineRootImage;
    if (source != Outline())
        return false;
    // For a drag inside the outline the node was noted at its start.
    TTreeNode* dragged = window_.DragNode;
    if (!dragged)
        return false;
    // Roots, bid files and the bin stay where they are; so does a folder the
    // bin holds, which no bid file may take in.
    const int kind = GetNodeKind(dragged);
    if (kind == NodeKindRoot || kind == NodeKindOutlineRoot || kind == NodeKindBiaoshu ||
        kind == NodeKindRecycleBin || kind == NodeKindFolder)
        return false;
    // Targets must lie below the bid file's level, and a node may not be dropped into its own
    // subtree, which would cut that branch off from the tree.
    return target->Level() > 1 && !IsNodeInTree(dragged, target);
}

void TOutlineCommands::treebookeditDragDrop(QTreeView* source, TTreeNode* target)
{
    // The hover test is repeated because the drop relies on its guarantees, above all a target and
    // a dragged node that are not null.
    if (!treebookeditDragOver(source, target) || !window_.BookDbc)
        return;
    if (source == window_.treemoban()) {
        // A refused copy leaves the buffer as it was: nothing is pasted then.
        if (!window_.MainCtr.CopyMobanNode(window_, window_.SelectedNode(window_.treemoban())))
            return;
        // The paste command works on the selected node, so the drop target is selected first. From
        // there a dropped template node takes the same path as a pasted one.
        window_.SelectNode(Outline(), target);
        popmpasteeditClick();
        return;
    }
    TTreeNode* dragged = window_.DragNode;
    // Both ends are tested before the nodes change places, since either one may lie in the bin.
    const bool binChanged = InOutlineBin(dragged) || InOutlineBin(target);
    ChangeOutline([&] { return window_.BookDbc->SwapNodes(target, dragged); }, TCopyBack::Always, binChanged);
}

}  // namespace praxel
