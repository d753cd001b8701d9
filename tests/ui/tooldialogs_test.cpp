// The small tools of the main window: the replacement items of a bid file (its item file,
// the dialog's edits and refusals, binding items to a selection of the host's document,
// filling them at generation, unbinding and stepping through the bindings, following the
// open bid file), the construction-period calculator, and the document comparison with its
// checks and its list of changes.

#include "foundation/Kxcodepage.h"
#include "foundation/Kxvariant.h"
#include "generation/Makebook.h"
#include "store/Idbiaoshu.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/DocxFixture.h"
#include "support/Library.h"
#include "support/Uitest.h"
#include "ui/Marcoitems.h"
#include "ui/dfmCompdoc.h"
#include "ui/dfmJSGongqi.h"
#include "ui/dfmMarcoSet.h"
#include "ui/dfmPraxelmain.h"
#include "word/Macrobookmark.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"
#include "wordproc/view/DocumentView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <optional>

namespace praxel {
namespace {

// These tests drive real windows and check what they leave behind: item files on disk, bookmarks
// and text in a hosted document, list rows and the messages shown. MarcoLibrary supplies a
// temporary library with three bid files, and MarcoBinding adds an active document host and an
// open dialog on the first of them. Comparison writes two documents whose middle paragraph is the
// same. Windows that delete themselves on closing are held in a QPointer, and a test waits for it
// to become null before going on. A ModalAnswers object has to live, with its answers queued,
// before a step opens a modal window.
constexpr int32_t kEdit = 0x12;

// Returns void because ASSERT_TRUE needs that. A failed open ends only this helper, and the
// calling test goes on with its failure recorded.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives an empty array, the same as an empty file, so a check for
// contents fails on it without a separate test.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps order and duplicates, so comparing with a list checks the sequence and the number of items
// too.
QStringList Names(const TMarcoItems& items)
{
    QStringList names;
    for (const TMarcoItem& item : items)
        names << item.name;
    return names;
}

// The name must be that of a QPushButton below dialog; a QToolButton is not found this way. A
// disabled button ignores click(), so a step that seems to do nothing may have met one.
void Click(QWidget* dialog, const char* button)
{
    dialog->findChild<QPushButton*>(button)->click();
}

// ---- item names and the item file ----

TEST(MarcoItems, NamesAreCheckedAndCompareWithoutCase)
{
    struct Case {
        QString name;
        bool usable;
    };
    // The item file holds "name=text" lines below a "[bsMarco]" heading, so a name with "=" or a
    // line break could not be told apart on reading. A bracket is refused only at the start: "[x"
    // fails but "x[y]" passes. Spaces around a name do no harm, but a name of nothing else counts
    // as empty.
    const Case cases[] = {{"项目名称", true}, {"  Name ", true}, {"", false},   {"   ", false},    {"a=b", false},
                          {"[x", false},      {";note", false},  {"#x", false}, {"两\n行", false}, {"x[y]", true}};
    for (const Case& c : cases)
        EXPECT_EQ(MarcoNameProblem(c.name).isEmpty(), c.usable) << c.name.toStdString();

    // FindMarcoItem gives the row counted from 0, or -1. The name sought is trimmed and compared
    // without case, so " NAME " meets "Name" in row 0. The optional third argument is a row to
    // pass over, which lets a row keep its own name when it is edited.
    const TMarcoItems items{{"Name", "x"}, {"项目名称", "y"}};
    EXPECT_EQ(FindMarcoItem(items, " NAME "), 0);
    EXPECT_EQ(FindMarcoItem(items, "name", 0), -1);  // the row itself is no conflict
    EXPECT_EQ(FindMarcoItem(items, "项目名称"), 1);
    EXPECT_EQ(FindMarcoItem(items, "单位名称"), -1);
}

TEST(MarcoItems, FileIsReadInUtf8OrTheLegacyCodePage)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("[bsMarco]\r\n项目名称=某市大型工程项目\r\n单位名称=某工程公司\r\n空项=\r\n");
    const std::string legacy = EncodeLegacyText(text);
    // Were the two encodings equal, the legacy case would only repeat the UTF-8 one and prove
    // nothing about telling them apart.
    ASSERT_NE(QByteArray::fromStdString(legacy), text.toUtf8());  // GBK bytes, not UTF-8
    // One text in three forms, which must load alike. The last has a byte order mark before the
    // heading, and it must neither hide the heading nor end up in a name.
    const std::pair<const char*, QByteArray> files[] = {
        {"legacy.ini", QByteArray::fromStdString(legacy)},
        {"utf8.ini", text.toUtf8()},
        {"marked.ini", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
    };
    for (const auto& [name, bytes] : files) {
        const QString path = dir.filePath(name);
        WriteBytes(path, bytes);
        const std::optional<TMarcoItems> items = LoadMarcoItems(path);
        ASSERT_TRUE(items) << name;
        // The heading is no item, while "空项=" is one with an empty text, which makes three.
        ASSERT_EQ(items->size(), 3u) << name;
        EXPECT_EQ(Names(*items), QStringList({"项目名称", "单位名称", "空项"})) << name;
        EXPECT_EQ((*items)[0].text, "某市大型工程项目") << name;
        EXPECT_EQ((*items)[2].text, "") << name;
    }
    // A file that is not there gives no value at all, which a caller can tell from a list without
    // items.
    EXPECT_FALSE(LoadMarcoItems(dir.filePath("missing.ini")));
}

// A library with bid files A, B and C under its top node.
class MarcoLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureApplication();
        // The library is built here and not with the fixture, so that the application object
        // exists first.
        library.emplace(lib.source, &tree, kEdit);
        top = tree.Add("book");
        top->SetImages(RootImage, RootImage);
        for (const char* name : {"A", "B", "C"}) {
            TTreeNode* bid = tree.AddChild(top, name);
            bid->SetImages(BidFileImage, BidFileSelected);
            bids.push_back(bid);
        }
        ASSERT_TRUE(library->SaveTree());
    }
    // Gives -1 for a node without data as well as for data whose MarcoNo is -1, so the tests do
    // not tell these two apart.
    int NumberOf(TTreeNode* bid) const
    {
        const auto* data = bid->DataAs<TIdBiaoshu>();
        return data ? data->MarcoNo : -1;
    }
    // Only forms the path; the file need not exist, and several checks ask for one that must not.
    QString FileOf(int number) const { return lib.source.GetMacroFilePath(number); }

