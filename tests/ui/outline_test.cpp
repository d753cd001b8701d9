// The outline's commands on a real personal library: the popup's rule,
// titles and documents, the two recycle bins kept in step, moves, drops and
// paste, and that every change reaches the file tree and its tree file while
// the outline never holds data the file tree let go of.

#include "store/Bookdbcmanage.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "store/support/Shape.h"
#include "support/Uitest.h"
#include "ui/Outlinecommands.h"
#include "ui/Nodetreemodel.h"
#include "ui/Treehelpers.h"
#include "ui/dfmPraxelmain.h"
#include "word/Olecontainer.h"
#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QFileInfo>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>

namespace praxel {
namespace {

using test::Shape;
using test::ShapeImages;

// Flattens the popup state of each kind into one string, so that a single comparison covers the
// shown items, their order and the import item. A new item in the state needs a place in the list
// below, or the table cannot notice it.
TEST(OutlinePopup, ShowsTheItemsOfTheSelectedNodesKind)
{
    // The kind-dependent items in the popup's order, 按标题导入 last ("-" when
    // it keeps its last state).
    const auto shown = [](int kind, bool topLevel, bool editing) {
        // The last argument says whether there is something to paste. It stays true for the whole
        // table, and its effect on pasteEnabled is checked after the loop.
        const TOutlinePopupState s = OutlinePopupState(kind, topLevel, editing, true);
        std::string items;
        for (const auto& [on, name] : {std::pair{s.addTitle, "子标题"}, {s.addDoc, "新文档"}, {s.editDoc, "编辑文档"},
                                       {s.makeBook, "生成标书"}, {s.cut, "剪切"}, {s.copy, "复制"}, {s.paste, "粘贴"},
                                       {s.remove, "删除"}, {s.moveUp, "上移"}, {s.moveDown, "下移"},
                                       {s.promote, "升级"}, {s.emptyBin, "清空回收站"}})
            if (on)
                items += std::string(items.empty() ? "" : " ") + name;
        // Three outcomes have to stay apart: a value of true gives " | 按标题导入", a value of false
        // gives " |", and no value gives " | -". Testing the optional alone would mix up "hide it"
        // with "leave it as it was".
        items += s.importByHeadings ? (*s.importByHeadings ? " | 按标题导入" : " |") : " | -";
        return items;
    };
    struct Case {
        int kind;
        bool topLevel;
        bool editing;
        const char* items;
    };
    // With no items shown the string starts at the separator, hence " | -" for the outline root
    // and " |" for a folder. The two bid file rows differ in the editing flag alone, which takes
    // 生成标书 away.
    for (const Case& c : {Case{NodeKindOutlineRoot, true, false, " | -"},
                          Case{NodeKindRecycleBin, true, false, "清空回收站 | -"},
                          Case{NodeKindBiaoshu, false, false, "子标题 新文档 生成标书 粘贴 | 按标题导入"},
                          Case{NodeKindBiaoshu, false, true, "子标题 新文档 粘贴 | 按标题导入"},
                          Case{NodeKindTitle, false, false, "子标题 新文档 剪切 复制 粘贴 删除 上移 下移 升级 | 按标题导入"},
                          Case{NodeKindDoc, false, true, "新文档 编辑文档 剪切 复制 删除 上移 下移 升级 |"},
                          Case{NodeKindOther, false, false, " |"},
                          Case{NodeKindFolder, false, false, " |"}})
        EXPECT_EQ(shown(c.kind, c.topLevel, c.editing), c.items) << c.kind << (c.editing ? " editing" : "");
    // Two calls that differ in the last argument alone, so whether paste is enabled is shown to
    // follow it for the same node kind.
    EXPECT_TRUE(OutlinePopupState(NodeKindTitle, false, false, true).pasteEnabled);
    EXPECT_FALSE(OutlinePopupState(NodeKindTitle, false, false, false).pasteEnabled);
}

// Both nodes show the same text and images, carry the same data object and
// have such twins as children.
bool Twins(const TTreeNode* a, const TTreeNode* b)
{
    // Two missing nodes count as twins, a missing one beside a present one does not. InStep relies
    // on this while neither tree has a recycle bin.
    if (!a || !b)
        return a == b;
    // Data is compared as the object itself, not by content: two documents with equal ids in
    // separate objects are no twins. The equal counts checked here also make Item(i) valid on both
    // sides in the loop below.
    if (a->Text() != b->Text() || a->ImageIndex() != b->ImageIndex() || a->SelectedIndex() != b->SelectedIndex() ||
        a->Data() != b->Data() || a->Count() != b->Count())
        return false;
    for (int i = 0; i < a->Count(); ++i)
        if (!Twins(a->Item(i), b->Item(i)))
            return false;
    return true;
}

// The content ids the documents of a tree name, in tree order.
QList<int32_t> DocumentIds(const TTreeNodes& nodes)
{
    // Repeated ids stay in the list. Callers compare its size with that of a set made from it, so
    // [3,3] gives 2 against 1 and shows an id held twice.
    QList<int32_t> ids;
    nodes.ForEach([&ids](TTreeNode* node) {
        if (const auto* doc = node->DataAs<Tiddoc>(); doc && IsDocNode(node))
            ids << doc->DocId;
    });
    return ids;
}

// The main text of a saved document file.
QString FileText(const QString& path)
{
    // A file that does not open reads as empty text, just like an empty document. A check that has
    // to tell the two apart must test for the file as well.
    const auto document = wordproc::model::Document::Open(path);
    return document ? document->Main().Text(0, document->Main().Length()) : QString();
}

// Starts each test with a main window on a library of its own, with one bid file open in the
// outline. Tests act through the outline's commands, compare both trees through InStep, and finish
// with SavedShape when the tree file matters.
class Outline : public ::testing::Test {
protected:
    // The order matters: the personal document and the template library are made before the window
    // starts, and the bid file is complete and saved before the outline opens it.
    void SetUp() override
    {
        test::EnsureApplication();
        ASSERT_TRUE(home.Made());
        ASSERT_TRUE(test::AddPersonalDocument("投标函", "投标函正文"));
        // The template library gives treemoban its content for the drop tests and is what the
        // library switch loads into the file tree.
        ASSERT_EQ(TBookDbcmanage().AddMobanLibrary("标准"), TAddMobanResult::Added);
        window = test::StartMainWindow(answers);
        ASSERT_TRUE(window->Started());

        // 个人文档(投标函,标书(第一章(投标函)))
        book = Add(Root(), "标书", BidFileImage, BidFileSelected);
        // The data object is what makes the node a bid file beyond its image. It is set before the
        // outline opens, since both trees are expected to share the same object.
        book->SetData(std::make_shared<TIdBiaoshu>());
        TTreeNode* chapter = Add(book, "第一章", FirstTitleImage, FirstTitleImage);
        // The chapter's letter is made through copy and paste, so it is a document beside the
        // original in the root. Deleting it later leaves the root's 投标函 in place, as the expected
        // shapes show.
        Tcopynode letter;
        window->BookDbc->CopyNode(letter, Root()->Item(0));
        ASSERT_EQ(window->BookDbc->Paste(chapter, letter), 1);
        ASSERT_TRUE(window->BookDbc->SaveTree());
        window->OpenBookInEditTree(book);
        // Drops whatever was asked during the setup, so a test can compare the full list of
        // questions with those it caused itself.
        answers.texts.clear();
    }
    TOutlineCommands& Commands() { return window->OutlineCommands(); }
    QTreeView* Tree() { return window->treebookedit(); }
    TTreeNode* Root() { return window->BookNodes().GetFirstNode(); }
    TTreeNode* OutlineBook() { return Commands().OutlineBook(); }
    // Null as long as the outline has no bin. The first deletion creates one, so tests fetch it
    // anew instead of keeping an early result.
    TTreeNode* OutlineBin() { return FindRecycleNode(window->EditNodes()); }
    TTreeNode* FileBin() { return FindRecycleNode(window->BookNodes()); }
    // Selecting alone is not enough for the popup checks: the visibility of the actions and
    // LastPopupState are set by the popup handler, which is called here as if the menu had been
    // opened on the node.
    void Select(TTreeNode* node)
    {
        window->SelectNode(Tree(), node);
        Commands().popmbookeditPopup();  // the popup opened on it
    }
    // Builds nodes directly in the tree that owns the parent, past the commands. The other tree
    // learns nothing of it, so a test that adds to the outline calls CopyOutlineBack before it
    // expects both in step. The node has no data until the caller sets it.
    TTreeNode* Add(TTreeNode* parent, const QString& text, int image, int selected)
    {
        TTreeNode* node = parent->Owner()->AddChild(parent, text);
        node->SetImages(image, selected);
        return node;
    }
    // Typed at the start of the document being edited.
    void Type(const QString& text)
    {
        auto* view = qobject_cast<wordproc::view::DocumentView*>(window->oleBookdoc().View());
        ASSERT_NE(view, nullptr);
        // An empty selection at position 0 puts the caret in front of the first character, so
        // typing 乙 into 投标函正文 gives 乙投标函正文.
        view->Editor().Select(0, 0);
        // The event has no key code, just the text, so characters that no key of the test machine
        // produces can be typed as well.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(&view->Editor(), &press);
    }
    void Delete(TTreeNode* node)
    {
        Select(node);
        // The answer has to be queued before the command runs, because the command asks its
        // question and waits for the reply within the call.
        answers.buttons.push_back(QMessageBox::Yes);
        Commands().popmdeleditClick();
    }
    // The file tree shows what the outline shows: the bid file and the bin.
    ::testing::AssertionResult InStep()
    {
        // The roots are left out of the comparison, as they differ by design: 个人文档 with all its
        // files on one side, 编辑 with the single open bid file on the other.
        if (!Twins(window->OpenBookNode, OutlineBook()))
            return ::testing::AssertionFailure() << "bid files differ: " << Shape(window->BookNodes(), ShapeImages::With)
                                                 << " / " << Shape(window->EditNodes(), ShapeImages::With);
        // Without a bin in either tree both pointers are null and count as equal. A bin in one
        // tree alone is a failure.
        if (!Twins(FileBin(), OutlineBin()))
            return ::testing::AssertionFailure() << "bins differ: " << Shape(window->BookNodes()) << " / "
                                                 << Shape(window->EditNodes());
        return ::testing::AssertionSuccess();
    }
    // The tree as its file holds it, read after the window has closed.
    std::string SavedShape(ShapeImages images = ShapeImages::Without)
    {
        // The window goes first, since the library is opened exclusively below. Every node pointer
        // and the window itself are gone afterwards, so this call belongs at the end of a test.
        window->close();
        window.reset();
        TTreeNodes nodes;
        QString error;
        auto library = TBookDbcmanage().OpenUserLibraryExclusive(&nodes, error);
        // A failed open returns the error text in angle brackets. It matches no expected shape, so
        // the failing comparison prints the reason.
        return library ? Shape(nodes, images) : "<" + error.toStdString() + ">";
    }
    QString DocumentFile(const TTreeNode* node)
    {
        // The node must carry document data: DataAs is dereferenced without a check, so titles and
        // bid files must not be passed in.
        return window->BookDbc->DataSource.GetDocumentPath(node->DataAs<Tiddoc>()->DocId);
    }

