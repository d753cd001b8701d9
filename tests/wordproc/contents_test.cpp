// Tables of contents: built from the headings, kept as a TOC field of hyperlinked entries
// with PAGEREF fields whose results carry the page numbers, found again on load.

#include "support/DocxFixture.h"
#include "support/RichDocx.h"
#include "wordproc/automation/Constants.h"
#include "wordproc/automation/StructureObjects.h"
#include "wordproc/model/ControlCharacters.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Sections.h"
#include "wordproc/model/TableOfContents.h"

#include <QTemporaryDir>

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// Heading 1 as Chinese editions write it, and headings 2 to 4 by the paragraphs' own level.
std::string Heading(const std::string& text, int level)
{
    // The style with id "1" makes this a heading; the paragraph carries no outline level of its
    // own.
    if (level == 1)
        return test::Para(text, "1");
    // w:outlineLvl counts from 0, so level 2 is written as 1. No style is named, which makes these
    // headings by their outline level alone.
    return "<w:p><w:pPr><w:outlineLvl w:val=\"" + std::to_string(level - 1) + "\"/></w:pPr><w:r><w:t>" + text +
           "</w:t></w:r></w:p>";
}

// The tests act on a document through the automation objects and look at the same document's model
// or package bytes to check the result. Each test gets a fixture of its own, and with it a fresh
// folder and counter.
class ContentsTest : public ::testing::Test {
protected:
    AutomationValue Open(const std::string& body)
    {
        // The counter is shared with SaveAndReopen, so a document opened as doc1.docx is next
        // saved as saved2.docx and no file is written over.
        const std::string name = "doc" + std::to_string(++counter_) + ".docx";
        return automation::OpenDocument(
            test::WriteDocx(folder_.path(), name, test::DocxEntries(body, test::ChineseStyles())));
    }
    // Checks made on the returned document see what was written to the file and read back, not
    // what was still in memory. The caller must go on with the returned value, since the old one
    // still stands for the earlier document.
    AutomationValue SaveAndReopen(const AutomationValue& document)
    {
        const QString path = folder_.filePath(QStringLiteral("saved%1.docx").arg(++counter_));
        document.CallWith("SaveAs", path);
        return automation::OpenDocument(path);
    }
    static AutomationValue AddAtStart(const AutomationValue& document)
    {
        // The range starts out as the whole content and is narrowed to the empty range at 0, so
        // that the table is added ahead of the text rather than over it.
        const AutomationValue range = document.Get("Content");
        range.Put("Start", AutomationValue(0));
        range.Put("End", AutomationValue(0));
        return document.Get("TablesOfContents").CallWith("Add", range);
    }
    // The index counts from 0 here, while Item of the automation collection counts from 1. The
    // table is looked up anew at each call, so changes made since the last one are seen.
    static std::vector<model::TocEntry> Entries(const AutomationValue& document, size_t index = 0)
    {
        const auto model = automation::ModelOf(document);
        return model::TocEntries(*model, model::TablesOfContents(*model).at(index));
    }
    static std::string Xml(const AutomationValue& document, const std::string& part = "word/document.xml")
    {
        return automation::ModelOf(document)->GetPackage().Bytes(part);
    }

    QTemporaryDir folder_;
    int counter_ = 0;
};

}  // namespace

TEST_F(ContentsTest, EntriesComeFromHeadingsOfLevelsOneToThreeAndLinkToTheirBookmarks)
{
    // Seven paragraphs of which four become entries: the body text, the level 4 heading and the
    // heading without text must all be left out.
    AutomationValue document = Open(Heading("第一章 总则", 1) + test::Para("body") + Heading("1.1 范围", 2) +
                                    Heading("1.1.1 细则", 3) + Heading("too deep", 4) + Heading("", 2) +
                                    Heading("第二章 技术", 1));
    const AutomationValue toc = AddAtStart(document);
    EXPECT_EQ(document.Get("TablesOfContents").Get("Count").ToInt(), 1);

    document = SaveAndReopen(document);
    const std::vector<model::TocEntry> entries = Entries(document);
    const std::vector<std::pair<int, QString>> expected = {
        {1, "第一章 总则"}, {2, "1.1 范围"}, {3, "1.1.1 细则"}, {1, "第二章 技术"}};
    // Stops the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(entries.size(), expected.size());
    const std::string xml = Xml(document);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].level, expected[i].first) << i;
        EXPECT_EQ(entries[i].text, expected[i].second) << i;
        const std::string bookmark = entries[i].bookmark.toStdString();
        EXPECT_TRUE(bookmark.starts_with("_Toc")) << bookmark;
        // A link works only if both ends carry the same name: w:anchor on the entry's hyperlink
        // and w:name on the bookmark at the heading.
        EXPECT_NE(xml.find("w:anchor=\"" + bookmark + "\""), std::string::npos) << bookmark;
        EXPECT_NE(xml.find("w:name=\"" + bookmark + "\""), std::string::npos) << bookmark;
    }
    EXPECT_NE(xml.find("TOC \\o \"1-3\" \\h \\z \\u"), std::string::npos);
    const std::string styles = Xml(document, "word/styles.xml");
    for (const char* style : {"toc 1", "toc 2", "toc 3"})
        EXPECT_NE(styles.find(style), std::string::npos) << style;
    // The hidden _Toc bookmarks stay out of the document's bookmark list.
    EXPECT_EQ(document.Get("Bookmarks").Get("Count").ToInt(), 0);

    // The headings themselves are unchanged, after the table.
    const QString range = document.Get("TablesOfContents").CallWith("Item", 1).Get("Range").Get("Text").ToText();
    // The table starts at position 0, so the length of its text is also the offset at which the
    // untouched headings must begin.
    const QString all = document.Get("Content").Get("Text").ToText();
    EXPECT_TRUE(all.startsWith(range));
    EXPECT_TRUE(all.mid(range.size()).startsWith(QStringLiteral("第一章 总则\rbody\r")));
    EXPECT_THROW(document.Get("TablesOfContents").CallWith("Item", 2), AutomationError);
}

