// The undo list and the incremental position index: an edit, its undo and its redo leave
// the XML and the index exactly as they were, and an index kept up to date edit by edit
// says what one built afresh from the XML says.

#include "support/DocxFixture.h"
#include "support/RichDocx.h"
#include "foundation/Kxautomation.h"
#include "wordproc/automation/Constants.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/merge/InsertDocument.h"
#include "wordproc/model/Bookmarks.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Editing.h"
#include "wordproc/model/Formatting.h"
#include "wordproc/model/Protection.h"
#include "wordproc/model/Sections.h"
#include "wordproc/model/Styles.h"
#include "wordproc/model/TableOfContents.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <sstream>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// The directory is made on first use and shared by every test of this program. Being a static it
// lives until the process ends, when QTemporaryDir removes it with the documents in it, so a
// document loaded from here never loses its file during a test.
QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

std::shared_ptr<model::Document> Load(const std::string& body, const std::string& styles = {})
{
    // The counter gives each document a file of its own (undo1.docx, undo2.docx and so on), so a
    // test that loads several in a loop does not write over a file that an earlier document was
    // opened from.
    static int counter = 0;
    const QString path =
        test::WriteDocx(Folder().path(), "undo" + std::to_string(++counter) + ".docx", test::DocxEntries(body, styles));
    return model::Document::Open(path);
}

// Everything the index says about a story, in words.
std::string Describe(model::Story& story)
{
    // Only the story's own answers go in, each unit on a line, so two indexes agree exactly when
    // the strings are equal and a failing comparison shows the unit that differs. For kBody the
    // first lines are "length 47", "0 p len 10 fields" and "10 p len 3 in table cell end fields":
    // a paragraph's length counts its mark, a cell paragraph's its cell mark.
    std::ostringstream out;
    out << "length " << story.Length() << "\n";
    for (size_t i = 0; i < story.UnitCount(); ++i) {
        const model::StoryUnit& unit = story.Unit(i);
        out << story.UnitStart(i) << (unit.kind == model::StoryUnit::Kind::RowEnd ? " row" : " p") << " len "
            << unit.length << (unit.table ? " in table" : "") << (unit.cellEnd ? " cell end" : "") << " fields";
        // One word for each field still open where the unit starts, telling whether the unit
        // begins in its code or its result. In kBody the field opens and closes within one
        // paragraph, so the list stays empty there; it fills when an edit puts a paragraph mark
        // inside the field.
        for (bool code : unit.fieldsAtStart)
            out << (code ? " code" : " result");
        out << "\n";
    }
    // Bookmarks are listed in the order the story gives them, so an index holding the right spans
    // in another order than a fresh one also fails the comparison. In kBody "mark" runs from 5,
    // after "alpha", to 24, behind the table.
    for (const model::BookmarkSpan& span : story.Bookmarks())
        out << "bookmark " << span.name.toStdString() << " " << span.start << "-" << span.end << "\n";
    out << story.Text(0, story.Length()).toStdString();
    return out.str();
}

// The index as a story built afresh over the same XML sees it.
std::string DescribeAfresh(model::Story& story)
{
    // The new story shares the XML node with the one under test and copies nothing. Only the index
    // is built again, so a difference from Describe(story) means the kept index has drifted from
    // the XML, not that the XML is wrong.
    model::Story fresh(story.Root());
    return Describe(fresh);
}

std::string MainXml(model::Document& document)
{
    // The comparison is of bytes, so an undo that restores the text but leaves a run split in two,
    // or attributes in another order, still fails.
    return document.GetPackage().Bytes(document.MainPartName());
}

// The positions used in the tests come from this layout: "alphabeta" and its mark 0-10, the table
// 10-24 (each cell takes 3 with its mark, each row end 1), the field 24-34 with its code's two
// spaces counted, "gamma" and its mark 34-40, "delta" and its mark 40-46, the empty last paragraph
// 46-47. The bookmark starts inside a paragraph and ends between the table and the next one.
// Changing any text here moves the positions in the cases below.
const std::string kBody = "<w:p><w:r><w:t>alpha</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"mark\"/>"
                          "<w:r><w:t>beta</w:t></w:r></w:p>" +
                          test::Table({{"c1", "c2"}, {"c3", "c4"}}) +
                          "<w:bookmarkEnd w:id=\"1\"/>"
                          "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText>"
                          "</w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r>"
                          "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>gamma</w:t></w:r></w:p>" +
                          test::Para("delta") + test::Para("");

}  // namespace

