// Sections, their primary headers and footers, links to the previous section, page
// numbers and section breaks, reached by member name as the generation reaches them.

#include "support/RichDocx.h"
#include "wordproc/automation/StructureObjects.h"
#include "wordproc/merge/InsertDocument.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Editing.h"
#include "wordproc/model/Sections.h"
#include "wordproc/model/UndoList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;
namespace constants = praxel::wordproc::automation::constants;

namespace {

// Drives documents through automation members and looks into the model or the package where no
// member shows the result. Section numbers passed to the helpers count from 1. Each test gets a
// new fixture, and with it an empty folder and a counter starting at 0.
class SectionsTest : public ::testing::Test {
protected:
    AutomationValue Open(const test::RichDocx& docx)
    {
        return automation::OpenDocument(docx.Write(folder_.path(), "doc" + std::to_string(++counter_) + ".docx"));
    }
    AutomationValue Open(const std::string& body) { return Open(Docx(body)); }
    // Returned by value so that a test can add relationships and parts before the file is written;
    // a body that refers to headers by id needs both.
    static test::RichDocx Docx(const std::string& body)
    {
        test::RichDocx docx;
        docx.styles = test::ChineseStyles();
        docx.body = body;
        return docx;
    }
    // The copy gets a new file name and is read from that file, so what the tests check afterwards
    // comes from the saved XML and not from state kept in memory. Values taken from the document
    // passed in still belong to that one.
    AutomationValue SaveAndReopen(const AutomationValue& document)
    {
        const QString path = folder_.filePath(QStringLiteral("saved%1.docx").arg(++counter_));
        document.CallWith("SaveAs", path);
        return automation::OpenDocument(path);
    }
    static AutomationValue Section(const AutomationValue& document, int index)
    {
        return document.Get("Sections").CallWith("Item", index);
    }
    // Reaches the primary header; a first-page header has to be checked through the package
    // instead.
    static AutomationValue Header(const AutomationValue& document, int section)
    {
        return Section(document, section).Get("Headers").CallWith("Item", constants::kHeaderFooterPrimary);
    }
    static AutomationValue Footer(const AutomationValue& document, int section)
    {
        return Section(document, section).Get("Footers").CallWith("Item", constants::kHeaderFooterPrimary);
    }
    // The text ends with the header's own final mark, so "Shared" reads as "Shared\r" and a
    // section without a header as "\r".
    static QString HeaderText(const AutomationValue& document, int section)
    {
        return Header(document, section).Get("Range").Get("Text").ToText();
    }
    // A section break after the paragraph that ends at the given text.
    static void BreakAfter(const AutomationValue& document, const QString& text)
    {
        // The position is the one before the paragraph's mark: for "one" in "one\rtwo\rthree\r" it
        // is 0 + 3 = 3. The first occurrence counts, and the text must be present, since a failed
        // search gives -1 and a position unrelated to it.
        const QString all = document.Get("Content").Get("Text").ToText();
        const int at = static_cast<int>(all.indexOf(text) + text.size());
        document.CallWith("Range", at, at).CallWith("InsertBreak", constants::kSectionBreakNextPage);
    }
    static std::string Part(const AutomationValue& document, const std::string& name)
    {
        // A part that is not in the package gives an empty string, so a test can check for a
        // dropped part without handling an exception.
        const auto model = automation::ModelOf(document);
        return model->GetPackage().Has(name) ? model->GetPackage().Bytes(name) : std::string();
    }
    static int Count(const std::string& text, const std::string& piece)
    {
        int count = 0;
        // The search resumes one character after each hit, so overlapping matches would count
        // separately: "aa" occurs twice in "aaa".
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++count;
        return count;
    }

    QTemporaryDir folder_;
    int counter_ = 0;
};

}  // namespace

