// The library dialogs on a fresh program home: the library manager's new,
// rename and delete; rights set, cleared and refused, and what operators
// may then open; a new file made from a template library's bid file; a bid
// file saved into a template library; and the menu commands' rights checks.

#include "foundation/Kxdataset.h"
#include "store/Bookdbcmanage.h"
#include "store/Copynode.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/DocxFixture.h"
#include "support/Testservices.h"
#include "support/Uitest.h"
#include "ui/Mobantree.h"
#include "ui/dfmMobanManage.h"
#include "ui/dfmNewBook.h"
#include "ui/dfmPraxelmain.h"
#include "ui/dfmSaveToTemPlate.h"
#include "ui/dfmSetPopeDom.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace praxel {
namespace {

using test::kManager;

// One password serves both added operators, so MenuCommands can log in as 张三 with the same
// constant.
constexpr const char* kPassword = "abc12345";

// Reads the column from the top row down, so comparing the result checks the row count and the
// order as well as the texts. Each row must have an item in that column, because the pointer from
// item() is used unchecked.
QStringList Column(const QTableWidget* grid, int column)
{
    QStringList cells;
    for (int row = 0; row < grid->rowCount(); ++row)
        cells << grid->item(row, column)->text();
    return cells;
}

// Finds the button by its object name, so renaming a widget in a dialog breaks the tests here. A
// missing button is a null pointer, and a disabled one ignores click().
void Click(QWidget* dialog, const char* button)
{
    dialog->findChild<QPushButton*>(button)->click();
}

// Adds a node under parent; a document node gets a one-paragraph document.
TTreeNode* AddNode(TWordDocumentDbc& library, TTreeNode* parent, const QString& text, int image, int selected)
{
    TTreeNode* node = library.TreeView->AddChild(parent, text);
    node->SetImages(image, selected);
    if (image != DocumentImage)
        return node;
    // The id has to come first, because the document's path is worked out from it.
    const int32_t id = library.DataSource.AllocateContentId();
    const QFileInfo target(library.DataSource.GetDocumentPath(id));
    // The folder may not exist yet in a fresh home, and the file is written straight into it.
    QDir().mkpath(target.absolutePath());
    test::WriteDocx(target.absolutePath(), target.fileName().toStdString(),
                    test::DocxEntries(test::Para(text.toStdString())));
    // The data ties the node to its file through the library and the id, the same pair
    // DocumentFiles uses later to find the file again.
    node->SetData(std::make_shared<Tiddoc>(&library, id));
    return node;
}

// A bid file with two documents under the library's top node.
TTreeNode* AddBidFile(TWordDocumentDbc& library, const QString& name)
{
    // The bid file hangs below the top node, so the library must already have one. Nothing is
    // written to the library's tree here: a caller that wants the nodes to last calls SaveTree.
    TTreeNode* bid = AddNode(library, library.TreeView->GetFirstNode(), name, BidFileImage, BidFileSelected);
    AddNode(library, bid, name + "-商务", DocumentImage, DocumentSelected);
    AddNode(library, bid, name + "-技术", DocumentImage, DocumentSelected);
    return bid;
}

// Searches the direct children and returns the first whose text matches exactly. A null parent
// gives null, so the result of a failed lookup can be passed in without a check.
TTreeNode* ChildNamed(TTreeNode* parent, const QString& text)
{
    for (int i = 0; parent && i < parent->Count(); ++i)
        if (parent->Item(i)->Text() == text)
            return parent->Item(i);
    return nullptr;
}

// Base of the fixtures here: a fresh home with two general operators, 张三 and 李四, and a registry
// logged in as the manager. Members are built in the order declared and destroyed in reverse, so
// the home is there before the registry opens and outlasts it.
class LibraryDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureApplication();
        ASSERT_TRUE(home.Made());
        ASSERT_EQ(registry.AddPeople("张三", kPassword), 1);
        ASSERT_EQ(registry.AddPeople("李四", kPassword), 1);
        // The login is recorded directly, without the login dialog, so the dialogs under test see
        // an administrator.
        registry.RecordLogin(kManager);
    }
    // What operator name may do with the library: -1 nothing, 0 use, 1 edit.
    int RightOf(const QString& name, const QString& library) const
    {
        // The operator is logged in on a registry object of his own, not on the fixture's, which
        // is acting as the manager.
        TBookDbcmanage other;
        other.RecordLogin(name);
        TTreeNodes view;
        QString error;
        // Editing is tried first as the wider right. The opened library is a temporary that closes
        // at the end of the condition. Failure to open for any other reason also ends in -1, so
        // the library must not be held open elsewhere when this is called.
        if (other.OpenMobanForEdit(&view, library, error))
            return 1;
        return other.OpenMobanForUse(&view, library, error) ? 0 : -1;
    }
    // Opens the library anew, so the result is what was stored and not what a dialog still holds.
    // The list is empty when no rights are set, but also when the library cannot be opened or its
    // top node has no such data.
    std::vector<TPopeDom> StoredRights(const QString& library) const
    {
        TTreeNodes view;
        QString error;
        // Held in a variable until the list has been copied out, since data points into the tree
        // of the opened library.
        auto opened = registry.OpenMobanForUse(&view, library, error);
        const auto* data = opened ? view.GetFirstNode()->DataAs<TIdMulu>() : nullptr;
        return data ? data->PopeDomList : std::vector<TPopeDom>();
    }

    // Must stay the first member, so that it is made before the registry and removed after it.
    test::UiHome home;
    test::ModalAnswers answers;
    TBookDbcmanage registry;
};

