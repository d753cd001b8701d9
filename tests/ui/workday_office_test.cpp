// A working day of a bidding office through the main window, on a fresh program home:
// the administrator changes his password, adds an operator and a template library with
// the operator's rights and a bid file in it; the operator makes his bid from it, imports
// documents (written by the test, and real ones where their corpus is), titles them, types into one and makes a table cell bold, binds a
// replacement item, changes a heading font, generates and saves the bid; a restart finds
// everything as it was left.

#include "foundation/Kxvariant.h"
#include "generation/Bookstyle.h"
#include "store/Bookdbcmanage.h"
#include "store/Nodekind.h"
#include "store/Registrysettings.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "store/support/Shape.h"
#include "support/Biddocuments.h"
#include "support/Bidpdf.h"
#include "support/Corpus.h"
#include "support/Office.h"
#include "support/Testservices.h"
#include "support/Uitest.h"
#include "ui/Filetreecommands.h"
#include "ui/Marcoitems.h"
#include "ui/Mobantree.h"
#include "ui/Nodetreemodel.h"
#include "ui/Outlinecommands.h"
#include "ui/Wordimport.h"
#include "ui/dfmMarcoSet.h"
#include "ui/dfmPraxelmain.h"
#include "ui/dfmStopMakebook.h"
#include "word/Macrobookmark.h"
#include "word/Olecontainer.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/support/DialogDriver.h"
#include "wordproc/view/DocumentView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace praxel {
namespace {

using test::kManager;
using test::kManagerPassword;

const QString kNewPassword = QStringLiteral("day-pass-2026");
const QString kOperator = QStringLiteral("李工");
const QString kLibrary = QStringLiteral("标准库");
const QString kTemplateBid = QStringLiteral("道路工程投标文件");
const QString kBid = QStringLiteral("滨江大桥投标文件");
const QStringList kTitles = {QStringLiteral("商务部分"), QStringLiteral("技术部分")};
// Typed into the proposal, "XX" bound to the project's name.
const QString kTyped = QStringLiteral("本工程为XX项目，特此说明。");
const QString kProject = QStringLiteral("滨江大桥工程");
const QString kFilled = QStringLiteral("本工程为滨江大桥工程项目，特此说明。");
// A cell of the charter's table, made bold; the text is typed into the line after the table.
const QString kCell = QStringLiteral("上海市青浦区教育局数据分析平台");
const QString kLastLine = kCell + QStringLiteral("项目章程");
constexpr double kHeadingSize = 26;

void Click(QWidget* dialog, const char* button)
{
    dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

void Type(QWidget* dialog, const char* field, const QString& text)
{
    dialog->findChild<QLineEdit*>(QString::fromLatin1(field))->setText(text);
}

void SendKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&target, &release);
}

void SendInputMethod(QWidget& target, const QString& preedit, const QString& commit)
{
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QApplication::sendEvent(&target, &event);
}

TTreeNode* ChildNamed(TTreeNode* parent, const QString& text)
{
    for (int i = 0; parent && i < parent->Count(); ++i)
        if (parent->Item(i)->Text() == text)
            return parent->Item(i);
    return nullptr;
}

// The titles below node, in tree order.
QStringList TitlesBelow(const TTreeNode* node)
{
    QStringList titles;
    for (int i = 0; i < node->Count(); ++i) {
        if (GetNodeKind(node->Item(i)) == NodeKindTitle)
            titles << node->Item(i)->Text();
        titles << TitlesBelow(node->Item(i));
    }
    return titles;
}

// The size of level-1 headings in the style document the next generation uses.
double HeadingSize()
{
    TOleContainer styles;
    styles.CreateObjectFromFile(GetStyleFilePath(TBookStyle().StyleFile), false);
    return styles.OleObject()
        .Get(QStringLiteral("Styles"))
        .CallWith(QStringLiteral("Item"), GetHeadingStyle(1))
        .Get(QStringLiteral("Font"))
        .Get(QStringLiteral("Size"))
        .ToDouble();
}

