// The editing view over an engine document: what it shows at which engine position, and
// edits made through it as they reach the saved .docx.

#include "support/DocxFixture.h"
#include "foundation/Kxautomation.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/model/Bookmarks.h"
#include "wordproc/model/ControlCharacters.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Formatting.h"
#include "wordproc/model/ListNumbering.h"
#include "wordproc/model/Styles.h"
#include "wordproc/model/Protection.h"
#include "wordproc/view/DocumentEditor.h"
#include "wordproc/view/DocumentView.h"
#include "wordproc/view/PageView.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <sstream>

namespace praxel::wordproc::view {
namespace {

using test::Para;

// Style "1" is a heading that is numbered through list 1, is followed by style "a" and is bold at
// 16 points (w:sz counts half points). Tests rely on each of these: the label before a heading,
// the style after Enter and the renumbering.
const std::string kStyles =
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"a\"/>"
    "<w:next w:val=\"a\"/><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr><w:outlineLvl w:val=\"0\"/></w:pPr>"
    "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";

// Gives the first heading the label "第一章" with a space behind it, the second "第二章". The label
// belongs to the view only: it takes no position in the engine's text.
const std::string kNumbering =
    "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
    "<w:numFmt w:val=\"chineseCounting\"/><w:lvlText w:val=\"第%1章\"/><w:suff w:val=\"space\"/></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";

// Adds a part the main part refers to.
void AddPart(test::ZipEntries& entries, const std::string& name, const std::string& xml, const std::string& type)
{
    // Without a relationship from the main part the new part would lie in the package unread, so
    // the loop finds the main part's relationships and adds one.
    for (auto& [entryName, bytes] : entries) {
        if (entryName == "word/_rels/document.xml.rels") {
            // The list grows by one with each call, so its size gives every added part an id of
            // its own. The target is relative to the word folder, hence the first five characters,
            // "word/", are cut off; the name must begin with them.
            const std::string relationship = "<Relationship Id=\"rIdView" + std::to_string(entries.size()) +
                                             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
                                             type + "\" Target=\"" + name.substr(5) + "\"/>";
            // The relationship must stand inside the root element, so it goes in just before the
            // closing tag.
            bytes.insert(bytes.rfind("</Relationships>"), relationship);
        }
    }
    // Appended only after the loop, because growing the list may move its entries while the loop
    // still holds references to them.
    entries.emplace_back(name, xml);
}

std::string WordPart(const std::string& root, const std::string& inner)
{
    // Declares the w prefix on the root, so the inner XML can use it without a declaration of its
    // own.
    return "<w:" + root + " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + inner +
           "</w:" + root + ">";
}

std::string Field(const std::string& code, const std::string& result)
{
    // Begin mark, code, separator, result and end mark, each in a run. In the engine's text each
    // mark takes one position, so Field("PAGE", "7") is 8 long: 1 + 4 + 1 + 1 + 1.
    return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" + code +
           "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + result +
           "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// Holds one open document with its editor, and the copy read back after saving. The editor is
// declared last and so destroyed first, while the document and the folder it came from still
// exist.
class EditorTest : public ::testing::Test {
protected:
    // Opens a document of body (with the styles and numbering above) and settings.
    DocumentEditor& Open(const std::string& body, const std::string& settings = {})
    {
        test::ZipEntries entries = test::DocxEntries(body, kStyles);
        AddPart(entries, "word/numbering.xml", WordPart("numbering", kNumbering), "numbering");
        if (!settings.empty())
            AddPart(entries, "word/settings.xml", WordPart("settings", settings), "settings");
        path_ = test::WriteDocx(folder_.path(), "in.docx", entries);
        document_ = model::Document::Open(path_);
        // A second Open in the same test replaces document and editor, so a reference got from the
        // first call must not be used any longer. Tests that open in a loop take a new reference
        // each time.
        editor_ = std::make_unique<DocumentEditor>(document_);
        editor_->resize(800, 600);
        return *editor_;
    }

    // Saves, opens the saved file and answers its main text.
    QString SavedText()
    {
        const QString out = folder_.filePath("out.docx");
        // Each call writes the same file again and replaces saved_, which tests go on to examine.
        // What they check there has been through the file and not only through memory.
        document_->SaveAs(out);
        saved_ = model::Document::Open(out);
        return saved_->Main().Text(0, saved_->Main().Length());
    }

    // The view's text as a fresh view of the same document shows it.
    QString FreshViewText()
    {
        // A view built in one go from the engine's present state is the standard: an editor that
        // brought only some paragraphs up to date must show the same text.
        DocumentEditor fresh(document_);
        return fresh.document()->toPlainText();
    }

    // The view's whole text document (text, formats, tables) as a fresh view shows it.
    QString FreshViewHtml()
    {
        // The HTML carries character formats and tables as well, so it catches a paragraph redrawn
        // with the right text but the wrong look, which the plain text would hide.
        DocumentEditor fresh(document_);
        return fresh.document()->toHtml();
    }

    // The saved main text's run (w:r) whose text is text, as XML; empty when none is.
    std::string SavedRun(const QString& text)
    {
        SavedText();
        const std::string wanted = text.toStdString();
        // The elements are found by local name, so the query needs no namespace binding. Only the
        // first match is given, and the run's first w:t must equal the text entirely: text split
        // over two runs is not found, which lets a test check that runs were joined.
        for (pugi::xpath_node found : saved_->Main().Root().select_nodes("//*[local-name()='r']")) {
            if (found.node().child("w:t").text().as_string() != wanted)
                continue;
            std::ostringstream out;
            // Raw output has no indentation or line breaks, so callers can search it for
            // neighbouring elements as one string.
            found.node().print(out, "", pugi::format_raw);
            return out.str();
        }
        return {};
    }

    model::Story& Main() { return document_->Main(); }

    QTemporaryDir folder_;
    QString path_;
    std::shared_ptr<model::Document> document_;
    // Empty until SavedText has run; a test that reads it has to save first.
    std::shared_ptr<model::Document> saved_;
    std::unique_ptr<DocumentEditor> editor_;
};

TEST_F(EditorTest, EveryVisibleEnginePositionShowsItsCharacter)
{
    DocumentEditor& editor = Open(Para("第一章", "1") + Para("前文") + "<w:p><w:r><w:t>页</w:t></w:r>" +
                                  Field("PAGE", "7") + "<w:r><w:t>尾</w:t></w:r></w:p>" +
                                  test::Table({{"甲", "乙"}, {"丙", "丁"}}) + Para("后文"));
    model::Story& story = Main();
    const QString engine = story.Text(0, story.Length());
    const QString shown = editor.document()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("第一章 第一章"))) << shown.toStdString();  // label, then the text
    EXPECT_FALSE(shown.contains(QStringLiteral("PAGE")));                                  // codes are hidden
    int checked = 0;
    // Asks for every position in turn and skips those whose character the view does not show as
    // such: the marks of paragraphs, cells and rows, the field marks and the field's code.
    for (int position = 0; position < story.Length(); ++position) {
        const QChar character = engine.at(position);
        if (character == '\r' || character == '\a' || character.unicode() < 32)
            continue;
        const QString code = story.Text(0, position);
        // Up to this position more fields have begun than have reached their separator, so the
        // position lies in a code. In "页" and the field behind it, "P" has one begin and no
        // separator before it and is skipped, while the result "7" has one of each and is checked.
        if (code.count(QChar(model::control::kFieldBegin)) > code.count(QChar(model::control::kFieldSeparator)))
            continue;  // inside a field code
        editor.Select(position, position);
        EXPECT_EQ(editor.document()->characterAt(editor.textCursor().position()), character) << position;
        const QChar before = position > 0 ? engine.at(position - 1) : QChar('\r');
        // 19, 20 and 21 are the field's begin, separator and end marks. Here "7" stands behind a
        // separator and "尾" behind an end mark; their characters are still compared above, only
        // the way back from caret to position is not.
        if (before.unicode() >= 19 && before.unicode() <= 21)
            continue;  // the caret there stands before the hidden field characters
        EXPECT_EQ(editor.Caret(), position);
        ++checked;
    }
    // Keeps the loop from passing because it skipped too much: 12 positions get this far, all the
    // visible characters but "7" and "尾".
    EXPECT_GT(checked, 10);
}

TEST_F(EditorTest, TypedTextAndFormattingReachTheSavedFile)
{
    DocumentEditor& editor = Open(Para("开头") + Para("结尾"));
    editor.Select(2, 2);
    ASSERT_TRUE(editor.TypeText(QStringLiteral("中文abc")));
    EXPECT_FALSE(document_->Saved());
    // The typed text lies at 2-7, so 2-4 is "中文" alone. The bold must split the run just typed and
    // leave "abc" plain.
    editor.Select(2, 4);
    ASSERT_TRUE(editor.SetBold(true));
    editor.Select(0, 0);
    ASSERT_TRUE(editor.Enter());
    EXPECT_EQ(SavedText(), QStringLiteral("\r开头中文abc\r结尾\r"));
    const std::string xml = [&] {
        std::ostringstream out;
        saved_->Main().Root().print(out, "", pugi::format_raw);
        return out.str();
    }();
    // Both the plain bold and the one for complex scripts are written, and the text starts
    // directly behind the run's properties. The match ends within the text, so it does not depend
    // on where the run stops.
    EXPECT_NE(xml.find("<w:b w:val=\"1\"/><w:bCs w:val=\"1\"/></w:rPr><w:t xml:space=\"preserve\">中文"), std::string::npos)
        << xml;
    EXPECT_EQ(editor.document()->toPlainText(), FreshViewText());
}

TEST_F(EditorTest, BookmarkCommentAndFieldNextToTheEditSurvive)
{
    DocumentEditor& editor = Open("<w:p><w:r><w:t>前</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"标记\"/>"
                                  "<w:r><w:t>书签</w:t></w:r><w:bookmarkEnd w:id=\"1\"/><w:commentRangeStart w:id=\"4\"/>"
                                  "<w:r><w:t>批注</w:t></w:r><w:commentRangeEnd w:id=\"4\"/>"
                                  "<w:r><w:commentReference w:id=\"4\"/></w:r>" + Field("PAGE", "3") + "<w:r><w:t>后</w:t></w:r></w:p>");
    // Typing in front moves the bookmark and the comment by one position, so the checks below test
    // that their markers moved along with the text they enclose.
    editor.Select(0, 0);
    ASSERT_TRUE(editor.TypeText(QStringLiteral("加")));
    // Behind the field's result: the caret stands after the field.
    const int afterField = Main().Length() - 2;
    // Counted from the end, the paragraph mark is the last position and "后" the one before, so
    // this is directly behind the field's end mark. The position then needs no count of the hidden
    // characters of the comment and the field.
    editor.Select(afterField, afterField);
    ASSERT_TRUE(editor.TypeText(QStringLiteral("字")));
    SavedText();
    const auto bookmark = saved_->Main().FindBookmark(QStringLiteral("标记"));
    ASSERT_TRUE(bookmark);
    // The text is read through the bookmark's own span, so it fails if the bookmark had taken in
    // the character typed before it or lost one of its own.
    EXPECT_EQ(saved_->Main().Text(bookmark->start, bookmark->end), QStringLiteral("书签"));
    std::ostringstream out;
    saved_->Main().Root().print(out, "", pugi::format_raw);
    for (const char* kept : {"commentRangeStart", "commentRangeEnd", "commentReference", "PAGE"})
        EXPECT_NE(out.str().find(kept), std::string::npos) << kept;
    // The new character must follow the end mark. Had it been put before the mark it would belong
    // to the field's result, and the next update of the field would wipe it out.
    EXPECT_TRUE(saved_->Main().Text(0, saved_->Main().Length()).endsWith(QString(QChar(model::control::kFieldEnd)) + QStringLiteral("字后\r")));
}

TEST_F(EditorTest, ReadOnlyDocumentRefusesEditsOutsideItsEditableRange)
{
    DocumentEditor& editor =
        Open("<w:p><w:r><w:t>固定</w:t></w:r><w:permStart w:id=\"9\" w:edGrp=\"everyone\"/><w:r><w:t>可改</w:t></w:r>"
             "<w:permEnd w:id=\"9\"/></w:p>" + Para("也固定"),
             "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\"/>");
    // The editable range is 2-4, "可改". The first paragraph's mark at 4 and everything else is
    // fixed.
    ASSERT_EQ(editor.EditableSpans().size(), 1u);
    editor.Select(1, 1);
    EXPECT_FALSE(editor.TypeText(QStringLiteral("x")));
    EXPECT_FALSE(editor.LastRefusal().isEmpty());
    editor.Select(6, 6);
    EXPECT_FALSE(editor.Backspace());  // the mark before the second paragraph
    // From 1 to 3 the selection takes one fixed character and one editable one. The whole cut is
    // refused; the editable half is not removed on its own.
    editor.Select(1, 3);
    EXPECT_FALSE(editor.CutSelection());
    QMimeData text;
    text.setText(QStringLiteral("贴"));
    EXPECT_FALSE(editor.PasteMimeData(text));
    // Four refused edits must leave no trace: the document still counts as saved, and the next
    // line shows its text as it was.
    EXPECT_TRUE(document_->Saved());
    EXPECT_EQ(Main().Text(0, Main().Length()), QStringLiteral("固定可改\r也固定\r"));

    editor.Select(4, 4);  // the end of the editable range
    EXPECT_TRUE(editor.TypeText(QStringLiteral("好")));
    EXPECT_EQ(SavedText(), QStringLiteral("固定可改好\r也固定\r"));
    // The range's end moves from 4 to 5, so what was typed at its border is inside it and can be
    // edited further.
    EXPECT_EQ(editor.EditableSpans().front().end, 5);
}

// A rebuild (a resize of a view fitting the page width, a change from elsewhere) draws the
// shading of the editable ranges anew over the new text, never over the text it replaced.
TEST_F(EditorTest, RebuildingAgainShadesTheEditableRangesOfTheNewText)
{
    DocumentEditor& editor =
        Open("<w:p><w:r><w:t>固定</w:t></w:r><w:permStart w:id=\"9\" w:edGrp=\"everyone\"/><w:r><w:t>可改</w:t></w:r>"
             "<w:permEnd w:id=\"9\"/></w:p>",
             "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\"/>");
    // Rebuilt twice, with another width in between, so shading left over from the first rebuild
    // would show up in the second.
    editor.Rebuild();
    editor.SetFitWidth(true);
    editor.Rebuild();
    // There is one editable range, so more than one selection would mean that those of an earlier
    // build were kept beside the new one.
    ASSERT_EQ(editor.extraSelections().size(), 1);
    // A cursor stays tied to the text document it was made for. One left from before the rebuild
    // would still carry a document, but not the one the editor shows.
    EXPECT_EQ(editor.extraSelections().front().cursor.document(), editor.document());
    EXPECT_EQ(editor.extraSelections().front().cursor.selectedText(), QStringLiteral("可改"));
}

// An input method's pre-edit stands at the caret in the view until it is committed; only
// the commit reaches the document, as one undo step.
TEST_F(EditorTest, PreeditShowsAtTheCaretAndTheCommitIsOneStep)
{
    DocumentEditor& editor = Open(Para("正文"));
    editor.Select(1, 1);
    // Sent as an event, the way an input method delivers it, so the editor's own event handling is
    // tested and not a method called in its place.
    QInputMethodEvent preedit(QStringLiteral("toubiao"), {});
    QApplication::sendEvent(&editor, &preedit);
    const QTextBlock block = editor.textCursor().block();
    // The text layout keeps pre-edit text apart from the block's text, so neither the view's
    // positions nor the engine's move while the word is being composed.
    EXPECT_EQ(block.layout()->preeditAreaText(), QStringLiteral("toubiao"));
    EXPECT_EQ(block.layout()->preeditAreaPosition(), editor.textCursor().position() - block.position());
    EXPECT_EQ(Main().Text(0, Main().Length()), QStringLiteral("正文\r"));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("投标"));
    QApplication::sendEvent(&editor, &commit);
    // The commit replaces the pre-edit: "投标" goes in at position 1, and none of the letters shown
    // meanwhile is left in the text.
    EXPECT_EQ(Main().Text(0, Main().Length()), QStringLiteral("正投标文\r"));
    EXPECT_TRUE(editor.textCursor().block().layout()->preeditAreaText().isEmpty());
    ASSERT_TRUE(editor.UndoStep());
    EXPECT_EQ(Main().Text(0, Main().Length()), QStringLiteral("正文\r"));
    // The caret goes back where the word was committed, not past the restored text's end; a
    // redo puts it after the word again.
    EXPECT_EQ(editor.Caret(), 1);
    ASSERT_TRUE(editor.RedoStep());
    // The word went in at 1 and is two characters long, so the caret behind it stands at 3.
    EXPECT_EQ(editor.Caret(), 3);
}