TEST_F(ContentsTest, PageNumbersFromTheLayoutAreKeptAsFieldResults)
{
    AutomationValue document = Open(Heading("Alpha", 1) + Heading("Beta", 2));
    AddAtStart(document);

    auto model = automation::ModelOf(document);
    // The numbers go to the entries in order, one for each. The second call must replace the
    // results of the first, so 1 and 12 give way to 3 and 14; a list of one number for two entries
    // is refused, and the values set before it remain.
    model::SetTocPageNumbers(*model, model::TablesOfContents(*model).front(), {QStringLiteral("1"), QStringLiteral("12")});
    model::SetTocPageNumbers(*model, model::TablesOfContents(*model).front(), {QStringLiteral("3"), QStringLiteral("14")});
    EXPECT_THROW(model::SetTocPageNumbers(*model, model::TablesOfContents(*model).front(), {QStringLiteral("1")}),
                 std::invalid_argument);
    document = SaveAndReopen(document);
    const QString text = document.Get("TablesOfContents").CallWith("Item", 1).Get("Range").Get("Text").ToText();
    // A field's result stands between its separator and its end character. Searching with both
    // around the number matches the whole result, so a 3 within 13 would not pass.
    const QString separate{QChar(model::control::kFieldSeparator)}, end{QChar(model::control::kFieldEnd)};
    EXPECT_TRUE(text.contains("Alpha\t" + QString(QChar(model::control::kFieldBegin)))) << text.toStdString();
    EXPECT_TRUE(text.contains(separate + "3" + end)) << text.toStdString();
    EXPECT_TRUE(text.contains(separate + "14" + end)) << text.toStdString();
    EXPECT_FALSE(text.contains(separate + "12" + end)) << text.toStdString();
}

TEST_F(ContentsTest, TitleAboveAndSectionBreakBehindAsTheGenerationMakesThem)
{
    const AutomationValue document = Open(Heading("Chapter", 1) + test::Para("text"));
    // The title paragraph above the table, in the Title style.
    AutomationValue range = AddAtStart(document).Get("Range");
    range.Get("ParagraphFormat").Put("FirstLineIndent", AutomationValue(0));
    // Narrows the table's range to the empty one at its start, so the title is put in front of the
    // entries and does not replace them.
    range.Put("Start", AutomationValue(0));
    range.Put("End", AutomationValue(0));
    range.Put("Text", AutomationValue(QStringLiteral("目      录")));
    // Ends the title's paragraph before the style is set; without it the title would share a
    // paragraph with the first entry, and the style would reach both.
    range.Call("InsertParagraphAfter");
    range.Put("Style", document.Get("Styles").CallWith("Item", -63));

    // The break one character before the end of the last table of contents.
    const AutomationValue tocs = document.Get("TablesOfContents");
    range = tocs.CallWith("Item", tocs.Get("Count").ToInt()).Get("Range");
    // Start has to move first. With End at 40, Start becomes 39, then End is still read as 40 and
    // becomes 39 too, leaving an empty range. The other way round, End would be 39 and Start 38,
    // and the range would hold a character.
    range.Put("Start", AutomationValue(range.Get("End").ToInt() - 1));
    range.Put("End", AutomationValue(range.Get("End").ToInt() - 1));
    // Counted before the break goes in, so that the check below can show that the break adds no
    // paragraph.
    const int paragraphs = document.Get("Paragraphs").Get("Count").ToInt();
    range.CallWith("InsertBreak", automation::constants::kSectionBreakNextPage);

    // Title and table make the first section; the body starts the second with its heading.
    EXPECT_EQ(document.Get("Sections").Get("Count").ToInt(), 2);
    EXPECT_EQ(document.Get("Paragraphs").Get("Count").ToInt(), paragraphs);
    EXPECT_EQ(document.Get("Paragraphs").CallWith("Item", 1).Get("Range").Get("Text").ToText(),
              QStringLiteral("目      录\r"));
    EXPECT_EQ(tocs.Get("Count").ToInt(), 1);
    const auto model = automation::ModelOf(document);
    const QString all = document.Get("Content").Get("Text").ToText();
    // "Chapter" also stands in the table, where a tab follows it. Searching for it together with
    // the paragraph end and the body text finds the heading itself.
    const int heading = static_cast<int>(all.lastIndexOf(QStringLiteral("Chapter\rtext")));
    EXPECT_NE(model::SectionPropertiesAt(*model, 0), model::SectionPropertiesAt(*model, heading));
    // "Chapter" and its paragraph mark take 8 characters, so heading + 8 is the start of "text",
    // which must lie in the same section as the heading.
    EXPECT_EQ(model::SectionPropertiesAt(*model, heading), model::SectionPropertiesAt(*model, heading + 8));
}

