// Document edit mode on a real personal library: a bid file opened into the
// outline, its documents browsed locked and edited through the host's view
// (keys, an input method, paste, undo), saved into their files and the tree
// file, the editing restrictions as the view enforces them, and saves that
// fail or have no file to go to.

#include "support/Corpus.h"
#include "foundation/Kxvariant.h"
#include "generation/Bookstyle.h"
#include "store/Bookdbcmanage.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/DocxFixture.h"
#include "support/Testservices.h"
#include "support/Uitest.h"
#include "ui/Outlinecommands.h"
#include "ui/dfmPraxelmain.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"
#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QTreeView>

namespace praxel {
namespace {

using test::kManager;
using test::kManagerPassword;
using wordproc::view::DocumentEditor;
using wordproc::view::DocumentView;

const QString kLetter = QStringLiteral("致招标人：我方愿意按照招标文件的要求承担本项目。");

// The main text of a saved document file.
QString FileText(const QString& path)
{
    const std::shared_ptr<wordproc::model::Document> document = wordproc::model::Document::Open(path);
    return document->Main().Text(0, document->Main().Length());
}

QByteArray FileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void SendKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&target, &release);
}

// Types text a character at a time, as the keyboard sends it.
void TypeKeys(QWidget& target, const QString& text)
{
    for (const QChar c : text)
        SendKey(target, 0, Qt::NoModifier, QString(c));
}

void SendInputMethod(QWidget& target, const QString& preedit, const QString& commit)
{
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QApplication::sendEvent(&target, &event);
}

class EditMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureApplication();
        test::TestServices().Reset();
        ASSERT_TRUE(home.Made());
        ASSERT_EQ(TBookDbcmanage().AddMobanLibrary("标准"), TAddMobanResult::Added);
        answers.dialogs.push_back(test::LogIn(kManager, kManagerPassword));
        window = std::make_unique<TPraxelmainfm>();
        window->show();
        ASSERT_TRUE(test::Await([&] { return window->Started(); }));
    }
    TWordDocumentDbc& Library() { return *window->BookDbc; }
    TTreeNode* Add(TTreeNode* parent, const QString& text, int image, int selected)
    {
        TTreeNode* node = window->BookNodes().AddChild(parent, text);
        node->SetImages(image, selected);
        return node;
    }
    // A document node whose file holds body; no file when body is empty.
    TTreeNode* AddDocument(TTreeNode* parent, const QString& name, const std::string& body)
    {
        const int32_t id = Library().DataSource.AllocateContentId();
        TTreeNode* node = Add(parent, name, DocumentImage, DocumentSelected);
        node->SetData(std::make_shared<Tiddoc>(&Library(), id));
        if (!body.empty()) {
            const QFileInfo file(Library().DataSource.MakeDocumentPath(id, ".docx"));
            QDir().mkpath(file.absolutePath());
            test::WriteDocx(file.absolutePath(), file.fileName().toStdString(),
                            test::DocxEntries(body, test::ChineseStyles()));
        }
        return node;
    }
    TTreeNode* AddBidFile(const QString& name)
    {
        TTreeNode* book = Add(window->BookNodes().GetFirstNode(), name, BidFileImage, BidFileSelected);
        book->SetData(std::make_shared<TIdBiaoshu>());
        return book;
    }
    // A bid file with a title holding the letter and a price list, opened
    // as the outline.
    void OpenBidFile()
    {
        TTreeNode* book = AddBidFile(QStringLiteral("投标文件"));
        TTreeNode* title = Add(book, QStringLiteral("商务部分"), FirstTitleImage, FirstTitleImage);
        AddDocument(title, QStringLiteral("投标函"), test::Para(kLetter.toStdString()) + test::Para("第二段。"));
        AddDocument(title, QStringLiteral("报价表"),
                    test::Para("报价一览表", "1") + test::Table({{"项目", "金额"}, {"设备", "100万元"}}));
        ASSERT_TRUE(Library().SaveTree());
        window->OpenBookInEditTree(book);
        ASSERT_NE(window->OutlineCommands().OutlineBook(), nullptr);
    }
    // The outline's copy of the bid file's document at index under the title.
    TTreeNode* OutlineDocument(int index) { return window->OutlineCommands().OutlineBook()->Item(0)->Item(index); }
    void Select(TTreeNode* node) { window->SelectNode(window->treebookedit(), node); }
    TOleContainer& Host() { return window->oleBookdoc(); }
    QString HostText() { return TKxVariant(Host().OleObject()).Get("Content").Get("Text").ToText(); }
    DocumentEditor& Editor()
    {
        auto* view = qobject_cast<DocumentView*>(Host().View());
        EXPECT_NE(view, nullptr);
        return view->Editor();
    }
    QString DocumentFile(TTreeNode* node)
    {
        return Library().DataSource.MakeDocumentPath(node->DataAs<Tiddoc>()->DocId, ".docx");
    }
    bool Modified() { return TOleWordCommand().IsDocumentModified(Host()); }
    bool ToolbarEnabled() { return TKxVariant(Host().OleObject()).Get("CommandBars").Get("Item", 1).Get("Enabled").ToBool(); }
    void Click(const char* button) { window->Button(QString::fromLatin1(button))->click(); }
    void Trigger(const char* action) { window->Action(QString::fromLatin1(action))->trigger(); }
    // Edit mode on the outline's document at index, with the caret at position.
    DocumentEditor& EditAt(int index, int position)
    {
        Select(OutlineDocument(index));
        Click("btnEditdoc");
        DocumentEditor& editor = Editor();
        editor.Select(position, position);
        return editor;
    }

    test::UiHome home;
    test::ModalAnswers answers;
    std::unique_ptr<TPraxelmainfm> window;
};