TEST_F(EditorTest, EnterAtTheEndOfAHeadingGivesTheNextStyleAndRenumbers)
{
    DocumentEditor& editor = Open(Para("总则", "1") + Para("正文") + Para("附则", "1"));
    // Position 2 is behind "总则", before its mark. Only at the end of a paragraph does the style's
    // w:next apply, which names "a" in kStyles.
    editor.Select(2, 2);
    ASSERT_TRUE(editor.Enter());
    EXPECT_EQ(editor.ParagraphAtCaret().styleId, "a");
    editor.Select(0, 0);
    // Splitting at the very start leaves an empty heading in front that takes "第一章". "总则" becomes
    // the second and "附则" the third, although the edit did not touch that paragraph: the view has
    // to renew labels beyond the place edited.
    ASSERT_TRUE(editor.Enter());  // a new first paragraph, a heading too: the others count on
    const QString shown = editor.document()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("第二章 总则"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("第三章 附则"))) << shown.toStdString();
    EXPECT_EQ(shown, FreshViewText());
}

TEST_F(EditorTest, BackspaceAndDeleteJoinParagraphsButKeepCellMarks)
{
    DocumentEditor& editor = Open(Para("一") + Para("二") + test::Table({{"甲", "乙"}}) + Para("三"));
    // The start of the second paragraph, so Backspace removes the mark at 1 and joins the two.
    // After that the first cell is at 3, its mark at 4 and the second cell at 5, which the
    // positions below count on.
    editor.Select(2, 2);
    ASSERT_TRUE(editor.Backspace());
    EXPECT_EQ(Main().Text(0, 3), QStringLiteral("一二\r"));
    editor.Select(5, 5);  // the start of the second cell
    EXPECT_FALSE(editor.Backspace());
    // Here the caret is before the paragraph's own mark. Deleting it would run the paragraph into
    // the table, so it is refused, just as removing the cell mark before the second cell is.
    editor.Select(2, 2);  // the paragraph before the table
    EXPECT_FALSE(editor.DeleteForward());
    editor.Select(3, 6);  // across the first cell's end
    EXPECT_EQ(editor.Selection(), std::make_pair(3, 6));
    ASSERT_TRUE(editor.DeleteSelection());
    // Of the selected "甲", cell mark and "乙" only the two characters go. The three marks left are
    // the two cells' and the row's, so the table keeps its shape.
    EXPECT_EQ(Main().Text(0, Main().Length()), QStringLiteral("一二\r\a\a\a三\r"));
    EXPECT_EQ(editor.document()->toPlainText(), FreshViewText());
}