// Runs each edit on a document of its own and compares XML and index at three moments: after the
// edit, after its undo and after its redo. The index is checked against a fresh one right after
// the edit; later checks compare with the strings kept from before, so a fault in the edit is told
// apart from one in its undo.
TEST(UndoTest, EveryEditUndoesAndRedoesExactly)
{
    using Edit = std::function<void(model::Document&, model::Story&)>;
    // The ranges are chosen for the borders they cross. Deleting 3-16 starts in "alpha" and ends
    // just before the first row's end mark, 10-24 is exactly the table, 24-35 is the field and the
    // "g" behind it, and 38-41 takes the "a" of "gamma", the paragraph mark at 39 and the "d" of
    // "delta". Moving the end of "mark" to 2 puts it before the bookmark's start at 5.
    const struct {
        const char* what;
        // Each edit gets both the document and its main story, because adding a bookmark needs the
        // document too; the other lambdas leave the first parameter unnamed.
        Edit edit;
    } cases[] = {
        {"characters", [](auto&, auto& story) { model::InsertText(story, 2, QStringLiteral("中x")); }},
        {"paragraphs typed", [](auto&, auto& story) { model::InsertText(story, 7, QStringLiteral("1\r2\r3")); }},
        {"paragraph in a cell", [](auto&, auto& story) { model::InsertParagraphMark(story, 11); }},
        {"text in a cell", [](auto&, auto& story) { model::DeleteRange(story, 10, 11); }},
        {"across paragraph and table", [](auto&, auto& story) { model::DeleteRange(story, 3, 16); }},
        {"a whole table", [](auto&, auto& story) { model::DeleteRange(story, 10, 24); }},
        {"a whole field", [](auto&, auto& story) { model::DeleteRange(story, 24, 35); }},
        {"joining paragraphs", [](auto&, auto& story) { model::DeleteRange(story, 38, 41); }},
        {"the empty last paragraph", [](auto&, auto& story) { model::RemoveEmptyLastParagraph(story); }},
        {"a bookmark", [](auto& document, auto& story) { model::AddBookmark(document, story, "b", 4, 30); }},
        {"a bookmark moved", [](auto&, auto& story) { model::SetBookmarkEnd(story, "mark", 2); }},
        {"a style", [](auto&, auto& story) { model::SetParagraphStyle(story, 0, 40, "H"); }},
        {"formatting cleared", [](auto&, auto& story) { model::ClearFormatting(story, 1, 30); }},
    };
    for (const auto& item : cases) {
        auto document = Load(kBody);
        // The same story reference is used after the edit, the undo and the redo. An undo
        // therefore has to restore this story in place; swapping in another object would leave the
        // reference dangling.
        model::Story& story = document->Main();
        const std::string xmlBefore = MainXml(*document);
        const std::string indexBefore = Describe(story);
        item.edit(*document, story);
        const std::string xmlAfter = MainXml(*document);
        const std::string indexAfter = Describe(story);
        // Guards the rest of the case: an edit that did nothing would pass each undo and redo
        // comparison without testing them.
        EXPECT_NE(xmlAfter, xmlBefore) << item.what;
        EXPECT_EQ(indexAfter, DescribeAfresh(story)) << item.what;
        // Edits that touch several paragraphs, such as typing "1\r2\r3", must still be recorded as
        // one step, otherwise the single undo below would stop part of the way back.
        EXPECT_EQ(document->Undo().UndoCount(), 1u) << item.what;

        // The flag is set by hand, since the edit has already marked the document as changed. Only
        // from a saved state can the check after the undo show that undoing itself counts as a
        // change.
        document->SetSaved(true);
        ASSERT_TRUE(document->Undo().Undo()) << item.what;
        EXPECT_FALSE(document->Saved()) << item.what;
        EXPECT_EQ(MainXml(*document), xmlBefore) << item.what;
        EXPECT_EQ(Describe(story), indexBefore) << item.what;

        ASSERT_TRUE(document->Undo().Redo()) << item.what;
        EXPECT_EQ(MainXml(*document), xmlAfter) << item.what;
        EXPECT_EQ(Describe(story), indexAfter) << item.what;
        // After the one step is redone nothing is left to redo, and asking again must answer false
        // and not apply the step twice.
        EXPECT_FALSE(document->Undo().Redo()) << item.what;
    }
}

