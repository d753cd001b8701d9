// The engine reached by member name, as the command layer reaches it.

#include "foundation/Kxvariant.h"
#include "support/DocxFixture.h"
#include "wordproc/automation/Constants.h"
#include "wordproc/automation/Objects.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

class AutomationTest : public ::testing::Test {
protected:
    QString Write(const std::string& body, const std::string& styles = {})
    {
        return test::WriteDocx(folder_.path(), "doc" + std::to_string(++counter_) + ".docx", test::DocxEntries(body, styles));
    }
    AutomationValue Open(const std::string& body, const std::string& styles = {})
    {
        return automation::OpenDocument(Write(body, styles));
    }
    AutomationValue SaveAndReopen(const AutomationValue& document)
    {
        const QString path = folder_.filePath(QStringLiteral("saved%1.docx").arg(++counter_));
        document.CallWith("SaveAs", path);
        return automation::OpenDocument(path);
    }
    static QString AllText(const AutomationValue& document) { return document.Get("Content").Get("Text").ToText(); }

    QTemporaryDir folder_;
    int counter_ = 0;
};

}  // namespace

TEST_F(AutomationTest, RangesSpeakStoryPositions)
{
    const AutomationValue document = Open(test::Para("Hello world") + test::Table({{"ab", "c"}}) + test::Para("end"));
    EXPECT_EQ(AllText(document), QStringLiteral("Hello world\rab\ac\a\aend\r"));
    const AutomationValue content = document.Get("Content");
    EXPECT_EQ(content.Get("Start").ToInt(), 0);
    EXPECT_EQ(content.Get("End").ToInt(), 22);

    const AutomationValue range = document.CallWith("Range", 6, 11);
    EXPECT_EQ(range.Get("Text").ToText(), QStringLiteral("world"));
    EXPECT_EQ(range.ToText(), QStringLiteral("world"));  // the default member
    EXPECT_FALSE(range.Get("Information", {AutomationValue(automation::constants::kWithinTable)}).ToBool());
    EXPECT_TRUE(document.CallWith("Range", 13, 13).Get("Information", {AutomationValue(automation::constants::kWithinTable)}).ToBool());

    const AutomationValue tables = document.Get("Tables");
    EXPECT_EQ(tables.Get("Count").ToInt(), 1);
    const AutomationValue tableRange = tables.CallWith("Item", 1).Get("Range");
    EXPECT_EQ(tableRange.Get("Start").ToInt(), 12);
    EXPECT_EQ(tableRange.Get("End").ToInt(), 18);
    EXPECT_EQ(range.Get("Tables").Get("Count").ToInt(), 0);

    const AutomationValue paragraphs = document.Get("Paragraphs");
    EXPECT_EQ(paragraphs.Get("Count").ToInt(), 4);
    const AutomationValue last = paragraphs.CallWith("Item", 4).Get("Range");
    EXPECT_EQ(last.Get("Start").ToInt(), 18);
    EXPECT_EQ(last.Get("Text").ToText(), QStringLiteral("end\r"));

    // Start and End puts: the other end follows when they would cross.
    range.Put("Start", AutomationValue(15));
    EXPECT_EQ(range.Get("End").ToInt(), 15);
    range.Put("End", AutomationValue(2));
    EXPECT_EQ(range.Get("Start").ToInt(), 2);
}

TEST_F(AutomationTest, RangeTextPutDeleteAndCollapse)
{
    const AutomationValue document = Open(test::Para("one two") + test::Para("three"));
    EXPECT_TRUE(document.Get("Saved").ToBool());

    AutomationValue range = document.CallWith("Range", 4, 7);
    range.Put("Text", AutomationValue(QStringLiteral("2\r2b")));
    EXPECT_EQ(AllText(document), QStringLiteral("one 2\r2b\rthree\r"));
    EXPECT_EQ(range.Get("Start").ToInt(), 4);
    EXPECT_EQ(range.Get("End").ToInt(), 8);
    EXPECT_FALSE(document.Get("Saved").ToBool());

    range.Call("Collapse");  // to the start by default
    EXPECT_EQ(range.Get("End").ToInt(), 4);
    range.Call("Delete");  // an empty range deletes the character after it
    EXPECT_EQ(AllText(document), QStringLiteral("one \r2b\rthree\r"));

    const AutomationValue content = document.Get("Content");
    content.CallWith("Collapse", automation::constants::kCollapseEnd);
    EXPECT_EQ(content.Get("Start").ToInt(), 14);
    content.Call("InsertParagraphAfter");
    EXPECT_EQ(AllText(document), QStringLiteral("one \r2b\rthree\r\r"));
    content.CallWith("Collapse", automation::constants::kCollapseEnd);
    content.Call("Delete");  // the empty paragraph at the end goes
    EXPECT_EQ(AllText(document), QStringLiteral("one \r2b\rthree\r"));

    document.Get("Content").Call("Delete");
    EXPECT_EQ(AllText(document), QStringLiteral("\r"));
    EXPECT_EQ(AllText(SaveAndReopen(document)), QStringLiteral("\r"));
    EXPECT_TRUE(document.Get("Saved").ToBool());
}