TEST_F(EditMode, BrowsingShowsTheSelectedDocumentLockedInItsOwnView)
{
    OpenBidFile();
    TTreeNode* letter = OutlineDocument(0);
    Select(letter);
    EXPECT_FALSE(window->blEditing);
    EXPECT_EQ(window->CurDocContent.Node.Get(), letter);
    EXPECT_EQ(window->CurDocContent.Id(), letter->DataAs<Tiddoc>()->DocId);
    EXPECT_TRUE(HostText().startsWith(kLetter));
    EXPECT_TRUE(TOleWordCommand().IsFormProtected(Host()));
    EXPECT_FALSE(Modified());
    // The view shows what the host holds now, and refuses every edit.
    DocumentEditor& editor = Editor();
    EXPECT_TRUE(editor.document()->toPlainText().startsWith(kLetter));
    editor.Select(2, 2);
    TypeKeys(editor, QStringLiteral("改"));
    EXPECT_TRUE(HostText().startsWith(kLetter));
    EXPECT_FALSE(editor.LastRefusal().isEmpty());
    const TKxVariant window1 = TKxVariant(Host().OleObject()).Get("ActiveWindow");
    EXPECT_EQ(window1.Get("View").Get("Zoom").Get("PageFit").ToInt(), word::kPageFitBestFit);

    // A title empties the host; the price list shows its own text.
    Select(window->OutlineCommands().OutlineBook()->Item(0));
    EXPECT_EQ(window->CurDocContent.Id(), -1);
    EXPECT_FALSE(HostText().contains(kLetter));
    Select(OutlineDocument(1));
    EXPECT_TRUE(Editor().document()->toPlainText().contains(QStringLiteral("报价一览表")));
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
}