TEST_F(EditorTest, PastingKeepsStylesFromTheEngineAndFormattingFromOtherPrograms)
{
    DocumentEditor& editor = Open(Para("标题", "1") + Para("正文"));
    // The selection takes in the paragraph mark, and with it the paragraph's style. This is what
    // lets the pasted text arrive as a heading.
    editor.Select(0, 3);  // the heading with its mark
    std::unique_ptr<QMimeData> copy(editor.SelectionMimeData());
    editor.Select(Main().Length() - 1, Main().Length() - 1);
    ASSERT_TRUE(editor.Enter());
    ASSERT_TRUE(editor.PasteMimeData(*copy));
    // The pasted heading brings its own mark, so the empty paragraph made by Enter remains behind
    // it as the last one.
    EXPECT_EQ(Main().Text(0, Main().Length()), QStringLiteral("标题\r正文\r标题\r\r"));
    EXPECT_EQ(model::ParagraphStyle(Main(), document_->GetStyles(), Main().Unit(2).node), "1");

    QMimeData html;
    html.setHtml(QStringLiteral("<p>普通<b>加粗</b></p>"));
    editor.Select(3, 3);
    ASSERT_TRUE(editor.PasteMimeData(html));
    // A single HTML paragraph goes into the line without a mark of its own: its four characters
    // stand directly before "正" in the same paragraph.
    EXPECT_EQ(Main().Text(3, 8), QStringLiteral("普通加粗正"));
    std::ostringstream out;
    Main().Unit(1).node.print(out, "", pugi::format_raw);
    EXPECT_NE(out.str().find("<w:b w:val=\"1\"/>"), std::string::npos) << out.str();
    EXPECT_EQ(editor.document()->toPlainText(), FreshViewText());
}