class WorkDay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The charter's form names the project in the cell made bold; the contract's chapters
        // become titles of the bid.
        ASSERT_TRUE(sources.isValid());
        charter = test::Charter(kCell.toStdString()).Write(sources.path(), "charter.docx");
        contract = test::Contract({"总则", "工程内容", "付款方式"}).Write(sources.path(), "contract.docx");
        MakeTheHome();
    }
    void MakeTheHome()
    {
        test::EnsureApplication();
        test::TestServices().Reset();
        ASSERT_TRUE(home.Made());
    }
    void TearDown() override
    {
        if (window)
            window->close();
    }
    void Start(const QString& name, const QString& password)
    {
        window = test::StartMainWindow(answers, name, password);
        ASSERT_TRUE(window->Started());
        answers.texts.clear();
    }
    void Restart(const QString& name, const QString& password)
    {
        window->close();
        ASSERT_FALSE(window->isVisible());
        window.reset();
        Start(name, password);
    }
    QStringList Said()
    {
        const QStringList said = answers.texts;
        answers.texts.clear();
        return said;
    }
    void Trigger(const char* action) { window->Action(QString::fromLatin1(action))->trigger(); }
    void Press(const char* button) { window->Button(QString::fromLatin1(button))->click(); }
    TTreeNode* Root() { return window->BookNodes().GetFirstNode(); }
    // The bid file's copy in the outline; the outline is rebuilt by some commands.
    TTreeNode* Outline() { return window->OutlineCommands().OutlineBook(); }
    // A node of the file tree selected, with the popup opened on it.
    void SelectInFiles(TTreeNode* node)
    {
        window->SelectNode(window->treebook(), node);
        window->FileTreeCommands().popmbookmanagePopup();
    }
    void SelectInOutline(TTreeNode* node)
    {
        window->SelectNode(window->treebookedit(), node);
        window->OutlineCommands().popmbookeditPopup();
    }
    void Rename(QTreeView* tree, TTreeNode* node, const QString& text)
    {
        TNodeTreeModel& model = window->ModelOf(tree);
        ASSERT_TRUE(model.setData(model.IndexOf(node), text, Qt::EditRole));
    }
    TOleContainer& Host() { return window->oleBookdoc(); }
    QString HostText() { return TKxVariant(Host().OleObject()).Get("Content").Get("Text").ToText(); }
    bool CellBold()
    {
        const int cell = static_cast<int>(HostText().indexOf(kCell));
        return cell > 0 && Host()
                               .OleObject()
                               .CallWith("Range", cell, cell + static_cast<int>(kCell.size()))
                               .Get("Font")
                               .Get("Bold")
                               .ToInt() == -1;
    }
    wordproc::view::DocumentEditor& Editor()
    {
        auto* view = qobject_cast<wordproc::view::DocumentView*>(Host().View());
        EXPECT_NE(view, nullptr);
        return view->Editor();
    }
    // Saves the generated bid through the save command.
    QString SaveBid(const QString& name)
    {
        test::TestServices().chosenFile = home.Path(name);
        Press("booksavebut");
        EXPECT_TRUE(Said().isEmpty());
        return home.Path(name);
    }

    // The administrator's part of the day.
    void SetUpTheOffice();
    // The operator's bid, up to the generation.
    TTreeNode* MakeTheBid();
    void EditTheProposal(TTreeNode* proposal);
    void ChangeTheHeadingFont();
    void GenerateAndSave(const QStringList& headings);
    // The proposal as a restart shows it: the typed text with "XX" bound to the item, the
    // table cell bold.
    void CheckTheProposal(TTreeNode* proposal);
    // The whole day, from a fresh home to a restart after the bid was saved.
    void FromAFreshHomeToASavedBidThatARestartFindsAgain();

    test::UiHome home;
    test::ModalAnswers answers;
    std::unique_ptr<TPraxelmainfm> window;
    QString chosen;  // what the import's open dialog answers
    // The documents imported: a charter whose form holds kCell, and a contract with chapters.
    QTemporaryDir sources;
    QString charter;
    QString contract;
};

// The same day with real documents, where their corpus is.
class WorkDayCorpus : public WorkDay {
protected:
    void SetUp() override
    {
        if (!test::HasCorpus())
            GTEST_SKIP() << test::NoCorpus();
        charter = test::Corpus().filePath(QStringLiteral("c27_project_charter.docx"));
        contract = test::Corpus().filePath(QStringLiteral("c06_contract_template.docx"));
        MakeTheHome();
    }
};