TEST(UndoTest, StepsUndoInTurnAndANewEditDropsWhatWasUndone)
{
    auto document = Load(test::Para("ab") + test::Para("cd"));
    model::Story& story = document->Main();
    // Holds the XML after each step, with the untouched document at index 0, so states[n] is what
    // the document must look like with n steps applied.
    std::vector<std::string> states{MainXml(*document)};
    // Each piece goes in at position 1, in front of the one before: "ab" becomes "a1b", then
    // "a2\r1b", then "a32\r1b". The second step also splits the paragraph, so the undo of a split
    // comes between undos of plain typing.
    for (const QString& text : {QStringLiteral("1"), QStringLiteral("2\r"), QStringLiteral("3")}) {
        model::InsertText(story, 1, text);
        states.push_back(MainXml(*document));
    }
    {
        // While the group object lives, the deletion and the insertion are gathered into one step,
        // and the closing brace ends it. The count of 4 below is the three insertions and this
        // group.
        const model::UndoGroup group(document->Undo());
        model::DeleteRange(story, 0, 3);
        model::InsertText(story, 0, QStringLiteral("xyz"));
    }
    EXPECT_EQ(document->Undo().UndoCount(), 4u);
    ASSERT_TRUE(document->Undo().Undo());  // the group as one step
    // The group's undo has already brought back states[3]. The test in the loop condition lowers
    // the index before the body runs, so the body sees 2, 1 and 0 and the loop stops before the
    // unsigned index could be used after wrapping round.
    for (size_t state = states.size() - 1; state-- > 0;) {
        ASSERT_TRUE(document->Undo().Undo());
        EXPECT_EQ(MainXml(*document), states[state]);
    }
    EXPECT_FALSE(document->Undo().Undo());
    EXPECT_EQ(Describe(story), DescribeAfresh(story));

    // Redoing once from the start leaves two insertions and the group waiting to be redone. The
    // new text typed next must drop all three, which is why the redo count is then 0.
    ASSERT_TRUE(document->Undo().Redo());
    EXPECT_EQ(MainXml(*document), states[1]);
    model::InsertText(story, 0, QStringLiteral("new"));
    EXPECT_EQ(document->Undo().RedoCount(), 0u);
    // Clearing empties the list even though steps were still there to undo, the redone one and the
    // new one, so the undo after it has nothing to do.
    document->Undo().Clear();
    EXPECT_FALSE(document->Undo().Undo());
}

TEST(UndoTest, AnEditThatFailsHalfWayLeavesTheStoryAsItWas)
{
    auto document = Load(kBody);
    model::Story& story = document->Main();
    const std::string before = MainXml(*document);
    // The node is removed directly in the XML, behind the story's back but inside the edit's
    // scope. The exception destroys the edit object on its way out of the block, and by the time
    // it is caught the removed run must be back, the index must match and no step may be recorded.
    EXPECT_THROW(
        {
            const model::StoryEdit edit(story, 0, 3);
            pugi::xml_node paragraph = story.Unit(0).node;
            paragraph.remove_child(paragraph.first_child());
            throw std::runtime_error("failed");
        },
        std::runtime_error);
    EXPECT_EQ(MainXml(*document), before);
    EXPECT_EQ(Describe(story), DescribeAfresh(story));
    EXPECT_EQ(document->Undo().UndoCount(), 0u);
}

TEST(UndoTest, IncrementalIndexAgreesWithAFreshOneThroughManyEdits)
{
    // The body appears twice with another table between, so the story holds two bookmarks named
    // "mark" with the same id, and two fields. The index has to keep them apart while edits move
    // them.
    auto document = Load(kBody + test::Table({{"x", "y"}}) + kBody);
    model::Story& story = document->Main();
    // The seed is fixed and the standard defines what mt19937 yields, so a failure reported "after
    // edit 57" comes back at the same edit in every run.
    std::mt19937 random(7);
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("\r"), QStringLiteral("b\rc"), QStringLiteral("\t")};
    for (int i = 0; i < 200; ++i) {
        const int length = story.Length();
        // The position is below the length, so it stands at most before the last paragraph mark.
        // The remainder needs a length above zero: the story has to keep at least one unit
        // whatever is deleted.
        const int at = static_cast<int>(random() % static_cast<unsigned>(length));
        // Two of the four values insert text, so typing is as frequent as deletions and paragraph
        // marks together and the story does not shrink away over the 200 edits.
        switch (random() % 4) {
        case 0:
        case 1:
            model::InsertText(story, at, pieces[random() % std::size(pieces)]);
            break;
        case 2:
            // The range covers 0 to 5 characters. It can be empty, and near the end of the story
            // it can reach past the length, so DeleteRange is tried with both.
            model::DeleteRange(story, at, at + static_cast<int>(random() % 6));
            break;
        default:
            model::InsertParagraphMark(story, at);
        }
        // Stops at the first difference. Each later edit would start from an index already wrong,
        // and the messages would no longer point at the edit that broke it.
        ASSERT_EQ(Describe(story), DescribeAfresh(story)) << "after edit " << i;
    }
    // And all of it undoes back to the start.
    while (document->Undo().Undo())
        ASSERT_EQ(Describe(story), DescribeAfresh(story));
}

