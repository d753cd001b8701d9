// The generation engine on the real engine and host, without page layout: titles, stored
// documents with their replacement items and styles, headers, footers, sections and page
// numbers, and what a run tells the user when it is stopped or meets a missing document.

#include "support/Testservices.h"
#include "support/Generation.h"

#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "word/Wordconstants.h"

#include <QFile>

using namespace praxel;
using namespace praxel::test;

namespace {

// Word's built-in style names differ in case between programs and files ("heading 1", "Heading
// 1"), so case must not decide a test.
bool SameStyle(const QString& style, const char* name)
{
    return style.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Returns the first paragraph whose whole text matches, in document order, so a contents entry
// wins over the heading it lists. The pointer goes into the caller's vector, which must therefore
// be a named variable that outlives it. Null means not found; the tests assert on it before they
// look at the style.
const SavedParagraph* Find(const std::vector<SavedParagraph>& paragraphs, const QString& text)
{
    for (const SavedParagraph& paragraph : paragraphs)
        if (paragraph.text == text)
            return &paragraph;
    return nullptr;
}

// The heading (not the contents entry) of that text.
const SavedParagraph* FindHeading(const std::vector<SavedParagraph>& paragraphs, const QString& text)
{
    // With contents in the bid, the entry has the same text as the heading and stands before it.
    // The style name tells the two apart.
    for (const SavedParagraph& paragraph : paragraphs)
        if (paragraph.text == text && paragraph.style.startsWith(QStringLiteral("heading"), Qt::CaseInsensitive))
            return &paragraph;
    return nullptr;
}

// A document that brings a table of contents of its own, as tenders often do.
std::string OwnContents(const std::string& entry)
{
    // The field begins in the first paragraph and ends in the second, with the entry as its result
    // in between. The instruction is in w:instrText, which the reading helpers leave out of a
    // paragraph's text, so the first paragraph can be found by the entry alone.
    return "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> TOC \\o "
           "\"1-3\" \\h \\z \\u </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" +
           entry + "</w:t></w:r></w:p><w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

// A paragraph that ends a section of its own.
std::string SectionEnd(const std::string& text)
{
    // Section properties inside a paragraph close the section that this paragraph still belongs
    // to; what follows is in the next one. They name no header, footer or numbering start, so any
    // of these found later came from the generation.
    return "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr><w:r><w:t>" + text +
           "</w:t></w:r></w:p>";
}

class MakeBookTest : public GenerationTest {
protected:
    // Contents are off unless a test asks for them, since their page numbers need the page layout
    // that these tests do without.
    MakeBookTest() { style_.blmulu = false; }

    // The steps of a run as MakeBook takes them, without the contents' page numbers (which
    // need the page layout).
    void GenerateWithoutLayout()
    {
        // A failed ASSERT returns from this helper only, and the calling test would go on to look
        // at a document that was never built.
        ASSERT_TRUE(maker_.Begin(style_.StyleFile, *container_));
        const auto* bid = bid_->DataAs<TIdBiaoshu>();
        // Only the direct children of the bid are visited, so tests that use this helper must not
        // nest their nodes.
        for (int i = 0; i < bid_->Count(); ++i) {
            TTreeNode* node = bid_->Item(i);
            // Everything that is not a document is taken for a title. The image index of a title
            // grows by one with each level, so 11 minus the index falls by one with each level,
            // just as the heading style ids do: -2 for level 1, -3 for level 2.
            if (node->ImageIndex() == DocumentImage)
                maker_.AddDocContent(&library_, *container_, node->DataAs<Tiddoc>(), bid, &style_);
            else
                maker_.AddTitle(*container_, node->Text().trimmed(), static_cast<int16_t>(11 - node->ImageIndex()));
        }
        // The contents must be in place before the numbering is set, because the section in which
        // numbering starts again begins right behind them.
        maker_.SetHeadersFooters(&style_, *container_);
        maker_.AddTableOfContents(&style_, *container_);
        maker_.SetSectionNumbering(&style_, *container_);
        maker_.Finish(*container_);
    }
};

// Covers the highest and the lowest heading level and the trimming of titles: the first is entered
// with spaces around it and must arrive without them. The documents use the default body style,
// hence "Body Text" for their paragraphs.
TEST_F(MakeBookTest, TitlesBecomeHeadingsOfTheirLevelAndDocumentsFollowThem)
{
    AddTitle(QStringLiteral("  第一章 总则 "), 1);
    AddDocument(QStringLiteral("总则"), Para("本章说明投标的一般要求。"));
    AddTitle(QStringLiteral("第九级标题"), 9);
    AddDocument(QStringLiteral("细则"), Para("细则正文。"));

    const TMakeBookReport& report = Generate();
    EXPECT_TRUE(report.Complete()) << report.Text().toStdString();
    EXPECT_EQ(report.Text(), QStringLiteral("制作完成！"));
    // State is 0 while a run is going on and 1 once it has ended, whether it completed or was
    // stopped.
    EXPECT_EQ(maker_.State, 1);

    std::vector<SavedParagraph> paragraphs = Paragraphs();
    std::vector<QString> texts;
    // Empty paragraphs are left out, so the comparison is about the order of the texts and not
    // about spacing between the inserted parts.
    for (const SavedParagraph& paragraph : paragraphs)
        if (!paragraph.text.isEmpty())
            texts.push_back(paragraph.text);
    EXPECT_EQ(texts, (std::vector<QString>{"第一章 总则", "本章说明投标的一般要求。", "第九级标题", "细则正文。"}));
    ASSERT_TRUE(Find(paragraphs, "第一章 总则"));
    EXPECT_TRUE(SameStyle(Find(paragraphs, "第一章 总则")->style, "heading 1"));
    ASSERT_TRUE(Find(paragraphs, "第九级标题"));
    EXPECT_TRUE(SameStyle(Find(paragraphs, "第九级标题")->style, "heading 9"));
    EXPECT_TRUE(SameStyle(Find(paragraphs, "细则正文。")->style, "Body Text"));
}

// The two ids are the settings under test, with 0 for "leave the style alone". The names are what
// the saved document must show; tableStyle is not compared when withTable is false.
struct StyleCase {
    int32_t body;
    int32_t table;
    bool withTable;
    const char* bodyStyle;   // what a paragraph outside the table ends in
    const char* tableStyle;  // what a paragraph inside the table ends in
};

class ContentStyle : public MakeBookTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(ContentStyle, BodyAndTableStylesFollowTheSettings)
{
    const StyleCase& c = GetParam();
    style_.ZwStyle = c.body;
    style_.TableStyle = c.table;
    // The table stands between two paragraphs, so the text before it and the text behind it are
    // both checked. A reset that stopped at the table would leave the closing paragraph in its old
    // style.
    AddDocument(QStringLiteral("技术方案"),
                Para("正文段落") + (c.withTable ? Table({{"表内甲", "表内乙"}}) : std::string()) + Para("结尾段落"));
    ASSERT_TRUE(Generate().Complete());

    const std::vector<SavedParagraph> paragraphs = Paragraphs();
    for (const char* text : {"正文段落", "结尾段落"}) {
        ASSERT_TRUE(Find(paragraphs, text)) << text;
        EXPECT_TRUE(SameStyle(Find(paragraphs, text)->style, c.bodyStyle)) << text << ": " << Find(paragraphs, text)->style.toStdString();
    }
    if (!c.withTable)
        return;
    ASSERT_TRUE(Find(paragraphs, "表内甲"));
    EXPECT_TRUE(Find(paragraphs, "表内甲")->inTable);
    EXPECT_TRUE(SameStyle(Find(paragraphs, "表内甲")->style, c.tableStyle)) << Find(paragraphs, "表内甲")->style.toStdString();
}

// Read the ids as -67 for "Body Text" and -91 for "Plain Text". With 0 for both, the paragraphs
// stay "Normal", the style they came with.
INSTANTIATE_TEST_SUITE_P(
    Settings, ContentStyle,
    ::testing::Values(
        // Tables keep their style: only the paragraphs outside them become body text.
        StyleCase{-67, 0, true, "Body Text", "Normal"},
        // No table: the whole range is reset.
        StyleCase{-67, 0, false, "Body Text", ""},
        // Everything becomes body text, then the tables plain text.
        StyleCase{-67, -91, true, "Body Text", "Plain Text"},
        StyleCase{0, 0, true, "Normal", "Normal"},
        StyleCase{0, -91, true, "Normal", "Plain Text"}));

TEST_F(MakeBookTest, ReplacementBookmarksTakeTheValuesOfTheItemFile)
{
    // One item has a value, one is present but empty, and the bidder's name is missing from the
    // file altogether. The three bookmarks of the first document meet these three cases in that
    // order.
    WriteItems({{QStringLiteral("项目名称"), QStringLiteral("滨江大桥工程")}, {QStringLiteral("工期"), QString()}});
    AddDocument(QStringLiteral("投标函"), BookmarkedPara("本项目为", "项目名称", "某某项目") +
                                            BookmarkedPara("工期为", "工期", "180日历天") +
                                            BookmarkedPara("投标人：", "投标人", "某某公司"));
    // A second document with the same item shows that replacement is done for each inserted
    // document and not just once per run.
    AddDocument(QStringLiteral("承诺书"), BookmarkedPara("我方承诺完成", "项目名称", "某某项目"));
    ASSERT_TRUE(Generate().Complete());

    const std::vector<SavedParagraph> paragraphs = Paragraphs();
    EXPECT_TRUE(Find(paragraphs, "本项目为滨江大桥工程"));
    EXPECT_TRUE(Find(paragraphs, "我方承诺完成滨江大桥工程"));
    // An empty value, or an item the file lacks, leaves the text as it was.
    EXPECT_TRUE(Find(paragraphs, "工期为180日历天"));
    EXPECT_TRUE(Find(paragraphs, "投标人：某某公司"));
}

// Joining documents can leave paragraphs behind that hold no text but still carry a heading style
// or a list number, which would show up as blank contents entries or stray numbers. The nodes are
// arranged so that different kinds of content meet at each join.
TEST_F(MakeBookTest, NoEmptyHeadingOrNumberedParagraphBetweenInsertedDocuments)
{
    // Documents that keep their own styles bring their headings and list numbers along.
    style_.SetZwKeepStyle(true);
    style_.SetTableKeepStyle(true);
    const std::string numbered = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
                                 "<w:r><w:t>第一项</w:t></w:r></w:p>";
    AddTitle(QStringLiteral("第一章"), 1);
    // Ends in an empty paragraph with heading style, directly before the next document; it must
    // not survive as an empty heading.
    AddDocument(QStringLiteral("甲"), Para("甲的正文") + Para("甲的小节", "1") + Para("", "1"));
    // Ends in a numbered paragraph, so the title that follows must not take over its number.
    AddDocument(QStringLiteral("乙"), Para("乙的正文") + numbered);
    AddTitle(QStringLiteral("第二章"), 1);
    // The missing document adds nothing, so the document that consists of a table alone comes next
    // after the title.
    AddMissingDocument(QStringLiteral("丙"));
    AddDocument(QStringLiteral("丁"), Table({{"丁表"}}));
    AddTitle(QStringLiteral("第三章"), 1);
    AddDocument(QStringLiteral("戊"), Para("戊的正文", "1"));
    AddTitle(QStringLiteral("第四章"), 1);
    // The result is not asserted because the missing document keeps the report from being
    // complete.
    Generate();

    const std::vector<SavedParagraph> paragraphs = Paragraphs();
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        SCOPED_TRACE(i);
        // Empty paragraphs are allowed as such, as long as they are neither headings nor numbered.
        if (paragraphs[i].text.isEmpty()) {
            EXPECT_FALSE(paragraphs[i].style.startsWith(QStringLiteral("heading"), Qt::CaseInsensitive))
                << paragraphs[i].style.toStdString();
            EXPECT_FALSE(paragraphs[i].numbered);
        }
    }
    for (const char* title : {"第一章", "第二章", "第三章", "第四章"}) {
        // Find compares the whole text, so a title joined to the paragraph before it would not be
        // found at all.
        ASSERT_TRUE(Find(paragraphs, title)) << title << " ran on from the paragraph before it";
        EXPECT_TRUE(SameStyle(Find(paragraphs, title)->style, "heading 1")) << title;
        EXPECT_FALSE(Find(paragraphs, title)->numbered) << title;
    }
    EXPECT_TRUE(Find(paragraphs, "第一项"));
}

TEST_F(MakeBookTest, HeadersAndFootersOfEverySectionAreLinkedToTheFirst)
{
    style_.blYemei = true;
    style_.YemeiText = QStringLiteral("滨江大桥工程投标文件");
    style_.blYejiao = true;
    style_.YejiaoText = QStringLiteral("某某建设集团");
    // Numbering is to run through here, which is why the loop below expects no section to restart.
    style_.blYemaStartofmuluend = false;
    AddDocument(QStringLiteral("商务部分"), SectionEnd("商务") + Para("技术"));
    GenerateWithoutLayout();

    const std::vector<SavedSection> sections = Sections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_TRUE(sections[0].ownFooter);
    // A linked section has no footer reference of its own in the saved file. Sections() reports
    // the footer such a section shows, so the text checks in the loop hold for the second section
    // as well, although it owns nothing.
    EXPECT_TRUE(sections[0].ownHeader);
    EXPECT_FALSE(sections[1].ownFooter) << "later sections show the first one's footer";
    EXPECT_FALSE(sections[1].ownHeader);
    for (const SavedSection& section : sections) {
        EXPECT_TRUE(section.footerText.startsWith(QStringLiteral("某某建设集团")));
        EXPECT_TRUE(section.footerHasPageNumber);
        EXPECT_FALSE(section.restarts);
    }
}

// Two breaks make three sections. The first is added behind the bid's contents; the second comes
// with the inserted document. Only the section after the first break starts numbering again, and
// the third carries on from it with the same footer.
TEST_F(MakeBookTest, PageNumbersRestartBehindTheBidsOwnContents)
{
    style_.blmulu = true;
    AddTitle(QStringLiteral("第一章 投标函"), 1);
    AddDocument(QStringLiteral("投标函"), SectionEnd("投标函正文") + Para("附录"));
    // The tender's own contents, further on, never take the place of the bid's.
    AddTitle(QStringLiteral("第二章 招标文件"), 1);
    AddDocument(QStringLiteral("招标文件"), OwnContents("他们的目录") + Para("招标文件正文"));
    GenerateWithoutLayout();

    const std::vector<SavedParagraph> paragraphs = Paragraphs();
    ASSERT_TRUE(Find(paragraphs, "目      录"));
    EXPECT_EQ(Find(paragraphs, "目      录")->section, 1);
    ASSERT_TRUE(FindHeading(paragraphs, "第一章 投标函"));
    EXPECT_EQ(FindHeading(paragraphs, "第一章 投标函")->section, 2) << "the break goes right behind the bid's contents";
    EXPECT_EQ(Find(paragraphs, "第一章 投标函")->section, 1) << "its contents entry";
    ASSERT_TRUE(Find(paragraphs, "他们的目录"));
    EXPECT_EQ(Find(paragraphs, "他们的目录")->section, 3);

    const std::vector<SavedSection> sections = Sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_FALSE(sections[0].restarts);
    EXPECT_TRUE(sections[1].restarts);
    EXPECT_TRUE(sections[1].ownFooter);
    EXPECT_TRUE(sections[1].footerHasPageNumber);
    EXPECT_EQ(sections[1].footerAlignment, QStringLiteral("center"));
    EXPECT_FALSE(sections[2].restarts);
    EXPECT_FALSE(sections[2].ownFooter);
}

// The inserted document has contents and a section break of its own. Were its contents taken for
// the bid's, a further break would be added behind them and there would be three sections instead
// of two.
TEST_F(MakeBookTest, WithoutTheBidsContentsNumberingNeverRestartsAtABreakADocumentBrought)
{
    style_.blmulu = false;
    AddDocument(QStringLiteral("招标文件"), OwnContents("他们的目录") + SectionEnd("第一部分") + Para("第二部分"));
    GenerateWithoutLayout();

    const std::vector<SavedSection> sections = Sections();
    ASSERT_EQ(sections.size(), 2u) << "no break is added behind their contents";
    for (const SavedSection& section : sections) {
        EXPECT_FALSE(section.restarts);
        EXPECT_TRUE(section.footerHasPageNumber);
    }
}

// A page number setting and the result in the footer. The alignment is compared only when inFooter
// is true.
struct NumberPlace {
    int32_t col;
    int32_t row;
    bool inFooter;
    const char* alignment;
};

class PageNumberPlace : public MakeBookTest, public ::testing::WithParamInterface<NumberPlace> {};

TEST_P(PageNumberPlace, FollowsColumnAndRow)
{
    style_.PagenumberptCol = GetParam().col;
    style_.PagenumberptRow = GetParam().row;
    AddDocument(QStringLiteral("正文"), Para("正文"));
    GenerateWithoutLayout();
    const std::vector<SavedSection> sections = Sections();
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].footerHasPageNumber, GetParam().inFooter);
    if (GetParam().inFooter) {
        EXPECT_EQ(sections[0].footerAlignment, QLatin1String(GetParam().alignment));
    }
}

