/*
 * Builds the main window and routes its actions, buttons and tree selections to the command
 * classes and the shared MainCtr. Controls are registered by name while they are built; handlers
 * are attached to those names afterwards, and whatever got no handler is disabled. Selecting a
 * node emits NodeSelected, which leads to the node's document being shown. Start-up runs from the
 * first show: login, the user's library, the template library, then the Word host. The trees,
 * BookDbc and the node references are shared state, and the references must be cleared before the
 * library behind them goes.
 */
#include "ui/dfmPraxelmain.h"

#include "foundation/Bookbanben.h"
#include "foundation/Bookfunction.h"
#include "foundation/Kxinifile.h"
#include "foundation/Kxsoftfunc.h"
#include "store/Nodekind.h"
#include "store/Worddocdbc.h"
#include "ui/Editmode.h"
#include "ui/Filetreecommands.h"
#include "ui/Finddialog.h"
#include "ui/Makebookdriver.h"
#include "ui/Findnode.h"
#include "ui/Mobancommands.h"
#include "ui/Stylesetcommands.h"
#include "ui/services/Messagebox.h"
#include "ui/Nodetreemodel.h"
#include "ui/Outlinecommands.h"
#include "ui/Wordimport.h"
#include "ui/Softupdate.h"
#include "ui/Toolcommands.h"
#include "ui/fengmianfm1.h"
#include "ui/olewordfm1.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace praxel {

namespace {

const QString kMobanSection = QStringLiteral("MobanTree");
const QString kHeightKey = QStringLiteral("Height");
// Serves twice: as the height when the ini file holds none, and as the height to open to when the
// stored one would show no more than the tool row.
constexpr int kDefaultMobanHeight = 500;
constexpr int kNoticeTimeoutMs = 15000;

// Rename takes the program's own key and the desktop's (F2).
QList<QKeySequence> RenameKeys()
{
    return {QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::Key_F2)};
}

}  // namespace

// The order matters. The popups add their actions to the trees, so the controls come first; the
// window's own commands and the command classes look actions and buttons up by name, so the menus
// and popups come before them. Only when all handlers are attached can the unhandled controls be
// told apart and disabled.
TPraxelmainfm::TPraxelmainfm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Praxelmainfm"));
    MakeStyle.LoadFromIni();
    // The outline always holds its fixed root; the open bid file goes under it.
    TTreeNode* root = editNodes_.Add(QStringLiteral("编辑"));
    root->SetImages(OutlineRootImage, OutlineRootImage);
    BuildControls();
    BuildMenus();
    BuildPopups();
    ConnectOwnCommands();
    // The command classes attach to the actions by name.
    fileTreeCommands_ = new TFileTreeCommands(*this);
    new TMobanCommands(*this);
    new TStyleSetCommands(*this);
    outlineCommands_ = new TOutlineCommands(*this);
    editMode_ = new TEditMode(*this);
    new TWordImportCommands(*this);
    new TMakeBookDriver(*this);
    new TToolCommands(*this);
    DisableUnhandledActions();
    SetApplicationWindow(this);
    // Carried from the start, so that another start finds this copy by it
    // while the login is still open.
    setWindowTitle(GetProductTitle());
    resize(1280, 860);
}

TPraxelmainfm::~TPraxelmainfm()
{
    // The references into the trees go before the trees themselves.
    CurDocContent.Clear();
    CopyBuffer.Clear();
    OpenBookNode = nullptr;
    DragNode = nullptr;
    FindStartNode = nullptr;
    // Closing the window normally has already released these in FormClose. They are released here
    // again for a window destroyed without a close, and resetting an empty pointer does nothing.
    BookDbc.reset();
    MainCtr.CloseMobanLibrary();
}

// ---- building ----

QAction* TPraxelmainfm::AddAction(QMenu* menu, const QString& name, const QString& text, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // The shortcut works only while the focus is in a widget that holds the action or in a
        // child of it. That lets Ctrl+F and Ctrl+R exist once per tree without becoming ambiguous
        // across the window.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    menu->addAction(action);
    // The name is the key by which handlers find the action later. It must be unique, since a
    // second insert under the same name would replace the first and leave that action out of
    // reach.
    actions_.insert(name, action);
    return action;
}

// A row of tool buttons without margins of its own.
QWidget* TPraxelmainfm::NewStrip(QWidget* parent, const QString& name)
{
    auto* strip = new QWidget(parent);
    strip->setObjectName(name);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    return strip;
}

// The strip must already have a layout, because the button is added to it without a check.
// NewStrip provides one, and so does the hand-built tool row of the template panel.
QToolButton* TPraxelmainfm::AddButton(QWidget* strip, const QString& name, const QString& text)
{
    auto* button = new QToolButton(strip);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    strip->layout()->addWidget(button);
    buttons_.insert(name, button);
    return button;
}

QWidget* TPraxelmainfm::BuildToolStrip()
{
    auto* paneltop = new QWidget(this);
    paneltop->setObjectName(QStringLiteral("paneltop"));
    auto* row = new QHBoxLayout(paneltop);
    row->setContentsMargins(4, 2, 4, 2);
    auto* pnlTool = NewStrip(paneltop, QStringLiteral("pnlTool"));
    AddButton(pnlTool, QStringLiteral("btnUsermanage"), QStringLiteral("人员管理"));
    AddButton(pnlTool, QStringLiteral("btnJsgongqi"), QStringLiteral("工期计算"));
    AddButton(pnlTool, QStringLiteral("stylesetbut"), QStringLiteral("格式设置"));
    AddButton(pnlTool, QStringLiteral("mulubut"), QStringLiteral("隐藏标题"));
    AddButton(pnlTool, QStringLiteral("showbilibut"), QStringLiteral("显示比例"));
    AddButton(pnlTool, QStringLiteral("btnComp"), QStringLiteral("文件对比"));
    row->addWidget(pnlTool);
    lblUser_ = new QLabel(QStringLiteral("当前操作人员："), paneltop);
    lblUser_->setObjectName(QStringLiteral("lblUser"));
    lblUser_->setStyleSheet(QStringLiteral("color: red;"));
    row->addWidget(lblUser_);
    panelbook_ = NewStrip(paneltop, QStringLiteral("panelbook"));
    AddButton(panelbook_, QStringLiteral("bookprintbut"), QStringLiteral("打印"));
    AddButton(panelbook_, QStringLiteral("booksavebut"), QStringLiteral("保存"));
    AddButton(panelbook_, QStringLiteral("bookclosebut"), QStringLiteral("退出"));
    panelbook_->hide();
    row->addWidget(panelbook_);
    row->addStretch();
    pnlMainGg_ = new QWidget(paneltop);
    pnlMainGg_->setObjectName(QStringLiteral("pnlMainGg"));
    // The fixed 38 pixels also set the height of the whole strip: with the row's margins of 2
    // above and below, its minimum comes to 42.
    pnlMainGg_->setFixedSize(180, 38);
    webMainGg_ = new QTextBrowser(pnlMainGg_);
    webMainGg_->setObjectName(QStringLiteral("webMainGg"));
    webMainGg_->setOpenExternalLinks(true);
    webMainGg_->setFrameShape(QFrame::Box);
    webMainGg_->setGeometry(0, 0, 180, 38);
    webMainGg_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    webMainGg_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(pnlMainGg_);
    // The strip keeps the notice panel's height when a failed load hides it, so
    // nothing below moves under the user's pointer.
    paneltop->setMinimumHeight(pnlMainGg_->height() + row->contentsMargins().top() + row->contentsMargins().bottom());
    timeGg_ = new QTimer(this);
    timeGg_->setObjectName(QStringLiteral("timeGg"));
    // Only a starting value: the timer is not started here, and ShowMainGg sets the interval it
    // has been given before it starts the timer.
    timeGg_->setInterval(120000);
    return paneltop;
}