TEST_F(EditorTest, UndoAndRedoGoAcrossAParagraphSplit)
{
    DocumentEditor& editor = Open(Para("第一段文字") + Para("第二段"));
    editor.Select(2, 2);
    ASSERT_TRUE(editor.Enter());
    // The split and the typing are two steps. The first undo below takes back only the character,
    // the second joins the paragraphs.
    ASSERT_TRUE(editor.TypeText(QStringLiteral("新")));
    EXPECT_EQ(Main().Text(0, Main().Length()), QStringLiteral("第一\r新段文字\r第二段\r"));
    ASSERT_TRUE(editor.UndoStep());  // the typing
    ASSERT_TRUE(editor.UndoStep());  // the split
    EXPECT_EQ(Main().Text(0, Main().Length()), QStringLiteral("第一段文字\r第二段\r"));
    EXPECT_EQ(editor.document()->toPlainText(), FreshViewText());
    // Both steps are undone and opening a document records none, so there is nothing further to
    // take back.
    EXPECT_FALSE(editor.UndoStep());
    // Redoes the split alone. The typed character stays undone, which the text without "新" shows.
    ASSERT_TRUE(editor.RedoStep());
    EXPECT_EQ(Main().Text(0, Main().Length()), QStringLiteral("第一\r段文字\r第二段\r"));
    EXPECT_EQ(editor.document()->toPlainText(), FreshViewText());
    // The view goes on editing the restored text at the engine's positions.
    editor.Select(3, 3);
    // The caret at 3 is the start of the second paragraph that the redo made again. Typing there
    // fails to match if the view's map of positions still belongs to the joined text.
    ASSERT_TRUE(editor.TypeText(QStringLiteral("又")));
    EXPECT_EQ(SavedText(), QStringLiteral("第一\r又段文字\r第二段\r"));
}