TEST_F(AutomationTest, TitlesTypedAtTheEndAndDocumentsInserted)
{
    const QString part = Write(test::Para("Part text") + test::Table({{"x"}}) + test::Para("after"));
    const AutomationValue document = Open(test::Para(""), test::ChineseStyles());
    const AutomationValue selection = document.Get("Application").Get("Selection");

    // A title: typed at the end, styled as a heading, followed by a new paragraph.
    const int end = document.Get("Content").Get("End").ToInt();
    selection.Put("Start", AutomationValue(end));
    selection.Put("End", AutomationValue(end));
    selection.CallWith("TypeText", QStringLiteral("第一章"));
    selection.Put("Style", AutomationValue(-2));
    selection.Call("InsertParagraphAfter");
    selection.CallWith("Collapse", automation::constants::kCollapseEnd);
    EXPECT_EQ(selection.Get("Start").ToInt(), 4);
    // The paragraph left after the title took the style following a heading, not the heading's.
    EXPECT_EQ(document.Get("Paragraphs").CallWith("Item", 2).Get("Range").ToText(), QStringLiteral("\r"));
    EXPECT_EQ(document.Get("Paragraphs").CallWith("Item", 2).Get("OutlineLevel").ToInt(), 10);

    // A stored document appended at the end, and the range that covers it.
    AutomationValue range = document.Get("Content");
    range.CallWith("Collapse", automation::constants::kCollapseEnd);
    const int start = range.Get("Start").ToInt();
    range.CallWith("InsertFile", part);
    range.Put("Start", AutomationValue(start));
    range.Put("End", document.Get("Content").Get("End"));
    // The inserted document's last paragraph takes the place of the empty one at the end.
    EXPECT_EQ(AllText(document), QStringLiteral("第一章\rPart text\rx\a\aafter\r"));
    EXPECT_EQ(range.Get("Tables").Get("Count").ToInt(), 1);
    EXPECT_EQ(document.Get("Paragraphs").CallWith("Item", 1).Get("OutlineLevel").ToInt(), 1);
    EXPECT_EQ(document.Get("Paragraphs").CallWith("Item", 2).Get("OutlineLevel").ToInt(), 10);

    // A file that replaces the whole content leaves no empty paragraph behind.
    const AutomationValue content = document.Get("Content");
    content.CallWith("InsertFile", part);
    content.CallWith("Collapse", automation::constants::kCollapseEnd);
    content.Call("Delete");
    EXPECT_EQ(AllText(document), QStringLiteral("Part text\rx\a\aafter\r"));
    EXPECT_EQ(AllText(SaveAndReopen(document)), QStringLiteral("Part text\rx\a\aafter\r"));

    EXPECT_THROW(content.CallWith("InsertFile", folder_.filePath("missing.docx")), AutomationError);
}

