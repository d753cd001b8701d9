#pragma once

// The main window: the file tree and the outline on two tabs, the library
// panel with its combo and tree, the Word host on the right, the tool strip
// on top and the status strip at the bottom. It holds the state that the
// command classes share (the members below, reached through the window) and
// runs start-up on its first showing and shutdown on closing. The commands of
// the trees and dialogs live in command classes of their own that connect to
// the window's actions by name.

#include "generation/Bookstyle.h"
#include "generation/Makebook.h"
#include "store/Copynode.h"
#include "store/Treenodes.h"
#include "ui/Ctrbookmainfm.h"
#include "ui/Doccontent.h"

#include <QHash>
#include <QMainWindow>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QTimer;
class QToolButton;
class QTreeView;
class QWidget;

namespace praxel {

class TEditMode;
class TFileTreeCommands;
class TOutlineCommands;
class TFindDialog;
class TNodeTreeModel;
class Tolewordfm;
class TWordDocumentDbc;

class TPraxelmainfm : public QMainWindow {
    Q_OBJECT

public:
    explicit TPraxelmainfm(QWidget* parent = nullptr);
    ~TPraxelmainfm() override;

    // ---- the state the command classes share ----
    CBookMainfmCtr MainCtr;
    std::unique_ptr<TWordDocumentDbc> BookDbc;
    TBookStyle MakeStyle;
    TMakeBook BookMaker;
    bool blEditing = false;
    TDocContent CurDocContent;
    TTreeNodeRef OpenBookNode;
    TTreeNodeRef DragNode;
    TTreeNodeRef FindStartNode;
    Tcopynode CopyBuffer;

    // ---- start-up and shutdown ----
    // The first showing's start-up, run once; false when it ended the program
    // (login given up, personal library or start document not opened).
    bool StartUp();
    bool Started() const { return started_; }
    void InitFormCaption();
    bool LoadBookTrees();
    bool CreateOleWordForm();
    int OpenStartDoc(TOleContainer& container);
    void ShowMainGg();

    // ---- the outline and document edit mode ----
    void OpenBookInEditTree(TTreeNode* bookNode);
    void CopyRecycleToTree(QTreeView* tree, TTreeNode* bin);
    void AddDocNode(QTreeView* tree, TTreeNode* node);
    void SaveCurrentDoc(TDocContent& content);
    // False when the user chose to save and the save failed.
    bool AskSaveModifiedDoc(TDocContent& content, QTreeView* view, TOleContainer& container);
    void BeginEditDoc();
    // False, still editing, when the save the user chose failed.
    bool EndEditDoc();

    // A question asked before the window closes (an unsaved edit, a generated
    // document); false keeps the window open.
    void AddCloseQuestion(std::function<bool()> question);

    // ---- controls the command classes use ----
    QAction* Action(const QString& name) const;
    // Connects the command of an action or a tool button and enables it. The
    // command classes of the trees and dialogs attach themselves this way;
    // what has no command stays disabled.
    void OnTriggered(const QString& name, std::function<void()> handler);
    void OnClicked(const QString& name, std::function<void()> handler);
    // An action that expands (or collapses) the tree's selected node with all
    // its descendants.
    void OnExpandCommand(const QString& name, QTreeView* tree, bool expand);
    // Enables a tool button whose command exists; one without stays disabled.
    void EnableButton(const QString& name, bool enabled);
    QTreeView* treebook() const { return treebook_; }
    QTreeView* treebookedit() const { return treebookedit_; }
    QTreeView* treemoban() const { return treemoban_; }
    TTreeNodes& BookNodes() { return bookNodes_; }
    TTreeNodes& EditNodes() { return editNodes_; }
    TTreeNodes& MobanNodes() { return mobanNodes_; }
    TNodeTreeModel& ModelOf(QTreeView* tree) const;
    QComboBox* cbbMobanType() const { return cbbMobanType_; }
    QLabel* lblUser() const { return lblUser_; }
    QTabWidget* pagebook() const { return pagebook_; }
    QWidget* PanelLeft() const { return panelLeft_; }
    QWidget* pnlEdit() const { return pnlEdit_; }
    QWidget* panelbook() const { return panelbook_; }
    QWidget* pnlMobantree() const { return pnlMobantree_; }
    QWidget* pnlMainGg() const { return pnlMainGg_; }
    QToolButton* Button(const QString& name) const;
    QLabel* StatusPanel(int index) const;
    QProgressBar* pgbarjindu() const { return pgbarjindu_; }
    QMenu* Popup(const QString& name) const;
    Tolewordfm* olewordfm() const { return olewordfm_; }
    TFileTreeCommands& FileTreeCommands() const { return *fileTreeCommands_; }
    TOutlineCommands& OutlineCommands() const { return *outlineCommands_; }
    TEditMode& EditMode() const { return *editMode_; }
    TOleContainer& oleBookdoc() const;