TEST_F(LibraryDialogs, ManagerAddsRenamesAndDeletesLibraries)
{
    TfmMobanManage dialog(registry);
    auto* name = dialog.findChild<QLineEdit*>("edtMobanName");
    auto* grid = dialog.findChild<QTableWidget*>("gridMoban");
    EXPECT_EQ(name->text(), "新模板库");

    // The blanks around the name are dropped: the grid and the registry both know the library as
    // "Std".
    name->setText("  Std  ");
    Click(&dialog, "btnNew");
    name->setText("工程");
    Click(&dialog, "btnNew");
    EXPECT_EQ(Column(grid, 1), QStringList({"Std", "工程"}));
    // Kept from before the rename, to show later that the renamed library still uses the same
    // file.
    const TBookDataSource made = registry.GetMobanDataSource("Std");
    EXPECT_TRUE(QFileInfo::exists(made.LsFile));
    EXPECT_EQ(RightOf("张三", "Std"), 1);  // a new library is everybody's

    // "STD" differs from "Std" in case alone and counts as a duplicate, while the blanks shrink to
    // an empty name.
    for (const char* refused : {"STD", "   "}) {
        name->setText(refused);
        Click(&dialog, "btnNew");
    }
    // The list holds exactly these two messages, so the two successful additions before them
    // showed none.
    EXPECT_EQ(answers.texts, QStringList({"该模板名称重复！", "该模板名称不能为空！"}));
    EXPECT_EQ(answers.captions, QStringList({"提示", "警告"}));
    EXPECT_EQ(registry.GetMobanNames().size(), 2);

    grid->selectRow(0);
    for (const char* refused : {"std", "工程"}) {
        name->setText(refused);
        Click(&dialog, "btnEdit");
    }
    name->setText("标准");
    Click(&dialog, "btnEdit");
    EXPECT_EQ(Column(grid, 1), QStringList({"标准", "工程"}));
    EXPECT_EQ(grid->currentRow(), 0);
    // A rename changes the registered name and leaves the library's file where it was.
    EXPECT_EQ(registry.GetMobanDataSource("标准").LsFile, made.LsFile);  // the same library

    // The earlier messages are dropped so that the check below sees the delete questions alone.
    // The answers are used in order: No keeps both libraries, Yes removes the selected one.
    answers.texts.clear();
    answers.buttons = {QMessageBox::No, QMessageBox::Yes};
    Click(&dialog, "btnDel");
    EXPECT_EQ(registry.GetMobanNames().size(), 2);
    Click(&dialog, "btnDel");
    EXPECT_EQ(answers.texts, QStringList({"真的要删除“标准”模板库吗？", "真的要删除“标准”模板库吗？"}));
    EXPECT_EQ(Column(grid, 1), QStringList({"工程"}));
    EXPECT_EQ(registry.GetMobanNames(), QStringList({"工程"}));
    EXPECT_TRUE(QFileInfo::exists(made.LsFile));  // the files stay
}