TEST_F(SectionsTest, LinkedSectionsShareOneHeaderAndUnlinkingCopiesIt)
{
    AutomationValue document = Open(test::Para("one") + test::Para("two") + test::Para("three"));
    EXPECT_EQ(document.Get("Sections").Get("Count").ToInt(), 1);
    BreakAfter(document, "one");
    BreakAfter(document, "two");
    // A break at the end of a paragraph turns its mark into the break: no paragraph is added.
    EXPECT_EQ(document.Get("Content").Get("Text").ToText(), QStringLiteral("one\rtwo\rthree\r"));
    // The helpers below ask for section 3, which throws when it does not exist, so a wrong count
    // ends the test here.
    ASSERT_EQ(document.Get("Sections").Get("Count").ToInt(), 3);

    // A header written through a linked section is the one the sections before it show.
    Header(document, 2).Get("Range").Put("Text", AutomationValue(QStringLiteral("Shared")));
    // No section had a header before the write. It went through section 2 but the header was made
    // on section 1, which therefore owns it while section 2 stays linked.
    EXPECT_FALSE(Header(document, 1).Get("LinkToPrevious").ToBool());
    EXPECT_TRUE(Header(document, 2).Get("LinkToPrevious").ToBool());
    for (int section = 1; section <= 3; ++section)
        EXPECT_EQ(HeaderText(document, section), QStringLiteral("Shared\r")) << section;

    // Unlinking gives section 2 a copy: its own text from then on, which section 3 follows.
    Header(document, 2).Put("LinkToPrevious", AutomationValue(false));
    // The copy is checked before it is overwritten; a new empty header would also pass the later
    // check for "Own".
    EXPECT_EQ(HeaderText(document, 2), QStringLiteral("Shared\r"));
    Header(document, 2).Get("Range").Put("Text", AutomationValue(QStringLiteral("Own")));
    Header(document, 2).Get("Range").Put("Style", AutomationValue(-32));
    document = SaveAndReopen(document);
    EXPECT_EQ(HeaderText(document, 1), QStringLiteral("Shared\r"));
    EXPECT_EQ(HeaderText(document, 2), QStringLiteral("Own\r"));
    EXPECT_EQ(HeaderText(document, 3), QStringLiteral("Own\r"));
    // The two references belong to sections 1 and 2. Section 3 has none, which is how it comes to
    // show the header of section 2.
    EXPECT_EQ(Count(Part(document, "word/document.xml"), "<w:headerReference"), 2);

    // Linking again drops the section's reference and its part with what declared it.
    const AutomationValue stale = Header(document, 2).Get("Range");
    Header(document, 2).Put("LinkToPrevious", AutomationValue(true));
    EXPECT_EQ(HeaderText(document, 2), QStringLiteral("Shared\r"));
    document = SaveAndReopen(document);
    const std::string body = Part(document, "word/document.xml");
    const std::string relationships = Part(document, "word/_rels/document.xml.rels");
    const std::string types = Part(document, "[Content_Types].xml");
    EXPECT_EQ(Count(body, "<w:headerReference"), 1);
    // The closing quote ties the match to the end of the relationship type, so a target such as
    // header1.xml is not counted.
    EXPECT_EQ(Count(relationships, "relationships/header\""), 1);
    EXPECT_EQ(Count(types, "header+xml"), 1);
    for (const std::string& name : automation::ModelOf(document)->GetPackage().Names()) {
        if (name.starts_with("word/header")) {
            // Relationship targets are relative to the word folder, so the first five characters,
            // "word/", are cut off: "word/header1.xml" is looked up as "header1.xml".
            EXPECT_NE(relationships.find(name.substr(5)), std::string::npos) << name << " is left without a reference";
            // A part with two XML declarations would not be well-formed, so a copied header must
            // not bring a second one along.
            EXPECT_EQ(Count(Part(document, name), "<?xml"), 1) << name;
        }
    }
    // A range still held on the dropped header refuses edits instead of reaching its freed XML.
    EXPECT_THROW(stale.Put("Text", AutomationValue(QStringLiteral("late"))), AutomationError);

    // The first section has no previous one: linking it changes nothing.
    Header(document, 1).Put("LinkToPrevious", AutomationValue(true));
    EXPECT_EQ(HeaderText(document, 1), QStringLiteral("Shared\r"));
    // The document still has three sections, so 4 is the first index past the end.
    EXPECT_THROW(Section(document, 4), AutomationError);
}