    // The library is given lib.source and the address of tree, so both are declared before it and
    // outlive it when the fixture is destroyed.
    test::TempLibrary lib;
    TTreeNodes tree;
    std::optional<TWordDocumentDbc> library;
    TTreeNode* top = nullptr;
    std::vector<TTreeNode*> bids;
};

TEST_F(MarcoLibrary, NumberIsGivenOnlyWhenAFileIsWritten)
{
    QString reason;
    TMarcoFile a(bids[0], &*library);
    EXPECT_EQ(Names(a.Load()), QStringList({"项目名称", "单位名称"}));  // the examples

    // Nothing to write: no file, and no number taken that another bid file could share.
    ASSERT_TRUE(a.Save({{"", "x"}, {"  ", ""}}, reason)) << reason.toStdString();
    EXPECT_EQ(NumberOf(bids[0]), -1);
    EXPECT_FALSE(QFileInfo::exists(FileOf(1)));

    // Trimmed names and texts, empty rows and a second spelling of a name left out.
    ASSERT_TRUE(a.Save({{" 项目名称 ", " 某工程 "}, {"", "lost"}, {"Name", "x"}, {"NAME", "y"}, {"空", ""}}, reason));
    EXPECT_EQ(NumberOf(bids[0]), 1);
    const std::optional<TMarcoItems> stored = LoadMarcoItems(FileOf(1));
    ASSERT_TRUE(stored);
    // Of the five rows, three are left: the row without a name goes although it has a text, and
    // "NAME" goes because "Name" came first. "空" stays, since an empty text is allowed when there
    // is a name.
    EXPECT_EQ(Names(*stored), QStringList({"项目名称", "Name", "空"}));
    EXPECT_EQ((*stored)[0].text, "某工程");
    EXPECT_TRUE(ReadBytes(FileOf(1)).contains(QStringLiteral("项目名称=某工程").toUtf8()));  // written in UTF-8

    // B holds number 2 though its file is missing: C must not come to share it.
    auto held = std::make_shared<TIdBiaoshu>();
    // The number is set only in the node's data and no file is written, so a search that looked at
    // files alone would take 2 for free.
    held->MarcoNo = 2;
    bids[1]->SetData(held);
    TMarcoFile c(bids[2], &*library);
    ASSERT_TRUE(c.Save({{"单位名称", "乙"}}, reason));
    // 1 is A's and 2 is claimed by B's node, so the next number is 3.
    EXPECT_EQ(NumberOf(bids[2]), 3);
    EXPECT_FALSE(QFileInfo::exists(FileOf(2)));

    // A's items all gone: its file and its number go with them.
    ASSERT_TRUE(a.Save({{"", ""}}, reason));
    EXPECT_EQ(NumberOf(bids[0]), -1);
    EXPECT_FALSE(QFileInfo::exists(FileOf(1)));
    // C's file shows that clearing A removes only the file under A's own number.
    EXPECT_TRUE(QFileInfo::exists(FileOf(3)));
}