TEST_F(LibraryDialogs, LibraryWhoseFilesCannotBeMadeIsNotRegistered)
{
    // With the model database moved away, the copying that makes a new library's files has to
    // fail.
    const QString model = registry.GetExeDir() + "booktmp/book.mdb";
    ASSERT_TRUE(QFile::rename(model, model + ".away"));
    TfmMobanManage dialog(registry);
    dialog.findChild<QLineEdit*>("edtMobanName")->setText("坏库");
    Click(&dialog, "btnNew");
    // Moved back before the checks, so the model is in place again whatever they find.
    QFile::rename(model + ".away", model);
    EXPECT_TRUE(test::TestServices().Texts().contains("文件复制出错！"));  // the user is told why
    EXPECT_TRUE(registry.GetMobanNames().isEmpty());
    EXPECT_EQ(dialog.findChild<QTableWidget*>("gridMoban")->rowCount(), 0);
}

// Adds a library named 标准 and the rights dialog open on it. Tests change rights through Add, then
// call Close before asking RightOf or StoredRights, since those open the library themselves.
class Rights : public LibraryDialogs {
protected:
    void SetUp() override
    {
        LibraryDialogs::SetUp();
        ASSERT_EQ(registry.AddMobanLibrary("标准"), TAddMobanResult::Added);
        Open();
    }
    // The dialog on the library as the main window's library tree holds it.
    void Open()
    {
        QString error;
        library = registry.OpenMobanForUse(&view, "标准", error);
        // An ASSERT in a helper leaves the helper and not the calling test, so after a failure
        // here the grid and label are not set again.
        ASSERT_NE(library, nullptr);
        dialog = std::make_unique<TfmSetPopeDom>(*library, registry);
        grid = dialog->findChild<QTableWidget*>("gridPopeDom");
        label = dialog->findChild<QLabel*>("lblPopminf");
    }
    // The two choices are made by their visible text, so the operator has to be among those the
    // box offers.
    void Add(const QString& name, const QString& right)
    {
        dialog->findChild<QComboBox*>("cbbPeoplename")->setCurrentText(name);
        dialog->findChild<QComboBox*>("cbbDomType")->setCurrentText(right);
        Click(dialog.get(), "btnAdd");
    }
    void Close()
    {
        // The dialog was built on a reference to the library, so it goes first.
        dialog.reset();
        library.reset();
    }

    // Declared before the library and the dialog, so it is destroyed after both of them.
    TTreeNodes view;
    std::unique_ptr<TWordDocumentDbc> library;
    std::unique_ptr<TfmSetPopeDom> dialog;
    QTableWidget* grid = nullptr;
    QLabel* label = nullptr;
};

TEST_F(Rights, GeneralOperatorsGetTheirRightsAndOthersNone)
{
    EXPECT_EQ(dialog->findChild<QComboBox*>("cbbPeoplename")->count(), 2);  // no administrators offered
    EXPECT_EQ(label->text(), "当前模板所有人员都可操作！");
    Add("张三", "可编辑");
    Add("李四", "只读取");
    // The second entry for 张三 is refused and does not change his right: column 2 still shows 可编辑
    // for him below.
    Add("张三", "只读取");
    EXPECT_EQ(answers.texts, QStringList({"该人员已添加"}));
    EXPECT_EQ(Column(grid, 1), QStringList({"张三", "李四"}));
    EXPECT_EQ(Column(grid, 2), QStringList({"可编辑", "只读取"}));
    EXPECT_EQ(label->text(), "当前模板可操作的人员：");
    EXPECT_EQ(dialog->findChild<QGroupBox*>("grpNodeText")->title(), "标准");
    Close();

    EXPECT_EQ(StoredRights("标准").size(), 2u);
    EXPECT_EQ(RightOf("张三", "标准"), 1);
    EXPECT_EQ(RightOf("李四", "标准"), 0);
    // Added after the rights were set, so he is not on the list. Once a list exists, an operator
    // missing from it gets nothing.
    ASSERT_EQ(registry.AddPeople("王五", kPassword), 1);
    EXPECT_EQ(RightOf("王五", "标准"), -1);
    // The manager is not on the list either, yet may still edit.
    EXPECT_EQ(RightOf(kManager, "标准"), 1);
}