// In column 0 the row chooses the alignment: 0 is left, 2 is right. Columns 2 and 3, with rows
// outside that range, come out centred in the footer. Column 1 leaves the footer without a number.
INSTANTIATE_TEST_SUITE_P(Settings, PageNumberPlace,
                         ::testing::Values(NumberPlace{0, 0, true, "left"}, NumberPlace{0, 2, true, "right"},
                                           NumberPlace{2, 5, true, "center"}, NumberPlace{3, 7, true, "center"},
                                           NumberPlace{1, 1, false, ""}));

TEST_F(MakeBookTest, AStoppedRunSaysWhatWasLeftOut)
{
    test::ProgressLog& windows = test::TestServices().progress;
    // Two polls let the first title and the first document through, and the third stops the run at
    // the second title. That gives two steps out of a maximum of four, one for each node. The
    // value has to be set before Generate starts.
    windows.cancelAtPoll = 3;
    style_.blYejiao = true;
    style_.YejiaoText = QStringLiteral("页脚");
    AddTitle(QStringLiteral("第一章"), 1);
    AddDocument(QStringLiteral("一"), Para("第一份"));
    AddTitle(QStringLiteral("第二章"), 1);
    AddDocument(QStringLiteral("二"), Para("第二份"));

    const TMakeBookReport& report = Generate();
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.stoppedAt, QStringLiteral("第二章"));
    EXPECT_TRUE(report.Text().contains(QStringLiteral("第二章")));
    EXPECT_NE(report.Text(), QStringLiteral("制作完成！"));
    EXPECT_EQ(windows.maximum, 4);
    EXPECT_EQ(windows.steps, 2);
    EXPECT_FALSE(windows.open);
    EXPECT_EQ(maker_.State, 1);

    const std::vector<SavedParagraph> paragraphs = Paragraphs();
    EXPECT_TRUE(Find(paragraphs, "第一份"));
    EXPECT_FALSE(Find(paragraphs, "第二章"));
    // Stopping ends the walk over the nodes only. Headers and footers are still set, so the part
    // that was made is a finished document.
    EXPECT_TRUE(Sections()[0].footerText.startsWith(QStringLiteral("页脚"))) << "the later steps still run";
}