// Makes one of the three node trees with its own model over the given nodes. The window's code
// does not listen to the views directly for selection; each view reports through NodeSelected with
// itself as the first argument. The popup is passed by name and looked up at click time, because
// the menus are built after the trees.
QTreeView* TPraxelmainfm::BuildTree(TTreeNodes& nodes, const QString& name, const QString& popup)
{
    auto* tree = new QTreeView(this);
    tree->setObjectName(name);
    tree->header()->hide();
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setDragEnabled(true);
    tree->setAcceptDrops(true);
    tree->setDropIndicatorShown(true);
    auto* model = new TNodeTreeModel(nodes, tree);
    tree->setModel(model);
    // ModelOf depends on this entry, so a tree handed to the selection, expand or find methods has
    // to come from here.
    models_.insert(tree, model);
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, tree](const QModelIndex& current) { emit NodeSelected(tree, TNodeTreeModel::NodeAt(current)); });
    // The open or closed state is copied into the node, because a model reset makes the view
    // forget it. FollowExpandedFlags reads the flags back after the reset.
    connect(tree, &QTreeView::expanded, this, [](const QModelIndex& index) {
        if (TTreeNode* node = TNodeTreeModel::NodeAt(index))
            node->SetExpanded(true);
    });
    connect(tree, &QTreeView::collapsed, this, [](const QModelIndex& index) {
        if (TTreeNode* node = TNodeTreeModel::NodeAt(index))
            node->SetExpanded(false);
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this, tree]() { FollowExpandedFlags(tree); });
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree, popup](const QPoint& at) {
        // A right click selects the node under it before the menu opens.
        const QModelIndex index = tree->indexAt(at);
        if (index.isValid())
            tree->setCurrentIndex(index);
        if (QMenu* menu = Popup(popup))
            menu->popup(tree->viewport()->mapToGlobal(at));
    });
    return tree;
}

QWidget* TPraxelmainfm::BuildMobanPanel()
{
    pnlMobantree_ = new QWidget(this);
    pnlMobantree_->setObjectName(QStringLiteral("pnlMobantree"));
    auto* layout = new QVBoxLayout(pnlMobantree_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlMobantool_ = new QWidget(pnlMobantree_);
    pnlMobantool_->setObjectName(QStringLiteral("pnlMobantool"));
    auto* tool = new QHBoxLayout(pnlMobantool_);
    tool->setContentsMargins(2, 2, 2, 2);
    tool->addWidget(new QLabel(QStringLiteral("选择"), pnlMobantool_));
    cbbMobanType_ = new QComboBox(pnlMobantool_);
    cbbMobanType_->setObjectName(QStringLiteral("cbbMobanType"));
    cbbMobanType_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbbMobanType_->setMinimumContentsLength(8);
    tool->addWidget(cbbMobanType_, 1);
    AddButton(pnlMobantool_, QStringLiteral("btnMobanManage"), QStringLiteral("文档库管理"));
    // Starts hidden. EditmobanpopmClick shows it when the user's library is not busy, and opening
    // the personal documents hides it again.
    AddButton(pnlMobantool_, QStringLiteral("btnUserbookToMoban"), QStringLiteral("个人文档"))->hide();
    QToolButton* show = AddButton(pnlMobantool_, QStringLiteral("btnShowMobantree"), QString());
    show->setArrowType(Qt::UpArrow);
    show->setToolTip(QStringLiteral("显示文档库"));
    QToolButton* hide = AddButton(pnlMobantool_, QStringLiteral("btnVisibleMonbantree"), QString());
    hide->setArrowType(Qt::DownArrow);
    hide->setToolTip(QStringLiteral("隐藏文档库"));
    layout->addWidget(pnlMobantool_);
    treemoban_ = BuildTree(mobanNodes_, QStringLiteral("treemoban"), QStringLiteral("popmmoban"));
    // Takes back two settings of BuildTree for this tree: template nodes can't be renamed in
    // place, and they can be dragged out but nothing can be dropped on them.
    treemoban_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treemoban_->setDragDropMode(QAbstractItemView::DragOnly);
    layout->addWidget(treemoban_, 1);
    // The splitter can't shrink the panel below its tool row, so the button that opens the tree
    // again stays within reach.
    pnlMobantree_->setMinimumHeight(MobanToolHeight());
    return pnlMobantree_;
}

QWidget* TPraxelmainfm::BuildLeftPanel()
{
    panelLeft_ = new QWidget(this);
    panelLeft_->setObjectName(QStringLiteral("PanelLeft"));
    auto* layout = new QVBoxLayout(panelLeft_);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlEdit_ = NewStrip(panelLeft_, QStringLiteral("pnlEdit"));
    AddButton(pnlEdit_, QStringLiteral("btnAutostyle"), QStringLiteral("套用格式"));
    AddButton(pnlEdit_, QStringLiteral("btnEditlimit"), QStringLiteral("修改限制"));
    AddButton(pnlEdit_, QStringLiteral("btnMarco"), QStringLiteral("批量替换"));
    AddButton(pnlEdit_, QStringLiteral("butActiveold"), QStringLiteral("刷新"));
    AddButton(pnlEdit_, QStringLiteral("spbsaveole"), QStringLiteral("保存"));
    AddButton(pnlEdit_, QStringLiteral("spbcloseole"), QStringLiteral("退出编辑"));
    pnlEdit_->hide();
    layout->addWidget(pnlEdit_);

    pagebook_ = new QTabWidget(panelLeft_);
    pagebook_->setObjectName(QStringLiteral("pagebook"));
    auto* manage = new QWidget(pagebook_);
    manage->setObjectName(QStringLiteral("tabbookmanage"));
    auto* manageLayout = new QVBoxLayout(manage);
    manageLayout->setContentsMargins(0, 0, 0, 0);
    auto* panelbookmanage = NewStrip(manage, QStringLiteral("panelbookmanage"));
    // The object names are plain ASCII and go through fromLatin1, while the captions are Chinese
    // and need fromUtf8. The buttons start disabled; attaching a handler with OnClicked enables
    // them.
    for (const auto& [name, text] : {std::pair{"butInputfile", "导入文件"}, {"addchildfolderbut", "新文件夹"},
                                     {"addbookbut", "新建文件"}, {"editbookbut", "编辑"}})
        AddButton(panelbookmanage, QString::fromLatin1(name), QString::fromUtf8(text))->setEnabled(false);
    // NewStrip installs a QHBoxLayout, but layout() returns the base class, which has no
    // addStretch; hence the cast. The stretch keeps the buttons at the left.
    qobject_cast<QHBoxLayout*>(panelbookmanage->layout())->addStretch();
    manageLayout->addWidget(panelbookmanage);
    treebook_ = BuildTree(bookNodes_, QStringLiteral("treebook"), QStringLiteral("popmbookmanage"));
    manageLayout->addWidget(treebook_, 1);
    pagebook_->addTab(manage, QStringLiteral("文件管理"));

    auto* edit = new QWidget(pagebook_);
    edit->setObjectName(QStringLiteral("tabbookedit"));
    auto* editLayout = new QVBoxLayout(edit);
    editLayout->setContentsMargins(0, 0, 0, 0);
    auto* panelbookedit = NewStrip(edit, QStringLiteral("panelbookedit"));
    AddButton(panelbookedit, QStringLiteral("addbiaotibut"), QStringLiteral("新子标题"))->setEnabled(false);
    AddButton(panelbookedit, QStringLiteral("adddocbut"), QStringLiteral("新建文档"))->setEnabled(false);
    AddButton(panelbookedit, QStringLiteral("btnEditdoc"), QStringLiteral("编辑文档"));
    AddButton(panelbookedit, QStringLiteral("makebookbut"), QStringLiteral("生成标书"));
    qobject_cast<QHBoxLayout*>(panelbookedit->layout())->addStretch();
    editLayout->addWidget(panelbookedit);
    treebookedit_ = BuildTree(editNodes_, QStringLiteral("treebookedit"), QStringLiteral("popmbookedit"));
    editLayout->addWidget(treebookedit_, 1);
    pagebook_->addTab(edit, QStringLiteral("编辑管理"));
    // Page 1 is the outline, and it stays hidden until a bid file is opened. IsEditPageActive and
    // pagebookChange rely on the two pages keeping this order.
    pagebook_->setTabVisible(1, false);

    spfgbt_ = new QSplitter(Qt::Vertical, panelLeft_);
    spfgbt_->setObjectName(QStringLiteral("spfgbt"));
    spfgbt_->addWidget(pagebook_);
    spfgbt_->addWidget(BuildMobanPanel());
    // Without this a drag could fold either part to nothing, whatever its minimum height.
    spfgbt_->setCollapsible(0, false);
    spfgbt_->setCollapsible(1, false);
    layout->addWidget(spfgbt_, 1);
    return panelLeft_;
}

void TPraxelmainfm::BuildStatusStrip()
{
    auto* stabar = statusBar();
    stabar->setObjectName(QStringLiteral("stabar"));
    statusPanels_[0] = new QLabel(stabar);
    statusPanels_[0]->setMinimumWidth(60);
    statusPanels_[1] = new QLabel(stabar);
    statusPanels_[1]->setMinimumWidth(50);
    statusPanels_[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pgbarjindu_ = new QProgressBar(stabar);
    pgbarjindu_->setObjectName(QStringLiteral("pgbarjindu"));
    pgbarjindu_->setMaximumWidth(300);
    pgbarjindu_->setValue(0);
    pgbarjindu_->setTextVisible(false);
    stabar->addWidget(statusPanels_[0]);
    stabar->addWidget(statusPanels_[1]);
    stabar->addWidget(pgbarjindu_, 1);
}

void TPraxelmainfm::BuildControls()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BuildToolStrip());
    splLeft_ = new QSplitter(Qt::Horizontal, central);
    splLeft_->setObjectName(QStringLiteral("splLeft"));
    splLeft_->addWidget(BuildLeftPanel());
    olewordfm_ = new Tolewordfm(splLeft_);
    splLeft_->addWidget(olewordfm_);
    // Only the document side has a stretch factor, so a wider window gives its extra room to the
    // document. The sizes 320 and 960 add up to the 1280 the constructor asks for.
    splLeft_->setStretchFactor(1, 1);
    splLeft_->setSizes({320, 960});
    layout->addWidget(splLeft_, 1);
    setCentralWidget(central);
    BuildStatusStrip();
    finddlg_ = new TFindDialog(this);
}