TEST_F(AutomationTest, BuiltinStylesAreAddedWhenMissingAndKeepTheirOutlineLevel)
{
    // With the Chinese style ids, Heading 1 exists as "1"; Heading 3 and TOC 2 do not.
    // Some writers mark no paragraph style as the default one: Normal is then known by its name.
    const std::string unmarkedNormal =
        "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"Heading 1\"/>"
        "<w:basedOn w:val=\"Normal\"/><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>";
    const struct {
        std::string styles;
        const char* what;
        const char* basedOn;  // what the added styles are based on
    } cases[] = {{test::ChineseStyles(), "Chinese style ids", "<w:basedOn w:val=\"a\"/>"},
                 {unmarkedNormal, "no default marked", "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/>"},
                 {"", "no styles part at all", nullptr}};
    for (const auto& item : cases) {
        const AutomationValue document = Open(test::Para("A") + test::Para("B") + test::Para("C"), item.styles);
        const AutomationValue paragraphs = document.Get("Paragraphs");
        paragraphs.CallWith("Item", 1).Get("Range").Put("Style", AutomationValue(-2));
        paragraphs.CallWith("Item", 2).Get("Range").Put("Style", AutomationValue(-4));
        paragraphs.CallWith("Item", 3).Get("Range").Put("Style", document.Get("Styles").CallWith("Item", -21));

        const AutomationValue saved = SaveAndReopen(document);
        const AutomationValue reread = saved.Get("Paragraphs");
        EXPECT_EQ(reread.CallWith("Item", 1).Get("OutlineLevel").ToInt(), 1) << item.what;
        EXPECT_EQ(reread.CallWith("Item", 2).Get("OutlineLevel").ToInt(), 3) << item.what;
        EXPECT_EQ(reread.CallWith("Item", 3).Get("OutlineLevel").ToInt(), 10) << item.what;
        // Applying again finds the added styles instead of adding them twice.
        reread.CallWith("Item", 3).Get("Range").Put("Style", AutomationValue(-4));
        const std::string styles = automation::ModelOf(saved)->GetPackage().Bytes("word/styles.xml");
        EXPECT_EQ(styles.find("heading 3"), styles.rfind("heading 3")) << item.what;
        if (item.basedOn) {
            EXPECT_NE(styles.find(item.basedOn), std::string::npos) << item.what;
        }
    }
    const AutomationValue document = Open(test::Para("A"));
    EXPECT_THROW(document.Get("Content").Put("Style", AutomationValue(-1000)), AutomationError);
    EXPECT_THROW(document.Get("Content").Put("Style", AutomationValue(QStringLiteral("No such style"))), AutomationError);
}

TEST_F(AutomationTest, WordsOfLatinAndChineseText)
{
    const AutomationValue document = Open(test::Para("Hello world again") + test::Para("投标文件的编制"));
    const struct {
        int paragraph;
        int count;
        std::vector<const char*> firstWords;
    } cases[] = {
        {1, 4, {"Hello ", "world ", "again", "\r"}},
        {2, 5, {"投标", "文件", "的", "编制"}},
    };
    for (const auto& item : cases) {
        const AutomationValue words = document.Get("Paragraphs").CallWith("Item", item.paragraph).Get("Range").Get("Words");
        EXPECT_EQ(words.Get("Count").ToInt(), item.count);
        for (size_t i = 0; i < item.firstWords.size(); ++i)
            EXPECT_EQ(words.CallWith("Item", static_cast<int>(i + 1)).ToText(), QString::fromUtf8(item.firstWords[i]));
    }
}

TEST_F(AutomationTest, BookmarksAddItemStartEndAndDelete)
{
    const AutomationValue document = Open(test::Para("项目名称：某某工程") + test::Para("工期"));
    const AutomationValue bookmarks = document.Get("Bookmarks");
    const QString name = QStringLiteral("项目名称___KxBiaoShu_BookMark____5_9");
    const AutomationValue added = bookmarks.CallWith("Add", name);
    added.Put("Start", AutomationValue(5));
    added.Put("End", AutomationValue(9));
    bookmarks.CallWith("Add", QStringLiteral("b_first"), document.CallWith("Range", 10, 12));
    EXPECT_THROW(bookmarks.CallWith("Add", QStringLiteral("not valid")), AutomationError);

    const AutomationValue saved = SaveAndReopen(document);
    const AutomationValue reread = saved.Get("Bookmarks");
    ASSERT_EQ(reread.Get("Count").ToInt(), 2);
    // The document's collection lists by name; a range's by location.
    EXPECT_EQ(reread.CallWith("Item", 1).Get("Name").ToText(), QStringLiteral("b_first"));
    saved.Get("Bookmarks").Put("DefaultSorting", AutomationValue(1));
    EXPECT_EQ(saved.Get("Bookmarks").CallWith("Item", 1).Get("Name").ToText(), name);
    EXPECT_EQ(saved.Get("Content").Get("Bookmarks").CallWith("Item", 2).Get("Name").ToText(), QStringLiteral("b_first"));

    const AutomationValue bookmark = reread.CallWith("Item", name);
    EXPECT_EQ(bookmark.Get("Start").ToInt(), 5);
    EXPECT_EQ(bookmark.Get("End").ToInt(), 9);
    EXPECT_EQ(bookmark.Get("Range").ToText(), QStringLiteral("某某工程"));
    bookmark.Get("Range").Put("Text", AutomationValue(QStringLiteral("新桥")));
    EXPECT_EQ(AllText(saved), QStringLiteral("项目名称：新桥\r工期\r"));

    bookmark.Call("Delete");
    EXPECT_EQ(reread.Get("Count").ToInt(), 1);
    EXPECT_THROW(bookmark.Get("Start"), AutomationError);  // it is gone
    EXPECT_EQ(TKxVariant(bookmark).Get("Start").ToInt(), 0);
    EXPECT_EQ(AllText(saved), QStringLiteral("项目名称：新桥\r工期\r"));
}