TEST_F(MarcoLibrary, ItemEditsAndTheirRefusals)
{
    test::ModalAnswers answers;
    // The target is two functions and a host: the functions are asked for the current bid file and
    // library, and the host holds the document to bind in. It is null here because this test binds
    // nothing.
    TMarcoTarget target{[this]() { return bids[0]; }, [this]() { return &*library; }, nullptr};
    // Made with new because the dialog deletes itself on closing; the QPointer then turns null and
    // shows when that has happened.
    QPointer<TfmMarcoSet> dialog = new TfmMarcoSet(target);
    dialog->show();
    auto* name = dialog->findChild<QLineEdit*>("edtMarcoName");
    auto* grid = dialog->findChild<QTableWidget*>("gridMarco");
    EXPECT_EQ(Names(dialog->Items()), QStringList({"项目名称", "单位名称"}));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);

    struct Step {
        const char* button;
        // For "btnEdit" this is the row to be renamed. "btnAdd" appends, so "Name" becomes row 2
        // although row 0 is current.
        int row;  // the current row before the step
        QString name;
        QString message;  // empty: accepted
    };
    // The steps share one dialog and build on each other. The first adds row 2, the refused ones
    // leave the list as it was, and the last two rename row 2 to "name" and row 0 to "工程名称".
    // Moving a step changes what the later ones meet.
    const Step steps[] = {
        {"btnAdd", 0, "Name", ""},
        {"btnAdd", 0, " NAME ", "该替换名已存在（替换名不区分大小写）！"},
        {"btnAdd", 0, "项目名称", "该替换名已存在（替换名不区分大小写）！"},
        {"btnAdd", 0, "  ", "替换名不能为空！"},
        {"btnAdd", 0, "a=b", "替换名不能含有“=”或换行，也不能以“[”、“;”或“#”开头！"},
        {"btnEdit", 0, "", "替换名不能为空！"},
        {"btnEdit", 0, "单位名称", "该替换名已存在（替换名不区分大小写）！"},
        {"btnEdit", 2, "name", ""},  // only the row itself has it
        {"btnEdit", 0, "工程名称", ""},
    };
    for (const Step& step : steps) {
        answers.texts.clear();
        // The row comes before the text, because changing the current row puts that row's name
        // into the edit box and would overwrite what the step typed.
        grid->setCurrentCell(step.row, 1);
        name->setText(step.name);
        Click(dialog, step.button);
        // An accepted step leaves no texts, and joining none gives the empty string that the table
        // uses for it.
        EXPECT_EQ(answers.texts.join('|'), step.message) << step.button << " " << step.name.toStdString();
    }
    EXPECT_EQ(Names(dialog->Items()), QStringList({"工程名称", "单位名称", "name"}));

    // Texts are typed in their column; names change only through the edit box.
    EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->item(0, 2)->flags() & Qt::ItemIsEditable);
    // Column 1 holds the name and column 2 the text.
    grid->item(2, 2)->setText("文本");
    grid->setCurrentCell(1, 1);
    EXPECT_EQ(name->text(), "单位名称");
    Click(dialog, "btnDel");  // the row stays, emptied, and is not stored
    EXPECT_EQ(grid->rowCount(), 3);

    Click(dialog, "btnExit");
    // The texts were last cleared before the final accepted step, so a question asked by "btnExit"
    // would show up here: leaving by that button saves without asking.
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
    // Deletion on close happens in a later turn of the event loop, which the wait keeps running.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return dialog.isNull(); }));
    const std::optional<TMarcoItems> stored = LoadMarcoItems(FileOf(1));
    ASSERT_TRUE(stored);
    EXPECT_EQ(Names(*stored), QStringList({"工程名称", "name"}));
    // The emptied row 1 is left out, so the text typed into grid row 2 comes back as the second
    // stored item.
    EXPECT_EQ((*stored)[1].text, "文本");
    EXPECT_EQ(NumberOf(bids[0]), 1);
}