TEST_F(SectionsTest, PageNumbersAreOneFieldPerFooterAndRestartPerSection)
{
    AutomationValue document = Open(test::Para("one") + test::Para("two") + test::Para("three"));
    BreakAfter(document, "one");
    BreakAfter(document, "two");
    Footer(document, 1).Get("Range").Put("Text", AutomationValue(QStringLiteral("Company")));
    // Unlinking copies "Company" into a footer of section 2, which section 3 follows. The number
    // added below then stays out of section 1.
    Footer(document, 2).Put("LinkToPrevious", AutomationValue(false));

    // As the generation numbers sections 2 and 3: section 3 is linked, so its Add meets the
    // number section 2 already shows and only aligns it.
    const AutomationValue second = Footer(document, 2).Get("PageNumbers");
    second.Put("RestartNumberingAtSection", AutomationValue(true));
    second.CallWith("Add", constants::kAlignPageNumberCenter);
    const AutomationValue third = Footer(document, 3).Get("PageNumbers");
    // Restarting belongs to the section and not to the footer it shows. Sections 2 and 3 share one
    // footer here and still keep different answers, as the checks after reopening confirm.
    third.Put("RestartNumberingAtSection", AutomationValue(false));
    third.CallWith("Add", constants::kAlignPageNumberRight);

    document = SaveAndReopen(document);
    EXPECT_EQ(HeaderText(document, 1), QStringLiteral("\r"));  // no header: an empty one
    EXPECT_EQ(Footer(document, 1).Get("Range").Get("Text").ToText(), QStringLiteral("Company\r"));
    // Read through section 3, which has no footer of its own. The copied text comes first and
    // keeps its mark, so the number stands in a paragraph after it.
    const QString numbered = Footer(document, 3).Get("Range").Get("Text").ToText();
    EXPECT_TRUE(numbered.startsWith(QStringLiteral("Company\r"))) << numbered.toStdString();
    EXPECT_TRUE(numbered.contains(QStringLiteral(" PAGE "))) << numbered.toStdString();
    std::string footers;
    // The names of the footer parts are not fixed by the test, so the parts are joined and counted
    // together. A second number would show in whichever part it landed.
    for (const std::string& name : automation::ModelOf(document)->GetPackage().Names()) {
        if (name.starts_with("word/footer"))
            footers += Part(document, name);
    }
    EXPECT_EQ(Count(footers, " PAGE "), 1);
    // The right alignment asked for through section 3 has reached the number that was added
    // centred through section 2.
    EXPECT_EQ(Count(footers, "<w:jc w:val=\"right\"/>"), 1);

    const AutomationValue numbers = Footer(document, 2).Get("PageNumbers");
    EXPECT_TRUE(numbers.Get("RestartNumberingAtSection").ToBool());
    // No starting number was given: turning the restart on is enough to make it 1.
    EXPECT_EQ(numbers.Get("StartingNumber").ToInt(), 1);
    EXPECT_FALSE(Footer(document, 3).Get("PageNumbers").Get("RestartNumberingAtSection").ToBool());
    numbers.Put("StartingNumber", AutomationValue(5));
    EXPECT_EQ(numbers.Get("StartingNumber").ToInt(), 5);
    numbers.Put("RestartNumberingAtSection", AutomationValue(false));
    EXPECT_FALSE(numbers.Get("RestartNumberingAtSection").ToBool());

    // Without a number on the first page the section gets a first page of its own.
    Footer(document, 1).Get("PageNumbers").CallWith("Add", constants::kAlignPageNumberLeft, false);
    // The count of 1 shows that the setting went to section 1 alone, although the document has
    // three sections.
    EXPECT_EQ(Count(Part(SaveAndReopen(document), "word/document.xml"), "<w:titlePg/>"), 1);
    // An alignment of 7 is refused with an error instead of being replaced by a default.
    EXPECT_THROW(numbers.CallWith("Add", 7), AutomationError);
}

TEST_F(SectionsTest, BreaksInTheMiddleOfTextAndWhereSectionBreaksCannotGo)
{
    const AutomationValue document = Open(test::Para("onetwo") + test::Table({{"cell"}}) + test::Para("end"));
    // In the middle of a paragraph a mark is inserted to carry the break.
    document.CallWith("Range", 3, 3).CallWith("InsertBreak", constants::kSectionBreakNextPage);
    EXPECT_EQ(document.Get("Content").Get("Text").ToText(), QStringLiteral("one\rtwo\rcell\a\aend\r"));
    EXPECT_EQ(document.Get("Sections").Get("Count").ToInt(), 2);
    // Position 9 is inside the cell: "one\rtwo\r" fills 0 to 7 and "cell" starts at 8. A section
    // cannot end inside a table, so the call must throw.
    EXPECT_THROW(document.CallWith("Range", 9, 9).CallWith("InsertBreak", constants::kSectionBreakNextPage),
                 AutomationError);
    // At the very end the last section keeps a paragraph of its own.
    const int end = document.Get("Content").Get("End").ToInt() - 1;
    document.CallWith("Range", end, end).CallWith("InsertBreak", constants::kSectionBreakContinuous);
    EXPECT_EQ(document.Get("Sections").Get("Count").ToInt(), 3);
    // The existing mark now carries the break, and a new empty paragraph follows it for the last
    // section. Elsewhere a break at the end of a paragraph adds none.
    EXPECT_EQ(document.Get("Content").Get("Text").ToText(), QStringLiteral("one\rtwo\rcell\a\aend\r\r"));
    // A page break is a character, in any story.
    document.CallWith("Range", 1, 2).CallWith("InsertBreak", constants::kPageBreak);
    EXPECT_EQ(document.Get("Content").Get("Text").ToText().left(4), QStringLiteral("o\fe\r"));
    // A header belongs to a section and cannot be divided into sections itself.
    EXPECT_THROW(Header(document, 1).Get("Range").CallWith("InsertBreak", constants::kSectionBreakNextPage),
                 AutomationError);
}

