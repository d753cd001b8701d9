// Positions in stories, and the edits that keep them.

#include "support/DocxFixture.h"
#include "wordproc/model/Bookmarks.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Editing.h"
#include "wordproc/model/Words.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// These tests have no fixture, so the folder is a static that lasts until the program ends and
// serves them all. The counter keeps their files apart.
std::shared_ptr<model::Document> Load(const std::string& body)
{
    static QTemporaryDir folder;
    static int counter = 0;
    const QString path = test::WriteDocx(folder.path(), "doc" + std::to_string(++counter) + ".docx", test::DocxEntries(body));
    return model::Document::Open(path);
}

// Reloads the document from what it saves, to check that the XML says what the index says.
std::shared_ptr<model::Document> Reload(model::Document& document)
{
    // Each save gets a new name, so reloading a document twice, or two documents in one test,
    // cannot overwrite a file opened earlier.
    static QTemporaryDir folder;
    static int counter = 0;
    const QString path = folder.filePath(QStringLiteral("saved%1.docx").arg(++counter));
    document.SaveAs(path);
    return model::Document::Open(path);
}

// The final mark is part of the text, so an empty story reads as "\r" and not as an empty string.
QString All(model::Story& story)
{
    return story.Text(0, story.Length());
}

}  // namespace

TEST(StoryTest, PositionsCountMarksOfParagraphsCellsAndRows)
{
    // "ab" ¶ | "c" cell | "" cell | row | "d" cell | "ef" cell | row | ¶(final)
    auto document = Load(test::Para("ab") + test::Table({{"c", ""}, {"d", "ef"}}) + test::Para(""));
    model::Story& story = document->Main();
    EXPECT_EQ(All(story), QStringLiteral("ab\rc\a\a\ad\aef\a\a\r"));
    // The characters are "ab\r" at 0 to 2, "c" and its cell mark at 3 and 4, the empty cell's mark
    // at 5 and the row's at 6. The second row takes 7 to 12 and the final mark 13, which makes 14.
    EXPECT_EQ(story.Length(), 14);
    const struct {
        int position;
        size_t unit;
        int offset;
    } cases[] = {{0, 0, 0}, {2, 0, 2}, {3, 1, 0}, {5, 2, 0}, {6, 3, 0}, {7, 4, 0}, {12, 6, 0}, {13, 7, 0}, {14, 7, 0}};
    // The place before a mark still belongs to the paragraph it ends: position 2 is unit 0 at
    // offset 2, and 3 starts unit 1. Position 14, the length itself, has no unit after it and
    // gives the final one, the same answer as 13.
    for (const auto& item : cases) {
        const model::Story::Location location = story.Locate(item.position);
        EXPECT_EQ(location.unit, item.unit) << item.position;
        EXPECT_EQ(location.offset, item.offset) << item.position;
    }
    EXPECT_EQ(story.Unit(3).kind, model::StoryUnit::Kind::RowEnd);
    EXPECT_TRUE(story.Unit(1).table);
    EXPECT_FALSE(story.Unit(7).table);
}

TEST(StoryTest, InlineElementsCountAsTheCharactersTheyStandFor)
{
    const std::string body =
        "<w:p><w:hyperlink r:id=\"x\"><w:r><w:t>ab</w:t></w:r></w:hyperlink><w:r><w:tab/><w:t>c</w:t><w:br/></w:r>"
        "<w:bookmarkStart w:id=\"0\" w:name=\"m\"/><w:ins w:id=\"1\"><w:r><w:t>中</w:t></w:r></w:ins>"
        "<w:bookmarkEnd w:id=\"0\"/><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText> PAGE </w:instrText>"
        "<w:fldChar w:fldCharType=\"end\"/></w:r><w:proofErr w:type=\"spellStart\"/></w:p>";
    auto document = Load(body);
    model::Story& story = document->Main();
    // A tab and a line break count as one character each, and text inside a hyperlink or a tracked
    // insertion counts like any other. The field gives its two marks around its code and has no
    // separator here. Bookmark and spelling markers take no position.
    EXPECT_EQ(All(story), QStringLiteral("ab\tc\v中\x13 PAGE \x15\r"));
    const auto bookmark = story.FindBookmark(QStringLiteral("M"));
    ASSERT_TRUE(bookmark);
    // Five characters come before the marker: "a", "b", the tab, "c" and the line break. The
    // bookmark was looked up as "M" and is named "m", so the case of the name does not matter.
    EXPECT_EQ(bookmark->start, 5);
    EXPECT_EQ(bookmark->end, 6);
}