void TPraxelmainfm::BuildMenus()
{
    QMenu* menuManager = menuBar()->addMenu(QStringLiteral("系统管理"));
    menuManager->setObjectName(QStringLiteral("menuManager"));
    AddAction(menuManager, QStringLiteral("menubookmanage"), QStringLiteral("个人文档管理"));
    menuManager->addSeparator();
    AddAction(menuManager, QStringLiteral("menustyleset"), QStringLiteral("格式设置"));
    menuManager->addSeparator();
    AddAction(menuManager, QStringLiteral("menuUsermanage"), QStringLiteral("人员管理"));
    menuManager->addSeparator();
    AddAction(menuManager, QStringLiteral("menuAbout"), QStringLiteral("关于系统"));
    AddAction(menuManager, QStringLiteral("MenuHelp"), QStringLiteral("帮助"));
    AddAction(menuManager, QStringLiteral("menuquit"), QStringLiteral("退出系统"));
}

void TPraxelmainfm::BuildPopups()
{
    // Creates and registers an empty menu and hands it back with the tree that should own its
    // shortcuts. The caller fills the menu and passes the pair to done.
    const auto popup = [this](const QString& name, QWidget* shortcutsOn) {
        auto* menu = new QMenu(this);
        menu->setObjectName(name);
        popups_.insert(name, menu);
        return std::pair{menu, shortcutsOn};
    };
    // The actions' shortcuts work while the focus is in their tree.
    const auto done = [](std::pair<QMenu*, QWidget*> menu) {
        // actions() returns the list as it stands at this moment, so done has to be called after
        // the last AddAction for the menu. An action added later would appear in the menu, but its
        // shortcut would not work from the tree.
        if (menu.second)
            menu.second->addActions(menu.first->actions());
    };

    auto moban = popup(QStringLiteral("popmmoban"), treemoban_);
    AddAction(moban.first, QStringLiteral("mniMobanManage"), QStringLiteral("文档库管理"));
    AddAction(moban.first, QStringLiteral("Editmobanpopm"), QStringLiteral("文档库修改"));
    AddAction(moban.first, QStringLiteral("popSetPopeDom"), QStringLiteral("设置权限"));
    AddAction(moban.first, QStringLiteral("popZhankaimoban"), QStringLiteral("展开节点"));
    AddAction(moban.first, QStringLiteral("popBihemoban"), QStringLiteral("闭合节点"));
    AddAction(moban.first, QStringLiteral("popmcopymoban"), QStringLiteral("复制"), QKeySequence(Qt::CTRL | Qt::Key_C));
    AddAction(moban.first, QStringLiteral("PopmFind"), QStringLiteral("查找"), QKeySequence(Qt::CTRL | Qt::Key_F));
    done(moban);

    auto book = popup(QStringLiteral("popmbookmanage"), treebook_);
    QAction* addBook = AddAction(book.first, QStringLiteral("popmaddbook"), QStringLiteral("新建文件"));
    auto* newBook = new QMenu(this);
    newBook->setObjectName(QStringLiteral("pmNewBook"));
    popups_.insert(newBook->objectName(), newBook);
    AddAction(newBook, QStringLiteral("mniNewEmptyBook"), QStringLiteral("新建空文件"));
    AddAction(newBook, QStringLiteral("mniNewBookFromMoban"), QStringLiteral("从模板创建"));
    // An action that opens a submenu has no handler of its own; DisableUnhandledActions leaves it
    // alone because menu() is set.
    addBook->setMenu(newBook);
    addBook->setVisible(false);
    AddAction(book.first, QStringLiteral("popmaddchildfolder"), QStringLiteral("增加子文件夹"))->setVisible(false);
    AddAction(book.first, QStringLiteral("popmeditbook"), QStringLiteral("编辑文件"))->setVisible(false);
    AddAction(book.first, QStringLiteral("popmDelRecycle"), QStringLiteral("清空回收站"))->setVisible(false);
    AddAction(book.first, QStringLiteral("popmcopymanage"), QStringLiteral("复制"));
    AddAction(book.first, QStringLiteral("popmcutmanage"), QStringLiteral("剪切"));
    AddAction(book.first, QStringLiteral("popmpastemanage"), QStringLiteral("粘贴"));
    AddAction(book.first, QStringLiteral("popmdelmanage"), QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The single key passed here makes AddAction apply the tree-only shortcut context.
    // setShortcuts then replaces the key with the full list and leaves the context as it is, so F2
    // is bound to the tree as well.
    AddAction(book.first, QStringLiteral("popmrenamemanage"), QStringLiteral("重命名"), QKeySequence(Qt::CTRL | Qt::Key_R))
        ->setShortcuts(RenameKeys());
    AddAction(book.first, QStringLiteral("popmprevmanage"), QStringLiteral("上移"));
    AddAction(book.first, QStringLiteral("popmnextmanage"), QStringLiteral("下移"));
    AddAction(book.first, QStringLiteral("popmsjmanage"), QStringLiteral("升级"));
    AddAction(book.first, QStringLiteral("popZhankaibook"), QStringLiteral("展开节点"));
    AddAction(book.first, QStringLiteral("popBihebook"), QStringLiteral("闭合节点"));
    AddAction(book.first, QStringLiteral("popFind"), QStringLiteral("查找"), QKeySequence(Qt::CTRL | Qt::Key_F));
    AddAction(book.first, QStringLiteral("popminputbook"), QStringLiteral("导入文件"));
    AddAction(book.first, QStringLiteral("popmsavebook"), QStringLiteral("备份文件"));
    AddAction(book.first, QStringLiteral("mniSaveToTemPlate"), QStringLiteral("保存到模板"));
    AddAction(book.first, QStringLiteral("popmInputWord"), QStringLiteral("导入Word"));
    done(book);

    auto edit = popup(QStringLiteral("popmbookedit"), treebookedit_);
    AddAction(edit.first, QStringLiteral("popmaddbiaoti"), QStringLiteral("子标题"), QKeySequence(Qt::CTRL | Qt::Key_N))->setVisible(false);
    AddAction(edit.first, QStringLiteral("popmadddoc"), QStringLiteral("新文档"), QKeySequence(Qt::CTRL | Qt::Key_W))->setVisible(false);
    AddAction(edit.first, QStringLiteral("popmeditdoc"), QStringLiteral("编辑文档"), QKeySequence(Qt::CTRL | Qt::Key_E))->setVisible(false);
    AddAction(edit.first, QStringLiteral("popmmakebook"), QStringLiteral("生成标书"));
    AddAction(edit.first, QStringLiteral("popmcutedit"), QStringLiteral("剪切"));
    AddAction(edit.first, QStringLiteral("popmcopyedit"), QStringLiteral("复制"));
    AddAction(edit.first, QStringLiteral("popmpasteedit"), QStringLiteral("粘贴"));
    AddAction(edit.first, QStringLiteral("popmdeledit"), QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    AddAction(edit.first, QStringLiteral("popmDeleditRecycle"), QStringLiteral("清空回收站"))->setVisible(false);
    AddAction(edit.first, QStringLiteral("popFindbooedit"), QStringLiteral("查找"), QKeySequence(Qt::CTRL | Qt::Key_F));
    AddAction(edit.first, QStringLiteral("popmrenameedit"), QStringLiteral("重命名"), QKeySequence(Qt::CTRL | Qt::Key_R))
        ->setShortcuts(RenameKeys());
    AddAction(edit.first, QStringLiteral("popmprevedit"), QStringLiteral("上移"));
    AddAction(edit.first, QStringLiteral("popmnextedit"), QStringLiteral("下移"));
    AddAction(edit.first, QStringLiteral("popmsjedit"), QStringLiteral("升级"));
    AddAction(edit.first, QStringLiteral("popZhankaibookedit"), QStringLiteral("展开节点"));
    AddAction(edit.first, QStringLiteral("popBihebookedit"), QStringLiteral("闭合节点"));
    QAction* input = AddAction(edit.first, QStringLiteral("popminputedit"), QStringLiteral("导入WORD文档"));
    // Unlike pmNewBook this menu is not entered in popups_, so Popup() does not find it. Its
    // actions are still registered and can be looked up by name.
    auto* inputMenu = new QMenu(this);
    inputMenu->setObjectName(QStringLiteral("popminputeditMenu"));
    AddAction(inputMenu, QStringLiteral("popminputwordbookedit"), QStringLiteral("按标题导入"));
    AddAction(inputMenu, QStringLiteral("popminputdocedit"), QStringLiteral("整篇文档导入"));
    input->setMenu(inputMenu);
    done(edit);

    // Belongs to no tree, so done is not called for it and its actions bring no shortcuts.
    auto editSet = popup(QStringLiteral("popmEditSet"), nullptr);
    AddAction(editSet.first, QStringLiteral("popSelEdit"), QStringLiteral("只可修改选定文本"));
    AddAction(editSet.first, QStringLiteral("popDelEdit"), QStringLiteral("删除可修改范围"));
    AddAction(editSet.first, QStringLiteral("popUnEdit"), QStringLiteral("禁止修改全部文本"));
    AddAction(editSet.first, QStringLiteral("popEdit"), QStringLiteral("恢复修改全部文本"));
}

// ---- the window's own commands ----

void TPraxelmainfm::ConnectOwnCommands()
{
    // The file tree is served only for a real node, while the template tree also passes on null
    // when its selection is cleared. A selection in the outline goes past both branches and is
    // left to other listeners of the signal.
    connect(this, &TPraxelmainfm::NodeSelected, this, [this](QTreeView* tree, TTreeNode* node) {
        if (tree == treebook_ && node)
            MainCtr.SelectBookNode(*this, node, BookDbc.get());
        else if (tree == treemoban_)
            MainCtr.SelectMobanNode(*this, node);
    });
    // The filter reacts to the focus entering these two trees; the outline is not watched.
    treemoban_->installEventFilter(this);
    treebook_->installEventFilter(this);
    connect(pagebook_, &QTabWidget::currentChanged, this, &TPraxelmainfm::pagebookChange);
    // Goes through close() and so through closeEvent, which means the close questions are asked as
    // they are for the window's own close button.
    OnTriggered(QStringLiteral("menuquit"), [this]() { close(); });
    OnTriggered(QStringLiteral("MenuHelp"), [this]() { MenuHelpClick(); });
    const auto userManage = [this]() { MainCtr.ShowUserManage(this); };
    OnTriggered(QStringLiteral("menuUsermanage"), userManage);
    OnClicked(QStringLiteral("btnUsermanage"), userManage);
    OnTriggered(QStringLiteral("menubookmanage"), [this]() {
        MainCtr.OpenUserLibrary(*this);
        Button(QStringLiteral("btnUserbookToMoban"))->hide();
    });
    OnClicked(QStringLiteral("btnUserbookToMoban"), [this]() { MainCtr.OpenUserLibraryAsMoban(*this); });
    // The title panel is left as it is while BookMaker is not idle; the click is then ignored
    // without a message.
    OnClicked(QStringLiteral("mulubut"), [this]() {
        if (BookMaker.IsIdle())
            MainCtr.SetTitleVisible(*this, !MainCtr.IsTitleVisible());
    });
    // activated reports only a choice made by the user. Filling the list or setting its index from
    // code does not reload the template library.
    connect(cbbMobanType_, &QComboBox::activated, this, &TPraxelmainfm::cbbMobanTypeChange);
    OnTriggered(QStringLiteral("Editmobanpopm"), [this]() { EditmobanpopmClick(); });
    OnClicked(QStringLiteral("btnMobanManage"), [this]() {
        QToolButton* button = Button(QStringLiteral("btnMobanManage"));
        // The point (0, height) is the button's lower left corner, so the menu drops down below it
        // like a menu button.
        Popup(QStringLiteral("popmmoban"))->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    // Updated as the menu is about to open, so its entries match the state at that moment, whether
    // it came from the button or from a right click.
    connect(Popup(QStringLiteral("popmmoban")), &QMenu::aboutToShow, this, [this]() { MainCtr.UpdateMobanPopup(*this); });
    OnTriggered(QStringLiteral("popmcopymoban"), [this]() { MainCtr.CopyMobanNode(*this, SelectedNode(treemoban_)); });
    OnExpandCommand(QStringLiteral("popZhankaimoban"), treemoban_, true);
    OnExpandCommand(QStringLiteral("popBihemoban"), treemoban_, false);
    OnTriggered(QStringLiteral("popFind"), [this]() { ShowFind(treebook_, false); });
    OnTriggered(QStringLiteral("popFindbooedit"), [this]() { ShowFind(treebookedit_, false); });
    OnTriggered(QStringLiteral("PopmFind"), [this]() { ShowFind(treemoban_, true); });
    connect(finddlg_, &TFindDialog::Find, this, &TPraxelmainfm::FindNext);
    OnClicked(QStringLiteral("btnVisibleMonbantree"), [this]() { btnVisibleMonbantreeClick(); });
    OnClicked(QStringLiteral("btnShowMobantree"), [this]() { btnShowMobantreeClick(); });
    connect(spfgbt_, &QSplitter::splitterMoved, this, &TPraxelmainfm::spfgbtMoved);
    connect(timeGg_, &QTimer::timeout, this, &TPraxelmainfm::timeGgTimer);
}

// Actions and buttons whose command is not part of the program yet stay
// disabled, so that nothing offered does nothing.
void TPraxelmainfm::DisableUnhandledActions()
{
    for (QAction* action : std::as_const(actions_))
        if (!action->menu() && !handled_.contains(action))
            action->setEnabled(false);
    for (QToolButton* button : std::as_const(buttons_))
        if (!handled_.contains(button))
            button->setEnabled(false);
}

// Attaches a handler and marks the action as handled, so it survives DisableUnhandledActions. The
// name must have been registered by AddAction, since the lookup result is used without a check.
// Calling this for one action twice leaves both handlers connected, and they run in the order they
// were attached.
void TPraxelmainfm::OnTriggered(const QString& name, std::function<void()> handler)
{
    QAction* action = Action(name);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)]() { handler(); });
    handled_.insert(action);
    action->setEnabled(true);
}

void TPraxelmainfm::OnExpandCommand(const QString& name, QTreeView* tree, bool expand)
{
    // The node is asked for when the command runs, not when it is connected, so the command
    // applies to the current selection and does nothing without one.
    OnTriggered(name, [this, tree, expand]() {
        if (TTreeNode* node = SelectedNode(tree))
            expand ? ExpandNode(tree, node, true) : CollapseNode(tree, node, true);
    });
}

void TPraxelmainfm::OnClicked(const QString& name, std::function<void()> handler)
{
    QToolButton* button = Button(name);
    connect(button, &QToolButton::clicked, this, [handler = std::move(handler)]() { handler(); });
    handled_.insert(button);
    button->setEnabled(true);
}

// A request to enable succeeds only for a button that has a handler. Callers can therefore switch
// buttons by program state alone, without knowing which commands exist.
void TPraxelmainfm::EnableButton(const QString& name, bool enabled)
{
    QToolButton* button = Button(name);
    button->setEnabled(enabled && handled_.contains(button));
}

QAction* TPraxelmainfm::Action(const QString& name) const
{
    // An unknown name gives null, here and in Button and Popup. Most callers use the result
    // directly, so a renamed control needs its lookups changed too.
    return actions_.value(name);
}

QToolButton* TPraxelmainfm::Button(const QString& name) const
{
    return buttons_.value(name);
}

QMenu* TPraxelmainfm::Popup(const QString& name) const
{
    return popups_.value(name);
}

// Valid indexes are 0 and 1, the two labels made by BuildStatusStrip; the index is not checked.
QLabel* TPraxelmainfm::StatusPanel(int index) const
{
    return statusPanels_[index];
}

TNodeTreeModel& TPraxelmainfm::ModelOf(QTreeView* tree) const
{
    return *models_.value(tree);
}

TOleContainer& TPraxelmainfm::oleBookdoc() const
{
    return olewordfm_->oleBookdoc();
}

TTreeNode* TPraxelmainfm::SelectedNode(QTreeView* tree) const
{
    return TNodeTreeModel::NodeAt(tree->currentIndex());
}

// Selects a node and makes it visible. A null node, or one the tree does not have, clears the
// selection instead. Listeners of NodeSelected are told in either case where a node is found: by
// the view when the current index changes, or directly when it was current already.
void TPraxelmainfm::SelectNode(QTreeView* tree, TTreeNode* node)
{
    const QModelIndex index = ModelOf(tree).IndexOf(node);
    if (!index.isValid()) {
        tree->selectionModel()->clearCurrentIndex();
        tree->clearSelection();
        return;
    }
    // Opens the ancestors from the parent upwards. Each expansion also sets the node's flag
    // through the expanded signal, so the path stays open after a model reset.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        tree->expand(up);
    if (tree->currentIndex() == index)
        emit NodeSelected(tree, node);  // the handler runs again, as a fresh selection would
    else
        tree->setCurrentIndex(index);
    tree->scrollTo(index);
}

// The quiet counterpart of SelectNode: it moves the selection without NodeSelected, so no document
// is loaded. A node that is missing or already current changes nothing, and an existing selection
// is kept.
void TPraxelmainfm::RestoreSelection(QTreeView* tree, TTreeNode* node)
{
    const QModelIndex index = ModelOf(tree).IndexOf(node);
    if (!index.isValid() || tree->currentIndex() == index)
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        tree->expand(up);
    // Blocks the signals of the window, not those of the tree. The view still updates itself, but
    // the NodeSelected that its change would cause is not delivered.
    const QSignalBlocker quiet(this);
    tree->setCurrentIndex(index);
}

void TPraxelmainfm::ExpandNode(QTreeView* tree, TTreeNode* node, bool withDescendants)
{
    const QModelIndex index = ModelOf(tree).IndexOf(node);
    if (!index.isValid())
        return;
    // Painting is held back until the whole branch is open, because a large library would
    // otherwise be redrawn along the way.
    tree->setUpdatesEnabled(false);
    if (withDescendants)
        tree->expandRecursively(index);
    else
        tree->expand(index);
    tree->setUpdatesEnabled(true);
}

void TPraxelmainfm::CollapseNode(QTreeView* tree, TTreeNode* node, bool withDescendants)
{
    const QModelIndex index = ModelOf(tree).IndexOf(node);
    if (!index.isValid())
        return;
    tree->setUpdatesEnabled(false);
    if (withDescendants) {
        // Goes down to the children before closing the node itself. Closing only the top would
        // hide the descendants but leave them expanded, and they would show open again with the
        // next expansion. The recursion needs a std::function, as a plain lambda can't call itself
        // by name.
        std::function<void(const QModelIndex&)> collapse = [&](const QModelIndex& at) {
            for (int row = 0; row < tree->model()->rowCount(at); ++row)
                collapse(tree->model()->index(row, 0, at));
            tree->collapse(at);
        };
        collapse(index);
    } else {
        tree->collapse(index);
    }
    tree->setUpdatesEnabled(true);
}

void TPraxelmainfm::FollowExpandedFlags(QTreeView* tree)
{
    TNodeTreeModel& model = ModelOf(tree);
    // Walks the nodes rather than the view, which has lost its open branches in the reset.
    // Expanding sets the flag that was already set, so running this again changes nothing.
    model.Nodes().ForEach([&](TTreeNode* node) {
        if (node->Expanded())
            tree->expand(model.IndexOf(node));
    });
}

bool TPraxelmainfm::eventFilter(QObject* watched, QEvent* event)
{
    // A tree that gets the focus shows its selected node's document again.
    if ((watched == treemoban_ || watched == treebook_) && event->type() == QEvent::FocusIn) {
        auto* tree = static_cast<QTreeView*>(watched);
        TTreeNode* node = SelectedNode(tree);
        // The node already shown is not loaded again.
        if (node && CurDocContent.Node.Get() != node) {
            // Qt does not support exceptions leaving an event handler, so a failed load ends here
            // in a message.
            try {
                if (tree == treebook_)
                    MainCtr.SelectBookNode(*this, node, BookDbc.get());
                else
                    MainCtr.SelectMobanNode(*this, node);
            } catch (...) {
                ShowBox(TBox::Application(QStringLiteral("打开节点失败！"), QString(), QMessageBox::NoIcon));
            }
        }
    }
    // The event is passed on whatever happened above, so the tree still receives its focus
    // normally.
    return QMainWindow::eventFilter(watched, event);
}

// ---- start-up ----

void TPraxelmainfm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A show event also comes when the window is shown again later, and start-up must run once
    // only. StartUp sets the flag as well, so a direct call before the first show is not followed
    // by a second run.
    if (startUpRun_)
        return;
    startUpRun_ = true;
    // Start-up runs once the window is on screen, from the event loop.
    QTimer::singleShot(0, this, [this]() {
        if (!StartUp())
            close();
    });
}

