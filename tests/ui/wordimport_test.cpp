// The Word import: the split of a document's paragraphs into titles and
// documents, on a bare tree; and the three commands on a real personal
// library, with each imported document compared with its stretch of the
// source, a cancel and failures part way, and whole files put into the
// outline's documents.

#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "support/Testservices.h"
#include "support/Wordimporttest.h"
#include "ui/Wordsplit.h"
#include "word/Olecontainer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>

namespace praxel {
namespace {

using test::HeadingStyles;
using test::Outline;
using test::ReadRuns;
using test::Runs;
using test::ThreeLevels;
using test::WordImport;

// ---- the split, on a tree without widgets ----

struct SplitCase {
    const char* what;
    std::vector<TSourceParagraph> paragraphs;
    std::string shape;
};

TEST(WordSplit, PlacesTitlesByLevelAndDocumentsBetweenThem)
{
    // Paragraph i spans [10 i, 10 i + 10); body text has no text of its own here.
    const auto p = [](int index, int level, const char* text = "") {
        return TSourceParagraph{level, index * 10, index * 10 + 10, QString::fromUtf8(text)};
    };
    const std::string long160(160, 'x');
    for (const SplitCase& c : std::vector<SplitCase>{
             {"no heading: one document", {p(0, 10), p(1, 10)}, "B 4(D0-20 8)"},
             {"levels 1, 3, 2 nest under the level-1 title in their order",
              {p(0, 1, "一"), p(1, 10), p(2, 3, "三"), p(3, 2, "二"), p(4, 10)},
              "B 4(一 13(D10-20 8,三 14,二 14(D40-50 8)))"},
             {"body text before the first heading goes under the start node",
              {p(0, 10), p(1, 1, "一")}, "B 4(D0-10 8,一 13)"},
             {"two headings side by side make no empty document", {p(0, 1, "一"), p(1, 1, "二")}, "B 4(一 13,二 13)"},
             {"a level that could not be read (0) or another value is body text",
              {p(0, 0, "零"), p(1, 11, "十一"), p(2, 10)}, "B 4(D0-30 8)"},
             {"a deeper heading after a shallower one goes back up",
              {p(0, 2, "二"), p(1, 3, "三"), p(2, 1, "一"), p(3, 10)}, "B 4(二 13(三 14),一 13(D30-40 8))"},
             {"heading text is trimmed and cut", {p(0, 1, " \t标题\r")}, "B 4(标题 13)"},
         }) {
        TTreeNodes nodes;
        TTreeNode* book = nodes.Add("B");
        book->SetImages(BidFileImage, BidFileSelected);
        TWordSplit split(nodes, book);
        const auto name = [](const TSplitStretch& stretch) {
            if (stretch)
                stretch.node->SetText(QStringLiteral("D%1-%2").arg(stretch.start).arg(stretch.end));
        };
        for (const TSourceParagraph& paragraph : c.paragraphs)
            name(split.Paragraph(paragraph));
        name(split.Finish());
        EXPECT_EQ(Outline(nodes), c.shape) << c.what;
    }

    TTreeNodes nodes;
    TWordSplit split(nodes, nodes.Add("T"));
    split.Paragraph({1, 0, 200, QString::fromStdString(" " + long160)});
    EXPECT_EQ(nodes.GetFirstNode()->Item(0)->Text().toStdString(), long160.substr(0, 150));
}

TEST(WordImportMessage, NamesEachOutcome)
{
    using O = TImportResult::TOutcome;
    const TImportResult done{O::Done, "/a/一.docx", true, 0, {}, true};
    const TImportResult cancelled{O::Cancelled, "/a/二.docx", true, 0, {}, true};
    const TImportResult unreadable{O::Failed, "/a/坏.docx", false, 0, "文件无法打开"};
    const TImportResult partWay{O::Failed, "/a/三.docx", true, 12, "文档无法保存到文档库", true};
    const TImportResult cancelledAtOnce{O::Cancelled, "/a/四.docx", true, 0, {}};
    EXPECT_EQ(ImportMessage({done, done}), "文档导入完成！");
    EXPECT_EQ(ImportMessage({done, cancelled}), "文档导入已取消！\n已导入的内容已保留。");
    EXPECT_EQ(ImportMessage({done, unreadable, partWay}),
              "文档导入出错！\n“坏.docx”：文件无法打开\n“三.docx”（第12段）：文档无法保存到文档库\n已导入的内容已保留。");
    // Nothing was stored: nothing is said to be kept.
    EXPECT_EQ(ImportMessage({unreadable}), "文档导入出错！\n“坏.docx”：文件无法打开");
    EXPECT_EQ(ImportMessage({cancelledAtOnce}), "文档导入已取消！");
}

TEST_F(WordImport, ByHeadingsMakesTitlesAndDocumentsEqualToTheirStretches)
{
    TTreeNode* book = OpenNewBook();
    chosen = {Write(ThreeLevels(), "plan.docx.v2.docx")};
    QGuiApplication::clipboard()->setText("用户复制的内容");
    window->Action("popminputwordbookedit")->trigger();
    EXPECT_FALSE(chosenMultiple);
    EXPECT_EQ(answers.texts, QStringList({"文档导入完成！"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "用户复制的内容");

    // Only the final extension leaves the name, not the same letters earlier in it.
    const Runs source = ReadRuns(chosen[0], true);
    ASSERT_EQ(source.headings, std::vector<std::string>({"第一章 总则", "1.1 范围", "1.1.1 细则", "第二章 技术", "2.1 方案"}));
    const std::vector<TTreeNode*> documents = Documents(book);
    ASSERT_EQ(documents.size(), 5u);
    // The stretch between the two chapters' headings is empty: no document for it.
    const std::vector<size_t> stretchOf = {0, 1, 2, 3, 5};
    for (size_t i = 0; i < documents.size(); ++i) {
        const QString file = DocumentFile(documents[i]);
        EXPECT_EQ(ReadRuns(file, false).stretches[0], source.stretches[stretchOf[i]]) << "document " << i;
    }
    // The table and the picture came along.
    bool picture = false;
    for (const auto& [name, bytes] : test::ReadZip(DocumentFile(documents[2])))
        picture = picture || name.rfind("word/media/", 0) == 0;
    EXPECT_TRUE(picture);
    bool table = false;
    for (const auto& [name, bytes] : test::ReadZip(DocumentFile(documents[1])))
        table = table || (name == "word/document.xml" && bytes.find("<w:tbl>") != std::string::npos);
    EXPECT_TRUE(table);

    EXPECT_EQ(window->SelectedNode(window->treebookedit()), book);
    // Copied back into the file tree and written to its file.
    const std::string shown = test::Shape(window->BookNodes());
    const std::string expected =
        "个人文档 0(plan.docx.v2 4(D 8,第一章 总则 13(D 8,1.1 范围 14(D 8,1.1.1 细则 15(D 8))),第二章 技术 13(2.1 方案 14(D 8))))";
    EXPECT_EQ(Titles(window->BookNodes()), expected);
    EXPECT_EQ(SavedShape(), shown);
}

TEST_F(WordImport, SeveralFilesBecomeBidFilesAndADamagedOneIsNamedAndSkipped)
{
    test::RichDocx plain;
    plain.styles = HeadingStyles();
    plain.body = test::Para("概述", "1") + test::Para("概述正文");
    const QString first = Write(plain, "甲.docx");
    const QString damaged = home.Path("乙.docx");
    QFile bad(damaged);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("PK\x03\x04 not a document");
    bad.close();
    const QString third = Write(plain, "丙.docx");

    window->SelectNode(window->treebook(), Root());
    chosen = {first, damaged, third};
    window->Action("popmInputWord")->trigger();
    EXPECT_TRUE(chosenMultiple);
    ASSERT_FALSE(answers.texts.isEmpty());
    EXPECT_EQ(answers.texts.last(), "文档导入出错！\n“乙.docx”：文件无法打开\n已导入的内容已保留。");
    // The engine's own reason was told when the file would not open.
    EXPECT_TRUE(test::TestServices().Texts().join('\n').contains(damaged));
    // The folder ends expanded and selected, the new bid files collapsed.
    EXPECT_EQ(window->SelectedNode(window->treebook()), Root());
    EXPECT_TRUE(Root()->Expanded());
    EXPECT_FALSE(Root()->Item(0)->Expanded());
    const std::string shown = test::Shape(window->BookNodes());
    EXPECT_EQ(Titles(window->BookNodes()), "个人文档 0(甲 4(概述 13(D 8)),丙 4(概述 13(D 8)))");
    EXPECT_EQ(SavedShape(), shown);
}

TEST_F(WordImport, ACancelKeepsWhatWasReadAndSaysSo)
{
    TTreeNode* book = OpenNewBook();
    chosen = {Write(ThreeLevels(), "计划.docx")};
    // Cancelled before the fourth paragraph: the first chapter's heading and
    // the body text after it have been read.
    test::TestServices().progress.cancelAtPoll = 4;
    window->Action("popminputwordbookedit")->trigger();
    EXPECT_EQ(answers.texts, QStringList({"文档导入已取消！\n已导入的内容已保留。"}));
    EXPECT_EQ(test::TestServices().progress.steps, 3);
    EXPECT_TRUE(test::TestServices().progress.cancelVisible);
    ASSERT_EQ(book->Count(), 2);
    const std::vector<TTreeNode*> documents = Documents(book);
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(ReadRuns(DocumentFile(documents[1]), false).stretches[0],
              std::vector<std::string>({" w:color=FF0000|总则", " w:i|正文"}));
    EXPECT_EQ(Titles(window->EditNodes()), "编辑 1(计划 4(D 8,第一章 总则 13(D 8)))");
}

TEST_F(WordImport, AFailurePartWayNamesTheParagraphAndKeepsTheTitlesMade)
{
    TTreeNode* book = OpenNewBook();
    chosen = {Write(ThreeLevels(), "计划.docx")};
    // Without a start document no new document can be made.
    for (const char* file : {"style/startdot2007.docx", "style/style1.docx"})
        QFile::remove(home.Path(file));
    ASSERT_FALSE(QFileInfo::exists(window->MakeStyle.GetStartDocFile()));
    window->Action("popminputwordbookedit")->trigger();
    // The body text before the first heading could not be stored when the
    // heading (paragraph 2) was read.
    EXPECT_EQ(answers.texts, QStringList({"文档导入出错！\n“计划.docx”（第2段）：无法新建文档\n已导入的内容已保留。"}));
    EXPECT_EQ(Outline(window->EditNodes()), "编辑 1(计划 4(第一章 总则 13))");
    EXPECT_EQ(book->Text(), "计划");
}

TEST_F(WordImport, AWholeFileGoesOnlyIntoTheDocumentBeingEdited)
{
    TTreeNode* book = OpenNewBook();
    test::RichDocx inserted;
    inserted.body = test::Para("插入的内容");
    chosen = {Write(inserted, "插入.docx")};

    // Another node gets a new document from the outline's command; a title
    // below level nine gets none, and then nothing goes into the document the
    // host shows.
    TTreeNode* deep = window->EditNodes().AddChild(book, "深层标题");
    deep->SetImages(DeepTitleImage, DeepTitleImage);
    window->SelectNode(window->treebookedit(), deep);
    const QString before = window->oleBookdoc().OleObject().Get("Content").Get("Text").ToText();
    window->Action("popminputdocedit")->trigger();
    EXPECT_EQ(answers.texts, QStringList({"未能新建文档，文件没有导入！"}));
    EXPECT_EQ(deep->Count(), 0);
    EXPECT_EQ(window->oleBookdoc().OleObject().Get("Content").Get("Text").ToText(), before);

    // A document shown for viewing takes nothing.
    TTreeNode* document = window->EditNodes().AddChild(book, "已有文档");
    document->SetImages(DocumentImage, DocumentSelected);
    window->SelectNode(window->treebookedit(), document);
    answers.texts.clear();
    window->Action("popminputdocedit")->trigger();
    EXPECT_EQ(answers.texts, QStringList({"请先编辑该文档，再导入！"}));

    // The document being edited takes the file at its cursor, and a generated bid waiting to
    // be saved stays so (closing it still asks).
    window->CurDocContent = TDocContent(document, -1, &window->oleBookdoc(), window->BookDbc.get());
    window->blEditing = true;
    window->BookMaker.State = 1;
    answers.texts.clear();
    window->Action("popminputdocedit")->trigger();
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
    const QString text = window->oleBookdoc().OleObject().Get("Content").Get("Text").ToText();
    EXPECT_TRUE(text.contains("插入的内容")) << text.toStdString();
    EXPECT_EQ(window->BookMaker.State, 1);
    window->BookMaker.State = -1;
    window->blEditing = false;
}

TEST_F(WordImport, AWholeFileIsStoredAtOnceWithTheCaretAtItsStart)
{
    TTreeNode* book = OpenNewBook();
    test::RichDocx inserted;
    inserted.body = test::Para("整篇导入的内容") + test::Para("第二段");
    chosen = {Write(inserted, "整篇.docx")};
    window->Action("popminputdocedit")->trigger();
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
    const std::vector<TTreeNode*> documents = Documents(book);
    ASSERT_EQ(documents.size(), 1u);
    // In the library before any save by the user: a program ended now keeps it.
    std::string stored;
    for (const auto& [name, bytes] : test::ReadZip(DocumentFile(documents[0])))
        if (name == "word/document.xml")
            stored = bytes;
    EXPECT_NE(stored.find("整篇导入的内容"), std::string::npos);
    const AutomationValue selection = window->oleBookdoc().OleObject().Get("Application").Get("Selection");
    EXPECT_EQ(selection.Get("Start").ToInt(), 0);
    EXPECT_EQ(selection.Get("End").ToInt(), 0);
    window->EndEditDoc();
}

}  // namespace
}  // namespace praxel