TEST(UndoTest, InsertFileUndoesWithEveryPartItAdded)
{
    test::RichDocx source;
    // The inserted text needs a style the receiving documents do not have and a picture with its
    // own part, so the one step touches the main text, the styles and the package's list of parts.
    source.body = "<w:p><w:pPr><w:pStyle w:val=\"Own\"/></w:pPr><w:r><w:t>inserted</w:t></w:r></w:p>"
                  "<w:p><w:r>" + test::InlinePicture("rIdPic", 1) + "</w:r></w:p>";
    source.styles = "<w:style w:type=\"paragraph\" w:styleId=\"Own\"><w:name w:val=\"Own style\"/></w:style>";
    source.relationships = {{"rIdPic", "image", "media/image1.png"}};
    source.parts = {{"word/media/image1.png", test::TinyPng(), ""}};
    const QString path = source.Write(Folder().path(), "source.docx");

    // A receiving document with few styles, and one with many (its styles part is then
    // recorded by what the step added, not by its bytes).
    std::string manyStyles;
    for (int i = 0; i < 400; ++i)
        manyStyles += "<w:style w:type=\"paragraph\" w:styleId=\"s" + std::to_string(i) + "\"><w:name w:val=\"style " +
                      std::to_string(i) + "\"/></w:style>";
    for (const std::string& styles : {std::string("<w:style w:type=\"paragraph\" w:styleId=\"a\"><w:name w:val=\"Normal\"/>"
                                                  "</w:style>"),
                                      manyStyles}) {
        auto document = Load(test::Para("first") + test::Para("last"), styles);
        Package& package = document->GetPackage();
        std::map<std::string, std::string> before;
        // Takes every part by name, so the comparison after the undo fails both for a part whose
        // bytes differ and for one that was added and not removed again.
        for (const std::string& name : package.Names())
            before[name] = package.Bytes(name);
        const std::string indexBefore = Describe(document->Main());

        AutomationValue content = automation::DocumentObjectOf(document).Get("Content");
        // Collapsing the whole content to its end makes an empty range there, so the file is added
        // behind the existing text and nothing is replaced.
        content.CallWith("Collapse", automation::constants::kCollapseEnd);
        content.CallWith("InsertFile", path);
        std::map<std::string, std::string> after;
        for (const std::string& name : package.Names())
            after[name] = package.Bytes(name);
        // The picture's part at least must be new. Without this check the undo could pass although
        // the insertion had brought no part along.
        ASSERT_GT(after.size(), before.size());
        EXPECT_EQ(document->Undo().UndoCount(), 1u);

        AutomationValue documentObject = automation::DocumentObjectOf(document);
        EXPECT_TRUE(documentObject.Call("Undo").ToBool());
        std::map<std::string, std::string> undone;
        for (const std::string& name : package.Names())
            undone[name] = package.Bytes(name);
        EXPECT_EQ(undone, before);
        EXPECT_EQ(Describe(document->Main()), indexBefore);
        // The styles read again come from the restored part.
        EXPECT_FALSE(document->GetStyles().IdOfName(QStringLiteral("Own style")));

        EXPECT_TRUE(documentObject.Call("Redo").ToBool());
        std::map<std::string, std::string> redone;
        for (const std::string& name : package.Names())
            redone[name] = package.Bytes(name);
        EXPECT_EQ(redone, after);
        // The style read from the redone part shows that the styles are read again after a redo as
        // well, and that what was cached after the undo is not kept.
        EXPECT_TRUE(document->GetStyles().IdOfName(QStringLiteral("Own style")));
        EXPECT_FALSE(documentObject.Call("Redo").ToBool());
    }
}