TEST_F(ContentsTest, UpdateRebuildsFromTheHeadingsInPlace)
{
    AutomationValue document = Open(test::Para("Before") + Heading("One", 1));
    // "Before" and its paragraph mark take 7 characters, so position 7 is the start of the
    // heading, and the table goes between the two paragraphs.
    AutomationValue range = document.CallWith("Range", 7, 7);
    // The last two arguments are the upper and lower heading levels; they show up again as the
    // "1-2" of the field's instruction, which the update must keep.
    const AutomationValue toc = document.Get("TablesOfContents").CallWith("Add", range, true, 1, 2);
    // A heading added later, and the paragraph after the table keeps its own style.
    const AutomationValue end = document.Get("Content");
    end.CallWith("Collapse", automation::constants::kCollapseEnd);
    end.Call("InsertParagraphAfter");
    end.Put("Text", AutomationValue(QStringLiteral("Two")));
    // Makes the new paragraph a level 2 heading, within the table's range of levels, so the update
    // has to list it as its second entry.
    end.Put("Style", AutomationValue(-3));
    toc.Call("Update");

    document = SaveAndReopen(document);
    EXPECT_EQ(document.Get("TablesOfContents").Get("Count").ToInt(), 1);
    const std::vector<model::TocEntry> entries = Entries(document);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].text, QStringLiteral("Two"));
    EXPECT_EQ(entries[1].level, 2);
    EXPECT_NE(Xml(document).find("TOC \\o \"1-2\""), std::string::npos);
    // One bookmark per heading: the update used the ones the first build made.
    const std::string xml = Xml(document);
    size_t bookmarks = 0;
    for (size_t at = xml.find("<w:bookmarkStart"); at != std::string::npos; at = xml.find("<w:bookmarkStart", at + 1))
        ++bookmarks;
    EXPECT_EQ(bookmarks, 2u);
    const AutomationValue paragraphs = document.Get("Paragraphs");
    EXPECT_EQ(paragraphs.CallWith("Item", 1).Get("Range").Get("Text").ToText(), QStringLiteral("Before\r"));
    // After the update the paragraphs are "Before", the entries One and Two, and then the heading
    // One, which is therefore the fourth and must still be at outline level 1.
    EXPECT_EQ(paragraphs.CallWith("Item", 4).Get("OutlineLevel").ToInt(), 1);
}

TEST_F(ContentsTest, WithoutHeadingsTheTableSaysSo)
{
    const AutomationValue document = Open(test::Para("only body"));
    AddAtStart(document);
    EXPECT_EQ(document.Get("TablesOfContents").Get("Count").ToInt(), 1);
    // The table still counts as one although it has no entries: the notice in its place must not
    // be read as an entry.
    EXPECT_TRUE(Entries(document).empty());
    const QString text = document.Get("TablesOfContents").CallWith("Item", 1).Get("Range").Get("Text").ToText();
    EXPECT_TRUE(text.contains(QStringLiteral("未找到目录项。"))) << text.toStdString();
    // An upper level of 3 with a lower level of 1 is an empty range of levels and is refused.
    EXPECT_THROW(document.Get("TablesOfContents").CallWith("Add", document.Get("Content"), true, 3, 1), AutomationError);
}