TEST_F(MarcoLibrary, ClosingAsksBeforeDroppingEdits)
{
    test::ModalAnswers answers;
    TMarcoTarget target{[this]() { return bids[0]; }, [this]() { return &*library; }, nullptr};
    QPointer<TfmMarcoSet> dialog = new TfmMarcoSet(target);
    dialog->show();
    dialog->close();  // nothing changed: no question
    EXPECT_TRUE(answers.texts.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&]() { return dialog.isNull(); }));

    dialog = new TfmMarcoSet(target);
    dialog->show();
    dialog->findChild<QLineEdit*>("edtMarcoName")->setText("新项");
    Click(dialog, "btnAdd");
    // The answer must be queued before close(), which does not return until the question has been
    // answered.
    answers.buttons = {QMessageBox::Cancel};
    dialog->close();
    EXPECT_EQ(answers.texts, QStringList({"替换项已修改，是否保存？"}));
    // Cancel keeps both the window and its edits, which is why the next close() has to ask again.
    EXPECT_TRUE(dialog && dialog->isVisible());
    answers.buttons = {QMessageBox::No};
    dialog->close();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return dialog.isNull(); }));
    EXPECT_EQ(NumberOf(bids[0]), -1);  // dropped: nothing written

    // The second window wrote nothing, so this one starts from the two example items again and
    // ends with three.
    dialog = new TfmMarcoSet(target);
    dialog->show();
    dialog->findChild<QLineEdit*>("edtMarcoName")->setText("新项");
    Click(dialog, "btnAdd");
    answers.buttons = {QMessageBox::Yes};
    dialog->close();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return dialog.isNull(); }));
    ASSERT_EQ(NumberOf(bids[0]), 1);
    // If the file cannot be loaded, value_or gives an empty list and the comparison fails instead
    // of reading an empty optional.
    EXPECT_EQ(Names(LoadMarcoItems(FileOf(1)).value_or(TMarcoItems())), QStringList({"项目名称", "单位名称", "新项"}));
}

TEST_F(MarcoLibrary, WindowFollowsTheOpenBidFile)
{
    test::ModalAnswers answers;
    TTreeNode* open = bids[0];
    TWordDocumentDbc* openLibrary = &*library;
    // Both variables are captured by reference: assigning to open or openLibrary is how this test
    // opens another bid file or switches the library under the window.
    TMarcoTarget target{[&]() { return open; }, [&]() { return openLibrary; }, nullptr};
    QPointer<TfmMarcoSet> dialog = new TfmMarcoSet(target);
    dialog->show();
    dialog->findChild<QLineEdit*>("edtMarcoName")->setText("甲");
    Click(dialog, "btnAdd");

    // Another bid file opened: the first one's edits are saved as the user says, then the
    // second one's items shown.
    open = bids[1];
    answers.buttons = {QMessageBox::Yes};
    // True means that the window stays and shows the current bid file; false, as further down,
    // that it is closing. The answer is queued first because the question about the edits comes up
    // inside this call.
    EXPECT_TRUE(dialog->Follow());
    EXPECT_EQ(dialog->FileNode(), bids[1]);
    // B has no file yet, so the examples are shown. "甲" must not be carried over from the first
    // bid file.
    EXPECT_EQ(Names(dialog->Items()), QStringList({"项目名称", "单位名称"}));
    EXPECT_EQ(NumberOf(bids[0]), 1);

    // The bid file goes from its tree: the window closes and never writes for it.
    dialog->findChild<QLineEdit*>("edtMarcoName")->setText("乙");
    Click(dialog, "btnAdd");
    // Drops what was recorded while following, so that the later comparison sees only the closing
    // notice.
    answers.texts.clear();
    // Follow() is not called here: removing the node must by itself make the window close. No
    // answer is queued either, since there is nothing left to save the edits to.
    tree.Remove(bids[1]);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return dialog.isNull(); }));
    EXPECT_EQ(answers.texts, QStringList({"标书文件已关闭，未保存的替换项已放弃。"}));

    // A library switched under the window closes it too.
    open = bids[0];
    dialog = new TfmMarcoSet(target);
    dialog->show();
    // The library object itself lives on; only what the target reports has changed.
    openLibrary = nullptr;
    EXPECT_FALSE(dialog->Follow());
    EXPECT_TRUE(QTest::qWaitFor([&]() { return dialog.isNull(); }));
}

// ---- binding items in the host's document ----