void WorkDay::SetUpTheOffice()
{
    Start(kManager, kManagerPassword);
    test::Picture(window.get(), "administrator-logged-in");
    answers.dialogs.push_back([](QWidget* dialog) {
        Type(dialog, "edtoldpassword", kManagerPassword);
        Type(dialog, "edtnewpassword", kNewPassword);
        Type(dialog, "edtnewpassword2", kNewPassword);
        test::Picture(dialog, "operators-filled");
        Click(dialog, "okbut");
        Type(dialog, "edtPeoplename", kOperator);
        Click(dialog, "btnAddPeople");
        Click(dialog, "btnExit");
    });
    Press("btnUsermanage");
    EXPECT_EQ(Said(), QStringList({"密码修改成功！", "增加成功！"}));

    answers.dialogs.push_back([](QWidget* dialog) {
        Type(dialog, "edtMobanName", kLibrary);
        Click(dialog, "btnNew");
        test::Picture(dialog, "libraries-added");
        Click(dialog, "btnExit");
    });
    Trigger("mniMobanManage");
    ASSERT_EQ(window->cbbMobanType()->currentText(), kLibrary);
    answers.dialogs.push_back([](QWidget* dialog) {
        dialog->findChild<QComboBox*>("cbbPeoplename")->setCurrentText(kOperator);
        dialog->findChild<QComboBox*>("cbbDomType")->setCurrentText("只读取");
        Click(dialog, "btnAdd");
        test::Picture(dialog, "rights-added");
        Click(dialog, "btnCancel");
    });
    Trigger("popSetPopeDom");

    // The library's bid file, made in the file tree and saved into it.
    SelectInFiles(Root());
    Trigger("mniNewEmptyBook");
    TTreeNode* bid = window->SelectedNode(window->treebook());
    ASSERT_NE(bid, nullptr);
    Rename(window->treebook(), bid, kTemplateBid);
    SelectInFiles(bid);
    answers.dialogs.push_back([](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>("cbbMobanType");
        list->showPopup();  // filled as it drops down
        list->hidePopup();
        list->setCurrentIndex(0);
        emit list->activated(0);
        Click(dialog, "btnOk");
    });
    Trigger("mniSaveToTemPlate");
    EXPECT_EQ(Said(), QStringList({"已保存到该模板中！"}));
    EXPECT_EQ(test::Shape(window->MobanNodes()), (kLibrary + "(" + kTemplateBid + ")").toStdString());
}

TTreeNode* WorkDay::MakeTheBid()
{
    SelectInFiles(Root());
    answers.dialogs.push_back([](QWidget* dialog) {
        auto* tree = dialog->findChild<TMobanTree*>("treeMoban");
        const QModelIndex top = tree->model()->index(0, 0);
        tree->setCurrentIndex(tree->model()->index(0, 0, top));
        test::Picture(dialog, "new-file-chosen");
        Click(dialog, "btnOk");
    });
    Trigger("mniNewBookFromMoban");
    TTreeNode* bid = window->SelectedNode(window->treebook());
    if (!bid || bid->Text() != kTemplateBid) {
        ADD_FAILURE() << "no bid file made from the library's: " << test::Shape(window->BookNodes());
        return nullptr;
    }
    Rename(window->treebook(), bid, kBid);
    Press("editbookbut");
    EXPECT_EQ(window->OpenBookNode.Get(), bid);
    if (!Outline())
        return nullptr;

    // A title for each part, the first holding the proposal whole, the second the
    // contract split by its headings.
    for (const QString& title : kTitles) {
        SelectInOutline(Outline());
        Trigger("popmaddbiaoti");
        Rename(window->treebookedit(), window->SelectedNode(window->treebookedit()), title);
    }
    window->findChild<TWordImportCommands*>()->SetFileChooser([this](bool) { return QStringList{chosen}; });
    chosen = charter;
    SelectInOutline(Outline()->Item(0));
    Trigger("popminputdocedit");
    chosen = contract;
    SelectInOutline(Outline()->Item(1));
    // The whole file went into a new document and was stored at once: nothing to ask.
    Trigger("popminputwordbookedit");
    EXPECT_EQ(Said(), QStringList({"文档导入完成！"}));
    // The split part is named after its file: the operator names it back.
    Rename(window->treebookedit(), Outline()->Item(1), kTitles[1]);
    test::Picture(window.get(), "outline-imported");
    return Outline();
}