TEST_F(ContentsTest, AtTheStartOfATableTheContentsGoBeforeIt)
{
    // The document begins with a table, so position 0 lies inside its first cell, where the
    // contents must not end up.
    const AutomationValue document = Open(test::Table({{"cell"}}) + Heading("After the table", 1));
    AddAtStart(document);
    EXPECT_FALSE(document.CallWith("Range", 0, 0).Get("Information", {AutomationValue(automation::constants::kWithinTable)}).ToBool());
    const int tableStart = document.Get("Tables").CallWith("Item", 1).Get("Range").Get("Start").ToInt();
    // The contents end exactly where the table starts, so no stray paragraph is left between them.
    EXPECT_EQ(document.Get("TablesOfContents").CallWith("Item", 1).Get("Range").Get("End").ToInt(), tableStart);
    EXPECT_EQ(Entries(document).size(), 1u);
}

// Entries of numbered headings carry the number the heading shows, then a tab, then its
// text, as the word processor writes them: numbered through the heading styles or the
// paragraph itself, in Chinese counting or legal form; a heading taken out of its list
// shows none.
TEST_F(ContentsTest, EntriesOfNumberedHeadingsLeadWithTheirNumbers)
{
    test::RichDocx docx;
    // The heading 1 style names a list but no level, which means level 0; heading 2 asks for level
    // 1 of the same list, so the two count together.
    docx.styles = "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/></w:style>"
                  "<w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"a\"/>"
                  "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>"
                  "<w:style w:type=\"paragraph\" w:styleId=\"2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"a\"/>"
                  "<w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr><w:outlineLvl w:val=\"1\"/></w:pPr></w:style>";
    // The second level is in legal form: w:isLgl turns the chapter number it repeats into decimal,
    // giving 1.1 although the first level itself counts in Chinese.
    docx.numbering = "<w:abstractNum w:abstractNumId=\"0\">"
                     "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"chineseCounting\"/><w:lvlText w:val=\"第%1章\"/></w:lvl>"
                     "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:isLgl/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.%2\"/></w:lvl>"
                     "<w:lvl w:ilvl=\"2\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"(%3)\"/></w:lvl>"
                     "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    // A heading without a style, numbered by its own properties. Both the list level and the
    // outline level count from 0, so level 3 is written as 2 in each.
    const auto numbered = [](const std::string& text, int level) {
        return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level - 1) +
               "\"/><w:numId w:val=\"1\"/></w:numPr><w:outlineLvl w:val=\"" + std::to_string(level - 1) +
               "\"/></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
    };
    // 定义 goes on to 1.2 because the deeper (1) before it does not reset its level, while 技术 starts
    // a new chapter and so 要求 is 2.1. In the last paragraph w:numId 0 takes away the numbering
    // that its style would give; it remains a heading.
    docx.body = test::Para("总则", "1") + test::Para("范围", "2") + numbered("细则", 3) + test::Para("定义", "2") +
                test::Para("技术", "1") + test::Para("要求", "2") +
                "<w:p><w:pPr><w:pStyle w:val=\"1\"/><w:numPr><w:numId w:val=\"0\"/></w:numPr></w:pPr>"
                "<w:r><w:t>附录</w:t></w:r></w:p>";
    AutomationValue document = automation::OpenDocument(docx.Write(folder_.path(), "numbered.docx"));
    AddAtStart(document);

    document = SaveAndReopen(document);
    std::vector<QString> texts;
    for (const model::TocEntry& entry : Entries(document))
        texts.push_back(entry.text);
    EXPECT_EQ(texts, (std::vector<QString>{"第一章\t总则", "1.1\t范围", "(1)\t细则", "1.2\t定义", "第二章\t技术",
                                           "2.1\t要求", "附录"}));
    // The number is text of the entry's link, before a tab of its own, which goes to a left
    // stop past the number (else it would reach the page number's stop).
    const std::string xml = Xml(document);
    EXPECT_NE(xml.find("<w:t xml:space=\"preserve\">第一章</w:t></w:r><w:r><w:tab/></w:r>"), std::string::npos);
    // The left stop is optional in the pattern. Where an entry has none, the first group is empty
    // and toInt makes it 0, which the checks below read as no stop.
    const QRegularExpression stops(QStringLiteral("<w:tabs>(?:<w:tab w:val=\"left\" w:pos=\"(\\d+)\"/>)?"
                                                  "<w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"(\\d+)\"/>"));
    std::vector<int> numberStops;
    for (const QRegularExpressionMatch& match : stops.globalMatch(QString::fromStdString(xml))) {
        numberStops.push_back(match.captured(1).toInt());
        // The number's stop must come before the page number's, or the heading text would start at
        // or beyond the right edge.
        EXPECT_LT(numberStops.back(), match.captured(2).toInt());
    }
    ASSERT_EQ(numberStops.size(), 7u);
    // Positions are in twentieths of a point: a character of 10.5 points is 210 wide, so 第一章 needs
    // at least 630.
    EXPECT_GE(numberStops[0], 3 * 210) << "three characters of 10.5 points";
    EXPECT_GT(numberStops[1], 0);
    EXPECT_EQ(numberStops[6], 0) << "an entry without a number needs no stop";
}