TEST(UndoTest, OneAutomationCallIsOneStepAndUndoClearEmptiesTheList)
{
    // Replacing 0-5 turns "hello world" into "goodbye\rcruel world", so the one assignment deletes
    // five characters, inserts thirteen and splits the paragraph. It still has to count as one
    // step.
    auto document = Load(test::Para("hello world"));
    AutomationValue documentObject = automation::DocumentObjectOf(document);
    AutomationValue range = documentObject.CallWith("Range", 0, 5);
    range.Put("Text", QStringLiteral("goodbye\rcruel"));  // a deletion and an insertion
    EXPECT_EQ(document->Main().Text(0, document->Main().Length()), QStringLiteral("goodbye\rcruel world\r"));
    EXPECT_EQ(document->Undo().UndoCount(), 1u);
    EXPECT_TRUE(documentObject.Call("Undo").ToBool());
    EXPECT_EQ(document->Main().Text(0, document->Main().Length()), QStringLiteral("hello world\r"));
    // The only step is already undone, so a request for two finds nothing and answers false. The
    // redo that follows shows that the failed request did not cost the step waiting there.
    EXPECT_FALSE(documentObject.CallWith("Undo", 2).ToBool());

    EXPECT_TRUE(documentObject.Call("Redo").ToBool());
    // Only the list is emptied: the text redone just before stays, as the last comparison shows.
    documentObject.Call("UndoClear");
    EXPECT_FALSE(documentObject.Call("Undo").ToBool());
    EXPECT_EQ(document->Main().Text(0, document->Main().Length()), QStringLiteral("goodbye\rcruel world\r"));
}

namespace {

// Every part of the package as it would be saved (XML parts as the engine writes them).
std::map<std::string, std::string> AllParts(model::Document& document)
{
    Package& package = document.GetPackage();
    std::map<std::string, std::string> parts;
    for (const std::string& name : package.Names()) {
        // The part is asked for as XML first, so its bytes come out in the engine's own writing at
        // each call. Otherwise a part read only by a later step might differ from its earlier copy
        // in spelling alone. Pictures and other parts are taken as they are.
        if (name.ends_with(".xml") || name.ends_with(".rels"))
            package.Xml(name);
        parts[name] = package.Bytes(name);
    }
    return parts;
}

// Two sections, each with a header of its own; a heading and an editable range.
std::shared_ptr<model::Document> TwoSections()
{
    // Positions in the main text: "Chapter" from 0, "first" from 8, "end of one" from 14, "Chapter
    // two" from 25, "second" from 37, 44 in all. The first section's properties stand in the
    // paragraph that ends it, the last section's directly in the body, so the cases reach both
    // places. Neither section has a footer.
    static int counter = 0;
    test::RichDocx docx;
    const char* header = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
    docx.body = test::Para("Chapter", "1") + test::Para("first") +
                "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/>"
                "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr><w:r><w:t>end of one</w:t></w:r></w:p>" +
                test::Para("Chapter two", "1") + test::Para("second") +
                "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH2\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                "</w:sectPr>";
    docx.styles = test::ChineseStyles();
    docx.relationships = {{"rIdH1", "header", "header1.xml"}, {"rIdH2", "header", "header2.xml"}};
    docx.parts = {{"word/header1.xml", test::HeaderXml(test::Para("Head one")), header},
                  {"word/header2.xml", test::HeaderXml(test::Para("Head two")), header}};
    return model::Document::Open(docx.Write(Folder().path(), "sections" + std::to_string(++counter) + ".docx"));
}

}  // namespace