// The bin does not merely hide what is in it: the node that follows it on the same level is left
// out as well. The report still counts as complete, since nothing failed.
TEST_F(MakeBookTest, ARecycleBinEndsTheWalk)
{
    AddDocument(QStringLiteral("投标函"), Para("投标函正文"));
    TTreeNode* bin = tree_.AddChild(bid_, QStringLiteral("回收站"));
    bin->SetImages(RecycleBinImage, RecycleBinImage);
    AddDocument(QStringLiteral("已删除"), Para("已删除的正文"), bin);
    AddDocument(QStringLiteral("其后"), Para("其后的正文"));

    EXPECT_TRUE(Generate().Complete());
    const std::vector<SavedParagraph> paragraphs = Paragraphs();
    EXPECT_TRUE(Find(paragraphs, "投标函正文"));
    EXPECT_FALSE(Find(paragraphs, "已删除的正文"));
    EXPECT_FALSE(Find(paragraphs, "其后的正文"));
}

TEST_F(MakeBookTest, MissingAndDamagedDocumentsAreListedAfterTheRun)
{
    AddDocument(QStringLiteral("投标函"), Para("投标函正文"));
    AddMissingDocument(QStringLiteral("资格证明"));
    // The node first gets a document id without a file; the bytes written below then make it a
    // file that exists but cannot be opened as a document. QFile::open creates no folders, so the
    // document folder must be there by now.
    TTreeNode* damaged = AddMissingDocument(QStringLiteral("报价表"));
    QFile file(library_.DataSource.MakeDocumentPath(damaged->DataAs<Tiddoc>()->DocId, QStringLiteral(".docx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a document");
    file.close();
    AddDocument(QStringLiteral("技术方案"), Para("技术方案正文"));
    // The fixture writes only style1.docx, so this choice adds a problem of its own.
    style_.StyleFile = QStringLiteral("style3.docx");

    const TMakeBookReport& report = Generate();
    EXPECT_TRUE(report.begun);
    EXPECT_FALSE(report.Complete());
    // Problems are listed in the order in which the run meets them: the style file at the
    // beginning, then the missing and the damaged document as they stand in the tree.
    ASSERT_EQ(report.problems.size(), 3) << report.Text().toStdString();
    EXPECT_TRUE(report.problems[0].contains(QStringLiteral("style3.docx")));
    EXPECT_TRUE(report.problems[1].contains(QStringLiteral("资格证明")));
    EXPECT_TRUE(report.problems[2].contains(QStringLiteral("报价表")));
    EXPECT_TRUE(report.Text().startsWith(QStringLiteral("制作完成，但标书不完整")));

    // The run went on past them, on the start document's styles.
    const std::vector<SavedParagraph> paragraphs = Paragraphs();
    EXPECT_TRUE(Find(paragraphs, "投标函正文"));
    EXPECT_TRUE(Find(paragraphs, "技术方案正文"));
}

TEST_F(MakeBookTest, NoRunWithoutADocumentToBuildOn)
{
    // This is the only style document the fixture makes. Without it there is neither a chosen
    // style file nor one to fall back on, so the run must end before anything is opened: the maker
    // stays idle and the container empty.
    QFile::remove(home_.Path(QStringLiteral("style/style1.docx")));
    AddDocument(QStringLiteral("投标函"), Para("投标函正文"));
    const TMakeBookReport& report = Generate();
    EXPECT_FALSE(report.begun);
    EXPECT_TRUE(maker_.IsIdle());
    EXPECT_TRUE(report.Text().startsWith(QStringLiteral("标书没有生成")));
    EXPECT_EQ(container_->State(), osEmpty);
}

// Walks through the states by hand: idle, running (0), ended (1), idle again.
TEST_F(MakeBookTest, StateFollowsTheRun)
{
    EXPECT_TRUE(maker_.IsIdle());
    EXPECT_FALSE(maker_.IsStopped(*container_));
    ASSERT_TRUE(maker_.Begin(style_.StyleFile, *container_));
    EXPECT_EQ(maker_.State, 0);
    // Setting the flag is the request to stop. After IsStopped has answered true, State must be 1.
    maker_.Stopped = true;
    EXPECT_TRUE(maker_.IsStopped(*container_));
    EXPECT_EQ(maker_.State, 1);
    // Finish leaves the document open and active for the user to go on with; only Close brings the
    // maker back to idle.
    maker_.Finish(*container_);
    EXPECT_EQ(container_->State(), osUIActive);
    maker_.Close(*container_);
    EXPECT_TRUE(maker_.IsIdle());
}

}  // namespace