TEST(StoryTest, InsertingTextKeepsFormattingAndPositions)
{
    auto document = Load("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>abcd</w:t></w:r></w:p>" + test::Para("xy"));
    model::Story& story = document->Main();
    // The result is the position after the inserted text, here 2 + 2 = 4, where further typing
    // would go on.
    EXPECT_EQ(model::InsertText(story, 2, QStringLiteral("12")), 4);
    // The first insertion moved "xy" to 7. The carriage return becomes a paragraph mark, so "p"
    // ends a paragraph of its own and "q" joins "xy"; three characters give 10.
    EXPECT_EQ(model::InsertText(story, 7, QStringLiteral("p\rq")), 10);
    EXPECT_EQ(All(story), QStringLiteral("ab12cd\rp\rqxy\r"));

    auto reloaded = Reload(*document);
    EXPECT_EQ(All(reloaded->Main()), QStringLiteral("ab12cd\rp\rqxy\r"));
    // The inserted text took the bold of the text around it (and went into its run).
    const std::string xmlText = reloaded->GetPackage().Bytes("word/document.xml");
    // The match covers the whole run, so it fails when the inserted text ends up in a run next to
    // it, even one that is bold too.
    EXPECT_NE(xmlText.find("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">ab12cd</w:t></w:r>"), std::string::npos)
        << xmlText;
}

TEST(StoryTest, InsertedTextHoldsOnlyWhatXmlCanHold)
{
    // The literals are split after a hex escape because such an escape takes in the hex digits
    // that follow: "\x01" and "2" written together would be one character. Lone surrogates are
    // built from QChar, as a literal cannot name them.
    const struct {
        QString text;
        QString expected;  // the story's text afterwards
        const char* what;
    } cases[] = {
        {QStringLiteral("1\x01" "2\a3\x13" "4\x15" "5"), QStringLiteral("a12345b\r"), "picture, cell and field marks"},
        {QString(QChar(0)) + QChar(0xFFFF) + QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00), QStringLiteral("axb\r"),
         "null, non-character, lone surrogates"},
        {QStringLiteral("\U0001F600"), QStringLiteral("a\U0001F600b\r"), "surrogate pair"},
        {QStringLiteral("\x0e\x1e\x1f"), QStringLiteral("a\x0e\x1e\x1f" "b\r"), "column break and hyphens"},
        {QStringLiteral("\x01\r\x02"), QStringLiteral("a\rb\r"), "nothing but a mark"},
    };
    for (const auto& item : cases) {
        auto document = Load(test::Para("ab"));
        const int end = model::InsertText(document->Main(), 1, item.text);
        EXPECT_EQ(All(document->Main()), item.expected) << item.what;
        // The insertion starts at 1 and ends before the "b" and the final mark, hence the size
        // less 2: "a12345b\r" has 8 characters and the end is 6. Refused characters must not
        // count, and a surrogate pair counts as two.
        EXPECT_EQ(end, item.expected.size() - 2) << item.what;
        // A strict reader accepts what is saved.
        auto reloaded = Reload(*document);
        QXmlStreamReader reader(QByteArray::fromStdString(reloaded->GetPackage().Bytes("word/document.xml")));
        // The loop also ends at the first error, because atEnd is true then, and hasError tells
        // the two endings apart. Characters that XML forbids, such as the column break's, must
        // therefore be saved in another form and still read back the same.
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << item.what << ": " << reader.errorString().toStdString();
        EXPECT_EQ(All(reloaded->Main()), item.expected) << item.what;
    }
}

TEST(StoryTest, DeletingJoinsParagraphsAndNeverTheFinalMark)
{
    // The positions used below: "abc\r" takes 0 to 3, "def\r" 4 to 7, "t" with its cell and row
    // marks 8 to 10, and "ghi\r" 11 to 14.
    const std::string body = test::Para("abc") + test::Para("def") + test::Table({{"t"}}) + test::Para("ghi");
    const struct {
        int start;
        int end;
        const char* text;
    } cases[] = {
        {1, 2, "ac\rdef\rt\a\aghi\r"},       // inside one paragraph
        {2, 5, "abef\rt\a\aghi\r"},          // across a mark: the paragraphs join
        {0, 4, "def\rt\a\aghi\r"},           // a whole paragraph
        {8, 11, "abc\rdef\rghi\r"},          // a whole table
        {5, 9, "abc\rd\r\a\aghi\r"},         // into a table: only text goes, the table stays
        {0, 14, "\r"},                       // everything: the final mark stays
        {3, 3, "abc\rdef\rt\a\aghi\r"},      // nothing
    };
    for (const auto& item : cases) {
        // Loaded anew for each case, as the ranges are given for the untouched text.
        auto document = Load(body);
        model::DeleteRange(document->Main(), item.start, item.end);
        EXPECT_EQ(All(document->Main()), QString::fromUtf8(item.text)) << item.start << "-" << item.end;
        EXPECT_EQ(All(Reload(*document)->Main()), QString::fromUtf8(item.text)) << item.start << "-" << item.end;
    }
}

TEST(StoryTest, DeletingPartOfAFieldKeepsItsBeginSeparatorAndEnd)
{
    const auto field = [](const char* type) {
        return std::string("<w:r><w:fldChar w:fldCharType=\"") + type + "\"/></w:r>";
    };
    // The attribute keeps the blanks around " PAGE ", which the positions below count.
    const auto run = [](const char* element, const char* text) {
        return std::string("<w:r><w:") + element + " xml:space=\"preserve\">" + text + "</w:" + element + "></w:r>";
    };
    // "ab" {begin " PAGE " separate "1" end} "cd" ¶ "ef" ¶
    const std::string oneParagraph = "<w:p>" + run("t", "ab") + field("begin") + run("instrText", " PAGE ") +
                                     field("separate") + run("t", "1") + field("end") + run("t", "cd") + "</w:p>" +
                                     test::Para("ef");
    // "x" ¶ {begin " TOC " separate "e1" ¶ "e2" end} ¶ "y" ¶
    const std::string twoParagraphs = test::Para("x") + "<w:p>" + field("begin") + run("instrText", " TOC ") +
                                      field("separate") + run("t", "e1") + "</w:p><w:p>" + run("t", "e2") +
                                      field("end") + "</w:p>" + test::Para("y");
    // In the first text the field begins at 2, its code takes 3 to 8, the separator is at 9, the
    // result at 10 and the end at 11. A range covering just part of a field loses its text but
    // none of the three marks: 1 to 5 removes "b", a blank and "P" and leaves the mark at 2. From
    // 1 to 13 the whole field is covered, so the marks go as well.
    const struct {
        const std::string* body;
        int start;
        int end;
        const char* text;
    } cases[] = {
        {&oneParagraph, 1, 5, "a\x13" "AGE \x14" "1\x15" "cd\ref\r"},  // from before the field into its code
        {&oneParagraph, 7, 13, "ab\x13 PAG\x14\x15" "d\ref\r"},    // from its code to after it
        {&oneParagraph, 10, 16, "ab\x13 PAGE \x14\x15" "f\r"},      // from its result across a mark
        {&oneParagraph, 1, 13, "ad\ref\r"},                           // the whole field
        {&twoParagraphs, 1, 13, "x\x13\x14" "2\x15\ry\r"},         // a paragraph holding its begin
    };
    for (const auto& item : cases) {
        auto document = Load(*item.body);
        model::DeleteRange(document->Main(), item.start, item.end);
        EXPECT_EQ(All(document->Main()), QString::fromUtf8(item.text)) << item.start << "-" << item.end;
        EXPECT_EQ(All(Reload(*document)->Main()), QString::fromUtf8(item.text)) << item.start << "-" << item.end;
    }
}

TEST(StoryTest, DeletingKeepsBookmarkMarkers)
{
    auto document = Load(test::Para("abc") + "<w:p><w:bookmarkStart w:id=\"5\" w:name=\"keep\"/><w:r><w:t>def</w:t></w:r>"
                                             "<w:bookmarkEnd w:id=\"5\"/></w:p>" + test::Para("g"));
    model::Story& story = document->Main();
    // The range runs from the "c" to just before the "g", so both marks between them go and three
    // paragraphs become one. The bookmark had stood at 4 to 7 and shrinks to the place of the cut.
    model::DeleteRange(story, 2, 8);
    EXPECT_EQ(All(story), QStringLiteral("abg\r"));
    const auto bookmark = story.FindBookmark(QStringLiteral("keep"));
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(bookmark->start, 2);
    EXPECT_EQ(bookmark->end, 2);
}

TEST(StoryTest, SplittingAParagraphKeepsItsPropertiesAndSectionBreakOnce)
{
    auto document = Load("<w:p><w:pPr><w:pStyle w:val=\"H\"/><w:sectPr/></w:pPr><w:hyperlink r:id=\"r\"><w:r><w:t>abcd</w:t>"
                         "</w:r></w:hyperlink></w:p>" + test::Para("z"));
    model::Story& story = document->Main();
    // The result is the position after the new mark, the start of the second half.
    EXPECT_EQ(model::InsertParagraphMark(story, 2), 3);
    EXPECT_EQ(All(story), QStringLiteral("ab\rcd\rz\r"));
    const auto units = [&story](size_t unit) { return story.Unit(unit); };
    const xml::WordXml& names = story.Names();
    for (size_t i : {0u, 1u})
        EXPECT_EQ(names.ChildVal(names.Child(units(i).node, "pPr"), "pStyle"), "H");
    // A section ends with the paragraph that holds its properties. They must move to the second
    // half, since left on the first they would end the section too early, and kept on both they
    // would add one.
    EXPECT_FALSE(names.Child(names.Child(units(0).node, "pPr"), "sectPr"));
    EXPECT_TRUE(names.Child(names.Child(units(1).node, "pPr"), "sectPr"));
    EXPECT_TRUE(names.Child(units(1).node, "hyperlink"));

    // Deleting the new mark joins them again, with the section break once.
    model::DeleteRange(story, 2, 3);
    EXPECT_EQ(All(story), QStringLiteral("abcd\rz\r"));
    const pugi::xml_node joined = story.Unit(0).node;
    EXPECT_TRUE(names.Child(names.Child(joined, "pPr"), "sectPr"));
    EXPECT_EQ(names.ChildVal(names.Child(joined, "pPr"), "pStyle"), "H");
    const std::string xmlText = Reload(*document)->GetPackage().Bytes("word/document.xml");
    // Equal first and last positions rule out a second copy. They would also be equal with no copy
    // at all, which the check for the properties on the joined paragraph excludes.
    EXPECT_EQ(xmlText.find("<w:sectPr/>"), xmlText.rfind("<w:sectPr/>"));
}

TEST(StoryTest, SplittingAParagraphInAContentControlGivesTheSecondHalfItsOwnId)
{
    auto document = Load("<w:p><w:sdt><w:sdtPr><w:id w:val=\"41\"/><w:tag w:val=\"field\"/></w:sdtPr><w:sdtContent>"
                         "<w:r><w:t>abcd</w:t></w:r></w:sdtContent></w:sdt></w:p>"
                         "<w:p><w:sdt><w:sdtPr><w:id w:val=\"57\"/></w:sdtPr><w:sdtContent><w:r><w:t>z</w:t></w:r>"
                         "</w:sdtContent></w:sdt></w:p>");
    model::Story& story = document->Main();
    model::InsertParagraphMark(story, 2);
    EXPECT_EQ(All(story), QStringLiteral("ab\rcd\rz\r"));
    const xml::WordXml& names = story.Names();
    std::vector<std::string> ids, tags;
    for (size_t i : {0u, 1u}) {
        pugi::xml_node properties = names.Child(names.Child(story.Unit(i).node, "sdt"), "sdtPr");
        // A missing id or tag becomes an empty string, so it shows as a difference in the
        // comparison below.
        ids.push_back(names.ChildVal(properties, "id").value_or(""));
        tags.push_back(names.ChildVal(properties, "tag").value_or(""));
    }
    // The first half keeps 41. The second gets 58, one above the highest id in the document, 57,
    // which stands in a later paragraph; counting on from the split control alone would give 42.
    // The tag is copied unchanged.
    EXPECT_EQ(ids, (std::vector<std::string>{"41", "58"}));
    EXPECT_EQ(tags, (std::vector<std::string>{"field", "field"}));
}

TEST(StoryTest, DeletingAWholeParagraphKeepsItsRangeMarkers)
{
    auto document = Load(test::Para("x") +
                         "<w:p><w:moveFromRangeStart w:id=\"3\" w:name=\"move1\"/><w:permStart w:id=\"4\"/>"
                         "<w:r><w:t>ab</w:t></w:r><w:permEnd w:id=\"4\"/><w:moveFromRangeEnd w:id=\"3\"/></w:p>" +
                         test::Para("cd"));
    // The range takes the mark after "x" and the whole second paragraph with its mark, so "cd"
    // joins "x". The markers have no characters of their own and must move to the joined paragraph
    // when theirs disappears.
    model::DeleteRange(document->Main(), 1, 5);
    EXPECT_EQ(All(document->Main()), QStringLiteral("xcd\r"));
    const std::string xmlText = Reload(*document)->GetPackage().Bytes("word/document.xml");
    for (const char* marker : {"moveFromRangeStart", "moveFromRangeEnd", "permStart", "permEnd"})
        EXPECT_NE(xmlText.find(marker), std::string::npos) << marker;
}

TEST(StoryTest, BookmarksAddMoveAndDelete)
{
    auto document = Load(test::Para("hello") + test::Para("world"));
    model::Story& story = document->Main();
    model::AddBookmark(*document, story, QStringLiteral("项目名称___KxBiaoShu_BookMark____1_3"), 1, 3);
    model::AddBookmark(*document, story, QStringLiteral("empty"), 8, 8);
    // Three kinds of name are refused: one starting with a digit, one with a blank in it and one
    // of 41 characters.
    EXPECT_THROW(model::AddBookmark(*document, story, QStringLiteral("1bad"), 0, 1), std::invalid_argument);
    EXPECT_THROW(model::AddBookmark(*document, story, QStringLiteral("has space"), 0, 1), std::invalid_argument);
    EXPECT_THROW(model::AddBookmark(*document, story, QString(41, QChar('a')), 0, 1), std::invalid_argument);

    auto reloaded = Reload(*document);
    model::Story& saved = reloaded->Main();
    // Looked up in lower case after a reload, which shows that the name survives saving and is
    // compared without regard to case, Chinese characters included.
    auto first = saved.FindBookmark(QStringLiteral("项目名称___kxbiaoshu_bookmark____1_3"));
    ASSERT_TRUE(first);
    EXPECT_EQ(saved.Text(first->start, first->end), QStringLiteral("el"));
    // An end marker is tied to its start by the id alone, so two bookmarks with the same id could
    // not be told apart.
    EXPECT_NE(first->id, saved.FindBookmark(QStringLiteral("empty"))->id);

    // Text typed into an empty bookmark falls inside it.
    model::InsertText(saved, 8, QStringLiteral("XY"));
    EXPECT_EQ(saved.Text(saved.FindBookmark(QStringLiteral("empty"))->start, saved.FindBookmark(QStringLiteral("empty"))->end),
              QStringLiteral("XY"));

    // The typed text had stretched the bookmark to 8 to 10, and this makes it 8 to 12. The start
    // set next, 13, would lie behind that end, so the end moves along and the bookmark is empty
    // again.
    model::SetBookmarkEnd(saved, QStringLiteral("empty"), 12);
    model::SetBookmarkStart(saved, QStringLiteral("empty"), 13);  // past the end: the end follows
    EXPECT_EQ(saved.FindBookmark(QStringLiteral("empty"))->start, 13);
    EXPECT_EQ(saved.FindBookmark(QStringLiteral("empty"))->end, 13);
    EXPECT_TRUE(model::DeleteBookmark(saved, QStringLiteral("EMPTY")));
    EXPECT_FALSE(saved.FindBookmark(QStringLiteral("empty")));
    // Deleting the bookmark removes its markers and leaves the text it covered.
    EXPECT_EQ(All(saved), QStringLiteral("hello\rwoXYrld\r"));

    // An end whose start is gone keeps its id to itself.
    auto orphan = Load(test::Para("abc") + "<w:p><w:r><w:t>d</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>");
    // With id 0 for the new bookmark, two end markers would share that id, the new one at 1 and
    // the leftover one in the second paragraph.
    model::AddBookmark(*orphan, orphan->Main(), QStringLiteral("new"), 0, 1);
    const auto added = Reload(*orphan)->Main().FindBookmark(QStringLiteral("new"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->end, 1);
    EXPECT_NE(added->id, "0");
}

TEST(WordsTest, WordsCarryTheirTrailingSpace)
{
    // The words of each row joined together give its text again, so no character is lost between
    // spans. A punctuation mark is a word and takes the blanks after it, as the comma does with
    // two; the paragraph mark stands alone. Chinese text has no blanks to go by and is divided by
    // meaning.
    const struct {
        const char* text;
        std::vector<const char*> words;
    } cases[] = {
        {"Hello world again", {"Hello ", "world ", "again"}},
        {"Hello,  world.\r", {"Hello", ",  ", "world", ".", "\r"}},
        {"投标文件的编制说明", {"投标", "文件", "的", "编制", "说明"}},
        {"第一章 总则\r", {"第一章 ", "总则", "\r"}},
        {"", {}},
    };
    for (const auto& item : cases) {
        const QString text = QString::fromUtf8(item.text);
        std::vector<QString> words;
        // Spans are pairs of start and end, not start and length, hence the subtraction.
        for (const auto& [start, end] : model::WordSpans(text))
            words.push_back(text.mid(start, end - start));
        std::vector<QString> expected;
        for (const char* word : item.words)
            expected.push_back(QString::fromUtf8(word));
        EXPECT_EQ(words, expected) << item.text;
    }
}

TEST(StoryTest, HeaderAndFooterStoriesHaveTheirOwnPositions)
{
    static QTemporaryDir folder;
    test::ZipEntries entries = test::DocxEntries(test::Para("main text"));
    // The test adds just the part and no reference to it from the body; PartStory finds it by its
    // name in the package.
    entries.emplace_back("word/header1.xml",
                         "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
                             test::Para("页眉") + test::Para("second") + "</w:hdr>");
    auto document = model::Document::Open(test::WriteDocx(folder.path(), "header.docx", entries));
    model::Story& header = document->PartStory("word/header1.xml");
    EXPECT_EQ(All(header), QStringLiteral("页眉\rsecond\r"));
    // The range includes the header's final mark, which stays all the same. The insertion at 0
    // therefore has a paragraph to go into, and the header reads "新页眉\r".
    model::DeleteRange(header, 0, header.Length());
    model::InsertText(header, 0, QStringLiteral("新页眉"));
    EXPECT_EQ(All(header), QStringLiteral("新页眉\r"));
    EXPECT_EQ(All(document->Main()), QStringLiteral("main text\r"));
    EXPECT_EQ(All(Reload(*document)->PartStory("word/header1.xml")), QStringLiteral("新页眉\r"));
    // Asking for a part that does not exist throws and does not create an empty story.
    EXPECT_THROW(document->PartStory("word/missing.xml"), EngineError);
}