// Changes to sections, header and footer references, contents and editable ranges are undo
// steps like any edit: one step each, its undo gives every part back byte for byte (the
// body's final section properties and parts made or dropped included), its redo repeats
// it, and the steps before it still undo.
TEST(UndoTest, SectionContentsAndEditableRangeChangesAreStepsLikeEdits)
{
    using Change = std::function<void(model::Document&)>;
    using model::HeaderFooterKind;
    // Shared by three cases: as the change itself, as the preparation for setting page numbers,
    // and inside the preparation for the update.
    const auto contents = [](model::Document& document) { model::AddTableOfContents(document, 0, 0, 1, 3); };
    const struct {
        const char* what;
        // An empty function where a case needs nothing beforehand; the loop tests it before
        // calling. What it does is recorded as steps too, which is why the loop counts the steps
        // only after it ran.
        Change prepare;  // steps of their own before the step tried
        Change change;
    } cases[] = {
        {"header linked to the previous one", {},
         [](auto& document) { model::SetLinkToPrevious(document, 1, HeaderFooterKind::Header, true); }},
        {"header of its own again", [](auto& document) { model::SetLinkToPrevious(document, 1, HeaderFooterKind::Header, true); },
         [](auto& document) { model::SetLinkToPrevious(document, 1, HeaderFooterKind::Header, false); }},
        {"footer made and typed in", {},
         [](auto& document) {
             // No section has a footer yet, so asking for its story makes one, and the typing
             // follows. The group joins both into the single step that the loop expects.
             const model::UndoGroup step(document.Undo());
             model::InsertText(model::HeaderFooterStory(document, 1, HeaderFooterKind::Footer), 0, QStringLiteral("foot"));
         }},
        {"page numbers", {},
         [](auto& document) {
             model::AddPageNumber(document, 1, HeaderFooterKind::Footer, model::PageNumberAlignment::Right, false);
         }},
        {"numbering restarts in the last section", {}, [](auto& document) { model::SetRestartNumbering(document, 1, true); }},
        {"starting number of the first section", {}, [](auto& document) { model::SetStartingNumber(document, 0, 5); }},
        {"section break", {},
         [](auto& document) { model::InsertSectionBreak(document, 3, model::SectionStart::Continuous); }},
        {"section break at the end", {},
         [](auto& document) { model::InsertSectionBreak(document, document.Main().Length() - 1, model::SectionStart::OddPage); }},
        {"contents", {}, contents},
        {"contents updated",
         [&](auto& document) {
             contents(document);
             // Typing at the start of the text this bookmark marks leaves the contents showing the
             // old wording, so the update in this case has something to change.
             model::InsertText(document.Main(), document.Main().FindBookmark("_Toc100000002")->start, QStringLiteral("New "));
         },
         [](auto& document) { model::UpdateTableOfContents(document, model::TablesOfContents(document).at(0)); }},
        {"contents page numbers", contents,
         [](auto& document) {
             // One number for each of the two headings of TwoSections, in their order.
             model::SetTocPageNumbers(document, model::TablesOfContents(document).at(0), {"1", "12"});
         }},
        {"editable range", {}, [](auto& document) { model::AddEditableRange(document, document.Main(), 2, 12); }},
        {"editable ranges deleted", [](auto& document) { model::AddEditableRange(document, document.Main(), 2, 12); },
         [](auto& document) { EXPECT_EQ(model::DeleteAllEditableRanges(document), 1); }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        auto document = TwoSections();
        model::Story& main = document->Main();
        const std::map<std::string, std::string> original = AllParts(*document);
        // A step before: typing in the second section's own header.
        model::InsertText(model::HeaderFooterStory(*document, 1, HeaderFooterKind::Header), 0, QStringLiteral("typed "));
        // Runs before the count and the copies below are taken, so what it changed belongs to the
        // state that the undo must come back to.
        if (item.prepare)
            item.prepare(*document);
        const size_t stepsBefore = document->Undo().UndoCount();
        const std::map<std::string, std::string> before = AllParts(*document);
        const std::string indexBefore = Describe(main);

        item.change(*document);
        const std::map<std::string, std::string> after = AllParts(*document);
        const std::string indexAfter = Describe(main);
        EXPECT_NE(after, before);
        EXPECT_EQ(indexAfter, DescribeAfresh(main));
        // Compares with the count taken before the change, since the typing in the header and any
        // preparation are already on the list.
        ASSERT_EQ(document->Undo().UndoCount(), stepsBefore + 1);

        ASSERT_TRUE(document->Undo().Undo());
        EXPECT_EQ(AllParts(*document), before);
        EXPECT_EQ(Describe(main), indexBefore);
        ASSERT_TRUE(document->Undo().Redo());
        EXPECT_EQ(AllParts(*document), after);
        EXPECT_EQ(Describe(main), indexAfter);

        // Goes back through the preparation and the typing in the header as well. This shows that
        // undoing and redoing the step tried has not spoilt the steps recorded before it.
        while (document->Undo().Undo()) {
        }
        EXPECT_EQ(AllParts(*document), original);
        EXPECT_EQ(Describe(main), DescribeAfresh(main));
        // "Head two" is 8 characters, so "typed " in front of it would show here. It also shows
        // that the second section has its own header again, after cases that linked it to the
        // first.
        EXPECT_EQ(model::HeaderFooterStory(*document, 1, HeaderFooterKind::Header).Text(0, 8), QStringLiteral("Head two"));
    }
}