TEST_F(Rights, NoChangeOpensARestrictedLibraryToEverybody)
{
    Add("张三", "可编辑");
    Add("李四", "只读取");
    // An operator deleted after being listed shows without a name and goes
    // with the next change.
    ASSERT_EQ(registry.DeletePeople("李四"), 1);
    Close();
    // The dialog is made again so that it matches the stored list against the operators who exist
    // now.
    Open();
    EXPECT_EQ(Column(grid, 1), QStringList({"张三", ""}));
    answers.buttons = {QMessageBox::No, QMessageBox::Yes};
    grid->selectRow(0);
    Click(dialog.get(), "btnDel");  // answered no
    EXPECT_EQ(grid->rowCount(), 2);
    Click(dialog.get(), "btnDel");
    // One row was selected but both go: 张三 by the deletion, and the nameless entry with that
    // change.
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(label->text(), "当前模板只有管理员可操作！");
    Close();
    // An empty list means that everybody may edit, so removing the last operator must not store
    // one. A single administrators-only entry takes its place and keeps 张三 out.
    EXPECT_EQ(StoredRights("标准"), std::vector<TPopeDom>{TfmSetPopeDom::AdministratorsOnly()});
    EXPECT_EQ(RightOf("张三", "标准"), -1);
    EXPECT_EQ(RightOf(kManager, "标准"), 1);

    // Cleared: the operator named 管理员 alone is listed.
    Open();
    Add("张三", "只读取");
    answers.buttons = {QMessageBox::Yes};
    // Replaces the whole list, so the reading right just given to 张三 is lost as well.
    Click(dialog.get(), "btnManageOnly");
    EXPECT_EQ(Column(grid, 1), QStringList({kManager}));
    EXPECT_EQ(Column(grid, 2), QStringList({"可编辑"}));
    Close();
    EXPECT_EQ(RightOf("张三", "标准"), -1);

    // With nobody of that name the list keeps the library closed all the same.
    ASSERT_EQ(registry.RenamePeople(kManager, "Admin"), 1);
    // The login has to follow the rename, because the name recorded before no longer belongs to an
    // operator.
    registry.RecordLogin("Admin");
    Open();
    answers.buttons = {QMessageBox::Yes};
    Click(dialog.get(), "btnManageOnly");
    // No row can be shown without an operator of that name, but the label and the rights checks
    // below show that the library is still restricted and not open to everybody.
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(label->text(), "当前模板只有管理员可操作！");
    Close();
    EXPECT_EQ(RightOf("张三", "标准"), -1);
    EXPECT_EQ(RightOf("Admin", "标准"), 1);
}

// Gives the top node different images and no data, then adds a right. The dialog has to create the
// data that suits the image, or store nothing where the image has none.
TEST_F(Rights, TopNodeGetsTheDataOfItsKind)
{
    // The flag bidFile tells whether the new data is a TIdBiaoshu, and stored whether there is any
    // data to hold the rights.
    struct Case {
        int image;
        bool bidFile;
        bool stored;
    };
    // A title of the first level gets plain TIdMulu data, a bid file gets TIdBiaoshu, and a deep
    // title gets none, so its right is not kept.
    for (const Case& c : {Case{FirstTitleImage, false, true}, Case{BidFileImage, true, true},
                          Case{DeepTitleImage, false, false}}) {
        SCOPED_TRACE(c.image);
        // The library is opened again for each case, since the case before changed its top node.
        // The first pass closes what SetUp opened.
        Close();
        Open();
        view.GetFirstNode()->SetImages(c.image, c.image);
        // Without data on the node, whatever is found after Add was created by the dialog.
        view.GetFirstNode()->SetData(nullptr);
        // Open built its dialog before the node was changed, so a new one is made on the changed
        // node. The old grid went with the old dialog and must be looked up again.
        dialog = std::make_unique<TfmSetPopeDom>(*library, registry);
        grid = dialog->findChild<QTableWidget*>("gridPopeDom");
        Add("张三", "只读取");
        // Bid file data is found under this type too, so one lookup covers both stored cases.
        const auto* data = view.GetFirstNode()->DataAs<TIdMulu>();
        EXPECT_EQ(data != nullptr, c.stored);
        EXPECT_EQ(grid->rowCount(), c.stored ? 1 : 0);  // what could not be kept is not shown
        if (const auto* bid = view.GetFirstNode()->DataAs<TIdBiaoshu>()) {
            EXPECT_EQ(bid->MarcoNo, -1);
        }
        EXPECT_EQ(view.GetFirstNode()->DataAs<TIdBiaoshu>() != nullptr, c.bidFile);
    }
}