    // Members are destroyed in reverse order, so the window goes before the answers it was started
    // with and before the home folder it works in.
    test::UiHome home;
    test::ModalAnswers answers;
    std::unique_ptr<TPraxelmainfm> window;
    TTreeNodeRef book;
};

TEST_F(Outline, OpensAsAWorkingCopySharingTheFileTreesData)
{
    EXPECT_EQ(Shape(window->EditNodes()), "编辑(标书(第一章(投标函)))");
    // Equal shapes would also come from a deep copy. InStep adds that every pair of nodes holds
    // the same data object.
    EXPECT_TRUE(InStep());
    EXPECT_EQ(window->pagebook()->currentIndex(), 1);
    EXPECT_EQ(window->SelectedNode(Tree()), OutlineBook());
    EXPECT_TRUE(window->Button("addbiaotibut")->isEnabled());

    // Only a bid file opens; the open one stays.
    window->OpenBookInEditTree(Root()->Item(0));
    EXPECT_EQ(window->OpenBookNode.Get(), book.Get());
}

TEST_F(Outline, ThePopupShowsWhatFitsTheNodeItOpensOn)
{
    const auto visible = [&](const char* action) { return window->Action(QString::fromLatin1(action))->isVisible(); };
    TTreeNode* chapter = OutlineBook()->Item(0);
    Select(chapter);
    EXPECT_TRUE(visible("popmaddbiaoti") && visible("popmdeledit") && visible("popminputwordbookedit"));
    // Nothing has been copied yet, so paste is shown for a title but cannot be used. The copy
    // further down changes that.
    EXPECT_FALSE(window->Action("popmpasteedit")->isEnabled());
    // At the top level the import item keeps the state it had.
    Select(Commands().OutlineRoot());
    EXPECT_FALSE(visible("popmaddbiaoti") || visible("popmdeledit") || visible("popmDeleditRecycle"));
    // The state kept here comes from the chapter selected just before, which had switched the item
    // on. Another selection in between could change the result.
    EXPECT_TRUE(visible("popminputwordbookedit"));
    Select(chapter->Item(0));
    EXPECT_TRUE(visible("popmeditdoc") && visible("popmcutedit"));
    // Unlike the root, a document switches the import item off explicitly.
    EXPECT_FALSE(visible("popmpasteedit") || visible("popminputwordbookedit"));
    Commands().popmcopyeditClick();
    // The copy filled the buffer, but the actions are brought up to date when the popup opens, so
    // the node is selected through Select again.
    Select(OutlineBook());
    EXPECT_TRUE(visible("popmmakebook") && visible("popmpasteedit") && visible("popminputwordbookedit"));
    EXPECT_TRUE(window->Action("popmpasteedit")->isEnabled());
    EXPECT_FALSE(visible("popmdeledit") || visible("popmcopyedit"));
    // These four do not depend on the node kind. They are checked on the bid file, where delete
    // and copy are hidden at the same time.
    for (const char* always : {"popFindbooedit", "popmrenameedit", "popZhankaibookedit", "popBihebookedit"})
        EXPECT_TRUE(visible(always)) << always;
}

TEST_F(Outline, TitlesTakeTheImageOfTheirLevelAndNoneGoesBelowTheDeepest)
{
    Select(OutlineBook());
    // Each new title becomes the selected node, so every round adds one level below the last and
    // the loop builds a chain of ten.
    for (int level = 1; level <= 10; ++level) {
        Commands().popmaddbiaotiClick();
        TTreeNode* title = window->SelectedNode(Tree());
        ASSERT_EQ(title->Text(), "新标题");
        // Level 1 gives image 13, level 2 gives 14, and level 10 gives 22, where the cap is
        // reached.
        EXPECT_EQ(title->ImageIndex(), std::min(12 + level, DeepTitleImage)) << level;
        EXPECT_EQ(title->SelectedIndex(), title->ImageIndex());
    }
    TTreeNode* deepest = window->SelectedNode(Tree());
    // The node is already selected. Going through Select runs the popup handler on it, so that
    // LastPopupState speaks of this node.
    Select(deepest);
    const TOutlinePopupState offered = Commands().LastPopupState();
    EXPECT_FALSE(offered.addTitle || offered.addDoc || offered.remove || offered.cut || offered.copy);
    EXPECT_FALSE(window->Button("addbiaotibut")->isEnabled());
    // The command and AddDocNode are called directly although the popup and the button do not
    // offer them: both have to refuse on their own, as the count of 0 below shows.
    Commands().popmaddbiaotiClick();
    window->AddDocNode(Tree(), deepest);
    EXPECT_EQ(deepest->Count(), 0);
    EXPECT_TRUE(InStep());
    // The expected text grows from the inside out: the deepest title first, then one wrapper for
    // each image from LastTitleImage down to FirstTitleImage, which ends as the outermost title.
    std::string titles = "新标题 22";
    for (int image = LastTitleImage; image >= FirstTitleImage; --image)
        titles = "新标题 " + std::to_string(image) + "(" + titles + ")";
    EXPECT_EQ(SavedShape(ShapeImages::With), "个人文档 0(投标函 8,标书 4(第一章 13(投标函 8)," + titles + "))");
}

TEST_F(Outline, NewDocumentsAreNamedByTheirPlaceAndGetContentOfTheirOwn)
{
    TTreeNode* chapter = OutlineBook()->Item(0);
    Select(chapter);
    window->Action("popmadddoc")->trigger();
    TTreeNode* made = window->SelectedNode(Tree());
    // A document made on a title takes the title's text in front of 文档内容. One made beside a
    // document, as below, gets 文档内容 alone.
    ASSERT_EQ(made->Text(), "第一章文档内容");
    EXPECT_EQ(made->ImageIndex(), DocumentImage);
    EXPECT_EQ(made->SelectedIndex(), DocumentSelected);
    // The content file is there as soon as the command returns, without any edit or save of the
    // document.
    EXPECT_TRUE(QFileInfo::exists(DocumentFile(made)));

    // Beside a document the new one is the last sibling.
    Select(chapter->Item(0));
    Commands().popmadddocClick();
    EXPECT_EQ(window->SelectedNode(Tree()), chapter->GetLastChild());
    EXPECT_EQ(chapter->GetLastChild()->Text(), "文档内容");

    // Taken from the whole file tree, so the new ids are also compared with that of the original
    // 投标函 outside the bid file.
    const QList<int32_t> ids = DocumentIds(window->BookNodes());
    EXPECT_EQ(QSet<int32_t>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_TRUE(InStep());
    EXPECT_EQ(SavedShape(), "个人文档(投标函,标书(第一章(投标函,第一章文档内容,文档内容)))");
}

TEST_F(Outline, ANewDocumentOffersTheUnsavedEditsForSavingFirst)
{
    TTreeNode* chapter = OutlineBook()->Item(0);
    TTreeNode* letter = chapter->Item(0);
    Select(letter);
    window->BeginEditDoc();
    ASSERT_TRUE(window->blEditing);

    // "No" drops the edit; the new document comes all the same.
    Type(QStringLiteral("甲"));
    // One answer for one question. The comparison of the texts afterwards shows that nothing else
    // was asked.
    answers.buttons = {QMessageBox::No};
    Commands().popmadddocClick();
    EXPECT_EQ(answers.texts, QStringList{"文档已被修改，是否保存?"});
    EXPECT_FALSE(FileText(DocumentFile(letter)).contains(QStringLiteral("甲")));
    ASSERT_EQ(chapter->Count(), 2);

    // "Yes" saves the edit into its own document before the host is cleared.
    Select(letter);
    // The letter was loaded again by the selection, without the dropped 甲. That is why the saved
    // text must start with 乙投标函正文 and not with 乙甲.
    Type(QStringLiteral("乙"));
    answers.texts.clear();
    answers.buttons = {QMessageBox::Yes};
    Commands().popmadddocClick();
    EXPECT_EQ(answers.texts, QStringList{"文档已被修改，是否保存?"});
    const QString saved = FileText(DocumentFile(letter));
    EXPECT_TRUE(saved.startsWith(QStringLiteral("乙投标函正文"))) << saved.toStdString();
    ASSERT_EQ(chapter->Count(), 3);
    // The new document is blank: neither the typed 乙 nor the letter's text was carried over from
    // the editor into its file.
    EXPECT_TRUE(FileText(DocumentFile(chapter->GetLastChild())).trimmed().isEmpty());
    EXPECT_TRUE(InStep());
}

TEST_F(Outline, ANewDocumentThatCannotBeWrittenLeavesNoNodeAndNothingToSaveElsewhere)
{
    TTreeNode* chapter = OutlineBook()->Item(0);
    TTreeNode* letter = chapter->Item(0);
    Select(letter);
    window->BeginEditDoc();
    const QString before = FileText(DocumentFile(letter));
    // The file of every free content id cannot be written: a folder stands there.
    TBookDataSource& library = window->BookDbc->DataSource;
    // Ids whose file exists are skipped, which keeps the letter readable. For the others a folder
    // takes the exact .docx name, so creating a file there fails whichever of these ids is chosen.
    for (int32_t id = 0; id < 20; ++id) {
        if (!QFileInfo::exists(library.GetDocumentPath(id))) {
            ASSERT_TRUE(QDir().mkpath(library.MakeDocumentPath(id, ".docx")));
        }
    }

    Commands().popmadddocClick();
    EXPECT_EQ(chapter->Count(), 1);
    // With -1 the editor's content belongs to no document. If the letter's id stayed behind, the
    // emptied editor could be saved over the letter's file.
    EXPECT_EQ(window->CurDocContent.Id(), -1);
    // The cleared host is never offered for saving as the letter.
    Select(chapter);
    // Selecting the chapter leaves the document, which is the moment when unsaved edits are asked
    // about. No question and an unchanged file show that nothing was pending.
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
    EXPECT_EQ(FileText(DocumentFile(letter)), before);
}

TEST_F(Outline, DeleteMovesIntoBothBinsAndDeletesForGoodFromThere)
{
    TTreeNode* chapter = OutlineBook()->Item(0);
    TTreeNode* letter = chapter->Item(0);
    const QString file = DocumentFile(letter);
    // Puts the outline node into the copy buffer before it is deleted, to show below that the
    // buffer does not keep a node that was moved into the bin.
    window->BookDbc->CopyNode(window->CopyBuffer, letter);

    // Neither tree has a bin yet: both get one.
    Delete(letter);
    EXPECT_EQ(Shape(window->EditNodes()), "编辑(标书(第一章)),回收站(投标函)");
    EXPECT_EQ(Shape(window->BookNodes()), "个人文档(投标函,标书(第一章)),回收站(投标函)");
    EXPECT_TRUE(InStep());
    EXPECT_EQ(window->CopyBuffer.Node.Get(), nullptr);
    // Moving into the bin keeps the content file. It disappears with the second deletion, from
    // inside the bin.
    EXPECT_TRUE(QFileInfo::exists(file));

    // The letter has left the chapter by now, so the chapter enters the bin empty and as its last
    // child.
    Delete(chapter);
    EXPECT_EQ(Shape(window->EditNodes()), "编辑(标书),回收站(投标函,第一章)");
    EXPECT_TRUE(InStep());

    // The bin, the bid file and the root are never deleted.
    for (TTreeNode* kept : {OutlineBin(), OutlineBook(), Commands().OutlineRoot()}) {
        // No answer is queued for these three. A question would show up in the texts compared
        // after the loop.
        Select(kept);
        Commands().popmdeleditClick();
    }
    EXPECT_EQ(answers.texts, QStringList({"真的要删除 '投标函' 吗？", "真的要删除 '第一章' 吗？"}));

    // A "No" keeps the node.
    Select(OutlineBin()->Item(0));
    answers.buttons.push_back(QMessageBox::No);
    Commands().popmdeleditClick();
    EXPECT_EQ(OutlineBin()->Count(), 2);

    // The first child of the bin is the letter, so this removes its node from both bins and its
    // file from the disk, while 第一章 stays.
    Delete(OutlineBin()->Item(0));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(InStep());
    EXPECT_EQ(SavedShape(), "个人文档(投标函,标书),回收站(第一章)");
}

// The document being edited goes with its node: its edits are offered for saving first.
TEST_F(Outline, DeletingTheDocumentBeingEditedOffersItsEditsFirst)
{
    TTreeNode* letter = OutlineBook()->Item(0)->Item(0);
    Select(letter);
    window->BeginEditDoc();
    ASSERT_TRUE(window->blEditing);
    Type(QStringLiteral("甲"));
    // The answers are used in the order of the questions: the first confirms the deletion, the
    // second saves the edits.
    answers.buttons = {QMessageBox::Yes, QMessageBox::Yes};
    Commands().popmdeleditClick();
    EXPECT_EQ(answers.texts, QStringList({"真的要删除 '投标函' 吗？", "文档已被修改，是否保存?"}));
    // Saved: the document, in the bin now, is named after its new first words.
    ASSERT_EQ(OutlineBin()->Count(), 1);
    EXPECT_TRUE(OutlineBin()->Item(0)->Text().startsWith(QStringLiteral("甲"))) << OutlineBin()->Item(0)->Text().toStdString();
}

TEST_F(Outline, EmptyingTheBinRemovesItFromBothTreesAndSaves)
{
    TTreeNode* letter = OutlineBook()->Item(0)->Item(0);
    const QString file = DocumentFile(letter);
    Delete(letter);
    // The buffer now holds a node inside the bin, which emptying is about to free. The null check
    // below shows that the buffer lets go of it.
    window->BookDbc->CopyNode(window->CopyBuffer, OutlineBin()->Item(0));

    Select(OutlineBin());
    EXPECT_TRUE(window->Action("popmDeleditRecycle")->isVisible());
    answers.buttons.push_back(QMessageBox::No);
    Commands().popmDeleditRecycleClick();
    EXPECT_NE(OutlineBin(), nullptr);

    Select(OutlineBin());
    answers.buttons.push_back(QMessageBox::Yes);
    Commands().popmDeleditRecycleClick();
    // Emptying takes the bin node itself away. Deleting its last child one by one leaves an empty
    // 回收站 standing instead.
    EXPECT_EQ(OutlineBin(), nullptr);
    EXPECT_EQ(FileBin(), nullptr);
    EXPECT_EQ(window->CopyBuffer.Node.Get(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(answers.texts.last(), "真的要清空回收站吗？");
    EXPECT_EQ(SavedShape(), "个人文档(投标函,标书(第一章))");
}

TEST_F(Outline, MovesPromotionAndDropsAreCopiedBackAndSaved)
{
    // 标书(第一章(投标函,第二节(附件)),第三章)
    TTreeNode* chapter = OutlineBook()->Item(0);
    TTreeNode* section = Add(chapter, "第二节", FirstTitleImage + 1, FirstTitleImage + 1);
    TTreeNode* annex = Add(section, "附件", DocumentImage, DocumentSelected);
    // The data is set before CopyOutlineBack, so that the file tree's copy of the node gets the
    // same object. InStep would fail on a node that got its data later.
    annex->SetData(std::make_shared<Tiddoc>(window->BookDbc.get(), -1));
    TTreeNode* third = Add(OutlineBook(), "第三章", FirstTitleImage, FirstTitleImage);
    Commands().CopyOutlineBack();

    Select(chapter->Item(0));
    Commands().popmnexteditClick();  // into the last place
    EXPECT_EQ(Shape(window->BookNodes()), "个人文档(投标函,标书(第一章(第二节(附件),投标函),第三章))");
    EXPECT_TRUE(InStep());

    Select(third);
    Commands().popmpreveditClick();
    // The moved node stays selected, and the promotion that follows works on this selection
    // without selecting again.
    EXPECT_EQ(window->SelectedNode(Tree()), third);
    EXPECT_TRUE(InStep());

    // A child of the bid file is not promoted; a title below a title is.
    Commands().popmsjeditClick();
    // Its parent is the bid file, so promotion leaves it where it is. One level higher it would
    // stand beside the bid file.
    EXPECT_EQ(third->Parent(), OutlineBook());
    Select(section);
    Commands().popmsjeditClick();
    EXPECT_EQ(section->Parent(), OutlineBook());
    // The image follows the level: going from level 2 to level 1 turns 14 into 13. The section
    // lands directly in front of its former parent 第一章.
    EXPECT_EQ(section->ImageIndex(), FirstTitleImage);
    EXPECT_TRUE(InStep());

    // A document dropped on a title goes in front of it.
    window->DragNode = annex;
    // The drag is played without a mouse: DragNode names what is dragged, the arguments name the
    // source tree and the target. The document becomes a sibling of the title, not its child.
    Commands().treebookeditDragDrop(Tree(), third);
    EXPECT_EQ(Shape(window->EditNodes()), "编辑(标书(附件,第三章,第二节,第一章(投标函)))");
    EXPECT_TRUE(InStep());
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
    EXPECT_EQ(SavedShape(ShapeImages::With), "个人文档 0(投标函 8,标书 4(附件 8,第三章 13,第二节 13,第一章 13(投标函 8)))");
}

TEST_F(Outline, DropsBetweenTheBookAndTheBinKeepBothBinsInStep)
{
    TTreeNode* chapter = OutlineBook()->Item(0);
    TTreeNode* second = Add(OutlineBook(), "第二章", FirstTitleImage, FirstTitleImage);
    TTreeNode* old = Add(second, "旧节", FirstTitleImage + 1, FirstTitleImage + 1);
    Commands().CopyOutlineBack();
    // The title goes into both bins with its child, which gives the drops below a target at a
    // deeper level of the bin.
    Delete(second);
    ASSERT_EQ(Shape(window->EditNodes()), "编辑(标书(第一章(投标函))),回收站(第二章(旧节))");

    // A title of the bid file dropped on a node inside the bin goes into both bins.
    window->DragNode = chapter->Item(0);
    // The drop puts the document in front of 旧节, as a child of 第二章. The bid file loses it and the
    // bin gains it, so both parts of the file tree have to be copied back.
    Commands().treebookeditDragDrop(Tree(), old);
    EXPECT_EQ(Shape(window->EditNodes()), "编辑(标书(第一章)),回收站(第二章(投标函,旧节))");
    EXPECT_TRUE(InStep());

    // Out of the bin onto a title: it leaves both bins.
    window->DragNode = old;
    // The other way round: 旧节 goes in front of 第一章, and 第二章 stays in the bin with the document
    // dropped there before.
    Commands().treebookeditDragDrop(Tree(), chapter);
    EXPECT_EQ(Shape(window->EditNodes()), "编辑(标书(旧节,第一章)),回收站(第二章(投标函))");
    EXPECT_TRUE(InStep());
    EXPECT_EQ(SavedShape(), "个人文档(投标函,标书(旧节,第一章)),回收站(第二章(投标函))");
}

TEST_F(Outline, DropsAreAcceptedByTheKindsAndPlaces)
{
    TTreeNode* chapter = OutlineBook()->Item(0);
    TTreeNode* letter = chapter->Item(0);
    TTreeNode* second = Add(OutlineBook(), "第二章", FirstTitleImage, FirstTitleImage);
    Commands().CopyOutlineBack();
    Delete(second);
    TTreeNode* bin = OutlineBin();
    // Fetched from the bin after the deletion. It is a child of a top node and so stands at level
    // 1, the same level as the bid file under the outline root.
    TTreeNode* binned = bin->Item(0);
    TTreeNode* root = Commands().OutlineRoot();
    QTreeView* inside = Tree();
    QTreeView* library = window->treemoban();
    struct Case {
        QTreeView* source;
        TTreeNode* dragged;
        TTreeNode* target;
        bool accepted;
        const char* why;
    };
    // For drags inside the outline both nodes count. For drags from the library DragNode is null
    // and the target decides alone: the same bid file refuses a document from within but accepts a
    // drop from the library.
    for (const Case& c : {Case{inside, root, chapter, false, "the root is never dragged"},
                          Case{inside, OutlineBook(), chapter, false, "nor the bid file"},
                          Case{inside, bin, chapter, false, "nor the bin"},
                          Case{inside, letter, chapter, true, "a document onto a title"},
                          Case{inside, chapter, letter, false, "onto its own descendant"},
                          Case{inside, chapter, chapter, false, "onto itself"},
                          Case{inside, letter, OutlineBook(), false, "onto the bid file, at level 1"},
                          Case{inside, letter, binned, false, "onto a child of the bin, at level 1"},
                          Case{inside, letter, nullptr, false, "onto no node"},
                          Case{library, nullptr, letter, false, "from the library onto a document"},
                          Case{library, nullptr, root, false, "from the library onto the root"},
                          Case{library, nullptr, chapter, true, "from the library onto a title"},
                          Case{library, nullptr, OutlineBook(), true, "from the library onto the bid file"},
                          Case{window->treebook(), letter, chapter, false, "from the file tree"}}) {
        window->DragNode = c.dragged;
        // The question of acceptance moves nothing, so all cases run on the same tree and their
        // order does not matter.
        EXPECT_EQ(Commands().treebookeditDragOver(c.source, c.target), c.accepted) << c.why;
    }
}

TEST_F(Outline, ALibraryDropPastesOnlyWhatTheLibraryCopied)
{
    TTreeNode* chapter = OutlineBook()->Item(0);
    TTreeNode* letter = chapter->Item(0);
    // A cut buffered before the drag must not move when the library refuses
    // its copy (its top node is never copied).
    Select(letter);
    Commands().popmcuteditClick();
    // Cutting only marks the node in the buffer, the tree keeps it until the paste. That leaves
    // something that a wrong paste could move.
    ASSERT_EQ(window->CopyBuffer.Node.Get(), letter);
    // The source of a library drop is the node selected in treemoban, so no DragNode is set in
    // this test.
    window->SelectNode(window->treemoban(), window->MobanNodes().GetFirstNode());
    Commands().treebookeditDragDrop(window->treemoban(), chapter);
    Commands().treebookeditDragDrop(window->treemoban(), letter);
    Commands().treebookeditDragDrop(window->treemoban(), Commands().OutlineRoot());
    EXPECT_EQ(Shape(window->EditNodes()), "编辑(标书(第一章(投标函)))");
    EXPECT_EQ(window->CopyBuffer.Node.Get(), letter);

    // A node the library copies is pasted where it is dropped.
    TTreeNode* offered = Add(window->MobanNodes().GetFirstNode(), "模板章", FirstTitleImage, FirstTitleImage);
    window->SelectNode(window->treemoban(), offered);
    Commands().treebookeditDragDrop(window->treemoban(), OutlineBook());
    // Dropped on the bid file, the chapter becomes its last child and not a sibling in front of
    // it. It takes image 13, that of level 1.
    EXPECT_EQ(Shape(window->EditNodes(), ShapeImages::With), "编辑 1(标书 4(第一章 13(投标函 8),模板章 13))");
    EXPECT_TRUE(InStep());
    EXPECT_EQ(SavedShape(), "个人文档(投标函,标书(第一章(投标函),模板章))");
}

TEST_F(Outline, ACutPastedAcrossTheTreesIsCopiedSoNoIdIsHeldTwice)
{
    TTreeNode* chapter = OutlineBook()->Item(0);
    TTreeNode* twin = book->Item(0)->Item(0);  // the file tree's node of 投标函 in the bid file

    // Cut in the file tree, pasted in the outline.
    window->BookDbc->CutNode(window->CopyBuffer, twin);
    Select(chapter);
    Commands().popmpasteeditClick();
    // Both letters are there: the cut one stayed in place and a copy was added, where a cut within
    // one tree would have moved it.
    EXPECT_EQ(Shape(window->EditNodes()), "编辑(标书(第一章(投标函,投标函)))");
    EXPECT_TRUE(InStep());

    // Cut in the outline, pasted in the file tree beside the bid file.
    Select(chapter->Item(0));
    Commands().popmcuteditClick();
    window->SelectNode(window->treebook(), Root());
    // This paste goes straight to the library and not through the outline's commands, so the tree
    // is saved explicitly afterwards.
    ASSERT_EQ(window->BookDbc->Paste(Root(), window->CopyBuffer), 1);
    ASSERT_TRUE(window->BookDbc->SaveTree());

    QSet<const TTreeNodeData*> data;
    int nodes = 0;
    window->BookNodes().ForEach([&](TTreeNode* node) {
        if (IsDocNode(node)) {
            data.insert(node->Data().get());
            ++nodes;
        }
    });
    // As many distinct data objects as document nodes means that no two nodes share one. Separate
    // objects could still name the same content id, which the check after this one rules out.
    EXPECT_EQ(data.size(), nodes);
    const QList<int32_t> ids = DocumentIds(window->BookNodes());
    EXPECT_EQ(QSet<int32_t>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(SavedShape(), "个人文档(投标函,标书(第一章(投标函,投标函)),投标函)");
}

TEST_F(Outline, WhatTheFileTreeFreesLeavesTheOutline)
{
    TTreeNode* letter = OutlineBook()->Item(0)->Item(0);
    Delete(letter);
    window->BookDbc->CopyNode(window->CopyBuffer, OutlineBin()->Item(0));
    // Page 0 is the file tree, the place from which both deletions below are made while the
    // outline still holds the bid file.
    window->pagebook()->setCurrentIndex(0);

    // Deleted for good in the file tree's bin: the outline's bin follows, and
    // the buffered outline node goes with it.
    window->SelectNode(window->treebook(), FileBin()->Item(0));
    answers.buttons.push_back(QMessageBox::Yes);
    window->Action("popmdelmanage")->trigger();
    // Deleting the last node for good leaves the empty bin standing in the file tree, and the
    // outline shows the same.
    EXPECT_EQ(Shape(window->BookNodes()), "个人文档(投标函,标书(第一章)),回收站");
    EXPECT_EQ(Shape(window->EditNodes()), "编辑(标书(第一章)),回收站");
    EXPECT_EQ(window->CopyBuffer.Node.Get(), nullptr);

    // The open bid file deleted in the file tree: the outline is emptied.
    window->SelectNode(window->treebook(), book);
    answers.buttons.push_back(QMessageBox::Yes);
    window->Action("popmdelmanage")->trigger();
    // The outline keeps its root and nothing else. Its bin goes too, since the nodes there were
    // shown along with the open bid file.
    EXPECT_EQ(Shape(window->EditNodes()), "编辑");
    EXPECT_EQ(window->OpenBookNode.Get(), nullptr);
    EXPECT_FALSE(window->pagebook()->isTabVisible(1));
}

TEST_F(Outline, ALibrarySwitchEmptiesTheOutline)
{
    window->pagebook()->setCurrentIndex(0);
    // The file tree's nodes are replaced by those of the template library, so the outline must
    // give up its bid file although nobody deleted it.
    ASSERT_TRUE(window->MainCtr.EditMobanInBookTree(*window));  // the template library into the file tree
    EXPECT_EQ(Shape(window->BookNodes()), "标准");
    EXPECT_EQ(Shape(window->EditNodes()), "编辑");
    EXPECT_EQ(window->OpenBookNode.Get(), nullptr);
    EXPECT_FALSE(window->pagebook()->isTabVisible(1));
}

TEST_F(Outline, ShowingThePageAgainTakesTheBidFileFromTheFileTree)
{
    window->pagebook()->setCurrentIndex(0);
    // These changes go straight into the file tree and no command passes them on. What brings them
    // into the outline is the page change further down.
    book->SetText("改名的标书");
    TTreeNode* bin = EnsureRecycleNode(window->BookNodes());
    Add(bin, "旧文件", FolderImage, FolderSelected);
    window->pagebook()->setCurrentIndex(1);
    EXPECT_EQ(Shape(window->EditNodes()), "编辑(改名的标书(第一章(投标函))),回收站(旧文件)");
    EXPECT_TRUE(InStep());
    // The outline is filled anew, so the selection has to be set again. It goes to the bid file,
    // as after opening.
    EXPECT_EQ(window->SelectedNode(Tree()), OutlineBook());
}

TEST_F(Outline, RenamesReachTheTreeFileButNotTheRootOrTheBin)
{
    TNodeTreeModel& model = window->ModelOf(Tree());
    TTreeNode* chapter = OutlineBook()->Item(0);
    Select(chapter);
    EXPECT_FALSE(model.ReadOnlyLabels());
    // The rename goes through the model, the way an edit made in the view is committed. The new
    // text has to reach the file tree's twin as well, which InStep compares.
    EXPECT_TRUE(model.setData(model.IndexOf(chapter), "总则", Qt::EditRole));
    EXPECT_TRUE(InStep());

    Select(Commands().OutlineRoot());
    // Whether labels can be edited is set for the whole model and follows the selected node, so
    // the selection comes before each check.
    EXPECT_TRUE(model.ReadOnlyLabels());
    EXPECT_FALSE(model.setData(model.IndexOf(Commands().OutlineRoot()), "别的", Qt::EditRole));
    EXPECT_EQ(Commands().OutlineRoot()->Text(), "编辑");
    EXPECT_EQ(SavedShape(), "个人文档(投标函,标书(总则(投标函)))");
}

TEST_F(Outline, TheFileTreesEditButtonOpensTheSelectedBidFile)
{
    window->pagebook()->setCurrentIndex(0);
    // Added to the file tree alone. The outline still shows the first bid file until the button is
    // clicked.
    TTreeNode* other = Add(Root(), "另一标书", BidFileImage, BidFileSelected);
    other->SetData(std::make_shared<TIdBiaoshu>());
    window->SelectNode(window->treebook(), other);
    ASSERT_TRUE(window->Button("editbookbut")->isEnabled());
    window->Button("editbookbut")->click();
    EXPECT_EQ(window->OpenBookNode.Get(), other);
    // The outline holds one bid file at a time: 标书 is replaced by the new one, which has no
    // children yet.
    EXPECT_EQ(Shape(window->EditNodes()), "编辑(另一标书)");
    EXPECT_EQ(window->pagebook()->currentIndex(), 1);

    // A document selected in the file tree opens nothing.
    window->pagebook()->setCurrentIndex(0);
    window->SelectNode(window->treebook(), Root()->Item(0));
    // The handler is called directly, so the refusal is shown to come from the command itself,
    // whatever state the button is in.
    Commands().editbookbutClick();
    EXPECT_EQ(window->OpenBookNode.Get(), other);
}

TEST_F(Outline, ExpandAndCollapseTakeTheWholeSubtree)
{
    TTreeNode* chapter = OutlineBook()->Item(0);
    TTreeNode* section = Add(chapter, "第二节", FirstTitleImage + 1, FirstTitleImage + 1);
    Add(section, "附件", DocumentImage, DocumentSelected);
    // The index is looked up at each call instead of being kept, so it belongs to the node as the
    // model has it at that moment.
    const auto expanded = [&](TTreeNode* node) { return Tree()->isExpanded(window->ModelOf(Tree()).IndexOf(node)); };
    Select(OutlineBook());
    window->Action("popBihebookedit")->trigger();
    // The view remembers the expanded state of each node, also below a collapsed parent. Checking
    // the two inner nodes shows that the command went through the whole subtree.
    EXPECT_FALSE(expanded(OutlineBook()) || expanded(chapter) || expanded(section));
    window->Action("popZhankaibookedit")->trigger();
    EXPECT_TRUE(expanded(OutlineBook()) && expanded(chapter) && expanded(section));
}

TEST_F(Outline, KeysReachTheirCommandsInTheOutline)
{
    window->activateWindow();
    Tree()->setFocus();
    // Focus is granted by the window system some time after the request. A key sent before that
    // might not reach the command.
    ASSERT_TRUE(test::Await([&] { return Tree()->hasFocus(); }));
    TTreeNode* chapter = OutlineBook()->Item(0);
    // Selected without opening the popup, so the keys have to work without the popup handler
    // having run on this node.
    window->SelectNode(Tree(), chapter);
    QTest::keyClick(Tree(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(chapter->Count(), 2);
    EXPECT_EQ(chapter->GetLastChild()->Text(), "新标题");
    Tree()->setFocus();
    window->SelectNode(Tree(), chapter->Item(0));
    // The "No" keeps the node. The question alone proves that the Delete key reached the command
    // with 投标函 selected.
    answers.buttons.push_back(QMessageBox::No);
    QTest::keyClick(Tree(), Qt::Key_Delete);
    EXPECT_EQ(answers.texts, QStringList({"真的要删除 '投标函' 吗？"}));
}

}  // namespace
}  // namespace praxel