// Returns false when the login, the user's library or the start document fails, and showEvent then
// closes the window. started_ is still false at that point, so closeEvent asks no questions. The
// trees are opened before the Word host, and the first node is selected only when both are ready,
// because selecting it shows its document.
bool TPraxelmainfm::StartUp()
{
    startUpRun_ = true;
    if (!MainCtr.Login(this))
        return false;
    // The update check runs beside the rest of start-up; updating closes the
    // window the normal way, with its questions.
    StartUpdateCheck(this, [this]() { return close(); });
    // The pointer turns null by itself if the splash is destroyed while loading goes on, so the
    // check before close() is reliable.
    QPointer<Tfengmianfm> splash = new Tfengmianfm;
    splash->show();
    // Loading blocks the event loop; without this the splash would be shown but not painted until
    // the work is over.
    QApplication::processEvents();
    const bool loaded = LoadBookTrees() && CreateOleWordForm();
    if (loaded) {
        if (TTreeNode* top = bookNodes_.GetFirstNode())
            SelectNode(treebook_, top);
        showMaximized();
        // From here on a close has to pass the close questions.
        started_ = true;
    }
    if (splash)
        splash->close();
    return loaded;
}

void TPraxelmainfm::InitFormCaption()
{
    if (IsRebrandedCopy()) {
        Action(QStringLiteral("menuAbout"))->setVisible(false);
        Action(QStringLiteral("MenuHelp"))->setVisible(false);
    }
    setWindowTitle(GetProductTitle());
    pagebook_->setTabVisible(1, false);
    pagebook_->setCurrentIndex(0);
    // A stored height smaller than the tool row is raised to it: with 10 stored and a tool row of
    // 30 the panel gets 30.
    SetMobanPanelHeight(std::max(StoredMobanHeight(), MobanToolHeight()));
    // Tells FormClose that the panel has its real height. A window closed during login has not got
    // that far, and storing its layout height would overwrite the user's setting.
    mobanHeightApplied_ = true;
    MainCtr.ShowCurrentUser(*this);
}