TEST_F(Rights, ChangeRefusedWhileAnotherUserHoldsTheLibrary)
{
    TTreeNodes otherView;
    QString error;
    // The registry object is a temporary and is gone after this line. The opened library lives on
    // in other and goes on holding 标准.
    auto other = TBookDbcmanage().OpenMobanForUse(&otherView, "标准", error);
    ASSERT_NE(other, nullptr);
    Add("张三", "只读取");
    EXPECT_TRUE(test::TestServices().Texts().contains("该标书库正在被使用，不能保存！"));
    EXPECT_EQ(grid->rowCount(), 0);  // nothing shown that was not stored
    EXPECT_EQ(label->text(), "当前模板所有人员都可操作！");
    const auto* data = view.GetFirstNode()->DataAs<TIdMulu>();
    EXPECT_TRUE(!data || data->PopeDomList.empty());  // nor kept on the node
    // The other user lets go, after which the library can be opened for reading its stored rights,
    // and the same dialog can save on the next try.
    other.reset();
    EXPECT_TRUE(StoredRights("标准").empty());
    Add("张三", "只读取");
    EXPECT_EQ(Column(grid, 1), QStringList({"张三"}));
}

// Two template libraries, 标准 at index 0 and 工程 at index 1. Only 工程 has a bid file. The user's own
// library stays open for the whole test as the place to copy to or from.
class Templates : public LibraryDialogs {
protected:
    void SetUp() override
    {
        LibraryDialogs::SetUp();
        ASSERT_EQ(registry.AddMobanLibrary("标准"), TAddMobanResult::Added);
        ASSERT_EQ(registry.AddMobanLibrary("工程"), TAddMobanResult::Added);
        QString error;
        auto moban = registry.OpenMobanForEdit(&mobanView, "工程", error);
        ASSERT_NE(moban, nullptr);
        AddBidFile(*moban, "道路标书");
        ASSERT_TRUE(moban->SaveTree());
        // Closed again after saving, because a library still held here could not be opened by the
        // dialogs for saving.
        moban.reset();
        personal = registry.OpenUserLibraryExclusive(&personalView, error);
        ASSERT_NE(personal, nullptr);
    }
    // The documents' files below node, each checked to exist.
    QStringList DocumentFiles(TWordDocumentDbc& library, TTreeNode* node)
    {
        // Looks at direct children alone. A document whose file is missing is left out, so a count
        // of 2 after AddBidFile's two documents also proves that both files exist.
        QStringList files;
        for (int i = 0; node && i < node->Count(); ++i) {
            const auto* doc = node->Item(i)->DataAs<Tiddoc>();
            if (doc && QFileInfo::exists(library.DataSource.GetDocumentPath(doc->DocId)))
                files << library.DataSource.GetDocumentPath(doc->DocId);
        }
        return files;
    }

    TTreeNodes mobanView;
    TTreeNodes personalView;
    std::unique_ptr<TWordDocumentDbc> personal;
};