void WorkDay::EditTheProposal(TTreeNode* proposal)
{
    SelectInOutline(proposal);
    Press("btnEditdoc");
    ASSERT_TRUE(window->blEditing);
    wordproc::view::DocumentEditor& editor = Editor();
    const int line = static_cast<int>(HostText().indexOf(kLastLine));
    ASSERT_GT(line, 0);
    editor.Select(line, line);
    const qsizetype typedByKeys = kTyped.indexOf(QStringLiteral("，"));
    for (const QChar c : kTyped.left(typedByKeys))
        SendKey(editor, 0, Qt::NoModifier, QString(c));
    SendInputMethod(editor, QStringLiteral("teci"), {});
    SendInputMethod(editor, {}, kTyped.mid(typedByKeys));
    ASSERT_EQ(HostText().indexOf(kTyped + kLastLine), line);

    // "XX" bound to the project's name, filled in at generation.
    Press("btnMarco");
    QPointer<TfmMarcoSet> items;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<TfmMarcoSet*>(widget); shown && shown->isVisible())
            items = shown;
    ASSERT_TRUE(items);
    auto* grid = items->findChild<QTableWidget*>("gridMarco");
    ASSERT_EQ(grid->item(0, 1)->text(), "项目名称");
    grid->item(0, 2)->setText(kProject);
    grid->setCurrentCell(0, 1);
    const int at = line + static_cast<int>(kTyped.indexOf(QStringLiteral("XX")));
    Host().OleObject().CallWith("Range", at, at + 2).Call("Select");
    Click(items, "btnBangding");
    test::Picture(items, "items-bound");
    Click(items, "btnExit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return items.isNull(); }));

    const int cell = static_cast<int>(HostText().indexOf(kCell));
    ASSERT_GT(cell, 0);
    editor.Select(cell, cell + static_cast<int>(kCell.size()));
    SendKey(editor, Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(CellBold());
    test::Picture(window.get(), "edit-mode-typed");

    Press("spbsaveole");
    Press("spbcloseole");
    EXPECT_FALSE(window->blEditing);
    EXPECT_TRUE(Said().isEmpty());
}

void WorkDay::ChangeTheHeadingFont()
{
    answers.dialogs.push_back([](QWidget* dialog) {
        dialog->findChild<QComboBox*>("biaoticob")->setCurrentIndex(0);
        {
            const test::DialogDriver user([](QDialog& font) {
                test::Enter(font, "Size", QString::number(kHeadingSize));
                font.accept();
            });
            Click(dialog, "btnBiaotiFont");
        }
        // Contents, and page numbers that start behind them, centred in the footer.
        dialog->findChild<QCheckBox*>("muluckb")->setChecked(true);
        dialog->findChild<QCheckBox*>("pagenumberckb")->setChecked(true);
        dialog->findChild<QComboBox*>("yemacolcob")->setCurrentText("页面底部");
        dialog->findChild<QComboBox*>("yemarowcob")->setCurrentText("居中");
        dialog->findChild<QCheckBox*>("chkYemaStartofmuluend")->setChecked(true);
        test::Picture(dialog, "format-settings-filled");
        Click(dialog, "okbut");
    });
    Press("stylesetbut");
    EXPECT_DOUBLE_EQ(HeadingSize(), kHeadingSize);
}

void WorkDay::GenerateAndSave(const QStringList& headings)
{
    answers.dialogs.push_back([](QWidget* settings) { Click(settings, "okbut"); });
    // The run pumps events while it works: a timer catches its stop window.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (qobject_cast<TfmStopMakebook*>(shown) && shown->isVisible()) {
                test::Picture(window.get(), "generating");
                test::Picture(shown, "stop-window");
                watch.stop();
            }
    });
    watch.start(300);
    Press("makebookbut");
    ASSERT_TRUE(test::Await([&] { return !answers.texts.isEmpty(); }, 300000));
    ASSERT_EQ(Said(), QStringList({"制作完成！"}));
    test::Picture(window.get(), "generated-bid");

    // Every heading on its page, numbered behind the contents, which name that page.
    const QStringList pages = test::PdfPages(SaveBid(QStringLiteral("day.pdf")));
    const int contentsPages = test::PageOfHeading(pages, headings.front(), 0) - 1;
    ASSERT_GE(contentsPages, 1);
    for (const QString& heading : headings) {
        SCOPED_TRACE(heading.toStdString());
        const int page = test::PageOfHeading(pages, heading, contentsPages);
        ASSERT_GT(page, contentsPages) << "the heading is not in the PDF's text";
        const QString printed = test::FooterNumber(pages[page - 1]);
        EXPECT_EQ(printed, QString::number(page - contentsPages));
        EXPECT_EQ(test::ContentsNumbers(pages, heading), QStringList{printed});
    }
    EXPECT_TRUE(test::Squeezed(pages.join(QString())).contains(test::Squeezed(kFilled)));

    const AutomationValue docx = wordproc::automation::OpenDocument(SaveBid(QStringLiteral("day.docx")));
    const QString text = docx.Get(QStringLiteral("Content")).Get(QStringLiteral("Text")).ToText();
    EXPECT_TRUE(text.contains(kFilled));
    // The heading font changed in the format settings reached the bid.
    EXPECT_DOUBLE_EQ(docx.Get(QStringLiteral("Styles"))
                         .CallWith(QStringLiteral("Item"), GetHeadingStyle(1))
                         .Get(QStringLiteral("Font"))
                         .Get(QStringLiteral("Size"))
                         .ToDouble(),
                     kHeadingSize);
    for (const QString& heading : headings)
        EXPECT_TRUE(text.contains(heading)) << heading.toStdString();
    const auto [root, words] = test::XmlWords(SaveBid(QStringLiteral("day.XML")));
    EXPECT_EQ(root, QStringLiteral("w:wordDocument"));
    EXPECT_TRUE(words.contains(kFilled));

    answers.buttons = {QMessageBox::Yes};
    Press("bookclosebut");
    EXPECT_EQ(Said(), QStringList({"真的要退出吗?"}));
}