// "本工程为XX项目，由YY承建，ZZ监理。" in the Word host, active in place.
class MarcoBinding : public MarcoLibrary {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because it makes the application that the host needs.
        MarcoLibrary::SetUp();
        host = std::make_unique<TOleContainer>();
        const QString path = test::WriteDocx(dir.path(), "doc.docx",
                                             test::DocxEntries(test::Para("本工程为XX项目，由YY承建，ZZ监理。")));
        host->CreateObjectFromFile(path, false);
        host->DoVerb(word::kPrimaryVerb);
        // The dialog is made only once the document is active, and a failure here stops the test
        // before any binding is tried.
        ASSERT_EQ(host->State(), osUIActive);
        dialog = new TfmMarcoSet({[this]() { return bids[0]; }, [this]() { return &*library; }, host.get()});
        dialog->show();
        grid = dialog->findChild<QTableWidget*>("gridMarco");
    }
    // Deletes the dialog while the host and library it was given still exist. After a dialog has
    // closed itself the pointer is null, and deleting null does nothing.
    void TearDown() override { delete dialog.data(); }

    // Gives the first place of text, or -1, and uses the index directly as a document position,
    // which holds for this one plain paragraph. "本工程为" takes 0 to 3, so "XX" is at 4, "YY" at 10
    // and "ZZ" at 15.
    int At(const QString& text) const { return static_cast<int>(Text().indexOf(text)); }
    QString Text() const { return host->OleObject().Get("Content").Get("Text").ToText(); }
    // The end is exclusive: 4 and 6 select "XX", while equal values leave only a caret.
    void Select(int start, int end) { host->OleObject().CallWith("Range", start, end).Call("Select"); }
    int SelectionStart() const { return host->OleObject().Get("Application").Get("Selection").Get("Start").ToInt(); }
    AutomationValue Bookmarks() const { return host->OleObject().Get("Bookmarks"); }
    // A binding joins the grid's current row with the document's selection, so both are set before
    // the click. For "XX" the selection runs from 4 to 6.
    void Bind(int row, const QString& text)
    {
        grid->setCurrentCell(row, 1);
        Select(At(text), At(text) + static_cast<int>(text.size()));
        Click(dialog, "btnBangding");
    }

    QTemporaryDir dir;
    std::unique_ptr<TOleContainer> host;  // made once the application exists
    QPointer<TfmMarcoSet> dialog;
    // Points into the dialog made in SetUp(). A test that opens another dialog must look the grid
    // up again before using Bind().
    QTableWidget* grid = nullptr;
};

TEST_F(MarcoBinding, ItemIsBoundFilledAtGenerationAndUnbound)
{
    test::ModalAnswers answers;
    Bind(0, "XX");
    ASSERT_EQ(Bookmarks().Get("Count").ToInt(), 1);
    const int start = At("XX");
    // The bookmark's name is made from the item's name and the bound range, here 4 to 6. Bookmarks
    // are counted from 1.
    EXPECT_EQ(Bookmarks().CallWith("Item", 1).Get("Name").ToText(),
              word::MacroBookmarkName("项目名称", start, start + 2));
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();

    // The refusals: no selection, and a row emptied by "删除".
    Select(start, start);
    // Row 0 is still current and holds a good item, so the missing selection is the only ground
    // for refusing.
    Click(dialog, "btnBangding");
    grid->setCurrentCell(1, 1);
    Click(dialog, "btnDel");
    // Now the selection is good and the emptied row is the only ground, which keeps the two
    // messages apart.
    Select(At("YY"), At("YY") + 2);
    Click(dialog, "btnBangding");
    EXPECT_EQ(answers.texts, QStringList({"请先选择要修改的文本！", "请先选择要绑定的替换项！"}));
    EXPECT_EQ(Bookmarks().Get("Count").ToInt(), 1);

    // "退出" stores the items; the generation fills the bound text from them.
    Click(dialog, "btnExit");
    ASSERT_TRUE(QTest::qWaitFor([&]() { return dialog.isNull(); }));
    ASSERT_EQ(NumberOf(bids[0]), 1);
    const QString saved = dir.filePath("bound.docx");
    // The filling works on a saved copy, so the host's document keeps "XX" and start stays right
    // for the unbinding below.
    ASSERT_TRUE(TOleWordCommand().SaveDocumentAs(*host, saved));
    TOleContainer generated;
    generated.CreateObjectFromFile(saved, false);
    TMakeBook().ReplaceMarcos(TKxVariant(generated.OleObject().Get("Content")), bids[0]->DataAs<TIdBiaoshu>(),
                              &library->DataSource);
    // "项目" stands twice because only "XX" is replaced, by the example text of the first item, and
    // the sentence's own "项目" follows it. "YY" and "ZZ" were not bound and stay. trimmed() takes
    // off the closing paragraph mark.
    EXPECT_EQ(generated.OleObject().Get("Content").Get("Text").ToText().trimmed(),
              "本工程为某市大型工程项目项目，由YY承建，ZZ监理。");

    // Unbinding: the caret inside the binding removes it; outside any, the user is told.
    dialog = new TfmMarcoSet({[this]() { return bids[0]; }, [this]() { return &*library; }, host.get()});
    dialog->show();
    answers.texts.clear();
    // A caret at 5 lies inside the binding from 4 to 6; no selection is needed to remove one.
    Select(start + 1, start + 1);
    Click(dialog, "btnRemove");
    EXPECT_EQ(Bookmarks().Get("Count").ToInt(), 0);
    EXPECT_EQ(Text().mid(start, 2), "XX");  // the text stays
    // The caret has not been moved, but the binding around it is gone, so the same click now
    // brings the message.
    Click(dialog, "btnRemove");
    EXPECT_EQ(answers.texts, QStringList({"选择点要位于书签之间！"}));
}

