/*
 * Switches the main window between viewing the outline's documents and editing them in the Word
 * host, and runs the edit strip's tools on the hosted document. Selection and focus in the outline
 * lead to treebookeditChange, which has the main controller show the node, locked or editable
 * depending on window_.blEditing. window_.CurDocContent records which node's document the host
 * holds, and saving works from that record, not from the selection. While editing, a change of
 * node, the end of the mode and the closing of the window first pass through AskSaveModifiedDoc,
 * and its false answer stops them.
 */
#include "ui/Editmode.h"

#include "foundation/Kxvariant.h"
#include "generation/Bookstyle.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "ui/Doccontent.h"
#include "ui/Nodetreemodel.h"
#include "ui/Outlinecommands.h"
#include "ui/dfmPraxelmain.h"
#include "ui/olewordfm1.h"
#include "ui/services/Messagebox.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"
#include "word/Wordconstants.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

namespace praxel {

namespace {

const QString kWarning = QStringLiteral("警告");
const QString kSaveQuestion = QStringLiteral("文档已被修改，是否保存?");
const QString kApplyFormatQuestion = QStringLiteral("套用“格式设置”中的选择来更改正文与表格，是否继续？");
const QString kSelectTextFirst = QStringLiteral("请先选择要修改的文本！");
const QString kSelectInEditableRange = QStringLiteral("请在处于修改状态的文本范围内选择！");


void Warn(const QString& text)
{
    ShowBox(TBox::Application(text, kWarning, QMessageBox::Warning));
}

// The Selection of the document's application.
TKxVariant SelectionOf(TOleContainer& container)
{
    // The Selection is reached through the application because Word's document object has no such
    // property.
    return TKxVariant(container.OleObject()).Get(QStringLiteral("Application")).Get(QStringLiteral("Selection"));
}

}  // namespace

// The window is the QObject parent and deletes this object, so it must not be owned or deleted
// anywhere else.
TEditMode::TEditMode(TPraxelmainfm& window) : QObject(&window), window_(window)
{
    ConnectCommands();
}

void TEditMode::ConnectCommands()
{
    TPraxelmainfm& w = window_;
    QTreeView* outline = w.treebookedit();
    // NodeSelected names the tree it comes from, so selections in the window's other trees are
    // dropped here.
    connect(&w, &TPraxelmainfm::NodeSelected, this, [this](QTreeView* tree, TTreeNode* node) {
        if (tree == window_.treebookedit())
            treebookeditChange(node);
    });
    // Two filters are needed: focus events arrive at the view itself, while Qt delivers mouse
    // events to the viewport of a scroll area.
    outline->installEventFilter(this);
    outline->viewport()->installEventFilter(this);
    connect(outline, &QTreeView::doubleClicked, this, [this]() { treebookeditDblClick(); });

    // Shared by the popup entry and the button, so that both refuse while BookMaker is busy.
    const auto editDocument = [this]() {
        if (window_.BookMaker.IsIdle())
            window_.BeginEditDoc();
    };
    w.OnTriggered(QStringLiteral("popmeditdoc"), editDocument);
    w.OnClicked(QStringLiteral("btnEditdoc"), editDocument);
    w.OnClicked(QStringLiteral("spbsaveole"), [this]() { window_.SaveCurrentDoc(window_.CurDocContent); });
    w.OnClicked(QStringLiteral("spbcloseole"), [this]() { window_.EndEditDoc(); });
    w.OnClicked(QStringLiteral("btnAutostyle"), [this]() { btnAutostyleClick(); });
    w.OnClicked(QStringLiteral("btnEditlimit"), [this]() { btnEditlimitClick(); });
    w.OnTriggered(QStringLiteral("popSelEdit"), [this]() { popSelEditClick(); });
    w.OnTriggered(QStringLiteral("popDelEdit"), [this]() { popDelEditClick(); });
    w.OnTriggered(QStringLiteral("popUnEdit"), [this]() { popUnEditClick(); });
    w.OnTriggered(QStringLiteral("popEdit"), [this]() { popEditClick(); });
    w.OnClicked(QStringLiteral("showbilibut"), [this]() { showbilibutClick(); });
    w.OnClicked(QStringLiteral("butActiveold"), [this]() { butActiveoldClick(); });

    // The editing view's own save key saves the edited document into its
    // library file; while only viewing there is nothing to save.
    connect(&w.oleBookdoc(), &TOleContainer::SaveRequested, this, [this]() {
        if (window_.blEditing)
            window_.SaveCurrentDoc(window_.CurDocContent);
    });
    // Closing the window while editing offers to save first; a save the user
    // chose that failed keeps the window open with the edits.
    w.AddCloseQuestion([this]() {
        return AskSaveModifiedDoc(window_.CurDocContent, window_.treebookedit(), window_.oleBookdoc());
    });
}

bool TEditMode::eventFilter(QObject* watched, QEvent* event)
{
    QTreeView* outline = window_.treebookedit();
    if (watched == outline && event->type() == QEvent::FocusIn)
        treebookeditEnter();
    else if (watched == outline->viewport() && event->type() == QEvent::MouseButtonRelease)
        treebookeditMouseUp();
    // The base class returns false, so the filter only watches and the tree still handles the
    // event itself.
    return QObject::eventFilter(watched, event);
}

// ---- showing the outline's documents ----

void TEditMode::treebookeditChange(TTreeNode* node)
{
    // While BookMaker works, or without a node, the host keeps the document it has.
    if (!window_.BookMaker.IsIdle() || !node)
        return;
    QTreeView* outline = window_.treebookedit();
    const int kind = GetNodeKind(node);
    const bool takesChildren = kind == NodeKindBiaoshu || kind == NodeKindTitle;
    window_.EnableButton(QStringLiteral("addbiaotibut"), takesChildren);
    window_.EnableButton(QStringLiteral("adddocbut"), takesChildren);
    // The flag belongs to the model and not to a node, so each selection sets it anew; the recycle
    // bin and the outline root cannot be renamed in place.
    window_.ModelOf(outline).SetReadOnlyLabels(kind == NodeKindRecycleBin || kind == NodeKindOutlineRoot);
    window_.olewordfm()->HideCaption();
    if (!window_.blEditing) {
        ShowOutlineNode(node, 0);
        return;
    }
    if (!AskSaveModifiedDoc(window_.CurDocContent, outline, window_.oleBookdoc())) {
        // The edits whose save failed stay in the host, under their own node.
        window_.RestoreSelection(outline, window_.CurDocContent.Node.Get());
        return;
    }
    ShowOutlineNode(node, 1);
}

void TEditMode::treebookeditEnter()
{
    // CurDocContent.Node gives null once its node is gone, so after a deletion whatever is
    // selected counts as not shown and is loaded.
    TTreeNode* node = window_.SelectedNode(window_.treebookedit());
    // The node already shown is not loaded again: its edits and caret stay.
    if (node && window_.CurDocContent.Node.Get() != node)
        treebookeditChange(node);
}

void TEditMode::treebookeditDblClick()
{
    const TTreeNode* node = window_.SelectedNode(window_.treebookedit());
    if (node && node->ImageIndex() == DocumentImage && window_.BookMaker.IsIdle())
        window_.BeginEditDoc();
}

void TEditMode::treebookeditMouseUp()
{
    // While only viewing, the keyboard stays with the outline, so that the arrow keys go on moving
    // the selection.
    if (!window_.blEditing)
        return;
    if (TTreeNode* node = window_.SelectedNode(window_.treebookedit()))
        window_.MainCtr.ActivateDocOnClick(node, window_.oleBookdoc());
}

void TEditMode::ShowOutlineNode(TTreeNode* node, int mode)
{
    window_.MainCtr.ShowNodeDocument(window_, node, mode, window_.BookDbc.get(), window_.oleBookdoc());
}

// ---- entering and leaving edit mode ----

void TEditMode::ShowEditControls(bool editing)
{
    QTabWidget* tabs = window_.pagebook();
    // Editing leaves just the current tab, which pins the user to the outline's page; with three
    // tabs and the second current, the first and third are hidden. The current tab is never
    // hidden, so Qt does not switch pages during the loop.
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabVisible(i, !editing || i == tabs->currentIndex());
    if (auto* paneltop = window_.findChild<QWidget*>(QStringLiteral("paneltop")))
        paneltop->setVisible(!editing);
    window_.statusBar()->setVisible(!editing);
    // A menu in the menu bar is hidden through its menuAction, since hiding the QMenu itself would
    // only close its popup.
    if (auto* menu = window_.findChild<QMenu*>(QStringLiteral("menuManager")))
        menu->menuAction()->setVisible(!editing);
    window_.pnlEdit()->setVisible(editing);
}

void TEditMode::BeginEditDoc()
{
    // A second call would load the style document over the one being edited.
    if (window_.blEditing)
        return;
    ShowEditControls(true);
    // The document is edited in the current style document, so that it shows
    // in the styles and page setup it will be generated with.
    TOleContainer& host = window_.oleBookdoc();
    TOleWordCommand command;
    // Result 0 leads to ShowDocument and any other to EnableCommandBars; edit mode is entered
    // either way.
    if (command.OpenDocument(GetStyleFilePath(window_.MakeStyle.StyleFile), host) == 0)
        command.ShowDocument(host, false, 0);
    else
        command.EnableCommandBars(host);
    // The node is shown directly instead of through treebookeditChange: the host already holds the
    // style document while CurDocContent may still name the node viewed before, so the save
    // question there would compare the wrong document.
    window_.blEditing = true;
    ShowOutlineNode(window_.SelectedNode(window_.treebookedit()), 1);
}

bool TEditMode::EndEditDoc()
{
    if (!window_.blEditing)
        return true;
    // The question has to come before blEditing is cleared, because AskSaveModifiedDoc agrees at
    // once outside edit mode.
    if (!AskSaveModifiedDoc(window_.CurDocContent, window_.treebookedit(), window_.oleBookdoc()))
        return false;
    window_.blEditing = false;
    ShowEditControls(false);
    window_.OpenStartDoc(window_.oleBookdoc());
    // The host holds the start document now, no node's.
    window_.CurDocContent = TDocContent(nullptr, -1, &window_.oleBookdoc(), window_.BookDbc.get());
    // With blEditing off and no node in the record, this loads the selected node in mode 0 and
    // asks nothing.
    treebookeditChange(window_.SelectedNode(window_.treebookedit()));
    return true;
}

// ---- saving ----

bool TEditMode::AskSaveModifiedDoc(TDocContent& content, QTreeView* view, TOleContainer& container)
{
    // True means that the caller may go on, so having nothing to save counts as consent: not
    // editing, no document node in the record, or an empty host.
    if (!window_.blEditing || content.Id() == -1 || container.State() == osEmpty)
        return true;
    TOleWordCommand command;
    if (!command.IsDocumentModified(container))
        return true;
    // A refusal also returns true: the caller goes on and the edits are given up.
    if (!AskYesNo(kSaveQuestion, kWarning, QMessageBox::Yes))
        return true;
    // The disabled tree takes no clicks or keys, so the selection cannot move to another node
    // during the save; painting is off around it, so the greyed look does not flash. The two are
    // restored in reverse order.
    if (view) {
        view->setUpdatesEnabled(false);
        view->setEnabled(false);
    }
    SaveCurrentDoc(content);
    if (view) {
        view->setEnabled(true);
        view->setUpdatesEnabled(true);
    }
    // SaveCurrentDoc returns nothing, so the outcome is read from the document: a failed save
    // leaves it modified, and the answer is false.
    return !command.IsDocumentModified(container);
}

void TEditMode::SaveCurrentDoc(TDocContent& content)
{
    // Library() is null once the node is gone, and it differs from BookDbc when the record belongs
    // to another library; neither may be saved through the outline.
    if (!window_.BookDbc || content.Library() != window_.BookDbc.get())
        return;
    // Save can change the node's text and protection, so the outline is copied back after it, and
    // only when something was saved.
    if (content.Save())
        window_.OutlineCommands().CopyOutlineBack();
}

// ---- the edit strip ----

void TEditMode::btnAutostyleClick()
{
    TOleContainer& host = window_.oleBookdoc();
    if (host.State() != osUIActive || !AskYesNo(kApplyFormatQuestion, kWarning, QMessageBox::No))
        return;
    TOleWordCommand command;
    // Content spans the document's main text, so the whole of it is restyled whatever is selected.
    const TKxVariant content = TKxVariant(host.OleObject()).Get(QStringLiteral("Content"));
    command.ResetRangeStyle(content, window_.MakeStyle.GetZwStyle());
    command.SetRangeTablesStyle(content, window_.MakeStyle.GetTableStyle());
}

void TEditMode::btnEditlimitClick()
{
    QToolButton* button = window_.Button(QStringLiteral("btnEditlimit"));
    // The point (0, height) is the button's lower left corner, so the menu drops down below it.
    window_.Popup(QStringLiteral("popmEditSet"))->popup(button->mapToGlobal(QPoint(0, button->height())));
}

bool TEditMode::MayRestrict()
{
    TOleContainer& host = window_.oleBookdoc();
    if (host.State() != osUIActive)
        return false;
    // A protection that cannot be read counts as form protection, so the restriction commands then
    // do nothing.
    try {
        return !TOleWordCommand().IsFormProtected(host);
    } catch (...) {
        return false;
    }
}

void TEditMode::popSelEditClick()
{
    if (!MayRestrict())
        return;
    TOleContainer& host = window_.oleBookdoc();
    const TKxVariant selection = SelectionOf(host);
    // Start and End are character positions: a bare caret gives equal ones, such as 120 and 120,
    // and is refused, while 120 and 135 cover fifteen characters and go on.
    const int32_t start = selection.Get(QStringLiteral("Start")).ToInt();
    const int32_t end = selection.Get(QStringLiteral("End")).ToInt();
    if (start >= end) {
        Warn(kSelectTextFirst);
        return;
    }
    TOleWordCommand().AllowEditRange(host, start, end);
}

void TEditMode::popDelEditClick()
{
    if (!MayRestrict())
        return;
    TOleContainer& host = window_.oleBookdoc();
    const TKxVariant editors = SelectionOf(host).Get(QStringLiteral("Editors"));
    // No editors on the selection means that nobody was granted this range, so there is no
    // permission to take away.
    if (editors.Get(QStringLiteral("Count")).ToInt() <= 0) {
        Warn(kSelectInEditableRange);
        return;
    }
    // Word's collections count from 1, so this is the first editor of the selection.
    editors.Get(QStringLiteral("Item"), 1).TryExec(QStringLiteral("Delete"));
    // Marks the document as changed in Word, so that the removed permission is not passed over as
    // nothing to save.
    TKxVariant(host.OleObject()).Set(QStringLiteral("Saved"), false);
}

void TEditMode::popUnEditClick()
{
    LockWholeDocument(true);
}

void TEditMode::popEditClick()
{
    LockWholeDocument(false);
}

void TEditMode::LockWholeDocument(bool locked)
{
    if (!MayRestrict())
        return;
    TOleContainer& host = window_.oleBookdoc();
    // The ranges go in both cases: left in place, they would stay editable under the read-only
    // lock, or come back into force at the next one.
    TKxVariant(host.OleObject()).Exec(QStringLiteral("DeleteAllEditableRanges"), word::kEditorEveryone);
    TOleWordCommand command;
    try {
        if (locked)
            command.ProtectDocument(host, word::protection::kReadOnly, QString());
        else
            command.UnprotectDocument(host, word::protection::kAny, QString());
    } catch (...) {
        // The view then shows the protection the document still has.
    }
}

void TEditMode::showbilibutClick()
{
    TOleContainer& host = window_.oleBookdoc();
    if (!window_.BookMaker.IsIdle() || host.State() != osUIActive)
        return;
    host.Run();
    // Show runs Word's own zoom dialog, which also applies the chosen value.
    const TKxVariant dialogs = TKxVariant(host.OleObject()).Get(QStringLiteral("Application")).Get(QStringLiteral("Dialogs"));
    dialogs.Get(QStringLiteral("Item"), word::dialog::kZoom).TryExec(QStringLiteral("Show"));
}

void TEditMode::butActiveoldClick()
{
    if (!window_.BookMaker.IsIdle())
        return;
    TOleContainer& host = window_.oleBookdoc();
    TOleWordCommand().ActivateDocument(host);
    // The state is read after the activation, so the focus moves only when the document really
    // became active.
    if (QWidget* view = host.State() == osUIActive ? host.View() : nullptr)
        view->setFocus();
}

}  // namespace praxel