TEST_F(SectionsTest, FirstPageHeadersAndSectionPropertiesOutliveBreaksAndLinks)
{
    // The properties at the end of the body describe the document's one section, with a first-page
    // header, a primary header, a landscape page and Roman numbering from 3. The break below has
    // to divide these between two sections.
    test::RichDocx docx = Docx(test::Para("one") + test::Para("two") +
                               "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rIdFirst\"/>"
                               "<w:headerReference w:type=\"default\" r:id=\"rIdMain\"/>"
                               "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
                               "<w:pgNumType w:fmt=\"upperRoman\" w:start=\"3\"/><w:titlePg/></w:sectPr>");
    docx.relationships = {{"rIdFirst", "header", "header1.xml"}, {"rIdMain", "header", "header2.xml"}};
    docx.parts = {{"word/header1.xml", test::HeaderXml(test::Para("First page")),
                   "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"},
                  {"word/header2.xml", test::HeaderXml(test::Para("Every page")),
                   "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"}};
    AutomationValue document = Open(docx);
    BreakAfter(document, "one");
    // This unlinks the primary header alone. The first-page header of section 2 is not touched and
    // goes on following section 1.
    Header(document, 2).Put("LinkToPrevious", AutomationValue(false));
    Header(document, 2).Get("Range").Put("Text", AutomationValue(QStringLiteral("Second")));

    document = SaveAndReopen(document);
    EXPECT_EQ(HeaderText(document, 1), QStringLiteral("Every page\r"));
    EXPECT_EQ(HeaderText(document, 2), QStringLiteral("Second\r"));
    const std::string body = Part(document, "word/document.xml");
    // The first-page header stays with the first section; the second follows it (linked).
    EXPECT_EQ(Count(body, "w:type=\"first\""), 1);
    // The helpers reach primary headers, so the first-page one is checked in its part, which must
    // still hold its text after the break, the unlinking and the save.
    EXPECT_NE(Part(document, "word/header1.xml").find("First page"), std::string::npos);
    // Both sections keep the page setup; only the first restarts its numbering.
    EXPECT_EQ(Count(body, "w:orient=\"landscape\""), 2);
    EXPECT_EQ(Count(body, "<w:titlePg/>"), 2);
    // The number format is carried to both sections but the starting number is not: with a second
    // start of 3, the later section would begin at III again.
    EXPECT_EQ(Count(body, "w:start=\"3\""), 1);
    EXPECT_EQ(Count(body, "w:fmt=\"upperRoman\""), 2);
}