TEST_F(MarcoBinding, FindStepsThroughTheBindingsInOrder)
{
    test::ModalAnswers answers;
    Click(dialog, "btnGotobookmark");
    EXPECT_EQ(answers.texts, QStringList({"没有找到绑定项！"}));

    // Bound out of the order of the text: found in the order of the text.
    dialog->findChild<QLineEdit*>("edtMarcoName")->setText("监理");
    // The two example items fill rows 0 and 1, so the added one is row 2.
    Click(dialog, "btnAdd");
    Bind(2, "ZZ");
    Bind(0, "XX");
    Bind(1, "YY");
    ASSERT_EQ(Bookmarks().Get("Count").ToInt(), 3);
    // The expected walk is 4, 10, 15 and 4 again: after the last binding it returns to the first.
    // The last Bind() left "YY" selected, yet the first step must reach "XX", so the walk does not
    // begin from the selection.
    const int starts[] = {At("XX"), At("YY"), At("ZZ"), At("XX")};
    auto* view = qobject_cast<wordproc::view::DocumentView*>(host->View());
    ASSERT_TRUE(view);
    for (int expected : starts) {
        Click(dialog, "btnGotobookmark");
        EXPECT_EQ(SelectionStart(), expected);
        // The selection reported by the automation object and the one in the editor view are
        // checked apart, since a step has to move both.
        EXPECT_EQ(view->Editor().Selection(), std::make_pair(expected, expected + 2));  // shown to the user
    }
}

// ---- the tools in the main window ----