TEST_F(EditMode, EditModeShowsTheEditStripAloneAndLeavingRestoresTheWindow)
{
    OpenBidFile();
    Select(OutlineDocument(0));
    QWidget* paneltop = window->findChild<QWidget*>("paneltop");
    QAction* manager = window->menuBar()->actions().value(0);
    ASSERT_NE(paneltop, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(ToolbarEnabled());
    Trigger("popmeditdoc");
    EXPECT_TRUE(ToolbarEnabled());
    EXPECT_TRUE(window->blEditing);
    EXPECT_TRUE(window->pnlEdit()->isVisible());
    EXPECT_FALSE(paneltop->isVisible());
    EXPECT_FALSE(window->statusBar()->isVisible());
    EXPECT_FALSE(manager->isVisible());
    EXPECT_FALSE(window->pagebook()->isTabVisible(0));
    EXPECT_TRUE(window->pagebook()->isTabVisible(1));
    EXPECT_FALSE(TOleWordCommand().IsFormProtected(Host()));
    EXPECT_TRUE(HostText().startsWith(kLetter));
    // Entering again changes nothing.
    Click("btnEditdoc");
    EXPECT_TRUE(window->blEditing);

    Click("spbcloseole");
    EXPECT_FALSE(window->blEditing);
    EXPECT_FALSE(window->pnlEdit()->isVisible());
    EXPECT_TRUE(paneltop->isVisible());
    EXPECT_TRUE(window->statusBar()->isVisible());
    EXPECT_TRUE(manager->isVisible());
    EXPECT_TRUE(window->pagebook()->isTabVisible(0));
    // The selected document is shown locked again.
    EXPECT_FALSE(ToolbarEnabled());
    EXPECT_TRUE(TOleWordCommand().IsFormProtected(Host()));
    EXPECT_TRUE(HostText().startsWith(kLetter));
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();

    // A double click on a document enters edit mode too.
    emit window->treebookedit()->doubleClicked(window->treebookedit()->currentIndex());
    EXPECT_TRUE(window->blEditing);
}

TEST_F(EditMode, ChineseTypedThroughTheViewIsSavedIntoTheDocumentsFile)
{
    OpenBidFile();
    TTreeNode* letter = OutlineDocument(0);
    const QString file = DocumentFile(letter);
    const QString other = DocumentFile(OutlineDocument(1));
    const QByteArray otherBefore = FileHash(other);
    DocumentEditor& editor = EditAt(0, 0);
    EXPECT_FALSE(Modified());

    // Keys, then an input method: the pre-edit stands at the caret in the
    // view only, the committed text is one undo step.
    TypeKeys(editor, QStringLiteral("新"));
    SendInputMethod(editor, QStringLiteral("toubiao"), {});
    const QTextBlock block = editor.textCursor().block();
    EXPECT_EQ(block.layout()->preeditAreaText(), QStringLiteral("toubiao"));
    EXPECT_EQ(block.layout()->preeditAreaPosition(), editor.textCursor().position() - block.position());
    EXPECT_TRUE(HostText().startsWith(QStringLiteral("新") + kLetter));
    SendInputMethod(editor, {}, QStringLiteral("投标"));
    EXPECT_TRUE(HostText().startsWith(QStringLiteral("新投标") + kLetter));
    EXPECT_TRUE(Modified());
    SendKey(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(HostText().startsWith(QStringLiteral("新") + kLetter));
    SendKey(editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(HostText().startsWith(QStringLiteral("新投标") + kLetter));

    // Paste from another program: its HTML, else its plain text.
    auto* html = new QMimeData;
    html->setHtml(QStringLiteral("<p>总价<b>壹佰万元</b></p>"));
    html->setText(QStringLiteral("总价壹佰万元"));
    QApplication::clipboard()->setMimeData(html);
    SendKey(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(HostText().startsWith(QStringLiteral("新投标总价壹佰万元") + kLetter)) << HostText().toStdString();
    auto* plain = new QMimeData;
    plain->setText(QStringLiteral("。"));
    QApplication::clipboard()->setMimeData(plain);
    SendKey(editor, Qt::Key_V, Qt::ControlModifier);
    const QString typed = QStringLiteral("新投标总价壹佰万元。");
    EXPECT_TRUE(HostText().startsWith(typed + kLetter)) << HostText().toStdString();
    EXPECT_EQ(editor.document()->toPlainText(), DocumentEditor(Host().Document()).document()->toPlainText());

    Click("spbsaveole");
    EXPECT_FALSE(Modified());
    EXPECT_TRUE(FileText(file).startsWith(typed + kLetter)) << FileText(file).toStdString();
    // The node is named by the document's first words, in both trees.
    EXPECT_TRUE(letter->Text().endsWith("...")) << letter->Text().toStdString();
    EXPECT_TRUE((typed + kLetter).startsWith(letter->Text().chopped(3))) << letter->Text().toStdString();
    EXPECT_EQ(window->OpenBookNode->Item(0)->Item(0)->Text(), letter->Text());
    EXPECT_EQ(letter->DataAs<Tiddoc>()->ProtectType, word::protection::kNone);

    // Leaving asks nothing (all saved); the document shows the edit locked,
    // and after the window is gone the library has the new name.
    Click("spbcloseole");
    EXPECT_FALSE(window->blEditing);
    EXPECT_TRUE(Editor().document()->toPlainText().startsWith(typed + kLetter));
    const QString name = letter->Text();
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
    EXPECT_EQ(FileHash(other), otherBefore);
    window->close();
    window.reset();
    TTreeNodes nodes;
    QString error;
    auto library = TBookDbcmanage().OpenUserLibraryExclusive(&nodes, error);
    ASSERT_NE(library, nullptr) << error.toStdString();
    EXPECT_EQ(nodes.GetFirstNode()->Item(0)->Item(0)->Item(0)->Text(), name);
}

TEST_F(EditMode, UnsavedEditsAreOfferedForSavingBeforeAnythingElseIsShown)
{
    OpenBidFile();
    TTreeNode* letter = OutlineDocument(0);
    const QString file = DocumentFile(letter);
    const QByteArray before = FileHash(file);
    // Moving to another node: No drops the edit, Yes saves it.
    TypeKeys(EditAt(0, 0), QStringLiteral("甲"));
    answers.buttons = {QMessageBox::No};
    Select(OutlineDocument(1));
    EXPECT_EQ(answers.texts, QStringList{"文档已被修改，是否保存?"});
    EXPECT_EQ(FileHash(file), before);
    EXPECT_TRUE(window->blEditing);
    EXPECT_TRUE(HostText().contains(QStringLiteral("报价一览表")));

    Select(letter);
    Editor().Select(0, 0);
    TypeKeys(Editor(), QStringLiteral("乙"));
    answers.texts.clear();
    answers.buttons = {QMessageBox::Yes};
    Select(OutlineDocument(1));
    EXPECT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(FileText(file).startsWith(QStringLiteral("乙") + kLetter)) << FileText(file).toStdString();

    // So does a selection in the library tree, whose documents are never
    // saved back.
    Select(letter);
    Editor().Select(0, 0);
    TypeKeys(Editor(), QStringLiteral("戊"));
    answers.texts.clear();
    answers.buttons = {QMessageBox::Yes};
    window->SelectNode(window->treemoban(), window->MobanNodes().GetFirstNode());
    EXPECT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(FileText(file).startsWith(QStringLiteral("戊乙") + kLetter)) << FileText(file).toStdString();
    EXPECT_EQ(window->CurDocContent.Id(), -1);

    // Leaving edit mode and closing the window ask the same.
    Select(letter);
    Editor().Select(0, 0);
    TypeKeys(Editor(), QStringLiteral("丙"));
    answers.texts.clear();
    answers.buttons = {QMessageBox::Yes};
    Click("spbcloseole");
    EXPECT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(FileText(file).startsWith(QStringLiteral("丙戊乙") + kLetter)) << FileText(file).toStdString();

    Click("btnEditdoc");
    Editor().Select(0, 0);
    TypeKeys(Editor(), QStringLiteral("丁"));
    answers.texts.clear();
    answers.buttons = {QMessageBox::Yes};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(FileText(file).startsWith(QStringLiteral("丁丙戊乙") + kLetter)) << FileText(file).toStdString();
}

TEST_F(EditMode, EditingRestrictionsAreEnforcedByTheViewAndSavedWithTheDocument)
{
    OpenBidFile();
    TTreeNode* letter = OutlineDocument(0);
    // While only viewing, no restriction item does anything.
    Select(letter);
    for (const char* item : {"popSelEdit", "popDelEdit", "popUnEdit", "popEdit"})
        Trigger(item);
    EXPECT_TRUE(TOleWordCommand().IsFormProtected(Host()));
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();

    DocumentEditor* editor = &EditAt(0, 0);
    Trigger("popSelEdit");  // nothing selected
    Trigger("popDelEdit");  // the caret in no editable range
    EXPECT_EQ(answers.texts, (QStringList{"请先选择要修改的文本！", "请在处于修改状态的文本范围内选择！"}));
    EXPECT_EQ(TOleWordCommand().GetProtectionType(Host()), word::protection::kNone);

    // "只可修改选定文本": the selection stays editable, the rest is locked.
    editor->Select(3, 6);
    Trigger("popSelEdit");
    EXPECT_EQ(TOleWordCommand().GetProtectionType(Host()), word::protection::kReadOnly);
    editor = &Editor();
    ASSERT_EQ(editor->EditableSpans().size(), 1u);
    editor->Select(0, 0);
    TypeKeys(*editor, QStringLiteral("外"));
    EXPECT_FALSE(editor->LastRefusal().isEmpty());
    EXPECT_TRUE(HostText().startsWith(kLetter));
    editor->Select(4, 4);
    TypeKeys(*editor, QStringLiteral("内"));
    EXPECT_TRUE(HostText().startsWith(kLetter.left(4) + QStringLiteral("内") + kLetter.mid(4))) << HostText().toStdString();
    Click("spbsaveole");
    EXPECT_EQ(letter->DataAs<Tiddoc>()->ProtectType, word::protection::kReadOnly);

    // Edit mode on the saved document applies its own protection again.
    Select(OutlineDocument(1));
    Select(letter);
    editor = &Editor();
    EXPECT_EQ(editor->EditableSpans().size(), 1u);
    editor->Select(0, 0);
    TypeKeys(*editor, QStringLiteral("外"));
    EXPECT_FALSE(HostText().startsWith(QStringLiteral("外")));

    // "删除可修改范围" with the caret inside the range: all is locked.
    editor->Select(4, 4);
    Trigger("popDelEdit");
    EXPECT_TRUE(Modified());
    editor = &Editor();
    EXPECT_TRUE(editor->EditableSpans().empty());
    editor->Select(4, 4);
    TypeKeys(*editor, QStringLiteral("内"));
    EXPECT_FALSE(editor->LastRefusal().isEmpty());

    // "恢复修改全部文本" unlocks everything, "禁止修改全部文本" locks it all.
    Trigger("popEdit");
    EXPECT_EQ(TOleWordCommand().GetProtectionType(Host()), word::protection::kNone);
    Editor().Select(0, 0);
    TypeKeys(Editor(), QStringLiteral("首"));
    EXPECT_TRUE(HostText().startsWith(QStringLiteral("首")));
    Editor().Select(3, 5);
    Trigger("popSelEdit");
    Trigger("popUnEdit");
    EXPECT_EQ(TOleWordCommand().GetProtectionType(Host()), word::protection::kReadOnly);
    EXPECT_TRUE(Editor().EditableSpans().empty());
    Click("spbsaveole");
    EXPECT_EQ(letter->DataAs<Tiddoc>()->ProtectType, word::protection::kReadOnly);
    EXPECT_EQ(answers.texts.size(), 2);
}

TEST_F(EditMode, AFailedSaveKeepsTheEditsTheNameAndTheEditMode)
{
    OpenBidFile();
    TTreeNode* letter = OutlineDocument(0);
    const QString file = DocumentFile(letter);
    TypeKeys(EditAt(0, 0), QStringLiteral("改"));
    // The file cannot be replaced: a folder stands in its place (a read-only
    // folder would not stop a test run as root).
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));

    Click("spbsaveole");
    EXPECT_TRUE(Modified());
    EXPECT_EQ(letter->Text(), "投标函");
    EXPECT_TRUE(test::TestServices().Texts().contains("文档保存失败！")) << test::TestServices().Texts().join('\n').toStdString();

    // Asked on leaving, the failed save keeps the edits in edit mode; so
    // does moving to another node, which leaves the selection where it was.
    answers.buttons = {QMessageBox::Yes};
    Click("spbcloseole");
    EXPECT_TRUE(window->blEditing);
    answers.buttons = {QMessageBox::Yes};
    Select(OutlineDocument(1));
    EXPECT_EQ(window->SelectedNode(window->treebookedit()), letter);
    EXPECT_EQ(window->CurDocContent.Node.Get(), letter);
    EXPECT_TRUE(HostText().startsWith(QStringLiteral("改")));
    answers.buttons = {QMessageBox::Yes};
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(answers.texts.size(), 3);

    // Once the file can be written again, the same edits are saved.
    ASSERT_TRUE(QDir().rmdir(file));
    Click("spbsaveole");
    EXPECT_FALSE(Modified());
    EXPECT_TRUE(FileText(file).startsWith(QStringLiteral("改") + kLetter)) << FileText(file).toStdString();
    EXPECT_NE(letter->Text(), "投标函");
}

TEST_F(EditMode, ADocumentWithoutItsFileShowsNothingAndSavesNothing)
{
    OpenBidFile();
    const QString letterFile = DocumentFile(OutlineDocument(0));
    const QByteArray letterBefore = FileHash(letterFile);
    // A third document whose file has gone, added as the file tree has it.
    TTreeNode* lost = AddDocument(window->OpenBookNode->Item(0), QStringLiteral("缺失"), {});
    window->OpenBookInEditTree(window->OpenBookNode.Get());
    TTreeNode* missing = OutlineDocument(2);
    ASSERT_EQ(missing->Text(), lost->Text());
    const QString missingFile = DocumentFile(missing);

    TypeKeys(EditAt(0, 0), QStringLiteral("甲"));
    answers.buttons = {QMessageBox::No};
    Select(missing);
    EXPECT_EQ(window->CurDocContent.Id(), -1);
    EXPECT_FALSE(HostText().contains(kLetter));
    TypeKeys(Editor(), QStringLiteral("乙"));
    Click("spbsaveole");
    EXPECT_FALSE(QFileInfo::exists(missingFile));
    EXPECT_EQ(missing->Text(), "缺失");
    EXPECT_EQ(FileHash(letterFile), letterBefore);
    // Nothing is offered for saving when moving on either.
    answers.texts.clear();
    Select(OutlineDocument(1));
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
}

TEST_F(EditMode, ApplyFormatGivesTheBodyAndTablesTheChosenStyles)
{
    OpenBidFile();
    window->MakeStyle.SetZwKeepStyle(false);
    window->MakeStyle.SetTableKeepStyle(false);
    EditAt(1, 0);
    // The style of the heading (position 0) and of the first cell (7).
    const auto styles = [&]() {
        std::pair<std::string, std::string> found;
        Editor().Select(0, 0);
        found.first = Editor().ParagraphAtCaret().styleId;
        Editor().Select(7, 7);
        found.second = Editor().ParagraphAtCaret().styleId;
        return found;
    };
    const auto before = styles();
    answers.buttons = {QMessageBox::No};
    Click("btnAutostyle");
    EXPECT_FALSE(Modified());
    EXPECT_EQ(styles(), before);
    answers.buttons = {QMessageBox::Yes};
    Click("btnAutostyle");
    EXPECT_EQ(answers.texts, (QStringList{"套用“格式设置”中的选择来更改正文与表格，是否继续？",
                                          "套用“格式设置”中的选择来更改正文与表格，是否继续？"}));
    EXPECT_TRUE(Modified());
    const auto after = styles();
    EXPECT_NE(after.first, before.first);
    EXPECT_NE(after.second, before.second);
    EXPECT_NE(after.first, after.second);
    const TKxVariant heading = TKxVariant(Host().OleObject()).Get("Paragraphs");
    EXPECT_EQ(heading.Get("Item", 1).Get("OutlineLevel").ToInt(), 10);  // body text now
}

TEST_F(EditMode, TheSaveKeyOfTheViewSavesTheEditedDocumentOnly)
{
    OpenBidFile();
    TTreeNode* letter = OutlineDocument(0);
    const QString file = DocumentFile(letter);
    Select(letter);
    SendKey(Editor(), Qt::Key_S, Qt::ControlModifier);  // while browsing: nothing
    const QByteArray before = FileHash(file);
    DocumentEditor& editor = EditAt(0, 0);
    TypeKeys(editor, QStringLiteral("键"));
    SendKey(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Modified());
    EXPECT_NE(FileHash(file), before);
    EXPECT_TRUE(FileText(file).startsWith(QStringLiteral("键") + kLetter)) << FileText(file).toStdString();
    // The style document the host was loaded from is left as it was.
    EXPECT_FALSE(FileText(GetStyleFilePath(window->MakeStyle.StyleFile)).contains(QStringLiteral("键")));
}

TEST_F(EditMode, AClickInTheOutlineOrRefreshGivesTheKeyboardBackToTheDocument)
{
    OpenBidFile();
    EditAt(0, 0);
    QTreeView* outline = window->treebookedit();
    window->activateWindow();
    ASSERT_TRUE(test::Await([&] { return window->isActiveWindow(); }));
    outline->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), outline);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), outline->viewport()->mapToGlobal(QPointF(5, 5)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(outline->viewport(), &release);
    EXPECT_EQ(QApplication::focusWidget(), &Editor());
    // "刷新" does the same from the edit strip, the document as it was.
    outline->setFocus();
    Click("butActiveold");
    EXPECT_EQ(QApplication::focusWidget(), &Editor());
    EXPECT_TRUE(HostText().startsWith(kLetter));
}