TEST_F(Templates, NewFileFromATemplateBidFile)
{
    // Index 1 stands for 工程, the second library added.
    TfmNewBook dialog(1, registry);
    // Queued before exec, which does not return until something closes the dialog.
    answers.dialogs.push_back([](QWidget* shown) {
        auto* tree = shown->findChild<TMobanTree*>("treeMoban");
        TTreeNode* bid = ChildNamed(tree->Nodes().GetFirstNode(), "道路标书");
        // The model's row 0 is the library's top node, and the bid file is addressed by its
        // position below that.
        tree->setCurrentIndex(tree->model()->index(bid->Index(), 0, tree->model()->index(0, 0)));
        Click(shown, "btnOk");
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.findChild<QComboBox*>("cbbMobanType")->currentText(), "工程");
    // The choice points into the library the dialog opened, so the dialog has to stay alive until
    // the paste is done.
    Tcopynode chosen = dialog.Chosen();
    ASSERT_NE(chosen.Node.Get(), nullptr);
    EXPECT_EQ(chosen.Dbc, dialog.MobanDbc());

    ASSERT_EQ(personal->Paste(personalView.GetFirstNode(), chosen), 1);
    ASSERT_TRUE(personal->SaveTree());
    TTreeNode* made = ChildNamed(personalView.GetFirstNode(), "道路标书");
    ASSERT_NE(made, nullptr);
    const QStringList files = DocumentFiles(*personal, made);
    EXPECT_EQ(files.size(), 2);
    EXPECT_FALSE(files.contains(dialog.MobanDbc()->DataSource.GetDocumentPath(
        chosen.Node->Item(0)->DataAs<Tiddoc>()->DocId)));  // copies, not the template's own
}

TEST_F(Templates, NewFileDialogWithoutChoiceOrLibrary)
{
    {
        // Nothing is selected in the tree. OK is still accepted, and the empty node tells the
        // caller that no template was chosen. The block ends the dialog before the libraries are
        // removed below.
        TfmNewBook dialog(0, registry);
        answers.dialogs.push_back([](QWidget* shown) { Click(shown, "btnOk"); });
        ASSERT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.findChild<QComboBox*>("cbbMobanType")->currentText(), "标准");
        EXPECT_EQ(dialog.Chosen().Node.Get(), nullptr);
    }
    auto table = registry.OpenMobanTable();
    // Going back to the first record after each deletion empties the table without relying on
    // where the deletion left the cursor.
    for (table->First(); !table->IsEmpty(); table->First())
        ASSERT_TRUE(table->Delete());
    table.reset();
    TfmNewBook dialog(0, registry);
    answers.dialogs.push_back([](QWidget* shown) { Click(shown, "btnCancel"); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // The message comes once, and the first dialog in this test added none.
    EXPECT_EQ(answers.texts, QStringList({"还没有模板库，请先在“文档库管理”中新建模板库！"}));
    EXPECT_EQ(dialog.MobanDbc(), nullptr);
}

TEST_F(Templates, SaveToTemplateHandsBackTheLibrarySavedInto)
{
    TTreeNode* bid = AddBidFile(*personal, "桥梁标书");
    ASSERT_TRUE(personal->SaveTree());
    Tcopynode source;
    // The pair names the node to save and the library it belongs to. Both stay owned by the
    // fixture.
    source.Node = bid;
    source.Dbc = personal.get();
    TfmSaveToTemPlate dialog(source, 0, registry);
    answers.dialogs.push_back([](QWidget* shown) {
        auto* list = shown->findChild<QComboBox*>("cbbMobanType");
        Click(shown, "btnOk");  // no library yet
        list->showPopup();
        list->hidePopup();
        list->setCurrentIndex(1);
        // Qt sends activated for a choice made by the user and not for setCurrentIndex, so the
        // test sends it itself.
        emit list->activated(1);
        // Dropping down again shows the main window's library; the tree
        // keeps the one chosen.
        list->showPopup();
        list->hidePopup();
        Click(shown, "btnOk");
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(answers.texts, QStringList({"请先选择模板库！", "已保存到该模板中！"}));
    EXPECT_EQ(dialog.SavedMobanName(), "工程");
    // The index follows the library saved into, not the 0 passed in, even though the last
    // drop-down had put the box back on the main window's library.
    EXPECT_EQ(dialog.SavedMobanIndex(), 1);
    EXPECT_EQ(dialog.findChild<QComboBox*>("cbbMobanType")->currentIndex(), 1);
    EXPECT_EQ(dialog.MobanDbc(), nullptr);  // closed with the dialog

    // As after a restart: the library read afresh holds the bid file.
    TTreeNodes view;
    QString error;
    auto moban = TBookDbcmanage().OpenMobanForUse(&view, "工程", error);
    ASSERT_NE(moban, nullptr);
    TTreeNode* saved = ChildNamed(view.GetFirstNode(), "桥梁标书");
    ASSERT_NE(saved, nullptr);
    // Two files found through the reopened library show that the documents were copied along with
    // the nodes.
    EXPECT_EQ(DocumentFiles(*moban, saved).size(), 2);
}

TEST_F(Templates, SaveDialogCannotOpenALibraryHeldElsewhere)
{
    // 工程 is held open by another registry's library for the whole test, and index 1 below makes it
    // the one the dialog tries to open.
    TTreeNodes otherView;
    QString error;
    auto other = TBookDbcmanage().OpenMobanForUse(&otherView, "工程", error);
    ASSERT_NE(other, nullptr);
    Tcopynode source;
    source.Node = personalView.GetFirstNode();
    source.Dbc = personal.get();
    TfmSaveToTemPlate dialog(source, 1, registry);
    answers.dialogs.push_back([](QWidget* shown) {
        auto* list = shown->findChild<QComboBox*>("cbbMobanType");
        list->showPopup();
        list->hidePopup();
        emit list->activated(list->currentIndex());
        Click(shown, "btnCancel");
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(answers.texts, QStringList({"该标书库正在被使用或不存在！"}));
    // The failed opening leaves the tree empty, with no nodes of a library that is not open.
    EXPECT_EQ(dialog.findChild<TMobanTree*>("treeMoban")->Nodes().TopCount(), 0);
}

// Runs the commands in the real main window, after a login through its dialog.
class MenuCommands : public LibraryDialogs {
protected:
    bool Start(const QString& name, const QString& password)
    {
        EXPECT_EQ(registry.AddMobanLibrary("标准"), TAddMobanResult::Added);
        // The login answer has to be waiting before the window starts, because the login dialog is
        // shown during the start.
        answers.dialogs.push_back(test::LogIn(name, password));
        window = std::make_unique<TPraxelmainfm>();
        window->show();
        // The wait also ends when the window is hidden, so a start that was given up is noticed at
        // once. The second test of Started tells the two endings apart.
        return test::Await([&] { return window->Started() || !window->isVisible(); }) && window->Started();
    }
    ~MenuCommands() override
    {
        // This runs before the members are destroyed, so the window closes while the home and the
        // registry of the base class still exist.
        if (window)
            window->close();
    }
    std::unique_ptr<TPraxelmainfm> window;
};

TEST_F(MenuCommands, AreForAdministratorsOnly)
{
    ASSERT_TRUE(Start("张三", kPassword));
    // No dialog handler is queued for these two commands: each is expected to stop at its message
    // before a dialog opens.
    window->Action("popSetPopeDom")->trigger();
    window->Action("mniMobanManage")->trigger();
    EXPECT_EQ(answers.texts, QStringList({"当前用户不能使用该功能", "当前用户没有这个权限！"}));
}

TEST_F(MenuCommands, ManagerRefreshesTheLibraryListAndRightsGoToTheShownLibrary)
{
    ASSERT_TRUE(Start(kManager, test::kManagerPassword));
    answers.dialogs.push_back([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("edtMobanName")->setText("工程");
        Click(dialog, "btnNew");
        Click(dialog, "btnExit");
    });
    window->Action("mniMobanManage")->trigger();
    EXPECT_EQ(window->cbbMobanType()->count(), 2);
    // The new library is added to the list, but the tree still shows the one that was open before.
    EXPECT_EQ(window->MobanNodes().GetFirstNode()->Text(), "标准");

    answers.dialogs.push_back([](QWidget* dialog) {
        dialog->findChild<QComboBox*>("cbbPeoplename")->setCurrentText("李四");
        // No right is picked, so the box's first setting applies. RightOf gives 0 for 李四 below,
        // which makes that setting reading only.
        Click(dialog, "btnAdd");
        Click(dialog, "btnCancel");
    });
    window->Action("popSetPopeDom")->trigger();
    // The main window holds the library open, and RightOf could not open it for editing until it
    // is closed.
    window->MainCtr.CloseMobanLibrary();
    EXPECT_EQ(RightOf("李四", "标准"), 0);
    EXPECT_EQ(RightOf("张三", "标准"), -1);
    // The rights went to 标准, the library shown. 工程 has no list and stays open to everybody.
    EXPECT_EQ(RightOf("张三", "工程"), 1);
}

}  // namespace
}  // namespace praxel