template <class Window>
QPointer<Window> Shown()
{
    // A closed window may still be in this list until it is deleted, so only visible ones count.
    // The first match is returned, which names a window clearly only while one of its kind is
    // open.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

TEST(MainWindowTools, ButtonsAndMenuOpenTheTools)
{
    test::EnsureApplication();
    test::UiHome home;
    ASSERT_TRUE(home.Made());
    test::ModalAnswers answers;
    // The login dialog comes up during the start-up, so its handler is queued before the window is
    // shown.
    answers.dialogs.push_back(test::LogIn(test::kManager, test::kManagerPassword));
    TPraxelmainfm window;
    window.show();
    ASSERT_TRUE(test::Await([&] { return window.Started(); }));

    // The replacement items need a bid file open in the outline; one window at a time.
    window.Button("btnMarco")->click();
    EXPECT_TRUE(Shown<TfmMarcoSet>().isNull());
    TTreeNode* bid = window.BookNodes().AddChild(window.BookNodes().GetFirstNode(), "标书");
    bid->SetImages(BidFileImage, BidFileSelected);
    // Setting this member stands for opening the bid file in the outline; the node alone, without
    // it, would not be enough for the button.
    window.OpenBookNode = bid;
    window.Button("btnMarco")->click();
    QPointer<TfmMarcoSet> items = Shown<TfmMarcoSet>();
    ASSERT_TRUE(items);
    EXPECT_EQ(items->FileNode(), bid);
    window.Button("btnMarco")->click();
    // The second click must bring back the same object and not a second window on the same items.
    EXPECT_EQ(Shown<TfmMarcoSet>(), items);
    window.OpenBookNode = nullptr;  // the outline closed: the window follows
    // Nothing calls Follow() here: the window has to notice the change while the event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return items.isNull(); }));

    window.Button("btnJsgongqi")->click();
    EXPECT_TRUE(Shown<TfmJSGongqi>());

    QStringList modal;
    // Closing is part of the handler because the click or trigger that opened a modal window does
    // not return before it is closed. For the same reason each handler is queued ahead of its
    // step.
    const auto closeIt = [&](QWidget* dialog) {
        modal << dialog->windowTitle();
        dialog->close();
    };
    answers.dialogs.push_back(closeIt);
    window.Action("menuAbout")->trigger();
    answers.dialogs.push_back(closeIt);
    window.Button("btnComp")->click();
    EXPECT_EQ(modal, QStringList({"关于", "文档比较"}));
    // Covers the whole test, so the click on "btnMarco" with no bid file open has to pass without
    // a message too.
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
}

// ---- the construction-period calculator ----

TEST(Gongqi, DaysBothWays)
{
    struct Case {
        QDate start;
        QDate end;
        std::optional<int> days;
    };
    // Both ends count: the same day is 1, and 28 February to 1 March is 3 days in the leap year
    // 2012 but 2 in 2011. An end before the start has no value, even the day before, where
    // counting would give 0.
    const Case cases[] = {
        {{2010, 7, 8}, {2010, 7, 8}, 1},
        {{2010, 7, 8}, {2010, 7, 9}, 2},
        {{2012, 2, 28}, {2012, 3, 1}, 3},
        {{2011, 2, 28}, {2011, 3, 1}, 2},
        {{2010, 12, 31}, {2011, 1, 1}, 2},
        {{2010, 1, 1}, {2010, 12, 31}, 365},
        {{2010, 7, 8}, {2010, 7, 7}, std::nullopt},
        {{2010, 7, 8}, {2010, 7, 6}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GongqiDays(c.start, c.end), c.days)
            << c.start.toString().toStdString() << " " << c.end.toString().toStdString();
        if (c.days) {
            // The way back must agree: the end is the start plus the days less one, so 2 days from
            // 8 July end on 9 July.
            EXPECT_EQ(GongqiEndDate(c.start, *c.days), c.end);
        }
    }
}

TEST(Gongqi, WindowCountsAndRefuses)
{
    test::EnsureApplication();
    TfmJSGongqi window;
    window.show();
    auto* hint = window.findChild<QLabel*>("lblHint");
    EXPECT_EQ(window.dtpStart()->date(), QDate(2010, 7, 8));
    EXPECT_EQ(window.edtGongqi()->text(), "1");

    window.dtpEnd()->setDate(QDate(2010, 8, 7));
    // 8 to 31 July are 24 days and 1 to 7 August are 7 more, 31 in all.
    EXPECT_EQ(window.edtGongqi()->text(), "31");
    window.dtpEnd()->setDate(QDate(2010, 7, 7));  // before the start
    // The old 31 must not stay beside dates it no longer fits, so the field is emptied.
    EXPECT_EQ(window.edtGongqi()->text(), "");
    EXPECT_EQ(hint->text(), "结束时间不能早于开始时间！");

    window.edtGongqi()->clear();
    // Typed key by key, so the field passes through "1" before it is "10". The end date moves with
    // it, and that change must not write back into the field while the user types. Ten days from 8
    // July end on the 17th.
    QTest::keyClicks(window.edtGongqi(), "10");
    EXPECT_EQ(window.dtpEnd()->date(), QDate(2010, 7, 17));
    EXPECT_EQ(window.edtGongqi()->text(), "10");
    EXPECT_EQ(hint->text(), "");

    // Typed or pasted text that is no number changes nothing.
    QTest::keyClicks(window.edtGongqi(), "x");
    // The pastes go in at the cursor behind the typed digits, so what is tried is "10十天" and then
    // "10-3"; neither may change the field or the date.
    QApplication::clipboard()->setText("十天");
    window.edtGongqi()->paste();
    QApplication::clipboard()->setText("-3");
    window.edtGongqi()->paste();
    EXPECT_EQ(window.edtGongqi()->text(), "10");
    EXPECT_EQ(window.dtpEnd()->date(), QDate(2010, 7, 17));
    window.edtGongqi()->setText("0");
    // setText() does not emit textEdited, so the signal is sent by hand to act as if the user had
    // typed the zero. A period of 0 days has no end date, and the old one stays.
    emit window.edtGongqi()->textEdited("0");
    EXPECT_EQ(window.dtpEnd()->date(), QDate(2010, 7, 17));
}

// ---- document comparison ----

class Comparison : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureApplication();
        // The first paragraph differs in one word, the second is the same, and the third is
        // replaced. That gives changes inside a paragraph and changes of a whole one.
        original = test::WriteDocx(dir.path(), "original.docx",
                                   test::DocxEntries(test::Para("甲方负责施工。") + test::Para("工期为九十天。") +
                                                     test::Para("删去的一段。")));
        revised = test::WriteDocx(dir.path(), "revised.docx",
                                  test::DocxEntries(test::Para("甲方负责设计。") + test::Para("工期为九十天。") +
                                                    test::Para("新加的一段。")));
    }
    // Paragraphs inside the text are parted by "\r"; trimming removes the mark that closes the
    // last one.
    static QString Text(TOleContainer& container)
    {
        return container.OleObject().Get("Content").Get("Text").ToText().trimmed();
    }

    test::ModalAnswers answers;
    QTemporaryDir dir;
    QString original;
    QString revised;
};