// A header that later sections still show stays when one of them is linked, also when they
// reach it by relationships of their own; the last link drops it with its relationships.
TEST_F(SectionsTest, AHeaderStaysWhileAnySectionStillShowsIt)
{
    // Placed in a paragraph's properties this ends a section at that paragraph; placed at the end
    // of the body it describes the last section. The test uses it both ways.
    const auto properties = [](const std::string& id) {
        return "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"" + id + "\"/></w:sectPr>";
    };
    test::RichDocx docx = Docx("<w:p><w:pPr>" + properties("rIdOne") + "</w:pPr><w:r><w:t>one</w:t></w:r></w:p>" +
                               "<w:p><w:pPr>" + properties("rIdTwo") + "</w:pPr><w:r><w:t>two</w:t></w:r></w:p>" +
                               test::Para("three") + properties("rIdTwoAgain"));
    // The last two ids lead to the same part. Judging by ids alone, header2.xml would look unused
    // once section 2 lets go of rIdTwo, although section 3 still shows it through rIdTwoAgain.
    docx.relationships = {{"rIdOne", "header", "header1.xml"},
                          {"rIdTwo", "header", "header2.xml"},
                          {"rIdTwoAgain", "header", "header2.xml"}};
    const char* type = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
    docx.parts = {{"word/header1.xml", test::HeaderXml(test::Para("First")), type},
                  {"word/header2.xml", test::HeaderXml(test::Para("Later")), type}};
    AutomationValue document = Open(docx);
    ASSERT_EQ(document.Get("Sections").Get("Count").ToInt(), 3);

    // Section 2 drops its reference and follows section 1. Section 3 has a reference of its own,
    // so it still reads "Later".
    Header(document, 2).Put("LinkToPrevious", AutomationValue(true));
    EXPECT_EQ(HeaderText(document, 2), QStringLiteral("First\r"));
    EXPECT_EQ(HeaderText(document, 3), QStringLiteral("Later\r"));
    // Read without saving first: the relationships in the package must already be right after the
    // link.
    EXPECT_NE(Part(document, "word/_rels/document.xml.rels").find("rIdTwoAgain"), std::string::npos);

    Header(document, 3).Put("LinkToPrevious", AutomationValue(true));
    // The link runs through two sections: section 3 follows section 2, which itself follows
    // section 1.
    EXPECT_EQ(HeaderText(document, 3), QStringLiteral("First\r"));
    document = SaveAndReopen(document);
    // An empty string here means the part is no longer in the package.
    EXPECT_EQ(Part(document, "word/header2.xml"), std::string());
    EXPECT_EQ(Count(Part(document, "word/_rels/document.xml.rels"), "header2.xml"), 0);
    // The one declaration left is that of header1.xml, so the dropped part has lost its content
    // type as well.
    EXPECT_EQ(Count(Part(document, "[Content_Types].xml"), "header+xml"), 1);
}

TEST_F(SectionsTest, SectionBreaksAndProtectionAreUndoneLikeEdits)
{
    const AutomationValue document = Open(test::Para("one") + test::Para("two"));
    model::UndoList& undo = automation::ModelOf(document)->Undo();
    document.CallWith("Range", 0, 0).CallWith("TypeText", QStringLiteral("x"));
    ASSERT_EQ(undo.UndoCount(), 1u);
    // A section break is one step after the typing, which still undoes after it.
    BreakAfter(document, "two");
    EXPECT_EQ(undo.UndoCount(), 2u);
    EXPECT_EQ(document.Get("Sections").Get("Count").ToInt(), 2);
    // The latest step goes first: the break disappears and the typed "x" stays. The second Undo
    // then removes the "x".
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(document.Get("Sections").Get("Count").ToInt(), 1);
    EXPECT_EQ(document.Get("Content").Get("Text").ToText(), QStringLiteral("xone\rtwo\r"));
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(document.Get("Content").Get("Text").ToText(), QStringLiteral("one\rtwo\r"));
    // Redo runs the steps in their first order, typing and then break, so the section is back
    // after the second call.
    ASSERT_TRUE(undo.Redo());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(document.Get("Sections").Get("Count").ToInt(), 2);

    // Protection lives in the settings part, whose changes the list records.
    document.CallWith("Protect", 3, false, QStringLiteral("pw"));
    ASSERT_TRUE(undo.Undo());
    // The property reads -1 while the document is unprotected; the redo must bring back the type
    // that was passed, 3.
    EXPECT_EQ(document.Get("ProtectionType").ToInt(), -1);
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(document.Get("ProtectionType").ToInt(), 3);
}