void WorkDay::CheckTheProposal(TTreeNode* proposal)
{
    window->SelectNode(window->treebook(), proposal);
    const int line = static_cast<int>(HostText().indexOf(kTyped + kLastLine));
    ASSERT_GT(line, 0);
    const int at = line + static_cast<int>(kTyped.indexOf(QStringLiteral("XX")));
    const AutomationValue bookmarks = Host().OleObject().Get(QStringLiteral("Bookmarks"));
    QStringList names;
    for (int i = 1; i <= bookmarks.Get(QStringLiteral("Count")).ToInt(); ++i)
        names << bookmarks.CallWith(QStringLiteral("Item"), i).Get(QStringLiteral("Name")).ToText();
    EXPECT_TRUE(names.contains(word::MacroBookmarkName(QStringLiteral("项目名称"), at, at + 2))) << names.join(' ').toStdString();
    EXPECT_TRUE(CellBold());
}

void WorkDay::FromAFreshHomeToASavedBidThatARestartFindsAgain()
{
    SetUpTheOffice();
    if (HasFatalFailure())
        return;
    Restart(kOperator, GetInitialPassword());
    ASSERT_EQ(window->cbbMobanType()->currentText(), kLibrary);
    test::Picture(window.get(), "operator-logged-in");
    // His right is to read the library, not to change it.
    Trigger("Editmobanpopm");
    EXPECT_EQ(Said(), QStringList({"当前用户没有这个权限！"}));

    ASSERT_NE(MakeTheBid(), nullptr);
    ASSERT_EQ(Outline()->Count(), 2);
    ASSERT_EQ(Outline()->Item(0)->Count(), 1) << test::Shape(window->EditNodes());
    TTreeNode* proposal = Outline()->Item(0)->Item(0);
    ASSERT_NE(proposal, nullptr);
    ASSERT_TRUE(IsDocNode(proposal));
    EditTheProposal(proposal);
    ChangeTheHeadingFont();
    const QStringList headings = TitlesBelow(Outline());
    ASSERT_EQ(headings.mid(0, 2), QStringList({kTitles[0], kTitles[1]}));
    ASSERT_GE(headings.size(), 3) << "the contract's heading";
    GenerateAndSave(headings);
    if (HasFatalFailure())
        return;

    const std::string files = test::Shape(window->BookNodes());
    Restart(kOperator, GetInitialPassword());
    EXPECT_EQ(window->cbbMobanType()->currentText(), kLibrary);
    EXPECT_EQ(test::Shape(window->MobanNodes()), (kLibrary + "(" + kTemplateBid + ")").toStdString());
    EXPECT_EQ(test::Shape(window->BookNodes()), files);
    TTreeNode* bid = ChildNamed(Root(), kBid);
    ASSERT_TRUE(bid && bid->Count() == 2 && bid->Item(0)->Count() == 1) << test::Shape(window->BookNodes());
    CheckTheProposal(bid->Item(0)->Item(0));
    test::Picture(window.get(), "restarted");
    const TMarcoItems items = TMarcoFile(bid, window->BookDbc.get()).Load();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].text, kProject);
    EXPECT_DOUBLE_EQ(HeadingSize(), kHeadingSize);
    EXPECT_EQ(TBookDbcmanage().CheckLogin(kManager, kNewPassword), LoginOk);
    EXPECT_EQ(TBookDbcmanage().CheckLogin(kManager, kManagerPassword), LoginWrongPassword);
}

TEST_F(WorkDay, FromAFreshHomeToASavedBidThatARestartFindsAgain)
{
    FromAFreshHomeToASavedBidThatARestartFindsAgain();
}

TEST_F(WorkDayCorpus, FromAFreshHomeToASavedBidThatARestartFindsAgain)
{
    FromAFreshHomeToASavedBidThatARestartFindsAgain();
}

}  // namespace
}  // namespace praxel