TEST_F(AutomationTest, GuardedCallsOverTheEngineAndPlainCallsRaise)
{
    const AutomationValue document = Open(test::Para("0123456789abcdefghijklmnop"));
    const TKxVariant guarded(document);

    // Range(10, 20) asks for the range from 10 to 20.
    const TKxVariant range = guarded.Exec("Range", 10, 20);
    EXPECT_EQ(range.Get("Start").ToInt(), 10);
    EXPECT_EQ(range.Get("End").ToInt(), 20);
    EXPECT_TRUE(guarded.Get("NoSuchMember").IsEmpty());
    EXPECT_TRUE(guarded.Exec("Range", 5, 999).IsEmpty());
    EXPECT_TRUE(guarded.Get("Content").Get("Nothing").Get("Start").IsEmpty());
    EXPECT_TRUE(guarded.TryExec("UndoClear"));
    EXPECT_FALSE(guarded.TryExec("NoSuchMethod"));

    // Modified: the NOT of Saved.
    EXPECT_FALSE((!guarded.Get("Saved")).ToBool());
    guarded.Get("Content").Set("Text", AutomationValue(QStringLiteral("changed")));
    EXPECT_TRUE((!guarded.Get("Saved")).ToBool());

    EXPECT_THROW(document.Get("NoSuchMember"), AutomationError);
    EXPECT_THROW(document.CallWith("Range", 5, 999), AutomationError);
    EXPECT_THROW(document.Get("Paragraphs").CallWith("Item", 5), AutomationError);
    EXPECT_THROW(document.CallWith("SaveAs", folder_.filePath("x.rtf"), 6), AutomationError);
    EXPECT_THROW(automation::OpenDocument(folder_.filePath("missing.docx")), AutomationError);
}

TEST_F(AutomationTest, SelectionFormattingAndGoTo)
{
    const std::string indented = "<w:p><w:pPr><w:pStyle w:val=\"a\"/><w:jc w:val=\"center\"/><w:ind w:firstLineChars=\"200\" "
                                 "w:firstLine=\"420\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r></w:p>";
    const AutomationValue document = Open(indented + indented, test::ChineseStyles());
    const AutomationValue selection = document.Get("Application").Get("Selection");
    selection.Put("Start", AutomationValue(0));
    selection.Put("End", AutomationValue(2));
    selection.Call("ClearFormatting");
    document.CallWith("Range", 5, 9).Get("ParagraphFormat").Put("FirstLineIndent", AutomationValue(0));

    document.Call("Select");
    EXPECT_EQ(selection.Get("End").ToInt(), 10);
    selection.CallWith("GoTo", 3, 1);
    EXPECT_EQ(selection.Get("Start").ToInt(), 0);
    EXPECT_EQ(selection.Get("End").ToInt(), 0);

    const std::string xmlText = automation::ModelOf(SaveAndReopen(document))->GetPackage().Bytes("word/document.xml");
    // The first paragraph lost its properties and the bold of its first two letters only.
    EXPECT_NE(xmlText.find("<w:p><w:pPr/><w:r><w:t xml:space=\"preserve\">bo</w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"),
              std::string::npos)
        << xmlText;
    // The second has no first-line indent, in characters or in twips.
    EXPECT_NE(xmlText.find("<w:ind w:firstLineChars=\"0\" w:firstLine=\"0\"/>"), std::string::npos) << xmlText;
}

TEST_F(AutomationTest, AFailedInsertionChangesNothing)
{
    const QString damaged = folder_.filePath("damaged.docx");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK\x03\x04 not really a zip");
    file.close();
    const AutomationValue document = Open(test::Para("keep me") + test::Table({{"cell"}}) + test::Para(""));
    const struct {
        int start;
        int end;
        QString path;
    } cases[] = {{0, 4, damaged}, {0, 4, folder_.filePath("missing.docx")}, {8, 10, damaged}};
    for (const auto& item : cases) {
        EXPECT_THROW(document.CallWith("Range", item.start, item.end).CallWith("InsertFile", item.path), AutomationError);
        EXPECT_EQ(AllText(document), QStringLiteral("keep me\rcell\a\a\r"));
    }
    EXPECT_TRUE(document.Get("Saved").ToBool());
}