TEST_F(EditorTest, FormattingWithNothingSelectedGoesToTheTextTypedNext)
{
    DocumentEditor& editor = Open(Para("开头结尾"));
    editor.Select(2, 2);
    ASSERT_TRUE(editor.SetBold(true));
    // Added to the bold already held, not put in its place: the run checked below must have both.
    // 16 points are written as 32 half points.
    ASSERT_TRUE(editor.SetFontSize(16));
    EXPECT_TRUE(document_->Saved());  // nothing is typed yet
    ASSERT_TRUE(editor.TypeText(QStringLiteral("中")));
    ASSERT_TRUE(editor.TypeText(QStringLiteral("间")));  // typing on continues the run
    // Held formatting goes when the caret moves away before anything is typed.
    editor.Select(1, 1);
    // The italic is asked for at 1 and the caret then leaves for 0 without typing, so the
    // character typed there must come out plain.
    ASSERT_TRUE(editor.SetItalic(true));
    editor.Select(0, 0);
    ASSERT_TRUE(editor.TypeText(QStringLiteral("起")));

    EXPECT_EQ(SavedText(), QStringLiteral("起开头中间结尾\r"));
    // What was typed with the held formatting is one run; plain runs side by side are joined.
    const std::string run = SavedRun(QStringLiteral("中间"));
    EXPECT_NE(run.find("<w:b w:val=\"1\"/>"), std::string::npos) << run;
    EXPECT_NE(run.find("<w:sz w:val=\"32\"/>"), std::string::npos) << run;
    // A run is found only if its text matches entirely, so finding "起开头" shows that the typed
    // character was joined to the run behind it. The missing w:rPr shows that it took no
    // formatting along.
    for (const QString& plain : {QStringLiteral("起开头"), QStringLiteral("结尾")}) {
        const std::string run = SavedRun(plain);
        EXPECT_FALSE(run.empty()) << plain.toStdString();
        EXPECT_EQ(run.find("<w:rPr>"), std::string::npos) << run;
    }
    EXPECT_EQ(editor.document()->toHtml(), FreshViewHtml());
    // Typing with the held formatting is one step to undo.
    ASSERT_TRUE(editor.UndoStep());
    // Three undos for three typed texts. Bold and size went in with the first of them and need no
    // undo of their own; otherwise the text would not be back after the third.
    ASSERT_TRUE(editor.UndoStep());
    ASSERT_TRUE(editor.UndoStep());
    EXPECT_EQ(Main().Text(0, Main().Length()), QStringLiteral("开头结尾\r"));
}

TEST_F(EditorTest, UndoAndRedoShowOnlyWhatTheyChangedAsAFreshViewWould)
{
    struct Case {
        const char* name;
        std::function<void(DocumentEditor&)> edit;
        bool inPlace;  // the view's text document is kept, only the changed paragraphs rebuilt
    };
    // Positions in the document opened below: the first heading from 0, "甲段文字" 4-8 with its mark
    // at 8, "乙段文字" from 9, the heading "附则" from 14, then the table. Selecting 4-9 takes a whole
    // paragraph with its mark, and 3-8 starts on the heading's mark.
    const std::vector<Case> cases = {
        {"typing", [](DocumentEditor& editor) { editor.Select(4, 4); editor.TypeText(QStringLiteral("插入")); }, true},
        {"a paragraph split", [](DocumentEditor& editor) { editor.Select(5, 5); editor.Enter(); }, true},
        {"a join across paragraphs",
         [](DocumentEditor& editor) { editor.Select(4, 9); editor.DeleteSelection(); }, true},
        {"bold", [](DocumentEditor& editor) { editor.Select(3, 8); editor.SetBold(true); }, true},
        {"a heading's style, which renumbers the others",
         [](DocumentEditor& editor) { editor.Select(4, 4); editor.SetParagraphStyle("1"); }, true},
        {"a paste of paragraphs",
         [](DocumentEditor& editor) {
             QMimeData text;
             text.setText(QStringLiteral("一\n二\n三"));
             editor.Select(8, 8);
             editor.PasteMimeData(text);
         },
         true},
        {"a cell's text",
         [](DocumentEditor& editor) {
             // Units are paragraphs and row ends in order, so after the four paragraphs, unit 4 is
             // the first cell and unit 5 the second, "乙".
             const int cell = editor.EngineDocument().Main().UnitStart(5);
             editor.Select(cell, cell);
             editor.TypeText(QStringLiteral("格"));
         },
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        DocumentEditor& editor = Open(Para("第一章", "1") + Para("甲段文字") + Para("乙段文字") + Para("附则", "1") +
                                      test::Table({{"甲", "乙"}}) + Para("尾"));
        const QString before = editor.document()->toHtml();
        test.edit(editor);
        // The edits do not report whether they worked, so this makes sure that one took place
        // before its undo is judged.
        ASSERT_FALSE(document_->Saved());
        const QString after = editor.document()->toHtml();
        // Taken after the edit and before the undo. The same pointer at the end shows that neither
        // undo nor redo replaced the text document, and so a caller's link to it stays valid.
        const QTextDocument* shown = editor.document();
        ASSERT_TRUE(editor.UndoStep());
        EXPECT_EQ(editor.document()->toHtml(), before);
        // Equal to the view before the edit is not enough, as both could be wrong in the same way.
        // The fresh view ties the result to what the engine holds.
        EXPECT_EQ(editor.document()->toHtml(), FreshViewHtml());
        ASSERT_TRUE(editor.RedoStep());
        EXPECT_EQ(editor.document()->toHtml(), after);
        EXPECT_EQ(editor.document()->toHtml(), FreshViewHtml());
        if (test.inPlace) {
            EXPECT_EQ(editor.document(), shown);
        }
    }
}

TEST_F(EditorTest, PageViewShowsTheLayoutItIsGivenOrSaysWhyItIsEmpty)
{
    Open(Para("正文"));
    PageView pages;
    // No PDF maker has been set yet, so there is nothing to lay the pages out with, and the
    // message must say so.
    pages.Refresh(*document_, 1);
    EXPECT_TRUE(pages.Message().contains(QStringLiteral("LibreOffice")));

    QString laidOut;
    // Stands in for the layout program: reads the first two characters of the document it is
    // handed and writes a PDF of two pages. The text is kept in a variable outside, which the test
    // reads only after the signal that the refresh is done.
    pages.SetPdfMaker([&laidOut](const QString& docx, const QString& pdf) {
        laidOut = model::Document::Open(docx)->Main().Text(0, 2);
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("1"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("2"));
    });
    QSignalSpy refreshed(&pages, &PageView::Refreshed);
    pages.Refresh(*document_, 2);
    // The pages arrive through the event loop, so the test has to wait for the signal; reading the
    // page count right after Refresh would be too early.
    ASSERT_TRUE(refreshed.wait(10000));
    EXPECT_EQ(pages.PageCount(), 2);
    EXPECT_EQ(laidOut, QStringLiteral("正文"));
    EXPECT_TRUE(pages.Message().isEmpty());

    // A maker reports failure by throwing. The exception's text must reach the view's message, and
    // the signal must still come, or whoever waits for the refresh would wait for ever.
    pages.SetPdfMaker([](const QString&, const QString&) { throw std::runtime_error("排版程序没有响应"); });
    pages.Refresh(*document_, 1);
    ASSERT_TRUE(refreshed.wait(10000));
    EXPECT_TRUE(pages.Message().contains(QStringLiteral("排版程序没有响应")));
    EXPECT_TRUE(document_->Saved());  // laying out changes nothing of the document
}

// A PDF of one page per text, each page showing its text.
void WritePages(const QString& path, const QStringList& texts)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 12));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // A PDF writer starts with its first page open, so a new page is begun only before the
        // second text and those after it. The painter is destroyed before the writer, which
        // finishes the file.
        if (i > 0)
            writer.newPage();
        painter.drawText(300, 600, texts[i]);
    }
}

