// The file tree's commands on a real personal library: the popup's rule,
// new nodes and rename as written to the tree file, the recycle bin, cut,
// package import and its refusals, and which drops are accepted.

#include "store/Bookdbcmanage.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "store/support/Shape.h"
#include "support/Testservices.h"
#include "support/Uitest.h"
#include "ui/Mobantree.h"
#include "ui/Filetreecommands.h"
#include "ui/Nodetreemodel.h"
#include "ui/dfmPraxelmain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace praxel {
namespace {

// Runs the file tree's commands in the main window over a personal library and checks what they
// leave in the tree, in the messages shown and in the saved tree file. The first test needs no
// window: it asks one function which popup items each node kind gets. The others share a fixture
// that stores one document and one template library, then starts the window. A command runs
// modally, so the answers to its questions and dialogs are queued beforehand and its messages
// collected in the same object. Most tests open the popup on a node before its command, and those
// that read the saved file do so last, because that closes the window.
TEST(BookPopup, ShowsTheItemsOfTheSelectedNodesKind)
{
    // The items besides 展开节点, 闭合节点 and 查找, in the popup's order.
    const auto shown = [](int kind) {
        const TBookPopupState s = BookPopupState(kind, true);
        std::string items;
        // The first entry spells out std::pair, and the list's element type is deduced from it as
        // a flag and a const char*. The bare braces after it only convert to that type, so they
        // could not come first.
        for (const auto& [on, name] : {std::pair{s.newBook, "新建文件"}, {s.addFolder, "增加子文件夹"},
                                       {s.editBook, "编辑文件"}, {s.emptyBin, "清空回收站"}, {s.copy, "复制"},
                                       {s.cut, "剪切"}, {s.paste, "粘贴"}, {s.remove, "删除"}, {s.rename, "重命名"},
                                       {s.moveUp, "上移"}, {s.moveDown, "下移"}, {s.promote, "升级"},
                                       {s.importFiles, "导入文件"}, {s.importWord, "导入Word"}, {s.backup, "备份文件"},
                                       {s.saveToTemplate, "保存到模板"}})
            if (on)
                items += std::string(items.empty() ? "" : " ") + name;
        return items;
    };
    // The root offers what adds to it, but nothing that would copy, move, delete or rename the
    // root itself.
    EXPECT_EQ(shown(NodeKindRoot), "新建文件 增加子文件夹 粘贴 导入文件 导入Word 备份文件");
    EXPECT_EQ(shown(NodeKindFolder), "新建文件 增加子文件夹 复制 剪切 粘贴 删除 重命名 上移 下移 升级 导入文件 导入Word 备份文件 保存到模板");
    EXPECT_EQ(shown(NodeKindBiaoshu), "编辑文件 复制 剪切 粘贴 删除 重命名 上移 下移 升级 备份文件 保存到模板");
    EXPECT_EQ(shown(NodeKindTitle), "复制 剪切 粘贴 删除 重命名 上移 下移 升级 备份文件 保存到模板");
    // The same items as for a title, less 粘贴: nothing can be pasted into a document.
    EXPECT_EQ(shown(NodeKindDoc), "复制 剪切 删除 重命名 上移 下移 升级 备份文件 保存到模板");
    EXPECT_EQ(shown(NodeKindRecycleBin), "清空回收站 粘贴 备份文件");
    // The same items as for a title, less 保存到模板.
    EXPECT_EQ(shown(NodeKindOther), "复制 剪切 粘贴 删除 重命名 上移 下移 升级 备份文件");
    EXPECT_FALSE(BookPopupState(NodeKindFolder, false).pasteEnabled);
}

class FileTree : public ::testing::Test {
protected:
    // The document and the template library are stored before the window starts, so it opens with
    // them already there. Each test therefore begins with the tree 个人文档(投标函).
    void SetUp() override
    {
        test::EnsureApplication();
        ASSERT_TRUE(home.Made());
        ASSERT_TRUE(test::AddPersonalDocument("投标函", "投标函正文"));
        ASSERT_EQ(TBookDbcmanage().AddMobanLibrary("标准"), TAddMobanResult::Added);
        window = test::StartMainWindow(answers);
        ASSERT_TRUE(window->Started());
    }
    TFileTreeCommands& Commands() { return window->FileTreeCommands(); }
    TTreeNode* Root() { return window->BookNodes().GetFirstNode(); }
    // Selecting alone is not enough: the commands go by the popup's last state, so the popup
    // handler has to run after the selection, on the node just selected.
    void Select(TTreeNode* node)
    {
        window->SelectNode(window->treebook(), node);
        Commands().popmbookmanagePopup();  // the popup opened on it
    }
    // The node gets a text, a place and images but no data, so the images are what tells the kinds
    // apart in the drop test.
    TTreeNode* Add(TTreeNode* parent, const QString& text, int image, int selected)
    {
        TTreeNode* node = window->BookNodes().AddChild(parent, text);
        node->SetImages(image, selected);
        return node;
    }
    // The tree as its file holds it, read after the window has closed.
    std::string SavedShape()
    {
        window->close();
        return test::SavedPersonalShape();
    }
    // The node must carry a Tiddoc, which is used unchecked. The path is looked up through the
    // node's document id, so a test that deletes the node has to take it beforehand.
    QString DocumentFile(TTreeNode* node)
    {
        return window->BookDbc->DataSource.GetDocumentPath(node->DataAs<Tiddoc>()->DocId);
    }