// Opens the user's library into the file tree and then the template library into its panel. The
// editing state and the node references are reset first, before the tree is filled anew. Only a
// failure to open the user's library makes the result false.
bool TPraxelmainfm::LoadBookTrees()
{
    blEditing = false;
    OpenBookNode = nullptr;
    DragNode = nullptr;
    FindStartNode = nullptr;
    InitFormCaption();
    QString errorText;
    BookDbc = MainCtr.DbcManage().OpenUserLibraryExclusive(&bookNodes_, errorText);
    if (!BookDbc) {
        ShowBox(TBox::Topmost(errorText, QStringLiteral("提示"), QMessageBox::Information));
        return false;
    }
    ExpandNode(treebook_, bookNodes_.GetFirstNode());
    MainCtr.LoadMobanLibrary(*this);
    ShowMainGg();
    return true;
}

bool TPraxelmainfm::CreateOleWordForm()
{
    // The start document gives the Word host something to hold before a node is selected; without
    // it start-up counts as failed.
    return OpenStartDoc(oleBookdoc()) != -1;
}

// Returns 0 on success and -1 when the document can't be opened; in that case nothing is shown.
int TPraxelmainfm::OpenStartDoc(TOleContainer& container)
{
    TOleWordCommand command;
    if (command.OpenDocument(MakeStyle.GetStartDocFile(), container) == -1)
        return -1;
    command.ShowDocument(container, true, 0);
    return 0;
}