TEST_F(EditMode, TheZoomButtonShowsTheZoomDialogOverTheShownDocument)
{
    OpenBidFile();
    Select(OutlineDocument(0));
    QString shown;
    answers.dialogs.push_back([&](QWidget* dialog) {
        shown = dialog->windowTitle();
        dialog->close();
    });
    Click("showbilibut");
    EXPECT_EQ(shown, "显示比例");
}

// Real documents: a bid file of five corpus documents is browsed one by one,
// one of them edited and saved; every other document's file stays as it was.
TEST_F(EditMode, RealDocumentsBrowsedAndOneEditedLeaveTheOthersUntouched)
{
    if (!test::HasCorpus())
        GTEST_SKIP() << test::NoCorpus();
    const QDir corpus = test::Corpus();
    const QStringList names = corpus.entryList({QStringLiteral("*.docx")}, QDir::Files, QDir::Name).mid(0, 5);
    ASSERT_EQ(names.size(), 5) << "the corpus holds too few documents";
    TTreeNode* book = AddBidFile(QStringLiteral("实际标书"));
    QStringList files;
    for (const QString& name : names) {
        TTreeNode* node = AddDocument(book, name, {});
        files << DocumentFile(node);
        QDir().mkpath(QFileInfo(files.back()).absolutePath());
        ASSERT_TRUE(QFile::copy(corpus.filePath(name), files.back()));
    }
    ASSERT_TRUE(Library().SaveTree());
    window->OpenBookInEditTree(book);
    TTreeNode* outlineBook = window->OutlineCommands().OutlineBook();
    ASSERT_EQ(outlineBook->Count(), 5);
    QList<QByteArray> hashes;
    for (const QString& file : files)
        hashes << FileHash(file);

    for (int i = 0; i < 5; ++i) {
        Select(outlineBook->Item(i));
        EXPECT_GE(window->CurDocContent.Id(), 0) << names[i].toStdString();
        EXPECT_FALSE(Editor().document()->toPlainText().trimmed().isEmpty()) << names[i].toStdString();
        EXPECT_FALSE(Modified()) << names[i].toStdString();
    }
    const int edited = 2;
    Select(outlineBook->Item(edited));
    Click("btnEditdoc");
    Editor().Select(0, 0);
    TypeKeys(Editor(), QStringLiteral("修改标记"));
    Click("spbsaveole");
    EXPECT_FALSE(Modified());
    Click("spbcloseole");
    for (int i = 0; i < 5; ++i) {
        if (i == edited)
            EXPECT_TRUE(FileText(files[i]).startsWith(QStringLiteral("修改标记"))) << names[i].toStdString();
        else
            EXPECT_EQ(FileHash(files[i]), hashes[i]) << names[i].toStdString();
    }
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
}

}  // namespace
}  // namespace praxel