    test::UiHome home;
    test::ModalAnswers answers;
    // Declared last so that it is destroyed first: the window is started with a reference to
    // answers, which must outlive it.
    std::unique_ptr<TPraxelmainfm> window;
};

TEST_F(FileTree, NewNodesAndRenamesAreWrittenToTheTreeFile)
{
    Select(Root());
    window->Action("popmaddchildfolder")->trigger();
    // The command leaves the new node selected, which is how the test gets hold of it.
    TTreeNode* folder = window->SelectedNode(window->treebook());
    ASSERT_EQ(folder->Text(), "新文件夹");
    // A name is kept as typed, blanks included.
    EXPECT_TRUE(window->ModelOf(window->treebook()).setData(window->ModelOf(window->treebook()).IndexOf(folder),
                                                           " 技术标 ", Qt::EditRole));
    EXPECT_EQ(folder->Text(), " 技术标 ");
    Select(folder);
    window->Action("mniNewEmptyBook")->trigger();
    TTreeNode* book = window->SelectedNode(window->treebook());
    EXPECT_EQ(book->Text(), "新项目文件");
    EXPECT_EQ(book->ImageIndex(), BidFileImage);
    EXPECT_NE(book->DataAs<TIdBiaoshu>(), nullptr);
    // Under a document no bid file can be made.
    Select(Root()->Item(0));
    // Called directly, since a document's popup does not offer 新建文件. The refusal is a null result
    // without any message, as the next check shows.
    EXPECT_EQ(Commands().AddNewBookNode(Root()->Item(0)), nullptr);
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
    // The tree file stores names without their outer blanks.
    EXPECT_EQ(SavedShape(), "个人文档(投标函,技术标(新项目文件))");
}

TEST_F(FileTree, F2RenamesAndAnEmptyNameIsRefused)
{
    Select(Root());
    window->Action("popmaddchildfolder")->trigger();
    TTreeNode* folder = window->SelectedNode(window->treebook());
    Select(folder);
    QTreeView* tree = window->treebook();
    // The view is given the focus first, as it would have when an operator presses F2.
    window->activateWindow();
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    // The in-place editor is a descendant of the view that exists only while a name is being
    // edited, so it is looked up again after each F2.
    auto* editor = tree->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Erased, or left blank: the node keeps its name, here and in the file.
    for (const char* blank : {"", "  "}) {
        editor->setText(blank);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(folder->Text(), "新文件夹") << '"' << blank << '"';
        // Return closed the editor, so the second name needs a new one. The empty name has a
        // terminator as its first character and reopens it; the name of two blanks is the last and
        // does not.
        if (blank[0] == 0) {
            QTest::keyClick(tree, Qt::Key_F2);
            editor = tree->findChild<QLineEdit*>();
            ASSERT_NE(editor, nullptr);
        }
    }
    EXPECT_EQ(SavedShape(), "个人文档(投标函,新文件夹)");
}

TEST_F(FileTree, DeleteMovesIntoTheBinThenDeletesForGoodAndTheBinIsEmptied)
{
    TTreeNode* letter = Root()->Item(0);
    const QString file = DocumentFile(letter);
    // Puts the node in the copy buffer so that the test can see the delete clear it; otherwise the
    // buffer would go on naming a node that was deleted.
    window->CopyBuffer.Node = letter;
    Select(letter);
    answers.buttons = {QMessageBox::Yes};
    window->Action("popmdelmanage")->trigger();
    EXPECT_EQ(test::Shape(window->BookNodes()), "个人文档,回收站(投标函)");
    EXPECT_EQ(window->CopyBuffer.Node.Get(), nullptr);
    // The first delete only moves the node into the bin, so its document file has to stay. The
    // second, made inside the bin, removes the file too.
    EXPECT_TRUE(QFileInfo::exists(file));

    TTreeNode* bin = window->BookNodes().TopItem(1);
    Select(bin->Item(0));
    answers.buttons = {QMessageBox::Yes};
    Commands().popmdelmanageClick();
    EXPECT_EQ(test::Shape(window->BookNodes()), "个人文档,回收站");
    EXPECT_FALSE(QFileInfo::exists(file));

    Select(bin);
    answers.buttons = {QMessageBox::Yes};
    window->Action("popmDelRecycle")->trigger();
    // The texts were never cleared, so they list all three questions in order. Emptying asks even
    // though the second delete had already left the bin without nodes.
    EXPECT_EQ(answers.texts, QStringList({"真的要删除 '投标函' 吗？", "真的要删除 '投标函' 吗？", "真的要清空回收站吗？"}));
    EXPECT_EQ(SavedShape(), "个人文档");
}

TEST_F(FileTree, KeysActOnlyWhileThePopupLastShowedTheirItem)
{
    TTreeNode* letter = Root()->Item(0);
    Select(Root());                 // the popup last opened on the root: no 删除
    // Selected without opening the popup, so its state is still the root's, which has no 删除. The
    // command then does nothing and does not even ask.
    window->SelectNode(window->treebook(), letter);
    Commands().popmdelmanageClick();  // as Ctrl+Del or the Delete key
    EXPECT_TRUE(answers.texts.isEmpty());
    EXPECT_EQ(test::Shape(window->BookNodes()), "个人文档(投标函)");

    // A top-level folder (a template library's top node) is cut no more than deleted.
    TTreeNode* top = window->BookNodes().Add("顶级");
    top->SetImages(FolderImage, FolderSelected);
    // A folder's popup does show 剪切, so this time the command gets past the popup's state and is
    // refused for the node's place, with a message.
    Select(top);
    window->Action("popmcutmanage")->trigger();
    EXPECT_EQ(answers.texts, QStringList({"不能剪切顶级节点！"}));
    EXPECT_EQ(window->CopyBuffer.Node.Get(), nullptr);
    EXPECT_FALSE(top->Cut());
}

TEST_F(FileTree, ImportGoesOnAfterADamagedPackageAndRefusesWithoutRoom)
{
    // The extension is in capitals on purpose: the import below has to take it like the lower-case
    // one.
    const QString good = home.Path("good.QNRZ");
    ASSERT_TRUE(window->BookDbc->ExportToPackageFile(Root(), good));
    const QString bad = home.Path("bad.qnrz");
    QFile damaged(bad);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Begins with the signature of a zip entry, but nothing readable follows, so the failure comes
    // from the contents and not from a missing file.
    damaged.write("PK\x03\x04 not really a package");
    damaged.close();

    answers.texts.clear();
    // The damaged package goes first, so the good one is reached only if the import carries on.
    // One success is enough for a true result.
    EXPECT_TRUE(Commands().InputBookFiles(*window->BookDbc, Root(), {bad, good})) << answers.texts.join('\n').toStdString();
    // A package made from the root comes in as a node with the root's name, below the target, and
    // brings its document along.
    EXPECT_EQ(test::Shape(window->BookNodes()), "个人文档(投标函,个人文档(投标函))");
    ASSERT_GE(answers.texts.size(), 2);
    EXPECT_TRUE(answers.texts.contains(bad + " 文件，导入中止或导入失败！"));
    EXPECT_EQ(answers.texts.last(), "文件导入完成！");
    ASSERT_EQ(Root()->Count(), 2);
    ASSERT_GE(Root()->Item(1)->Count(), 1);
    // The imported document must have an id of its own; with a shared one both nodes would name
    // the same file, and deleting one would take the other's.
    EXPECT_NE(Root()->Item(1)->Item(0)->DataAs<Tiddoc>()->DocId, Root()->Item(0)->DataAs<Tiddoc>()->DocId);
}

// The package is unpacked into the temporary folder and its documents copied into the
// library's: either without room refuses it; room that cannot be told refuses nothing.
TEST_F(FileTree, AnImportNeedsRoomInTheTemporaryFolderAndInTheLibrarys)
{
    const QString good = home.Path("good.qnrz");
    ASSERT_TRUE(window->BookDbc->ExportToPackageFile(Root(), good));
    // 2 to the power 40, or 1,099,511,627,776. The 1 is widened before the shift, because shifting
    // a 32-bit int that far is undefined.
    const qint64 plenty = qint64(1) << 40;
    const struct {
        const char* name;
        qint64 temporaryRoom;
        qint64 libraryRoom;
        bool imported;
    } cases[] = {
        {"no room in the temporary folder", 0, plenty, false},
        {"no room in the library's folder", plenty, 0, false},
        {"room unknown", -1, -1, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Counted anew for each case: the two refusals leave the root with 1 child, and the last
        // case makes it 2.
        const int before = Root()->Count();
        // Folders are compared as QDir rather than as text, so a trailing separator makes no
        // difference. The captured item is an element of cases, which outlives the loop.
        Commands().SetFreeSpaceReader([&item](const QString& folder) {
            return QDir(folder) == QDir(QDir::tempPath()) ? item.temporaryRoom : item.libraryRoom;
        });
        answers.texts.clear();
        EXPECT_EQ(Commands().InputBookFiles(*window->BookDbc, Root(), {good}), item.imported);
        EXPECT_EQ(Root()->Count(), before + (item.imported ? 1 : 0));
        if (!item.imported)
            EXPECT_EQ(answers.texts, QStringList({"磁盘空间不够!", good + " 文件，导入中止或导入失败！"}));
    }
}

// A package of a whole library that cannot be read is reported as not imported.
TEST_F(FileTree, ADamagedWholeLibraryPackageIsReportedAsNotImported)
{
    const QString damaged = home.Path("library.zip");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK\x03\x04 not really a library");
    file.close();
    answers.texts.clear();
    // The only file fails, so the result is false, unlike the mixed import above where a good
    // package follows.
    EXPECT_FALSE(Commands().InputBookFiles(*window->BookDbc, Root(), {damaged}));
    EXPECT_TRUE(answers.texts.contains(damaged + " 文件，导入中止或导入失败！")) << answers.texts.join('\n').toStdString();
    EXPECT_FALSE(answers.texts.contains("文件导入完成！"));
    EXPECT_EQ(Root()->Count(), 1);
}

TEST_F(FileTree, ACancelledImportKeepsAndSavesWhatWasRead)
{
    const QString package = home.Path("whole.qnrz");
    ASSERT_TRUE(window->BookDbc->ExportToPackageFile(Root(), package));
    // Set before the call, because the import runs to its end inside InputBookFiles and leaves no
    // later moment to cancel.
    test::TestServices().progress.cancelAtPoll = 1;
    answers.texts.clear();
    EXPECT_FALSE(Commands().InputBookFiles(*window->BookDbc, Root(), {package}));
    EXPECT_EQ(answers.texts, QStringList({package + " 文件，导入中止或导入失败！"}));
    // Taken while the window is still open, since SavedShape closes it. Comparing the two shapes,
    // instead of a fixed one, holds however much was read before the cancel.
    const std::string shown = test::Shape(window->BookNodes());
    EXPECT_EQ(SavedShape(), shown);
}

TEST_F(FileTree, ABidFileGoesIntoATemplateLibraryAndANewOneComesFromIt)
{
    // A bid file holding the personal document.
    Select(Root());
    window->Action("mniNewEmptyBook")->trigger();
    TTreeNode* book = window->SelectedNode(window->treebook());
    window->BookDbc->CopyNode(window->CopyBuffer, Root()->Item(0));
    ASSERT_EQ(window->BookDbc->Paste(book, window->CopyBuffer), 1);
    // Emptied so that the paste leaves nothing behind for the commands that follow.
    window->CopyBuffer.Clear();

    Select(book);
    answers.dialogs.push_back([](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>("cbbMobanType");
        list->showPopup();  // the list is filled as it drops down
        list->hidePopup();
        list->setCurrentIndex(0);
        // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the
        // signal is sent by hand for the dialog to notice the choice.
        emit list->activated(0);
        dialog->findChild<QPushButton*>("btnOk")->click();
    });
    window->Action("mniSaveToTemPlate")->trigger();
    EXPECT_EQ(answers.texts, QStringList({"已保存到该模板中！"}));
    EXPECT_EQ(window->cbbMobanType()->currentText(), "标准");
    EXPECT_EQ(test::Shape(window->MobanNodes()), "标准(新项目文件(投标函))");

    Select(Root());
    answers.dialogs.push_back([](QWidget* dialog) {
        auto* tree = dialog->findChild<TMobanTree*>("treeMoban");
        const QModelIndex top = tree->model()->index(0, 0);
        // The library's top node is the first row, and its first child is the bid file saved there
        // just before.
        tree->setCurrentIndex(tree->model()->index(0, 0, top));
        dialog->findChild<QPushButton*>("btnOk")->click();
    });
    window->Action("mniNewBookFromMoban")->trigger();
    ASSERT_EQ(Root()->Count(), 3);
    TTreeNode* made = Root()->Item(2);
    EXPECT_EQ(window->SelectedNode(window->treebook()), made);
    // The root now holds the letter, the original bid file and the new one, at 0, 1 and 2. The ids
    // of the two copied letters must differ, and the file check below shows that the new id has a
    // document behind it.
    const int32_t original = Root()->Item(1)->Item(0)->DataAs<Tiddoc>()->DocId;
    const int32_t copied = made->Item(0)->DataAs<Tiddoc>()->DocId;
    EXPECT_NE(copied, original);
    EXPECT_TRUE(QFileInfo::exists(DocumentFile(made->Item(0))));
    EXPECT_EQ(SavedShape(), "个人文档(投标函,新项目文件(投标函),新项目文件(投标函))");
}

TEST_F(FileTree, DropsAreAcceptedByTheKindsAndPlaces)
{
    TTreeNode* root = Root();
    // Builds 个人文档(投标函,F1(B1(T1,D1),B2),F2), which gives the cases siblings, descendants and a
    // second folder to drop on.
    TTreeNode* f1 = Add(root, "F1", FolderImage, FolderSelected);
    TTreeNode* b1 = Add(f1, "B1", BidFileImage, BidFileSelected);
    TTreeNode* t1 = Add(b1, "T1", FirstTitleImage, FirstTitleImage);
    TTreeNode* d1 = Add(b1, "D1", DocumentImage, DocumentSelected);
    TTreeNode* b2 = Add(f1, "B2", BidFileImage, BidFileSelected);
    TTreeNode* f2 = Add(root, "F2", FolderImage, FolderSelected);
    QTreeView* inside = window->treebook();
    QTreeView* library = window->treemoban();
    struct Case {
        QTreeView* source;
        TTreeNode* dragged;
        TTreeNode* target;
        bool accepted;
        const char* why;
    };
    for (const Case& c : {Case{inside, root, f2, false, "a root is never dragged"},
                          Case{inside, b1, root, false, "onto a top-level node"},
                          Case{inside, b1, b1, false, "onto itself"},
                          Case{inside, b1, t1, false, "onto its own descendant"},
                          Case{inside, b1, b2, true, "onto its next sibling"},
                          Case{inside, b1, f2, true, "in front of a folder"},
                          Case{inside, b2, t1, false, "a bid file into another bid file"},
                          Case{inside, d1, b2, true, "a document anywhere below the top"},
                          Case{library, nullptr, d1, false, "from the library onto a document"},
                          Case{library, nullptr, f2, true, "from the library onto a folder"},
                          Case{inside, b1, nullptr, false, "onto no node"}}) {
        // Dragging over only asks and moves nothing, so all the cases are judged on the same tree.
        // For the library cases it is null, as the dragged node is not one of this tree's.
        window->DragNode = c.dragged;
        EXPECT_EQ(Commands().treebookDragOver(c.source, c.target), c.accepted) << c.why;
    }
    window->DragNode = b1;
    Commands().treebookDragDrop(inside, f2);
    // Dropped on a folder, the bid file lands in front of it as a sibling, not inside, and takes
    // T1 and D1 along.
    EXPECT_EQ(test::Shape(window->BookNodes()), "个人文档(投标函,F1(B2),B1(T1,D1),F2)");
}

}  // namespace
}  // namespace praxel