namespace {

// The section properties read from the XML alone: paragraphs outside tables holding them,
// in order, and the body's own last.
std::vector<pugi::xml_node> SectionsByWalk(model::Document& document)
{
    // A second, independent reading to hold the model's index against. The path matches the
    // literal prefix "w:", because pugixml compares names as written and knows no namespaces, so
    // it suits documents that use this prefix, as the ones here do.
    pugi::xml_node body = document.Main().Root();
    std::vector<pugi::xml_node> sections;
    for (const pugi::xpath_node& found : body.select_nodes(".//w:p[not(ancestor::w:tbl)]/w:pPr/w:sectPr"))
        sections.push_back(found.node());
    // Added even when the body has no properties: the entry is then a null node, and the last
    // section is still counted.
    sections.push_back(body.child("w:sectPr"));
    return sections;
}

// The index answers as the walk does: each section's properties, and for the start of
// every paragraph the section it lies in.
void ExpectSectionsAsWalked(model::Document& document)
{
    const std::vector<pugi::xml_node> walked = SectionsByWalk(document);
    // The check keeps the loops below inside the list. A failure leaves this helper alone, and the
    // calling test goes on with its next step.
    ASSERT_EQ(model::SectionCount(document), walked.size());
    for (size_t i = 0; i < walked.size(); ++i)
        EXPECT_EQ(model::SectionProperties(document, i), walked[i]) << "section " << i;
    model::Story& main = document.Main();
    size_t section = 0;
    for (size_t unit = 0; unit < main.UnitCount(); ++unit) {
        // The section is compared before it is advanced, because a paragraph holding section
        // properties is the last one of its own section. With "first", a cell, its row end, "end"
        // and "second", units 0 to 3 lie in section 0 and unit 4 in section 1.
        EXPECT_EQ(model::SectionPropertiesAt(document, main.UnitStart(unit)), walked[section]) << "unit " << unit;
        const model::StoryUnit& paragraph = main.Unit(unit);
        // Leaving out table paragraphs matches the path used in the walk; otherwise a cell with
        // section properties would move the index past the right entry.
        if (!paragraph.table && paragraph.node.child("w:pPr").child("w:sectPr"))
            ++section;
    }
}

}  // namespace

TEST_F(SectionsTest, SectionsStayIndexedThroughInsertionsBreaksDeletionsAndUndo)
{
    // This paragraph ends a section. Its properties hold a page size, unlike the empty ones in the
    // cell.
    const std::string sectionEnd = "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\"/></w:sectPr></w:pPr>"
                                   "<w:r><w:t>end</w:t></w:r></w:p>";
    // A cell's paragraph with section properties ends no section.
    const std::string cellWithProperties =
        "<w:tbl><w:tr><w:tc><w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    // Two breaks divide this file into three sections. Inserting it adds the two breaks, so the
    // target goes from 2 sections to 4.
    test::RichDocx inserted = Docx(test::Para("in one") + sectionEnd + test::Para("in two") + sectionEnd +
                                   test::Para("in three"));
    const QString insertedPath = inserted.Write(folder_.path(), "inserted.docx");
    const AutomationValue opened =
        Open(test::Para("first") + cellWithProperties + sectionEnd + test::Para("second"));
    const std::shared_ptr<model::Document> document = automation::ModelOf(opened);
    model::Story& main = document->Main();
    model::UndoList& undo = document->Undo();
    ExpectSectionsAsWalked(*document);
    ASSERT_EQ(model::SectionCount(*document), 2u);

    // The steps run in order on one document, and each count builds on the step before: 2 at the
    // start, then 4, 5, 3, 5, 4, 2 and 3. A step cannot be moved or removed without changing the
    // counts after it.
    struct Step {
        const char* name;
        std::function<void()> run;
        size_t sections;
    };
    const Step steps[] = {
        {"a file with two breaks inserted", [&] { merge::InsertDocument(*document, 2, insertedPath); }, 4},
        {"a break in the middle of a paragraph",
         [&] { model::InsertSectionBreak(*document, main.Length() - 3, model::SectionStart::Continuous); }, 5},
        {"a deletion across two breaks",
         [&] {
             // The text is read when the step runs, because the insertion has moved the positions.
             // From "in one" up to "in three" lie the two inserted breaks, so 5 sections become 3.
             const QString text = main.Text(0, main.Length());
             model::DeleteRange(main, static_cast<int>(text.indexOf("in one")), static_cast<int>(text.indexOf("in three")));
         },
         3},
        {"the deletion undone", [&] { ASSERT_TRUE(undo.Undo()); }, 5},
        {"the break undone", [&] { ASSERT_TRUE(undo.Undo()); }, 4},
        {"the insertion undone", [&] { ASSERT_TRUE(undo.Undo()); }, 2},
        {"all redone",
         [&] {
             // Three redos repeat the insertion, the break and the deletion, passing through 4 and
             // 5 sections to 3. This relies on each of them being one step in the undo list.
             for (int i = 0; i < 3; ++i)
                 ASSERT_TRUE(undo.Redo());
         },
         3},
    };
    for (const Step& step : steps) {
        // The checks in the helper fail on the same lines for every step, so the trace adds the
        // name of the step to the message.
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_EQ(model::SectionCount(*document), step.sections);
        // Checked after each step and not just at the end, since an index that went wrong in one
        // step could be put right by a later undo.
        ExpectSectionsAsWalked(*document);
    }
}