TEST_F(Comparison, PathsAreCheckedFirst)
{
    const QString missing = dir.filePath("missing.docx");
    // Leaves the folder and enters it again, so the same file gets another spelling that comparing
    // the strings would miss.
    const QString spelledTwice = dir.path() + "/../" + QFileInfo(dir.path()).fileName() + "/original.docx";
    struct Case {
        QString source;
        QString revised;
        QString message;
    };
    // The order of the checks shows in the messages: two empty paths count as the same file before
    // anyone asks whether they exist, and of two missing files only the source is named. Spaces
    // around a path are ignored.
    const Case cases[] = {
        {"", "", "选取的文件不能为同一个文件！"},
        {" " + original, original + " ", "选取的文件不能为同一个文件！"},
        {missing, dir.filePath("missing2.docx"), "源文件不存在！"},  // the source first
        {original, missing, "比较文件不存在！"},
        {original, spelledTwice, "选取的文件不能为同一个文件！"},
    };
    TfmCompdoc dialog;
    for (const Case& c : cases) {
        answers.texts.clear();
        dialog.edtSrcfile()->setText(c.source);
        dialog.edtCompfile()->setText(c.revised);
        // Null means that no result window was opened.
        EXPECT_EQ(dialog.btnCompfileClick(), nullptr);
        EXPECT_EQ(answers.texts, QStringList({c.message}))
            << c.source.toStdString() << " | " << c.revised.toStdString();
    }

    // A file the engine cannot read: told, and the dialog stays.
    const QString broken = dir.filePath("broken.docx");
    WriteBytes(broken, "no document");
    answers.texts.clear();
    dialog.edtSrcfile()->setText(original);
    dialog.edtCompfile()->setText(broken);
    EXPECT_EQ(dialog.btnCompfileClick(), nullptr);
    // Asserted, because the next line reads the first text. Only the beginning of that message is
    // compared.
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].startsWith("文档比较没有完成：")) << answers.texts[0].toStdString();
}

TEST_F(Comparison, ResultListsChangesToAcceptOrReject)
{
    TfmCompdoc dialog;
    // Stands in for the file dialogs and tells the two buttons apart by the caption they pass.
    dialog.SetFilePicker(
        [this](QWidget*, const QString& caption) { return caption == "打开源文件" ? original : revised; });
    dialog.findChild<QToolButton*>("btnSrc")->click();
    dialog.findChild<QToolButton*>("btnComp")->click();
    EXPECT_EQ(dialog.edtSrcfile()->text(), original);

    // Expects instead of asserting, because a function that returns a value cannot use
    // ASSERT_TRUE; the callers assert on what they get. Each call compares the same two files
    // anew.
    const auto compare = [&]() {
        QPointer<TfmCompResult> window = dialog.btnCompfileClick();
        EXPECT_TRUE(window);
        return window;
    };
    QPointer<TfmCompResult> window = compare();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Source().State(), osUIActive);
    EXPECT_EQ(Text(window->Source()), "甲方负责施工。\r工期为九十天。\r删去的一段。");
    QTreeWidget* changes = window->Changes();
    ASSERT_GT(changes->topLevelItemCount(), 0);
    // Column 0 holds the kind of change and column 1 its text, so a deleted "施工" is listed as
    // "删除施工".
    QStringList listed;
    for (int i = 0; i < changes->topLevelItemCount(); ++i)
        listed << changes->topLevelItem(i)->text(0) + changes->topLevelItem(i)->text(1);
    EXPECT_TRUE(listed.contains("删除施工")) << listed.join('|').toStdString();
    EXPECT_TRUE(listed.contains("插入设计")) << listed.join('|').toStdString();

    // One change at a time: rejecting the insertion and accepting the deletion.
    const int count = changes->topLevelItemCount();
    // listed was filled in the order of the rows, so its index is the row, but only until the
    // first change is resolved and the rows move up.
    changes->setCurrentItem(changes->topLevelItem(static_cast<int>(listed.indexOf("插入设计"))));
    window->findChild<QPushButton*>("btnReject")->click();
    EXPECT_EQ(changes->topLevelItemCount(), count - 1);
    EXPECT_FALSE(Text(window->Result()).contains("设计"));

    // Accepts what is left. The deletion of "施工" takes effect while the insertion of "设计" was
    // rejected before, so the first paragraph ends up with neither word: "甲方负责。".
    window->ResolveAll(true);
    EXPECT_EQ(changes->topLevelItemCount(), 0);
    EXPECT_EQ(Text(window->Result()), "甲方负责。\r工期为九十天。\r新加的一段。");

    // Saved where the user says; closing unsaved asks first.
    window->SetFilePicker([this](QWidget*, const QString&) { return dir.filePath("result"); });
    EXPECT_TRUE(window->Save());
    // The picker gave "result" without an extension, and ".docx" was added when saving.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("result.docx")));
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return window.isNull(); }));
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();

    window = compare();
    ASSERT_TRUE(window);
    // Rejecting everything must give back the source text. This starts from a new comparison, so
    // the choices made in the first window have no effect here.
    window->ResolveAll(false);
    EXPECT_EQ(Text(window->Result()), "甲方负责施工。\r工期为九十天。\r删去的一段。");
    answers.buttons = {QMessageBox::No};
    window->close();
    // No text had been recorded up to here, so the list holds this one question. Answering "No"
    // leaves the window open, and the next close() needs an answer of its own.
    EXPECT_EQ(answers.texts, QStringList({"比较结果还没有保存，确定关闭吗？"}));
    EXPECT_TRUE(window && window->isVisible());
    answers.buttons = {QMessageBox::Yes};
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return window.isNull(); }));
}

}  // namespace
}  // namespace praxel