TEST_F(EditorTest, PageViewShowsTheFirstPagesAtTheCaretWhileTheRestAreLaidOut)
{
    // Ten paragraphs with no page break recorded (the estimate puts all on page 1); the
    // layout puts each on a page of its own.
    QStringList texts;
    std::string body;
    for (int i = 1; i <= 10; ++i) {
        texts << QStringLiteral("第%1段：投标人应提供技术方案").arg(i);
        body += Para(texts.back().toStdString());
    }
    Open(body);
    // DocumentView makes an editor of its own over the same document, so the fixture's editor is
    // dropped first and only one view follows the document.
    editor_.reset();
    DocumentView view(document_);
    // Units count from 0, so unit 6 is the seventh paragraph, and two characters on the caret
    // stands behind "第7".
    const int caret = document_->Main().UnitStart(6) + 2;  // in the seventh paragraph
    view.Editor().Select(caret, caret);
    // The estimate says page 1 while the layout will say 7, so the page numbers checked later can
    // only come from the layout.
    ASSERT_EQ(view.Editor().PageOfCaret(), 1);

    // Holds the maker back between the first pages and the whole, so the checks on the
    // half-finished state cannot be overtaken by the end of the layout.
    std::promise<void> rest;
    std::shared_future<void> restMayCome = rest.get_future().share();
    QString marked;
    view.Pages().SetPdfMaker(SteppedPdfMaker([&](const LayoutJob& job) {
        // The copy marks the caret's paragraph for the layout.
        const std::shared_ptr<model::Document> copy = model::Document::Open(job.docx);
        // Looked up in the copy under the name the job gives. Three characters from the mark's
        // start are enough to tell the paragraph: "第7段".
        if (const std::optional<model::BookmarkSpan> mark = copy->Main().FindBookmark(job.mark))
            marked = copy->Main().Text(mark->start, mark->start + 3);
        // Writes the pages of paragraphs 7 to 9 only. The view is then told of ten pages in all,
        // so it can show the full count and page 7 as the current one with just three pages at
        // hand.
        WritePages(job.firstPdf, texts.mid(6, 3));
        job.firstWritten({7, 9, 10, 7});
        restMayCome.wait();
        WritePages(job.pdf, texts);
    }));
    QSignalSpy first(&view.Pages(), &PageView::FirstPagesShown);
    QSignalSpy all(&view.Pages(), &PageView::Refreshed);
    view.ShowPages(true);
    ASSERT_TRUE(first.wait(10000));
    EXPECT_EQ(marked, QStringLiteral("第7段"));
    // Both hold at once: pages are on show and the work goes on. A view that counted as done here
    // would not fetch the rest.
    EXPECT_TRUE(view.Pages().Busy());
    EXPECT_TRUE(view.Pages().ShowsFirstPagesOnly());
    EXPECT_EQ(view.Pages().PageCount(), 10);
    EXPECT_EQ(view.Pages().CurrentPage(), 7);
    EXPECT_TRUE(view.StatusText().contains(QStringLiteral("共 10 页"))) << view.StatusText().toStdString();

    rest.set_value();
    ASSERT_TRUE(all.wait(10000));
    EXPECT_FALSE(view.Pages().ShowsFirstPagesOnly());
    EXPECT_EQ(view.Pages().PageCount(), 10);
    // The caret's page is the same before and after the whole layout arrives, so the reader is not
    // moved when the first pages are replaced.
    EXPECT_EQ(view.Pages().CurrentPage(), 7);
    // Every paragraph's page from the layout, and the status line's with it.
    for (size_t unit = 0; unit < 10; ++unit)
        EXPECT_EQ(view.Pages().LaidOutPage(unit), static_cast<int>(unit) + 1) << unit;
    EXPECT_TRUE(view.StatusText().startsWith(QStringLiteral("第 7 页，共 10 页 "))) << view.StatusText().toStdString();
    // Moving the caret to the third paragraph changes the page in the status line at once, from
    // the pages already laid out and without another layout.
    view.Editor().Select(document_->Main().UnitStart(2), document_->Main().UnitStart(2));
    EXPECT_TRUE(view.StatusText().startsWith(QStringLiteral("第 3 页，共 10 页 "))) << view.StatusText().toStdString();
    EXPECT_TRUE(document_->Saved());  // the mark was in the copy only
    EXPECT_FALSE(document_->Main().FindBookmark(QStringLiteral("_PraxelCaret")));
}