// ---- the outline and document edit mode ----

void TPraxelmainfm::OpenBookInEditTree(TTreeNode* bookNode)
{
    // This and the two methods below only pass the call on, so other classes can reach the outline
    // through the window. outlineCommands_ is made in the constructor, after the controls and
    // popups it works with.
    outlineCommands_->OpenBookInEditTree(bookNode);
}

void TPraxelmainfm::CopyRecycleToTree(QTreeView* tree, TTreeNode* bin)
{
    outlineCommands_->CopyRecycleToTree(tree, bin);
}

void TPraxelmainfm::AddDocNode(QTreeView* tree, TTreeNode* node)
{
    outlineCommands_->AddDocNode(tree, node);
}

void TPraxelmainfm::SaveCurrentDoc(TDocContent& content)
{
    // The document edit methods are passed on in the same way to editMode_, which also decides the
    // results returned here.
    editMode_->SaveCurrentDoc(content);
}

bool TPraxelmainfm::AskSaveModifiedDoc(TDocContent& content, QTreeView* view, TOleContainer& container)
{
    return editMode_->AskSaveModifiedDoc(content, view, container);
}

void TPraxelmainfm::BeginEditDoc()
{
    editMode_->BeginEditDoc();
}

bool TPraxelmainfm::EndEditDoc()
{
    return editMode_->EndEditDoc();
}