    // The tree's selected node, or null.
    TTreeNode* SelectedNode(QTreeView* tree) const;
    // Selects node in its tree (null clears the selection) and lets the
    // tree's selection handler run.
    void SelectNode(QTreeView* tree, TTreeNode* node);
    // Puts the selection back on node after the tree was changed, without
    // showing its document again.
    void RestoreSelection(QTreeView* tree, TTreeNode* node);
    void ExpandNode(QTreeView* tree, TTreeNode* node, bool withDescendants = false);
    void CollapseNode(QTreeView* tree, TTreeNode* node, bool withDescendants = false);

    bool IsEditPageActive() const;
    // The library panel's height and the tool strip's (T of its rules).
    int MobanPanelHeight() const;
    int MobanToolHeight() const;
    void SetMobanPanelHeight(int height);

    // Find over the three trees.
    void ShowFind(QTreeView* tree, bool clearSelectionOnFailure);
    void FindNext(const QString& text);

    // Library switches of the library panel.
    void EditmobanpopmClick();
    void cbbMobanTypeChange();

signals:
    // A tree's selection changed to node (null: none).
    void NodeSelected(QTreeView* tree, TTreeNode* node);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildToolStrip();
    QWidget* BuildLeftPanel();
    QWidget* BuildMobanPanel();
    void BuildStatusStrip();
    void BuildMenus();
    void BuildPopups();
    QTreeView* BuildTree(TTreeNodes& nodes, const QString& name, const QString& popup);
    QAction* AddAction(QMenu* menu, const QString& name, const QString& text, const QKeySequence& shortcut = {});
    static QWidget* NewStrip(QWidget* parent, const QString& name);
    QToolButton* AddButton(QWidget* strip, const QString& name, const QString& text);
    void ConnectOwnCommands();
    void DisableUnhandledActions();
    void FollowExpandedFlags(QTreeView* tree);

    void FormClose();
    bool AskCloseQuestions();
    void pagebookChange(int index);
    void btnVisibleMonbantreeClick();
    void btnShowMobantreeClick();
    void spfgbtMoved();
    void timeGgTimer();
    void MenuHelpClick();
    void StoreMobanHeight(int height);
    int StoredMobanHeight() const;

    TTreeNodes bookNodes_;
    TTreeNodes editNodes_;
    TTreeNodes mobanNodes_;
    QTreeView* treebook_ = nullptr;
    QTreeView* treebookedit_ = nullptr;
    QTreeView* treemoban_ = nullptr;
    QHash<QTreeView*, TNodeTreeModel*> models_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QToolButton*> buttons_;
    QHash<QString, QMenu*> popups_;
    QSet<QObject*> handled_;
    QComboBox* cbbMobanType_ = nullptr;
    QLabel* lblUser_ = nullptr;
    QTabWidget* pagebook_ = nullptr;
    QSplitter* splLeft_ = nullptr;
    QSplitter* spfgbt_ = nullptr;
    QWidget* panelLeft_ = nullptr;
    QWidget* pnlEdit_ = nullptr;
    QWidget* panelbook_ = nullptr;
    QWidget* pnlMobantree_ = nullptr;
    QWidget* pnlMobantool_ = nullptr;
    QWidget* pnlMainGg_ = nullptr;
    QTextBrowser* webMainGg_ = nullptr;
    QTimer* timeGg_ = nullptr;
    int timeGgTag_ = 0;
    std::function<void()> noticeLoad_;
    QLabel* statusPanels_[2] = {nullptr, nullptr};
    QProgressBar* pgbarjindu_ = nullptr;
    Tolewordfm* olewordfm_ = nullptr;
    TFindDialog* finddlg_ = nullptr;
    TFileTreeCommands* fileTreeCommands_ = nullptr;
    TOutlineCommands* outlineCommands_ = nullptr;
    TEditMode* editMode_ = nullptr;
    std::vector<std::function<bool()>> closeQuestions_;
    bool started_ = false;
    bool startUpRun_ = false;
    // The stored library panel height is written back only once it has been
    // applied, so a login given up never overwrites it.
    bool mobanHeightApplied_ = false;
    bool closing_ = false;
};

}  // namespace praxel