TEST_F(EditorTest, TheViewFollowsChangesMadeThroughTheEngineByItself)
{
    Open(Para("正文第一段") + Para("正文第二段"));
    editor_.reset();
    DocumentView view(document_);
    DocumentEditor& editor = view.Editor();
    // Kept to compare by address: an editor that built its view again would show another text
    // document.
    const QTextDocument* built = editor.document();
    // The view's own edits are shown where they are made: the view is not built again.
    editor.Select(0, 0);
    ASSERT_TRUE(editor.TypeText(QStringLiteral("甲")));
    // Lets waiting events run, so that a rebuild put off until then would happen before the
    // pointers are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.document(), built);

    // Changes through the engine, many at a time: shown once they are done.
    const AutomationValue engine = automation::DocumentObjectOf(document_);
    engine.Get("Content").Put("Text", AutomationValue(QStringLiteral("替换后的内容")));
    engine.CallWith("Range", 0, 0).Put("Text", AutomationValue(QStringLiteral("新")));
    // The engine already holds the new text but the view still shows the old, because it catches
    // up from the event loop. Two changes in a row are thus shown by one update.
    EXPECT_FALSE(editor.document()->toPlainText().contains(QStringLiteral("替换后")));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.document()->toPlainText(), FreshViewText());
    EXPECT_TRUE(editor.document()->toPlainText().startsWith(QStringLiteral("新替换后的内容")));

    // Protection set through the engine is enforced at once by whoever asks the view to catch up.
    engine.CallWith("Protect", model::protection::kReadOnly);
    // No events are run here. Whoever needs the view up to date at this moment asks for it, and
    // the protection holds before the next key is pressed.
    view.FollowDocument();
    EXPECT_EQ(editor.Protection(), model::ProtectionKind::ReadOnly);
    editor.Select(0, 0);
    EXPECT_FALSE(editor.TypeText(QStringLiteral("乙")));
    EXPECT_FALSE(editor.LastRefusal().isEmpty());
}

// Styles based on themselves, or on a chain that loops back into itself (A on B, B on C,
// C on B), of every kind: each reader of the chains ends, taking every style of the loop
// once.
TEST(StyleChainTest, ChainsThatLoopEndEveryReader)
{
    // Builds one style with its name equal to its id. The formatting is passed in by the caller,
    // so each loop below can carry it in just one chosen style.
    const auto style = [](const char* type, const std::string& id, const std::string& basedOn, const std::string& own) {
        return std::string("<w:style w:type=\"") + type + "\" w:styleId=\"" + id + "\"><w:name w:val=\"" + id +
               "\"/><w:basedOn w:val=\"" + basedOn + "\"/>" + own + "</w:style>";
    };
    // In each loop the formatting sits where it is reached only by following the chain: paragraph
    // style A has the 14 points (28 half points) from C by way of B, and the table style's border
    // is likewise two steps away from TA.
    const std::string styles =
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/></w:style>" +
        style("paragraph", "Self", "Self", "<w:rPr><w:b/></w:rPr>") + style("paragraph", "A", "B", "") +
        style("paragraph", "B", "C", "") + style("paragraph", "C", "B", "<w:rPr><w:sz w:val=\"28\"/></w:rPr>") +
        style("character", "CharA", "CharB", "") + style("character", "CharB", "CharA", "<w:rPr><w:i/></w:rPr>") +
        style("table", "TA", "TB", "") + style("table", "TB", "TC", "") +
        style("table", "TC", "TB",
              "<w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"8\" w:color=\"000000\"/></w:tblBorders></w:tblPr>");
    const std::string body =
        Para("甲", "A") + Para("乙", "Self") +
        "<w:p><w:r><w:rPr><w:rStyle w:val=\"CharA\"/></w:rPr><w:t>丙</w:t></w:r></w:p>"
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"TA\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>"
        "<w:tr><w:tc>" + Para("丁") + "</w:tc></w:tr></w:tbl>" + Para("");
    QTemporaryDir folder;
    const QString path = test::WriteDocx(folder.path(), "loops.docx", test::DocxEntries(body, styles));
    auto document = model::Document::Open(path);

    model::Styles& chains = document->GetStyles();
    // None of these chains has an outline level, so the search goes through the whole chain
    // without a find. This is the case that would run for ever if the loop were not noticed.
    for (const char* id : {"Self", "A", "CharA", "TA"})
        EXPECT_FALSE(chains.OutlineLevel(id)) << id;
    // A, B and C once each, then C leads back to B and the chain ends. A style based on itself
    // gives a chain of one.
    EXPECT_EQ(chains.BasedOnChain("A").size(), 3u);
    EXPECT_EQ(chains.BasedOnChain("Self").size(), 1u);

    model::Story& main = document->Main();
    model::FormatResolver formats(document->GetPackage(), document->MainPartName());
    const model::ParagraphLook first = formats.Paragraph(main.Names(), main.Unit(0).node);
    EXPECT_EQ(first.mark.size, 14.0);  // from C, at the loop's end
    EXPECT_TRUE(formats.Paragraph(main.Names(), main.Unit(1).node).mark.bold);

    // The same chains are read through the automation objects, on a document opened anew from the
    // file. Range 0-1 is "甲" in style A, 2-3 is "乙" in Self.
    const AutomationValue opened = automation::OpenDocument(path);
    EXPECT_EQ(opened.CallWith("Range", 0, 1).Get("Font").Get("Size").ToDouble(), 14.0);
    EXPECT_TRUE(opened.CallWith("Range", 2, 3).Get("Font").Get("Bold").ToBool());

    // Building the view resolves the character and table styles as well, so this line returning at
    // all is most of the test. The cell's text shows that the table was built.
    DocumentEditor editor(document);
    EXPECT_TRUE(editor.document()->toPlainText().contains(QStringLiteral("丁")));
}