// ---- notice panel ----

void TPraxelmainfm::ShowMainGg()
{
    if (IsRebrandedCopy())
        return;
    // The old timer is stopped before the address is checked, so an empty or unusable one leaves
    // no reload of an earlier page running.
    timeGg_->stop();
    int interval = 0;
    const QString address = GetAdPageUrl(interval);
    const QUrl url(address);
    if (address.isEmpty() || !url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return;
    // The notice's own manager: other parts of the window (the update check)
    // keep managers of their own that go when their work is done.
    const QString networkName = QStringLiteral("noticeNetwork");
    // Found again by name on a later call, so repeated calls share one manager. Searching direct
    // children only keeps a manager nested deeper in the window from being taken.
    auto* network = findChild<QNetworkAccessManager*>(networkName, Qt::FindDirectChildrenOnly);
    if (!network) {
        network = new QNetworkAccessManager(this);
        network->setObjectName(networkName);
    }
    // Kept in noticeLoad_ and run from the timer long after this method has returned, so the
    // manager and the address are captured by value. A hidden panel ends the loading for good, as
    // a failure does.
    const auto load = [this, network, url]() {
        if (pnlMainGg_->isHidden())
            return;
        QNetworkRequest request(url);
        request.setTransferTimeout(kNoticeTimeoutMs);
        QNetworkReply* reply = network->get(request);
        // With the window as context the handler is dropped when the window goes. The reply is
        // marked for deletion first, so both the failure and the success path free it; it still
        // exists until control is back in the event loop, so reading it below is fine.
        connect(reply, &QNetworkReply::finished, this, [this, reply]() {
            reply->deleteLater();
            // Any failure hides the panel for the rest of the run.
            if (reply->error() != QNetworkReply::NoError) {
                pnlMainGg_->hide();
                return;
            }
            webMainGg_->setHtml(QString::fromUtf8(reply->readAll()));
        });
    };
    noticeLoad_ = load;
    // The page is fetched at once and the timer covers only the reloads. With an interval of 60000
    // ms and the tag at 0, loads come at 0, 1, 3 and 5 minutes.
    load();
    timeGg_->setInterval(interval);
    timeGg_->start();
}

// The page is reloaded at the first tick and then at every second one.
void TPraxelmainfm::timeGgTimer()
{
    if (!pnlMainGg_->isHidden() && timeGgTag_ == 0 && noticeLoad_)
        noticeLoad_();
    // Flips between 0 and 1, also on ticks that load nothing, so the rhythm of every second tick
    // is kept.
    timeGgTag_ = 1 - timeGgTag_;
}

void TPraxelmainfm::MenuHelpClick()
{
    QDesktopServices::openUrl(QUrl(GetSoftWebUrl() + QStringLiteral("/softhelp/helpbook/praxelhelp.html")));
}

// ---- library panel height ----

int TPraxelmainfm::StoredMobanHeight() const
{
    return TKxIniFile(GetBookIniFileName()).ReadInteger(kMobanSection, kHeightKey, kDefaultMobanHeight);
}

void TPraxelmainfm::StoreMobanHeight(int height)
{
    TKxIniFile ini(GetBookIniFileName());
    ini.WriteInteger(kMobanSection, kHeightKey, height);
    ini.UpdateFile();
}

int TPraxelmainfm::MobanToolHeight() const
{
    // The size hint is used instead of the actual height, so the value is already usable before
    // the window has been laid out.
    return pnlMobantool_->sizeHint().height();
}

int TPraxelmainfm::MobanPanelHeight() const
{
    const QList<int> sizes = spfgbt_->sizes();
    // Before the first layout the splitter may report sizes that add up to 0; the panel's own
    // height then stands in for them.
    return sizes.size() == 2 && sizes[0] + sizes[1] > 0 ? sizes[1] : pnlMobantree_->height();
}

// Gives the panel the wanted height and the pages above it the rest of the splitter. With sizes
// 400 and 300 and a wanted height of 500, the total of 700 is split into 200 and 500. A height
// above the total leaves 0 for the pages, and the splitter then settles the sizes by its minimums.
void TPraxelmainfm::SetMobanPanelHeight(int height)
{
    const QList<int> sizes = spfgbt_->sizes();
    int total = sizes.size() == 2 ? sizes[0] + sizes[1] : 0;
    // Not laid out yet: a total is assumed that holds at least the wanted height plus the smallest
    // page area, so the proportions come out right.
    if (total <= 0)
        total = std::max(spfgbt_->height(), height + pagebook_->minimumSizeHint().height());
    spfgbt_->setSizes({std::max(0, total - height), height});
    // Keeps the height that was asked for, since the splitter may apply another one to respect the
    // room and the minimum sizes.
    spfgbt_->setProperty("wantedHeight", height);
}

void TPraxelmainfm::btnVisibleMonbantreeClick()
{
    // Stored before the panel is shrunk; the other way round the tool row's height would be stored
    // and the user's own height lost.
    StoreMobanHeight(MobanPanelHeight());
    SetMobanPanelHeight(MobanToolHeight());
}

void TPraxelmainfm::btnShowMobantreeClick()
{
    const int stored = StoredMobanHeight();
    // After a drag down to the tool row the stored height opens nothing, so the default is used.
    // With a tool row of 30, a stored 320 gives 320 and a stored 30 gives 500.
    SetMobanPanelHeight(stored > MobanToolHeight() ? stored : kDefaultMobanHeight);
}

// Follows the user's drag and stores the height at each move. Setting the sizes from code does not
// emit splitterMoved, so the call at the end does not lead back here.
void TPraxelmainfm::spfgbtMoved()
{
    const int height = std::max(MobanToolHeight(), MobanPanelHeight());
    StoreMobanHeight(height);
    SetMobanPanelHeight(height);
}

// ---- find ----

void TPraxelmainfm::ShowFind(QTreeView* tree, bool clearSelectionOnFailure)
{
    // The search starts at the selected node. For the template tree the flag also means that
    // nothing is opened without a selection; the other two trees open the dialog even then, with a
    // null start node.
    TTreeNode* node = SelectedNode(tree);
    if (clearSelectionOnFailure && !node)
        return;
    try {
        FindStartNode = node;
        finddlg_->show();
        finddlg_->raise();
        finddlg_->activateWindow();
    } catch (...) {
        if (clearSelectionOnFailure)
            tree->clearSelection();
    }
}

void TPraxelmainfm::FindNext(const QString& text)
{
    // One dialog serves all three trees; which one is searched follows from the start node alone.
    // When nothing more is found, the dialog is closed without a message.
    TTreeNode* found = FindNextNode(FindStartNode, text);
    if (!found) {
        finddlg_->close();
        return;
    }
    // A node belongs to exactly one node collection, so comparing its owner with each model's
    // nodes finds the view to select it in.
    for (QTreeView* tree : {treebook_, treebookedit_, treemoban_})
        if (&ModelOf(tree).Nodes() == found->Owner())
            SelectNode(tree, found);
    // The next search goes on from this hit instead of finding it again from the old start. It is
    // set after SelectNode, whose handlers run before this line.
    FindStartNode = found;
}

// ---- library switches ----

void TPraxelmainfm::EditmobanpopmClick()
{
    // Moves the library shown in the template panel into the file tree for editing. An empty
    // panel, an open edit or a missing right on the top node ends it before anything is switched.
    TTreeNode* top = mobanNodes_.GetFirstNode();
    if (!top)
        return;
    // Switching the file tree's library would pull the open outline or the
    // document being edited from under the user.
    if (IsEditPageActive() || blEditing) {
        ShowBox(TBox::Application(QStringLiteral("正在编辑标书，请退出后在试！"), QStringLiteral("注意"), QMessageBox::Warning));
        return;
    }
    if (MainCtr.DbcManage().GetNodeRight(top) != 1) {
        ShowBox(TBox::Application(QStringLiteral("当前用户没有这个权限！"), QStringLiteral("提示"), QMessageBox::Warning));
        return;
    }
    // When the switch fails, the template panel is loaded again with the library named in the
    // list. The error text of that reload is dropped.
    if (!MainCtr.EditMobanInBookTree(*this)) {
        QString ignored;
        MainCtr.ReloadMobanLibrary(mobanNodes_, cbbMobanType_->currentText(), ignored);
        ExpandNode(treemoban_, mobanNodes_.GetFirstNode());
    }
    // Set after both outcomes, so the button follows the actual state of the user's library.
    Button(QStringLiteral("btnUserbookToMoban"))->setVisible(!MainCtr.DbcManage().IsUserLibraryBusy());
}

void TPraxelmainfm::cbbMobanTypeChange()
{
    QString errorText;
    if (MainCtr.ReloadMobanLibrary(mobanNodes_, cbbMobanType_->currentText(), errorText))
        ExpandNode(treemoban_, mobanNodes_.GetFirstNode());
    else
        ShowBox(TBox::Topmost(errorText, QStringLiteral("提示"), QMessageBox::Information));
}

bool TPraxelmainfm::IsEditPageActive() const
{
    return pagebook_->currentIndex() == 1;
}

// ---- tabs ----

void TPraxelmainfm::pagebookChange(int index)
{
    // Handles three cases: no open bid file, the outline page, and the return to the file page. In
    // the last two FindStartNode is moved to the tree now in front, so a search does not go on in
    // the hidden one.
    if (!OpenBookNode) {
        // Without an open bid file the outline keeps only its fixed root.
        if (TTreeNode* root = editNodes_.GetFirstNode(); root && root->Count() > 0)
            editNodes_.Remove(root->GetFirstChild());
        return;
    }
    if (index == 1) {
        // The outline is taken again from the file tree, its bid file selected.
        outlineCommands_->OpenBookInEditTree(OpenBookNode);
        FindStartNode = SelectedNode(treebookedit_);
        return;
    }
    QTreeView* tree = treebook_;
    // Read before setFocus, because the focus change runs the event filter and with it the node
    // handlers. SelectNode then announces the same node once more, which refreshes what is shown
    // for it.
    TTreeNode* selected = SelectedNode(tree);
    tree->setFocus();
    if (selected) {
        SelectNode(tree, selected);
        ExpandNode(tree, selected);
    }
    FindStartNode = selected;
}

// ---- title panel ----

void TPraxelmainfm::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    // Runs with each paint of the window, so the title panel follows changes without a signal of
    // its own. Work added to RefreshTitlePanel is repeated just as often.
    MainCtr.RefreshTitlePanel(*this);
}

// ---- shutdown ----

void TPraxelmainfm::AddCloseQuestion(std::function<bool()> question)
{
    // Command classes register here what must be settled before the window closes. A question
    // returns true to let the close go on.
    closeQuestions_.push_back(std::move(question));
}

bool TPraxelmainfm::AskCloseQuestions()
{
    // Asked in the order of registration. The first refusal ends the round, so later questions are
    // not put to a user who has already decided to stay.
    for (const auto& question : closeQuestions_)
        if (!question())
            return false;
    return true;
}

void TPraxelmainfm::closeEvent(QCloseEvent* event)
{
    // A generated document or an edit the user chose to keep keeps the window.
    if (!closing_ && started_ && !AskCloseQuestions()) {
        event->ignore();
        return;
    }
    // Set before the clean-up, so a further close event does not ask the questions again about
    // documents that have already been released.
    closing_ = true;
    FormClose();
    event->accept();
}

void TPraxelmainfm::FormClose()
{
    // Skipped when start-up did not reach InitFormCaption, so the stored height stays as it was.
    if (mobanHeightApplied_)
        StoreMobanHeight(MobanPanelHeight());
    try {
        // The document, the copy buffer and the node references are let go before the library they
        // point into is closed.
        CurDocContent.Clear();
        CopyBuffer.Clear();
        OpenBookNode = nullptr;
        DragNode = nullptr;
        FindStartNode = nullptr;
        BookDbc.reset();
    } catch (...) {
        // Closing goes on whatever failed; the Word host is still closed.
    }
    // Stands outside the try block, so the Word document is closed even when releasing the library
    // has thrown.
    TOleWordCommand().CloseDocument(oleBookdoc());
    if (finddlg_)
        finddlg_->close();
}

}  // namespace praxel