TEST(ListNumberingTest, NumbersInTheDocumentsFormats)
{
    // The cases sit where a format changes its pattern: letters repeat after Z, so 28 is 26 + 2
    // and gives "BB"; a gap in the tens is written as zero, 105 as "一百零五"; a closing zero is left
    // out, 110 as "壹佰壹拾"; decimalZero fills up to two digits.
    const std::vector<std::tuple<int, std::string, QString>> cases = {
        {3, "decimal", "3"},          {4, "lowerRoman", "iv"},     {28, "upperLetter", "BB"},
        {11, "chineseCounting", "十一"}, {20, "chineseCounting", "二十"}, {105, "chineseCountingThousand", "一百零五"},
        {3, "ideographTraditional", "丙"}, {2, "decimalEnclosedCircle", "②"}, {12, "decimalFullWidth", "１２"},
        {7, "decimalZero", "07"},     {115, "chineseCounting", "一百一十五"},
        // The legal forms of headings such as 第壹篇: every ten written out, 壹拾 not 拾.
        {1, "chineseLegalSimplified", "壹"}, {10, "chineseLegalSimplified", "壹拾"},
        {23, "chineseLegalSimplified", "贰拾叁"}, {105, "chineseLegalSimplified", "壹佰零伍"},
        {110, "chineseLegalSimplified", "壹佰壹拾"}, {3, "ideographLegalTraditional", "參"},
        {16, "ideographLegalTraditional", "壹拾陸"}};
    for (const auto& [number, format, expected] : cases)
        EXPECT_EQ(model::ListNumbering::FormatNumber(number, format), expected) << format << ' ' << number;
}

// A strict document names its relationship types and its namespace under purl.oclc.org: its
// numbering and styles are found all the same, so the tender's "一、" and its headings show.
TEST(ListNumberingTest, StrictDocumentsFindTheirNumberingAndStyles)
{
    test::ZipEntries entries = test::DocxEntries(
        "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"6\"/></w:numPr></w:pPr><w:r><w:t>资格</w:t></w:r></w:p>" +
            Para("招标", "1"),
        kStyles);
    // Adds a second list beside the headings' own. The first paragraph uses list 6 and the heading
    // list 1, so each starts at one for itself.
    AddPart(entries, "word/numbering.xml",
            WordPart("numbering", "<w:abstractNum w:abstractNumId=\"6\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                                  "<w:numFmt w:val=\"japaneseCounting\"/><w:lvlText w:val=\"%1、\"/></w:lvl></w:abstractNum>"
                                  "<w:num w:numId=\"6\"><w:abstractNumId w:val=\"6\"/></w:num>" + kNumbering),
            "numbering");
    const auto replaceAll = [](std::string& text, const std::string& from, const std::string& to) {
        // Goes on behind the text just put in, so a replacement is never searched again and the
        // loop ends even where the new text contains the old.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    // Runs after AddPart, so the relationship it wrote is turned into the strict form too. The
    // second replacement changes only the front part of the relationship types, and the ending
    // that names the kind stays.
    for (auto& [name, bytes] : entries) {
        replaceAll(bytes, "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                   "http://purl.oclc.org/ooxml/wordprocessingml/main");
        replaceAll(bytes, "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                   "http://purl.oclc.org/ooxml/officeDocument/relationships");
    }
    QTemporaryDir folder;
    auto document = model::Document::Open(test::WriteDocx(folder.path(), "strict.docx", entries));

    // Found only if the styles part was reached through its strict relationship and read in the
    // strict namespace. The result 0 is the top outline level from kStyles, not a sign for none.
    EXPECT_EQ(document->GetStyles().OutlineLevel("1"), 0);
    model::FormatResolver formats(document->GetPackage(), document->MainPartName());
    model::ListNumbering numbering(document->GetPackage(), document->MainPartName());
    const std::vector<QString> labels = model::StoryListLabels(document->Main(), formats, numbering);
    // The labels are read by index below, so too short a list has to stop the test here.
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0], QStringLiteral("一、"));
    // The label comes without the space that the numbering asks for behind it; that space is added
    // when the view shows the heading.
    EXPECT_EQ(labels[1], QStringLiteral("第一章"));
}

}  // namespace
}  // namespace praxel::wordproc::view

int main(int argc, char** argv)
{
    // The tests make widgets, and Qt needs the application object before the first of them, so
    // this program has its own main. Qt takes the arguments it knows out of argv first and leaves
    // the others to the test library.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
