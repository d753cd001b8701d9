// Inserting whole documents (Range.InsertFile): styles, lists, pictures, notes, comments,
// hyperlinks, bookmarks, sections and namespaces carried into the receiving document.

#include "support/DocxFixture.h"
#include "support/RichDocx.h"
#include "foundation/Kxautomation.h"
#include "wordproc/automation/Constants.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/merge/InsertDocument.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/ListNumbering.h"
#include "wordproc/package/Relationships.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace praxel;
using namespace praxel::wordproc;
using test::RichDocx;

namespace {

const char* kMain = "word/document.xml";

// The fixture keeps the files it writes in one temporary directory and offers the steps the tests
// share: write a document and open it, insert another at its end, then look at the merged package
// as XML nodes, attribute values, part names or plain text. The helpers work on the open document,
// so a test can check the merge without saving it.
class InsertFileTest : public ::testing::Test {
protected:
    std::shared_ptr<model::Document> Open(const RichDocx& docx, const std::string& name = "target.docx")
    {
        return model::Document::Open(docx.Write(dir_.path(), name));
    }
    // Appends source at the end of target's main text, as Content, Collapse(0), InsertFile do.
    int Append(model::Document& target, const RichDocx& source, const std::string& name = "source.docx")
    {
        // The length of the main text is the position after its final paragraph mark. The source
        // is written to a file first, because this form of InsertDocument takes a path.
        return merge::InsertDocument(target, target.Main().Length(), source.Write(dir_.path(), name));
    }
    // The node belongs to the package's own parsed copy of the part, not to a snapshot. Tests keep
    // such a node across a further insertion and read the new state through it.
    static pugi::xml_node Root(model::Document& document, const std::string& part)
    {
        return document.GetPackage().Xml(part).document_element();
    }
    // pugixml matches qualified names as they are written and knows nothing of namespaces, so
    // "w:p" finds elements with that prefix. A path that starts with "//" searches from the
    // document's root, even when root is the body.
    static std::vector<pugi::xml_node> All(pugi::xml_node root, const std::string& xpath)
    {
        std::vector<pugi::xml_node> nodes;
        for (const pugi::xpath_node& found : root.select_nodes(xpath.c_str()))
            nodes.push_back(found.node());
        return nodes;
    }
    // Gives one entry for each node found, in step with All. A node without the attribute adds an
    // empty string instead of being left out, so the size still counts nodes.
    static std::vector<std::string> Values(pugi::xml_node root, const std::string& xpath, const char* attribute)
    {
        std::vector<std::string> values;
        for (pugi::xml_node node : All(root, xpath))
            values.push_back(node.attribute(attribute).value());
        return values;
    }
    // The part a relationship of sourcePart points to.
    static std::string TargetOf(model::Document& document, const std::string& sourcePart, const std::string& id)
    {
        // Relationship ids belong to the part that uses them, so the same id can mean different
        // targets in the main text and in a header. The stored target is relative to that part:
        // "media/image1.png" from word/document.xml resolves to word/media/image1.png. An unknown
        // id answers an empty string.
        const auto relationship = Relationships(document.GetPackage(), sourcePart).FindById(id);
        return relationship ? Relationships::ResolveTarget(sourcePart, relationship->target) : std::string();
    }
    // Every part's name and bytes (XML parts as the engine writes them once read).
    static std::vector<std::string> Parts(model::Document& document)
    {
        // Parsing a part first brings its bytes to the engine's own layout. Without that, two
        // packages with equal content could differ because one of them had a part read and the
        // other not.
        std::vector<std::string> parts;
        for (const std::string& name : document.GetPackage().Names()) {
            if (name.ends_with(".xml") || name.ends_with(".rels"))
                document.GetPackage().Xml(name);
            parts.push_back(name + ":" + document.GetPackage().Bytes(name));
        }
        return parts;
    }
    // A file that is there but is no package. It is closed, and so flushed, when the local QFile
    // goes out of scope; the caller gets its path.
    QString Garbage()
    {
        QFile file(dir_.filePath("garbage.docx"));
        file.open(QIODevice::WriteOnly);
        file.write("not a zip at all");
        return file.fileName();
    }
    // The text as positions count it: a paragraph mark is \r, and the end of a cell or of a row is
    // \a.
    static QString Text(model::Document& document)
    {
        return document.Main().Text(0, document.Main().Length());
    }

    QTemporaryDir dir_;
};

// A paragraph that names its list directly, at level 0. The number "0" means no list.
std::string NumberedPara(const std::string& text, const std::string& numId)
{
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + numId + "\"/></w:numPr></w:pPr>"
           "<w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// The id ties the end to its start, and the name is what links and fields refer to. Both have to
// be unique in the merged document.
std::string Bookmark(const std::string& id, const std::string& name, const std::string& text)
{
    return "<w:p><w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + name + "\"/><w:r><w:t>" + text +
           "</w:t></w:r><w:bookmarkEnd w:id=\"" + id + "\"/></w:p>";
}

// An empty list counts as all different, so a check that the values exist has to stand beside it.
template <typename T>
bool AllDifferent(const std::vector<T>& values)
{
    return std::set<T>(values.begin(), values.end()).size() == values.size();
}

TEST_F(InsertFileTest, StylesAreMatchedByNameAndCopiedWithTheirChains)
{
    RichDocx target;
    target.styles = test::ChineseStyles();
    target.body = test::Para("Base", "1");
    RichDocx source;
    // The two documents give the same heading the ids "1" and "Heading1" and write its name in
    // different case. The source also uses the id "1" for its quote style, so an id copied as it
    // stands would turn quotes into headings.
    source.styles =
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"Heading 1\"/><w:basedOn w:val=\"Normal\"/>"
        "<w:rPr><w:color w:val=\"FF0000\"/></w:rPr></w:style>"
        // Id "1" is the receiving document's Heading 1: this style needs a new id.
        "<w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"Quote Text\"/><w:basedOn w:val=\"Heading1\"/>"
        "<w:next w:val=\"Normal\"/><w:link w:val=\"1Char\"/></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"1Char\"><w:name w:val=\"Quote Text Char\"/><w:link w:val=\"1\"/></w:style>";
    source.body = test::Para("Heading", "Heading1") +
                  "<w:p><w:pPr><w:pStyle w:val=\"1\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"1Char\"/></w:rPr>"
                  "<w:t>Quote</w:t></w:r></w:p>";
    auto document = Open(target);
    Append(*document, source);

    pugi::xml_node styles = Root(*document, "word/styles.xml");
    ASSERT_EQ(All(styles, "w:style[w:name/@w:val='heading 1' or w:name/@w:val='Heading 1']").size(), 1u);
    EXPECT_FALSE(styles.select_node("w:style[@w:styleId='1']//w:color")) << "the receiving definition stays";
    EXPECT_EQ(All(styles, "w:style[@w:default='1']").size(), 1u);
    pugi::xml_node quote = styles.select_node("w:style[w:name/@w:val='Quote Text']").node();
    ASSERT_TRUE(quote);
    const std::string quoteId = quote.attribute("w:styleId").value();
    EXPECT_NE(quoteId, "1");
    // The quote style's references are translated along with its id: Heading1 becomes the
    // receiving "1" and Normal becomes the receiving default "a". The character style keeps 1Char,
    // an id that was free, and its link back follows the quote style to the new id.
    EXPECT_STREQ(quote.child("w:basedOn").attribute("w:val").value(), "1");
    EXPECT_STREQ(quote.child("w:next").attribute("w:val").value(), "a");
    EXPECT_STREQ(quote.child("w:link").attribute("w:val").value(), "1Char");
    pugi::xml_node quoteChar = styles.select_node("w:style[@w:styleId='1Char']").node();
    EXPECT_EQ(quoteChar.child("w:link").attribute("w:val").value(), quoteId);

    // The three paragraph styles checked next are those of "Base", of the heading, which takes
    // over the receiving style, and of the quote with its new id. Paragraphs without a run are
    // left out of the check.
    pugi::xml_node body = Root(*document, kMain).child("w:body");
    // (The last paragraph, split off "Base" by the insertion, keeps Base's style.)
    EXPECT_EQ(Values(body, "w:p[w:r]/w:pPr/w:pStyle", "w:val"), (std::vector<std::string>{"1", "1", quoteId}));
    EXPECT_EQ(Values(body, "w:p/w:r/w:rPr/w:rStyle", "w:val"), std::vector<std::string>{"1Char"});

    // A second insertion finds every style by name: nothing more is copied.
    const size_t count = All(styles, "w:style").size();
    Append(*document, source, "again.docx");
    EXPECT_EQ(All(styles, "w:style").size(), count);
    EXPECT_EQ(Values(body, "w:p[w:r]/w:pPr/w:pStyle", "w:val").back(), quoteId);

    // A document without styles takes the inserted default style as its own.
    RichDocx plain;
    plain.body = test::Para("Plain");
    auto bare = Open(plain, "plain.docx");
    Append(*bare, source);
    EXPECT_EQ(Values(Root(*bare, "word/styles.xml"), "w:style[@w:default='1']", "w:styleId"),
              std::vector<std::string>{"Normal"});
}

TEST_F(InsertFileTest, EachInsertedDocumentKeepsItsOwnLists)
{
    // The template has a place for a style link in its level. The target takes the place out and
    // the source fills it; otherwise both use the same definition id and the same nsid, which
    // forces the merge to renumber.
    const std::string abstract =
        "<w:abstractNum w:abstractNumId=\"0\"><w:nsid w:val=\"1234ABCD\"/><w:multiLevelType w:val=\"singleLevel\"/>"
        "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>%STYLE%<w:lvlText w:val=\"%1.\"/></w:lvl>"
        "</w:abstractNum>";
    RichDocx target;
    target.styles = test::ChineseStyles();
    target.numbering = QString::fromStdString(abstract).replace("%STYLE%", "").toStdString() +
                       "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    target.body = NumberedPara("t1", "1");
    RichDocx source;
    // A style of the source's own that numbers with the source's list 2.
    source.styles = test::ChineseStyles() +
                    "<w:style w:type=\"paragraph\" w:styleId=\"Steps\"><w:name w:val=\"Steps\"/><w:pPr><w:numPr>"
                    "<w:numId w:val=\"2\"/></w:numPr></w:pPr></w:style>";
    // The level claims Heading 1, which the receiving document defines itself.
    source.numbering = QString::fromStdString(abstract).replace("%STYLE%", "<w:pStyle w:val=\"1\"/>").toStdString() +
                       "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                       "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
                       "<w:startOverride w:val=\"1\"/></w:lvlOverride></w:num>"
                       "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"0\"/></w:num>";
    // Five cases in one body: two items of one list, one item of a second list, the list 0 that
    // means none, and a list 9 that is not defined. List 5 is defined but no paragraph or style
    // uses it.
    source.body = NumberedPara("s1", "1") + NumberedPara("s2", "1") + NumberedPara("s3", "2") +
                  NumberedPara("none", "0") + NumberedPara("undefined", "9");
    auto document = Open(target);
    Append(*document, source, "a.docx");
    Append(*document, source, "b.docx");

    pugi::xml_node numbering = Root(*document, "word/numbering.xml");
    const std::vector<std::string> lists = Values(numbering, "w:num", "w:numId");
    const std::vector<std::string> abstracts = Values(numbering, "w:abstractNum", "w:abstractNumId");
    // One list of the target plus two from each of two insertions makes 5. The source's lists 1
    // and 2 share one definition and still share its copy, so the definitions are 1 + 1 + 1 = 3.
    EXPECT_EQ(lists.size(), 5u) << "two used lists per insertion; the unused one stays behind";
    EXPECT_EQ(abstracts.size(), 3u);
    EXPECT_TRUE(AllDifferent(lists));
    EXPECT_TRUE(AllDifferent(abstracts));
    EXPECT_TRUE(AllDifferent(Values(numbering, "w:abstractNum/w:nsid", "w:val")));
    EXPECT_TRUE(All(numbering, "w:abstractNum//w:pStyle").empty());
    // Schema order: every definition before every list.
    EXPECT_FALSE(numbering.select_node("w:num/following-sibling::w:abstractNum"));

    pugi::xml_node body = Root(*document, kMain).child("w:body");
    const std::vector<std::string> used = Values(body, "w:p[w:r]/w:pPr/w:numPr/w:numId", "w:val");
    // "t1" is entry 0, and each insertion adds five: 1 to 5, then 6 to 10. Within one insertion
    // the first two entries are one list, the third is the second list, and the last two show no
    // list.
    ASSERT_EQ(used.size(), 11u);
    EXPECT_EQ(used[0], "1");
    for (size_t first : {1u, 6u}) {
        EXPECT_EQ(used[first], used[first + 1]) << "one list stays one list";
        EXPECT_NE(used[first], used[first + 2]);
        EXPECT_EQ(used[first + 3], "0") << "no list stays no list";
        EXPECT_EQ(used[first + 4], "0") << "an undefined list shows none, as in its document";
    }
    EXPECT_EQ(std::set<std::string>({used[0], used[1], used[3], used[6], used[8]}).size(), 5u);
    // The style came in with the first insertion, so it points to that insertion's copy of list 2,
    // which is also the list of "s3" at entry 3. The second insertion finds the style by name and
    // leaves it alone.
    EXPECT_EQ(Values(Root(*document, "word/styles.xml"), "w:style[@w:styleId='Steps']//w:numId", "w:val"),
              std::vector<std::string>{used[3]}) << "a copied style takes its list along";
    // Each copied list points at a definition that exists.
    for (pugi::xml_node list : All(numbering, "w:num")) {
        const std::string abstractId = list.child("w:abstractNumId").attribute("w:val").value();
        EXPECT_TRUE(numbering.select_node(("w:abstractNum[@w:abstractNumId='" + abstractId + "']").c_str()));
    }

    // The same documents merge to the same bytes (new list ids follow the document's own).
    auto again = Open(target, "again.docx");
    Append(*again, source, "a.docx");
    Append(*again, source, "b.docx");
    EXPECT_EQ(Parts(*again), Parts(*document));
}

// Paragraphs numbered through a style the receiving document also has take the receiving
// style, but start their count anew (a list of their own over the same definition) instead
// of continuing the receiving document's "1. 2." as "3. 4.".
TEST_F(InsertFileTest, ListsThroughAKeptStyleStartAnew)
{
    // Level 0 starts at 1 and level 1 at 3, so a restart that used one start for both levels would
    // show.
    const std::string numbering =
        "<w:abstractNum w:abstractNumId=\"0\"><w:nsid w:val=\"0000AAAA\"/><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
        "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start w:val=\"3\"/>"
        "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%2)\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    // Gives the style the same name under a different id. Its numbering stands at level 1 in the
    // style alone; the paragraphs using it carry no list of their own.
    const auto styles = [](const std::string& id) {
        return test::ChineseStyles() + "<w:style w:type=\"paragraph\" w:styleId=\"" + id +
               "\"><w:name w:val=\"Numbered Item\"/><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/>"
               "</w:numPr></w:pPr></w:style>";
    };
    RichDocx target;
    target.styles = styles("Item");
    target.numbering = numbering;
    target.body = test::Para("r1", "Item") + test::Para("r2", "Item");
    RichDocx source;
    source.styles = styles("SourceItem");
    source.numbering = numbering;
    source.body = test::Para("s1", "SourceItem") + test::Para("s2", "SourceItem") + NumberedPara("own", "1");
    auto document = Open(target);
    Append(*document, source, "a.docx");
    Append(*document, source, "b.docx");

    pugi::xml_node body = Root(*document, kMain).child("w:body");
    EXPECT_EQ(Values(body, "w:p/w:pPr/w:pStyle", "w:val"), std::vector<std::string>(6, "Item"));
    // The path needs a style and a direct list in one paragraph. The receiving two have no direct
    // list, so the four found are inserted ones. "own" has no style and is left out.
    const std::vector<std::string> lists = Values(body, "w:p[w:pPr/w:pStyle]/w:pPr/w:numPr/w:numId", "w:val");
    ASSERT_EQ(lists.size(), 4u) << "the receiving paragraphs keep numbering through their style";
    EXPECT_EQ(lists[0], lists[1]) << "one inserted document's paragraphs stay one list";
    EXPECT_EQ(lists[2], lists[3]);
    // "1" is the receiving style's list, so neither insertion goes on counting it, nor does the
    // second go on from the first.
    EXPECT_TRUE(AllDifferent(std::vector<std::string>{"1", lists[0], lists[2]}));
    EXPECT_EQ(Values(body, "w:p[w:pPr/w:pStyle]/w:pPr/w:numPr/w:ilvl", "w:val"), std::vector<std::string>(4, "1"));

    pugi::xml_node numberingRoot = Root(*document, "word/numbering.xml");
    for (const std::string& list : {lists[0], lists[2]}) {
        const pugi::xml_node restarted = numberingRoot.select_node(("w:num[@w:numId='" + list + "']").c_str()).node();
        ASSERT_TRUE(restarted);
        // The new list uses the receiving definition 0, so its look is that of the receiving
        // style. An override per level sets the counters back to the starts in that definition, 1
        // and 3.
        EXPECT_STREQ(restarted.child("w:abstractNumId").attribute("w:val").value(), "0");
        EXPECT_EQ(Values(restarted, "w:lvlOverride/w:startOverride", "w:val"), (std::vector<std::string>{"1", "3"}));
    }
}

// The list labels of a document's main text, paragraphs outside lists left out.
std::vector<QString> ListLabels(model::Document& document)
{
    // Both helpers are built anew from the package in this call, so they see the lists as they
    // stand after a merge. Paragraphs outside lists have an empty label and are removed, which
    // leaves the labels in text order.
    model::FormatResolver formats(document.GetPackage(), document.MainPartName());
    model::ListNumbering numbering(document.GetPackage(), document.MainPartName());
    std::vector<QString> labels = model::StoryListLabels(document.Main(), formats, numbering);
    std::erase(labels, QString());
    return labels;
}

// A list numbered through a kept style and restarted by hand in its middle (a second list
// over the same definition, starting at 1): the items after the restarted one count on
// from it, through the style or through the style's own list, as in their document.
TEST_F(InsertFileTest, AListRestartedInTheMiddleCountsOnFromItsRestart)
{
    const std::string numbering =
        "<w:abstractNum w:abstractNumId=\"0\"><w:nsid w:val=\"0000BBBB\"/><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
        "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    const std::string styles = test::ChineseStyles() +
                               "<w:style w:type=\"paragraph\" w:styleId=\"ListNumber\"><w:name w:val=\"List Number\"/>"
                               "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>";
    // The style plus a direct list: "2" restarts the count, and "1" names the style's own list
    // directly.
    const auto restarted = [](const std::string& text, const std::string& numId) {
        return "<w:p><w:pPr><w:pStyle w:val=\"ListNumber\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + numId +
               "\"/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
    };
    RichDocx target;
    target.styles = styles;
    target.numbering = numbering;
    target.body = test::Para("t1", "ListNumber") + test::Para("t2", "ListNumber");
    RichDocx source;
    source.styles = styles;
    source.numbering = numbering + "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
                                   "<w:startOverride w:val=\"1\"/></w:lvlOverride></w:num>";
    // Lists 1 and 2 share a definition and so a counter. a1 and a2 give 1 and 2; b1 restarts at 1
    // through list 2; b2, back on list 1 by its style, counts on with 2; b3 names list 1 directly
    // and gives 3; b4 gives 4.
    source.body = test::Para("a1", "ListNumber") + test::Para("a2", "ListNumber") + restarted("b1", "2") +
                  test::Para("b2", "ListNumber") + restarted("b3", "1") + test::Para("b4", "ListNumber");
    const std::vector<QString> inSource = {"1.", "2.", "1.", "2.", "3.", "4."};
    // Pins down the labels in the source by itself, so that a difference after the merge comes
    // from the merge.
    ASSERT_EQ(ListLabels(*Open(source, "source.docx")), inSource);

    auto document = Open(target);
    Append(*document, source);
    std::vector<QString> expected = {"1.", "2."};
    expected.insert(expected.end(), inSource.begin(), inSource.end());
    EXPECT_EQ(ListLabels(*document), expected);
}

TEST_F(InsertFileTest, PicturesAreCopiedWithTheirRelationshipsAndUniqueDrawingIds)
{
    RichDocx target;
    // Both documents use the part name media/image1.png and the drawing id 1, with different bytes
    // behind the name. Copying by name alone would show one picture in both places.
    target.body = "<w:p>" + test::InlinePicture("rIdOwn", 1) + "</w:p>";
    target.relationships = {{"rIdOwn", "image", "media/image1.png"}};
    target.parts = {{"word/media/image1.png", "own picture", ""}};
    RichDocx source;
    source.body = "<w:p>" + test::InlinePicture("rIdPic", 1) + "</w:p>"
                  "<w:p><w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:imagedata "
                  "r:id=\"rIdLinked\"/></v:shape></w:pict></w:r></w:p>";
    source.relationships = {{"rIdPic", "image", "media/image1.png"},
                            {"rIdLinked", "image", "file:///C:/pictures/linked.png", true}};
    source.parts = {{"word/media/image1.png", test::TinyPng(), ""}};
    auto document = Open(target);
    Append(*document, source, "a.docx");
    Append(*document, source, "b.docx");

    pugi::xml_node body = Root(*document, kMain).child("w:body");
    // One picture of the target and one from each insertion, in text order, so entry 0 is the
    // target's own.
    const std::vector<std::string> embeds = Values(body, "//a:blip", "r:embed");
    ASSERT_EQ(embeds.size(), 3u);
    std::vector<std::string> parts;
    for (const std::string& id : embeds)
        parts.push_back(TargetOf(*document, kMain, id));
    EXPECT_TRUE(AllDifferent(parts));
    EXPECT_EQ(document->GetPackage().Bytes(parts[0]), "own picture");
    // Starts at 1 to pass over the target's own picture, whose bytes are other ones. The content
    // type is looked up under the new name, as a copied part has to be known by it.
    for (size_t i = 1; i < parts.size(); ++i) {
        EXPECT_EQ(document->GetPackage().Bytes(parts[i]), test::TinyPng());
        EXPECT_EQ(ContentTypes(document->GetPackage()).Of(parts[i]), "image/png");
    }
    EXPECT_TRUE(AllDifferent(Values(body, "//wp:docPr", "id")));

    for (const std::string& id : Values(body, "//v:imagedata", "r:id")) {
        // Nothing is copied for a linked picture: the relationship is made again with its target
        // as written, and it must stay external so the path is not resolved as a part.
        const auto linked = Relationships(document->GetPackage(), kMain).FindById(id);
        ASSERT_TRUE(linked);
        EXPECT_TRUE(linked->external);
        EXPECT_EQ(linked->target, "file:///C:/pictures/linked.png");
    }
}

TEST_F(InsertFileTest, EmbeddedObjectsChartsAndDiagramsAreCopiedWithTheirParts)
{
    const std::string ole = "application/vnd.openxmlformats-officedocument.oleObject";
    const std::string chart = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
    const std::string xml = "application/xml";
    auto graphic = [](const std::string& uri, const std::string& content) {
        return "<w:p><w:r><w:drawing><wp:inline><wp:docPr id=\"3\" name=\"g\"/><a:graphic><a:graphicData uri=\"" + uri +
               "\">" + content + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
    };
    RichDocx source;
    source.rootAttributes = "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                            "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                            "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"";
    // Three kinds of content that need other parts: an embedded object with a preview picture, a
    // chart, and a diagram that names four parts by four attributes.
    source.body = "<w:p><w:r><w:object><v:shape id=\"s1\"><v:imagedata r:id=\"rIdPreview\"/></v:shape>"
                  "<o:OLEObject Type=\"Embed\" ProgID=\"Excel.Sheet.12\" ShapeID=\"s1\" r:id=\"rIdOle\"/></w:object></w:r></w:p>" +
                  graphic("http://schemas.openxmlformats.org/drawingml/2006/chart", "<c:chart r:id=\"rIdChart\"/>") +
                  graphic("http://schemas.openxmlformats.org/drawingml/2006/diagram",
                          "<dgm:relIds r:dm=\"rIdDm\" r:lo=\"rIdLo\" r:qs=\"rIdQs\" r:cs=\"rIdCs\"/>");
    // rIdDrawing is not named in the body. The diagram's data part names it in relId, yet the
    // relationship belongs to the main document, so a copy that follows body references alone
    // would lose the drawing.
    source.relationships = {
        {"rIdPreview", "image", "media/image1.png"},        {"rIdOle", "oleObject", "embeddings/oleObject1.bin"},
        {"rIdChart", "chart", "charts/chart1.xml"},         {"rIdDm", "diagramData", "diagrams/data1.xml"},
        {"rIdLo", "diagramLayout", "diagrams/layout1.xml"}, {"rIdQs", "diagramQuickStyle", "diagrams/quickStyle1.xml"},
        {"rIdCs", "diagramColors", "diagrams/colors1.xml"},
        {"rIdDrawing", "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing", "diagrams/drawing1.xml"},
    };
    source.parts = {
        {"word/media/image1.png", test::TinyPng(), ""},
        {"word/embeddings/oleObject1.bin", "ole bytes", ole},
        {"word/charts/chart1.xml", "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/>", chart},
        {"word/embeddings/sheet.xlsx", "sheet bytes", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"word/diagrams/data1.xml", "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
                                    "<dgm:extLst><dgm:ext><dsp:dataModelExt xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
                                    "relId=\"rIdDrawing\"/></dgm:ext></dgm:extLst></dgm:dataModel>", xml},
        {"word/diagrams/layout1.xml", "<layout/>", xml},
        {"word/diagrams/quickStyle1.xml", "<quickStyle/>", xml},
        {"word/diagrams/colors1.xml", "<colors/>", xml},
        {"word/diagrams/drawing1.xml", "<drawing/>", xml},
    };
    // The chart has relationships of its own, with a target relative to word/charts:
    // ../embeddings/sheet.xlsx resolves to word/embeddings/sheet.xlsx.
    source.partRelationships = {{"word/charts/chart1.xml", {{"rIdSheet", "package", "../embeddings/sheet.xlsx"}}}};
    RichDocx target;
    target.body = test::Para("Base");
    // Names the inserted parts also use.
    target.parts = {{"word/embeddings/oleObject1.bin", "own object", ole}, {"word/charts/chart1.xml", "<own/>", chart}};
    auto document = Open(target);
    Append(*document, source, "a.docx");
    Append(*document, source, "b.docx");

    Package& package = document->GetPackage();
    // The names were taken, so the inserted parts had to go elsewhere and these two keep their
    // bytes.
    EXPECT_EQ(package.Bytes("word/embeddings/oleObject1.bin"), "own object");
    EXPECT_EQ(package.Bytes("word/charts/chart1.xml"), "<own/>");
    pugi::xml_node body = Root(*document, kMain).child("w:body");
    // One row per kind of reference in the body. The bytes are left open for the chart and for the
    // diagram's data; the data part cannot stay the same, since its relId must name the new
    // relationship. The checks after this loop follow these two further.
    const struct {
        const char* xpath;
        const char* attribute;
        std::string bytes;        // of the part reached; empty: not compared
        std::string contentType;
    } references[] = {
        {"//o:OLEObject", "r:id", "ole bytes", ole},
        {"//v:imagedata", "r:id", test::TinyPng(), "image/png"},
        {"//c:chart", "r:id", "", chart},
        {"//dgm:relIds", "r:lo", "<layout/>", xml},
        {"//dgm:relIds", "r:qs", "<quickStyle/>", xml},
        {"//dgm:relIds", "r:cs", "<colors/>", xml},
        {"//dgm:relIds", "r:dm", "", xml},
    };
    for (const auto& reference : references) {
        SCOPED_TRACE(std::string(reference.xpath) + "/@" + reference.attribute);
        std::vector<std::string> parts;
        // For one row the references come in text order, the first from a.docx and the second from
        // b.docx. Following the ids to part names shows whether two references share one part.
        for (const std::string& id : Values(body, reference.xpath, reference.attribute))
            parts.push_back(TargetOf(*document, kMain, id));
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_NE(parts[0], parts[1]) << "each insertion brings its own copy";
        for (const std::string& part : parts) {
            ASSERT_TRUE(package.Has(part)) << part;
            if (!reference.bytes.empty()) {
                EXPECT_EQ(package.Bytes(part), reference.bytes);
            }
            EXPECT_EQ(ContentTypes(package).Of(part), reference.contentType);
        }
    }
    // A chart's own relationships, and the drawing a diagram's data names, come along.
    for (const std::string& id : Values(body, "//c:chart", "r:id")) {
        // The chart's own id rIdSheet is still good in the copy, because a part's ids do not clash
        // with those of another part. It is resolved from the copied chart, not from the main
        // document.
        const std::string part = TargetOf(*document, kMain, id);
        EXPECT_EQ(package.Bytes(TargetOf(*document, part, "rIdSheet")), "sheet bytes");
    }
    for (const std::string& id : Values(body, "//dgm:relIds", "r:dm")) {
        pugi::xml_node data = Root(*document, TargetOf(*document, kMain, id));
        // The path uses local-name() so the prefix does not matter. relId is resolved against the
        // main document, which shows that it names an id leading to a copy of the drawing.
        const std::string drawingId = data.select_node("//*[local-name()='dataModelExt']").node().attribute("relId").value();
        EXPECT_EQ(package.Bytes(TargetOf(*document, kMain, drawingId)), "<drawing/>");
    }
}

TEST_F(InsertFileTest, FootnotesGetNewIdsAndTheReceivingSeparatorsStay)
{
    // Both documents use the note id 1, so a reference copied as it stands would show the target's
    // note.
    const std::string note = "<w:footnote w:id=\"1\"><w:p><w:r><w:t>%s</w:t></w:r></w:p></w:footnote>";
    auto noteOf = [&](const std::string& text) { return QString::fromStdString(note).replace("%s", text.c_str()).toStdString(); };
    const std::string reference = "<w:p><w:r><w:t>text</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>";
    RichDocx source;
    source.body = reference;
    source.footnotes = noteOf("source note");
    // Two ways in: joining an existing notes part, and giving the document its first one with its
    // relationship and content type.
    for (const bool receivingHasNotes : {true, false}) {
        SCOPED_TRACE(receivingHasNotes ? "receiving notes" : "no receiving notes");
        RichDocx target;
        target.body = receivingHasNotes ? reference : test::Para("plain");
        target.footnotes = receivingHasNotes ? noteOf("target note") : "";
        auto document = Open(target);
        Append(*document, source);

        // The part is found by the type of its relationship and not by a fixed name, so the test
        // holds whatever name a newly created part gets.
        const std::string part = TargetOf(*document, kMain, Relationships(document->GetPackage(), kMain)
                                                                .FindByType("http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes")
                                                                ->id);
        ASSERT_FALSE(part.empty());
        EXPECT_EQ(ContentTypes(document->GetPackage()).Of(part),
                  "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml");
        pugi::xml_node notes = Root(*document, part);
        EXPECT_EQ(All(notes, "w:footnote[@w:type='separator']").size(), 1u);
        const std::vector<std::string> references =
            Values(Root(*document, kMain), "//w:footnoteReference", "w:id");
        ASSERT_EQ(references.size(), receivingHasNotes ? 2u : 1u);
        EXPECT_TRUE(AllDifferent(references));
        // The insertion was at the end, so the last reference is the source's. It must lead to the
        // source's text under its new id, while note 1 stays the target's.
        const std::string inserted = references.back();
        EXPECT_STREQ(notes.select_node(("w:footnote[@w:id='" + inserted + "']//w:t").c_str()).node().text().get(),
                     "source note");
        if (receivingHasNotes) {
            EXPECT_STREQ(notes.select_node("w:footnote[@w:id='1']//w:t").node().text().get(), "target note");
        }
    }
}

TEST_F(InsertFileTest, DuplicateBookmarkNamesAreRenamedWithWhatRefersToThem)
{
    RichDocx target;
    target.body = Bookmark("0", "Intro", "Target intro");
    RichDocx source;
    // The source uses Intro, which the target has, and also Intro_2, the name a simple suffix
    // would give. A rename has to avoid the names of both documents.
    source.body = Bookmark("0", "Intro", "Source intro") + Bookmark("1", "Intro_2", "Second") +
                  "<w:p><w:hyperlink w:anchor=\"Intro\"><w:r><w:t>to intro</w:t></w:r></w:hyperlink>"
                  "<w:hyperlink r:id=\"rIdWeb\"><w:r><w:t>web</w:t></w:r></w:hyperlink></w:p>"
                  // A field code split over runs, the name too, as editing a code leaves it.
                  "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE"
                  "</w:instrText></w:r><w:r><w:instrText>REF Int</w:instrText></w:r><w:r><w:instrText xml:space=\"preserve\">"
                  "ro \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                  "<w:fldSimple w:instr=\" REF &quot;Intro&quot; \\h \"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>";
    source.relationships = {{"rIdWeb", "hyperlink", "http://example.com/page?a=1&amp;b=2", true}};
    auto document = Open(target);
    Append(*document, source, "a.docx");
    Append(*document, source, "b.docx");

    model::Story& story = document->Main();
    std::vector<QString> names;
    std::vector<std::string> ids;
    for (const model::BookmarkSpan& span : story.Bookmarks()) {
        // The names are folded before they are compared, so two that differ in case alone would
        // count as equal. One bookmark of the target and two from each insertion make 5.
        names.push_back(span.name.toCaseFolded());
        ids.push_back(span.id);
        // A start and its end are paired by id, so both have to get the same new one.
        EXPECT_TRUE(span.endNode) << span.name.toStdString() << " keeps its end";
    }
    ASSERT_EQ(names.size(), 5u);
    EXPECT_TRUE(AllDifferent(names));
    EXPECT_TRUE(AllDifferent(ids));
    EXPECT_EQ(story.FindBookmark("Intro")->start, 0) << "the receiving bookmark keeps its name";

    pugi::xml_node body = Root(*document, kMain).child("w:body");
    const std::vector<std::string> anchors = Values(body, "//w:hyperlink[@w:anchor]", "w:anchor");
    ASSERT_EQ(anchors.size(), 2u);
    EXPECT_NE(anchors[0], anchors[1]);
    const std::vector<pugi::xml_node> fields = All(body, "//w:instrText");
    const std::vector<std::string> simple = Values(body, "//w:fldSimple", "w:instr");
    for (size_t i = 0; i < anchors.size(); ++i) {
        const QString anchor = QString::fromStdString(anchors[i]);
        ASSERT_TRUE(story.FindBookmark(anchor)) << anchors[i];
        // 12 is the length of "Source intro". The link has to lead to a bookmark over inserted
        // text, not to the "Target intro" that kept the name.
        EXPECT_EQ(Text(*document).mid(story.FindBookmark(anchor)->start, 12), "Source intro");
        std::string code;
        // Each insertion brings three code pieces, so insertion i owns entries 3 * i to 3 * i + 2.
        // In the source they are " PAGE", "REF Int" and "ro \h ": keyword and name are both spread
        // over runs and can be recognised when the code is read as a whole.
        for (size_t piece = 0; piece < 3; ++piece)
            code += fields[3 * i + piece].text().get();
        EXPECT_EQ(code, " PAGEREF " + anchors[i] + " \\h ");
        EXPECT_EQ(simple[i], " REF \"" + anchors[i] + "\" \\h ");
    }
    for (const std::string& id : Values(body, "//w:hyperlink[@r:id]", "r:id")) {
        const auto web = Relationships(document->GetPackage(), kMain).FindById(id);
        ASSERT_TRUE(web);
        EXPECT_TRUE(web->external);
        // The fixture's target is written with &amp;, and reading the relationship gives the plain
        // &. An external link keeps its target through the merge.
        EXPECT_EQ(web->target, "http://example.com/page?a=1&b=2");
    }
}

// Comments get new ids; their threads, done marks, durable ids and dates follow their
// paragraphs' new ids, and their people join the receiving ones.
TEST_F(InsertFileTest, CommentsGetNewIdsAndKeepTheirThreadsAndPeople)
{
    const std::string w14 = "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";
    // The paraId on the comment's paragraph is the key by which the threads and durable ids find
    // the comment; the comment's own id is not used there.
    auto comment = [&](const char* id, const char* paraId, const char* text) {
        return std::string("<w:comment w:id=\"") + id + "\" w:author=\"A\"><w:p " + w14 + " w14:paraId=\"" + paraId +
               "\"><w:r><w:t>" + text + "</w:t></w:r></w:p></w:comment>";
    };
    auto commented = [](const char* id) {
        return std::string("<w:p><w:commentRangeStart w:id=\"") + id + "\"/><w:r><w:t>seen</w:t></w:r><w:commentRangeEnd w:id=\"" +
               id + "\"/><w:r><w:commentReference w:id=\"" + id + "\"/></w:r></w:p>";
    };
    const std::string ms = "http://schemas.microsoft.com/office/";
    const std::string types = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    const std::string w15 = "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"";
    auto extended = [&](const std::string& entries) {
        return RichDocx::Part{"word/commentsExtended.xml", "<w15:commentsEx " + w15 + ">" + entries + "</w15:commentsEx>",
                              types + "commentsExtended+xml"};
    };
    auto people = [&](const std::string& entries) {
        return RichDocx::Part{"word/people.xml", "<w15:people " + w15 + ">" + entries + "</w15:people>", types + "people+xml"};
    };
    const RichDocx::Relationship extendedRel{"rIdEx", ms + "2011/relationships/commentsExtended", "commentsExtended.xml"};
    const RichDocx::Relationship peopleRel{"rIdPeople", ms + "2011/relationships/people", "people.xml"};

    RichDocx target;
    target.body = commented("0");
    target.comments = comment("0", "0A000001", "target says");
    // Target and source both have a comment 0 whose paragraph is 0A000001. The target has threads
    // and people but no durable ids or dates, so those two parts have to be created.
    target.relationships = {extendedRel, peopleRel};
    target.parts = {extended("<w15:commentEx w15:paraId=\"0A000001\" w15:done=\"0\"/>"),
                    people("<w15:person w15:author=\"A\"/>")};
    RichDocx source;
    source.body = commented("0") + commented("1");
    source.comments = comment("0", "0A000001", "source says") + comment("1", "0A000002", "reply");
    source.relationships = {extendedRel, peopleRel,
                            {"rIdIds", ms + "2016/09/relationships/commentsIds", "commentsIds.xml"},
                            {"rIdCex", ms + "2018/08/relationships/commentsExtensible", "commentsExtensible.xml"}};
    source.parts = {
        extended("<w15:commentEx w15:paraId=\"0A000001\" w15:done=\"1\"/>"
                 "<w15:commentEx w15:paraId=\"0A000002\" w15:paraIdParent=\"0A000001\" w15:done=\"0\"/>"),
        people("<w15:person w15:author=\"A\"/><w15:person w15:author=\"B\"/>"),
        {"word/commentsIds.xml",
         "<w16cid:commentsIds xmlns:w16cid=\"http://schemas.microsoft.com/office/word/2016/wordml/cid\">"
         "<w16cid:commentId w16cid:paraId=\"0A000001\" w16cid:durableId=\"11111111\"/>"
         "<w16cid:commentId w16cid:paraId=\"0A000002\" w16cid:durableId=\"22222222\"/></w16cid:commentsIds>",
         types + "commentsIds+xml"},
        {"word/commentsExtensible.xml",
         "<w16cex:commentsExtensible xmlns:w16cex=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\">"
         "<w16cex:commentExtensible w16cex:durableId=\"11111111\" w16cex:dateUtc=\"2026-01-01T00:00:00Z\"/>"
         "<w16cex:commentExtensible w16cex:durableId=\"22222222\" w16cex:dateUtc=\"2026-01-02T00:00:00Z\"/>"
         "</w16cex:commentsExtensible>",
         types + "commentsExtensible+xml"},
    };
    auto document = Open(target);
    Append(*document, source);

    pugi::xml_node body = Root(*document, kMain).child("w:body");
    // Entry 0 is the target's comment, 1 the source's first and 2 its reply. Range start, range
    // end and reference of one comment must agree, so the three lists are compared as wholes.
    const std::vector<std::string> starts = Values(body, "//w:commentRangeStart", "w:id");
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_TRUE(AllDifferent(starts));
    EXPECT_EQ(Values(body, "//w:commentRangeEnd", "w:id"), starts);
    EXPECT_EQ(Values(body, "//w:commentReference", "w:id"), starts);
    pugi::xml_node comments = Root(*document, "word/comments.xml");
    auto paragraphOf = [&](const std::string& id) {
        return comments.select_node(("w:comment[@w:id='" + id + "']/w:p").c_str()).node();
    };
    EXPECT_STREQ(paragraphOf(starts[1]).child("w:r").child("w:t").text().get(), "source says");
    // The new paragraph ids, read from the comments themselves. The checks below expect the same
    // values in the other parts, which ties the parts together without fixing the values.
    const std::string first = paragraphOf(starts[1]).attribute("w14:paraId").value();
    const std::string reply = paragraphOf(starts[2]).attribute("w14:paraId").value();
    EXPECT_TRUE(AllDifferent(std::vector<std::string>{"0A000001", first, reply}));

    pugi::xml_node threads = Root(*document, "word/commentsExtended.xml");
    // The target's entry stays first with its old key. The source's two follow under their new
    // keys with their own done marks, and the reply's parent is the new key of the first, not
    // 0A000001.
    EXPECT_EQ(Values(threads, "w15:commentEx", "w15:paraId"), (std::vector<std::string>{"0A000001", first, reply}));
    EXPECT_EQ(Values(threads, "w15:commentEx", "w15:done"), (std::vector<std::string>{"0", "1", "0"}));
    EXPECT_EQ(Values(threads, "w15:commentEx[@w15:paraIdParent]", "w15:paraIdParent"), std::vector<std::string>{first});
    // Both parts were new to the target, so they hold the source's two entries alone. The dates
    // have no paraId and are reached through the durable id, so the same new durable ids must
    // stand in both parts.
    const std::vector<std::string> durable = Values(Root(*document, "word/commentsIds.xml"), "*", "w16cid:durableId");
    EXPECT_EQ(Values(Root(*document, "word/commentsIds.xml"), "*", "w16cid:paraId"), (std::vector<std::string>{first, reply}));
    EXPECT_EQ(Values(Root(*document, "word/commentsExtensible.xml"), "*", "w16cex:durableId"), durable);
    EXPECT_TRUE(AllDifferent(std::vector<std::string>{"11111111", "22222222", durable[0], durable[1]}));
    // Author A is known to the target already and is not added again; B joins.
    EXPECT_EQ(Values(Root(*document, "word/people.xml"), "w15:person", "w15:author"), (std::vector<std::string>{"A", "B"}));

    // The same documents merge to the same bytes (new durable ids follow the document's own).
    auto again = Open(target, "again.docx");
    Append(*again, source);
    EXPECT_EQ(Parts(*again), Parts(*document));
}

// The inserted document's section breaks are kept with their headers; its final section
// properties are dropped at an insertion point, and replace the receiving ones when the
// inserted document replaces the whole text (its final paragraph mark included).
TEST_F(InsertFileTest, SectionBreaksAreKeptAndTheFinalSectionFollowsOneRule)
{
    RichDocx source;
    // "one", an empty paragraph that carries the portrait section with header one, "two", then the
    // body's own landscape section with header two. The widths 11906 and 16838 tell later which
    // final section won.
    source.body = test::Para("one") +
                  "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/>"
                  "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr></w:p>" +
                  test::Para("two") +
                  "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH2\"/>"
                  "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/></w:sectPr>";
    const std::string headerType = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
    source.relationships = {{"rIdH1", "header", "header1.xml"}, {"rIdH2", "header", "header2.xml"}};
    source.parts = {{"word/header1.xml", test::HeaderXml("<w:p>" + test::InlinePicture("rIdLogo", 7) +
                                                         "<w:r><w:t>Header one</w:t></w:r></w:p>"), headerType},
                    {"word/header2.xml", test::HeaderXml(test::Para("Header two")), headerType},
                    {"word/media/logo.png", test::TinyPng(), ""}};
    // The header has a relationship of its own to the logo, so copying the header part without
    // following its relationships would break the picture.
    source.partRelationships = {{"word/header1.xml", {{"rIdLogo", "image", "media/logo.png"}}}};

    struct Case {
        const char* name;
        bool wholeText;           // replace the whole Content, or insert at its collapsed end
        bool throughAutomation;   // Content, Collapse(0), InsertFile, SaveAs; else the merge itself
        const char* finalWidth;
        const char* finalHeader;  // text of the final section's header; empty for none
    };
    const Case cases[] = {
        {"insertion at the end", false, false, "11906", ""},
        {"whole text replaced", true, false, "16838", "Header two"},
        {"insertion at the end through automation", false, true, "11906", ""},
        {"whole text replaced through automation", true, true, "16838", "Header two"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RichDocx target;
        target.body = test::Para("Base") + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
        const QString sourcePath = source.Write(dir_.path(), "source.docx");
        std::shared_ptr<model::Document> document;
        if (test.throughAutomation) {
            // This way goes through a saved file and back, so it also checks that the parts,
            // relationships and content types survive writing. The other way looks at the merged
            // document in memory.
            const AutomationValue automated = automation::OpenDocument(target.Write(dir_.path(), "target.docx"));
            AutomationValue content = automated.Get("Content");
            // Content covers the whole text. Collapsed to its end it becomes an insertion point;
            // left as it is, InsertFile replaces what it covers.
            if (!test.wholeText)
                content.CallWith("Collapse", automation::constants::kCollapseEnd);
            content.CallWith("InsertFile", sourcePath);
            automated.CallWith("SaveAs", dir_.filePath("merged.docx"));
            document = model::Document::Open(dir_.filePath("merged.docx"));
        } else {
            document = Open(target);
            const int length = document->Main().Length();
            merge::InsertDocument(*document, test.wholeText ? 0 : length, length, *model::Document::Open(sourcePath));
        }
        Package& package = document->GetPackage();
        pugi::xml_node body = Root(*document, kMain).child("w:body");

        const std::vector<pugi::xml_node> breaks = All(body, "w:p/w:pPr/w:sectPr");
        ASSERT_EQ(breaks.size(), 1u);
        const std::string header = TargetOf(*document, kMain, breaks[0].child("w:headerReference").attribute("r:id").value());
        ASSERT_TRUE(package.Has(header));
        EXPECT_EQ(ContentTypes(package).Of(header), headerType);
        pugi::xml_node headerRoot = Root(*document, header);
        EXPECT_TRUE(headerRoot.select_node("//w:t[.='Header one']"));
        const std::string logo = TargetOf(*document, header, headerRoot.select_node("//a:blip").node().attribute("r:embed").value());
        EXPECT_EQ(package.Bytes(logo), test::TinyPng());

        // The body's direct child is the final section. Its width is 11906 when the target's stays
        // and 16838 when the source's takes its place.
        pugi::xml_node final = body.child("w:sectPr");
        EXPECT_STREQ(final.child("w:pgSz").attribute("w:w").value(), test.finalWidth);
        const std::string finalHeader = final.child("w:headerReference").attribute("r:id").value();
        if (*test.finalHeader)
            EXPECT_TRUE(Root(*document, TargetOf(*document, kMain, finalHeader)).select_node("//w:t[.='Header two']"));
        else
            EXPECT_TRUE(finalHeader.empty());
        // The empty paragraph that carries the break gives the lone \r between the two texts.
        EXPECT_TRUE(Text(*document).contains("one\r\rtwo\r"));
        EXPECT_EQ(Text(*document).contains("Base"), !test.wholeText);
    }
}

TEST_F(InsertFileTest, InsertsInsideAParagraphAndAnswersThePositionAfterIt)
{
    RichDocx target;
    target.body = test::Para("HelloWorld");
    RichDocx source;
    source.body = test::Para("A") + test::Table({{"x", "y"}}) + test::Para("B");
    auto document = Open(target);
    // Position 5 lies between "Hello" and "World". The text in front gets its own mark, then come
    // "A", a row whose two cells and row end give three \a, and "B". The answer is 15, where
    // "World" starts: 6 + 2 + 5 + 2.
    const int after = merge::InsertDocument(*document, 5, source.Write(dir_.path(), "s.docx"));
    const QString text = Text(*document);
    EXPECT_EQ(text, QString("Hello\rA\rx\ay\a\aB\rWorld\r"));
    EXPECT_EQ(text.mid(after, 5), "World");
}

// In a table cell the document goes into the cell, its tables nested there and its section
// breaks left out (a cell holds none); the index and undo follow.
TEST_F(InsertFileTest, InsertsIntoATableCellWithItsTablesNested)
{
    RichDocx target;
    target.body = test::Para("before") + test::Table({{"ab", "c"}}) + test::Para("after");
    RichDocx source;
    source.body = "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr><w:r><w:t>one</w:t>"
                  "</w:r></w:p>" +
                  test::Table({{"x"}}) + test::Para("two");
    auto document = Open(target);
    const QString before = Text(*document);
    // "before" and its mark take 0 to 6, so the cell's "a" is at 7 and position 8 is right after
    // it.
    AutomationValue range = automation::DocumentObjectOf(document).CallWith("Range", 8, 8);  // "a|b"
    range.CallWith("InsertFile", source.Write(dir_.path(), "cell.docx"));
    EXPECT_EQ(Text(*document), QString("before\ra\rone\rx\a\atwo\rb\ac\a\aafter\r"));
    // The range grows over what came in: the mark after "a" is 1, "one" 4, the nested table 3 and
    // "two" 4, together 12, so it ends at 20.
    EXPECT_EQ(range.Get("Start").ToInt(), 8);
    EXPECT_EQ(range.Get("End").ToInt(), 20);

    pugi::xml_node body = Root(*document, kMain).child("w:body");
    EXPECT_EQ(All(body, "w:tbl/w:tr/w:tc/w:tbl").size(), 1u);
    // The section break of "one" is gone, while its paragraph remains among the four of the cell.
    EXPECT_TRUE(All(body, "w:tbl//w:sectPr").empty());
    EXPECT_EQ(All(body, "w:tbl/w:tr/w:tc[1]/w:p").size(), 4u);  // a, one, two, b
    const int length = document->Main().Length();
    // Rebuilding the index must not change the length, which shows that the insertion kept the
    // index in step with the nested content.
    document->Main().Reindex();
    EXPECT_EQ(document->Main().Length(), length);

    // One undo takes back the whole insertion.
    EXPECT_TRUE(document->Undo().Undo());
    EXPECT_EQ(Text(*document), before);
}

// A start inside a field's code moves past the field's end (the outermost one whose code
// holds it); elsewhere, field results included, the document goes where it was asked to.
TEST_F(InsertFileTest, InsertingInsideAFieldCodeGoesAfterTheField)
{
    const auto fieldCharacter = [](const char* type) {
        return std::string("<w:r><w:fldChar w:fldCharType=\"") + type + "\"/></w:r>";
    };
    const auto code = [](const char* text) { return std::string("<w:r><w:instrText xml:space=\"preserve\">") + text + "</w:instrText></w:r>"; };
    const auto run = [](const char* text) { return std::string("<w:r><w:t>") + text + "</w:t></w:r>"; };
    // ab{ REF Mark |res}cd  then  {IF {PAGE|1} = 1 x|r}z : begin, separator and end count one each.
    const std::string field = fieldCharacter("begin") + code(" REF Mark ") + fieldCharacter("separate") + run("res") +
                              fieldCharacter("end");
    const std::string nested = fieldCharacter("begin") + code("IF ") + fieldCharacter("begin") + code("PAGE") +
                               fieldCharacter("separate") + run("1") + fieldCharacter("end") + code(" = 1 x") +
                               fieldCharacter("separate") + run("r") + fieldCharacter("end");
    RichDocx target;
    // In positions: "ab" is 0 and 1, begin 2, the code 3 to 12, separator 13, "res" 14 to 16, end
    // 17, "cd" 18 and 19, the mark 20. The second paragraph starts at 21 with the outer begin,
    // then "IF " 22 to 24, the inner field 25 to 32, " = 1 x" 33 to 38, separator 39, "r" 40, end
    // 41 and "z" 42.
    target.body = "<w:p>" + run("ab") + field + run("cd") + "</w:p><w:p>" + nested + run("z") + "</w:p>";
    RichDocx source;
    source.body = test::Para("A");
    const QString sourcePath = source.Write(dir_.path(), "s.docx");
    // Here expected is the position where the text goes in. Position 13 is still in front of the
    // separator and so counts as code, while 15 is in the result and stays. Position 31 is in the
    // inner field's result, but that field lies in the code of the outer one, so it moves to 42,
    // past the outer end.
    const struct {
        const char* name;
        int start;
        int expected;
    } cases[] = {
        {"before the begin", 2, 2},
        {"just after the begin", 3, 18},
        {"inside the code", 8, 18},
        {"before the separator", 13, 18},
        {"inside the result", 15, 15},
        {"after the end", 18, 18},
        {"in the result of a field inside another's code", 21 + 10, 21 + 21},
        {"in the code of the outer field", 21 + 2, 21 + 21},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto document = Open(target);
        const QString before = Text(*document);
        // Equal start and end make this an insertion that removes nothing. The expected text is
        // the old one cut at the place, with the paragraph split and "A" between.
        merge::InsertDocument(*document, test.start, test.start, *model::Document::Open(sourcePath));
        EXPECT_EQ(Text(*document), before.left(test.expected) + "\rA\r" + before.mid(test.expected));
    }

    // A field that never ends has no place after it: nothing changes.
    target.body = "<w:p>" + run("ab") + fieldCharacter("begin") + code(" TOC ") + "</w:p>" + test::Para("more");
    // Position 4 is inside the code " TOC ", whose field has a begin and no end. The parts are
    // compared before and after, so the refusal must come before a change is made, or the change
    // be taken back.
    auto document = Open(target);
    const std::vector<std::string> parts = Parts(*document);
    EXPECT_THROW(merge::InsertDocument(*document, 4, 4, *model::Document::Open(sourcePath)), std::runtime_error);
    EXPECT_EQ(Parts(*document), parts);
}

// The position index brought up to date after an insertion equals one built afresh.
TEST_F(InsertFileTest, IndexAfterInsertionMatchesARebuiltOne)
{
    // Writes the whole index out as text: the length, then each unit with its node name, start,
    // length and flags, then the bookmarks with their spans. A copy is needed, since the story is
    // reindexed before the comparison.
    auto snapshot = [](model::Story& story) {
        std::vector<std::string> state{std::to_string(story.Length())};
        for (size_t i = 0; i < story.UnitCount(); ++i) {
            const model::StoryUnit& unit = story.Unit(i);
            state.push_back(std::string(unit.node.name()) + " " + std::to_string(story.UnitStart(i)) + " " +
                            std::to_string(unit.length) + (unit.cellEnd ? " end" : "") + (unit.table ? " table" : ""));
        }
        for (const model::BookmarkSpan& span : story.Bookmarks())
            state.push_back(span.name.toStdString() + " " + std::to_string(span.start) + "-" + std::to_string(span.end));
        return state;
    };
    RichDocx source;
    // "Around" starts and ends between blocks and not inside a paragraph, so its span has to be
    // worked out from the blocks beside it.
    source.body = Bookmark("0", "Inside", "inserted") + test::Table({{"a", "b"}, {"c", "d"}}) +
                  "<w:bookmarkStart w:id=\"1\" w:name=\"Around\"/>" + test::Para("x") + "<w:bookmarkEnd w:id=\"1\"/>";
    RichDocx target;
    // A bookmark ending between blocks at the insertion point stays before the new blocks;
    // one starting inside the paragraph there moves with it; one spanning it grows.
    target.body = "<w:bookmarkStart w:id=\"5\" w:name=\"Spanning\"/>" + Bookmark("6", "Before", "Base") +
                  "<w:bookmarkStart w:id=\"7\" w:name=\"Between\"/><w:bookmarkEnd w:id=\"7\"/>"
                  "<w:p><w:bookmarkStart w:id=\"8\" w:name=\"AtEnd\"/><w:bookmarkEnd w:id=\"8\"/></w:p>"
                  "<w:p><w:r><w:t>last</w:t></w:r><w:bookmarkEnd w:id=\"5\"/></w:p>";
    const struct {
        const char* name;
        int position;  // where to insert; -1 for before the last paragraph
    } cases[] = {{"at a paragraph start", -1}, {"inside a paragraph", 2}, {"at the story's start", 0}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto document = Open(target);
        model::Story& story = document->Main();
        // The second round inserts into a document that already holds the first copy, so the
        // bookmark names and ids clash by then.
        for (int round = 0; round < 2; ++round) {
            const int position = test.position < 0 ? story.UnitStart(story.UnitCount() - 1) : test.position;
            merge::InsertDocument(*document, position, source.Write(dir_.path(), "s.docx"));
            // Taken before Reindex, so it shows the index as the insertion left it; afterwards the
            // same story gives the rebuilt one.
            const std::vector<std::string> updated = snapshot(story);
            story.Reindex();
            EXPECT_EQ(updated, snapshot(story));
        }
    }
}

// Appending (Content, Collapse(0), InsertFile) leaves no empty paragraph after the inserted
// text that shows the receiving last paragraph's list number or heading style: the inserted
// document's last paragraph takes the place of the one the split would leave.
TEST_F(InsertFileTest, AnAppendLeavesNoEmptyParagraphWithTheReceivingListOrHeading)
{
    RichDocx source;
    source.body = test::Para("A") + test::Para("B");
    // In the first two cases the receiving text stays and "B" ends the document. In the third the
    // lone empty paragraph is used up, so the text starts with "A".
    const struct {
        const char* what;
        std::string last;  // the receiving document's last paragraph
        QString text;      // the text after the append
    } cases[] = {
        {"a numbered paragraph", NumberedPara("item", "1"), "item\rA\rB\r"},
        {"a heading", test::Para("Title", "1"), "Title\rA\rB\r"},
        {"an empty document", test::Para(""), "A\rB\r"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        RichDocx target;
        target.styles = test::ChineseStyles();
        target.body = item.last;
        auto document = Open(target);
        AutomationValue content = automation::DocumentObjectOf(document).Get("Content");
        content.CallWith("Collapse", automation::constants::kCollapseEnd);
        content.CallWith("InsertFile", source.Write(dir_.path(), "ab.docx"));
        EXPECT_EQ(Text(*document), item.text);
        // The body's last child is taken to be the section properties, so the last paragraph
        // stands before it; the name is checked next.
        pugi::xml_node last = Root(*document, kMain).child("w:body").last_child().previous_sibling();
        ASSERT_STREQ(last.name(), "w:p");
        EXPECT_STREQ(last.child("w:r").child("w:t").text().get(), "B");
        EXPECT_FALSE(last.child("w:pPr").child("w:numPr"));
        EXPECT_FALSE(last.child("w:pPr").child("w:pStyle"));
    }
}

TEST_F(InsertFileTest, NamespacesOfTheInsertedContentAreDeclared)
{
    // The source writes the main namespace under another prefix and uses w14 content the
    // receiving root does not declare.
    test::ZipEntries entries = test::DocxEntries("");
    // Entry 2 is the main document part. Its markup means the same as with the prefix w, since a
    // prefix is a free choice of the file.
    entries[2].second =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x:document xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" mc:Ignorable=\"w14\"><x:body>"
        "<x:p w14:paraId=\"00000001\"><x:r><x:t>prefixed</x:t></x:r></x:p><x:sectPr/></x:body></x:document>";
    const QString path = test::WriteDocx(dir_.path(), "prefixed.docx", entries);
    RichDocx target;
    target.body = test::Para("Base");
    auto document = Open(target);
    // The same file goes in twice: the second time the namespace is declared already and the
    // paraId 00000001 is taken.
    merge::InsertDocument(*document, document->Main().Length(), path);
    merge::InsertDocument(*document, document->Main().Length(), path);

    pugi::xml_node root = Root(*document, kMain);
    EXPECT_STREQ(root.attribute("xmlns:w14").value(), "http://schemas.microsoft.com/office/word/2010/wordml");
    EXPECT_STREQ(root.attribute("mc:Ignorable").value(), "w14");
    EXPECT_EQ(Text(*document), QString("Base\rprefixed\rprefixed\r"));
    // The inserted elements take the receiving prefix. Since paths match names as written, a
    // leftover x:p would be found here.
    EXPECT_TRUE(All(root, "//x:p").empty());
    EXPECT_TRUE(AllDifferent(Values(root, "//w:p[@w14:paraId]", "w14:paraId")));
    EXPECT_EQ(All(root, "//w:p[@w14:paraId]").size(), 2u);
}

// A file that cannot be merged (damaged, missing, or in the strict form, whose namespaces
// differ throughout) is refused with a message and changes nothing.
TEST_F(InsertFileTest, DamagedFileLeavesTheReceivingDocumentAsItWas)
{
    test::ZipEntries strict = test::DocxEntries("");
    strict[2].second = "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:body>"
                       "<w:p><w:r><w:t>strict</w:t></w:r></w:p></w:body></w:document>";
    // Entry 0 is the content types part, here broken by an attribute without a value.
    test::ZipEntries damagedTypes = test::DocxEntries(test::Para("text"));
    damagedTypes[0].second = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\" a=>";
    RichDocx damagedStyles;
    damagedStyles.body = test::Para("text", "S");
    damagedStyles.styles = "<w:style w:styleId=\"S\"><w:name w:val=\"S\"/>";  // not closed
    RichDocx target;
    target.body = test::Para("Base");
    struct Case {
        const char* name;
        QString path;
    };
    // The files fail in different ways: one is no package, one does not exist, two hold malformed
    // XML, and one is well formed but in the strict form.
    const Case cases[] = {
        {"not a package", Garbage()},
        {"damaged styles", damagedStyles.Write(dir_.path(), "damaged.docx")},
        {"missing", dir_.filePath("missing.docx")},
        {"strict form", test::WriteDocx(dir_.path(), "strict.docx", strict)},
        {"damaged content types", test::WriteDocx(dir_.path(), "types.docx", damagedTypes)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto document = Open(target);
        // The state is taken before the attempt, and afterwards the document has to equal it part
        // by part and still count as saved. The plain comparison in EXPECT_TRUE keeps the bytes of
        // the parts out of a failure's output.
        const std::vector<std::string> before = Parts(*document);
        EXPECT_THROW(merge::InsertDocument(*document, document->Main().Length(), test.path), EngineError);
        EXPECT_TRUE(Parts(*document) == before);
        EXPECT_TRUE(document->Saved());
    }
    // Replacing a range with a file that turns out damaged keeps the range's text.
    auto document = Open(target);
    // Opening the damaged document succeeds, and the merge is what throws. If the range were
    // deleted before the source's styles had been read, the target's text would be gone at that
    // point and would have to be put back.
    auto source = model::Document::Open(damagedStyles.Write(dir_.path(), "damaged.docx"));
    EXPECT_THROW(merge::InsertDocument(*document, 0, document->Main().Length(), *source), EngineError);
    EXPECT_EQ(Text(*document), "Base\r");
}

TEST_F(InsertFileTest, FontsTheReceivingTableLacksAreAdded)
{
    // Both tables name 宋体 with a different altName, which shows afterwards whose entry is there.
    const std::string song = "<w:font w:name=\"宋体\"><w:altName w:val=\"%s\"/><w:charset w:val=\"86\"/></w:font>";
    auto font = [&](const char* alt) { return QString::fromStdString(song).replace("%s", alt).toStdString(); };
    RichDocx source;
    source.body = test::Para("content");
    source.fonts = font("from source") + "<w:font w:name=\"仿宋_GB2312\"><w:altName w:val=\"FangSong\"/></w:font>";
    // With a receiving table the source's 仿宋_GB2312 alone is added; without one the table is made
    // from the source's two entries.
    for (const bool receivingHasTable : {true, false}) {
        SCOPED_TRACE(receivingHasTable ? "receiving table" : "no receiving table");
        RichDocx target;
        target.body = test::Para("Base");
        target.fonts = receivingHasTable ? font("SimSun") : "";
        auto document = Open(target);
        Append(*document, source);
        const auto table = Relationships(document->GetPackage(), kMain)
                               .FindByType("http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable");
        ASSERT_TRUE(table);
        pugi::xml_node fonts = Root(*document, Relationships::ResolveTarget(kMain, table->target));
        EXPECT_EQ(Values(fonts, "w:font", "w:name"), (std::vector<std::string>{"宋体", "仿宋_GB2312"}));
        EXPECT_EQ(Values(fonts, "w:font/w:altName", "w:val").front(), receivingHasTable ? "SimSun" : "from source");
    }
}

// What stays behind: the inserted document's settings, theme, web settings and glossary
// (building blocks) are not carried over; the receiving document's own stay. Custom XML
// data is carried.
TEST_F(InsertFileTest, SettingsThemeWebSettingsAndGlossaryStayBehind)
{
    RichDocx source;
    source.body = test::Para("content");
    const std::vector<std::pair<std::string, std::string>> leftBehind = {
        {"settings", "word/settings.xml"},           {"theme", "word/theme/theme1.xml"},
        {"webSettings", "word/webSettings.xml"},
        {"glossaryDocument", "word/glossary/document.xml"},
    };
    // substr(5) cuts "word/" from the part name, because the main document's relationships are
    // relative to word/: "word/theme/theme1.xml" becomes "theme/theme1.xml".
    for (const auto& [type, part] : leftBehind) {
        source.relationships.push_back({"rId" + type, type, part.substr(5)});
        source.parts.push_back({part, "<x xmlns=\"urn:left\"/>", "application/xml"});
    }
    source.relationships.push_back({"rIdData", "customXml", "../customXml/item1.xml"});
    source.parts.push_back({"customXml/item1.xml", "<data xmlns=\"urn:data\"/>", ""});
    RichDocx target;
    target.body = test::Para("Base");
    auto document = Open(target);
    Append(*document, source);

    Package& package = document->GetPackage();
    for (const auto& [type, part] : leftBehind)
        EXPECT_FALSE(package.Has(part)) << part;
    // The carried part may have a new name, so it is found through its relationship type.
    const auto data = Relationships(package, kMain).FindByType(
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml");
    ASSERT_TRUE(data);
    EXPECT_EQ(package.Bytes(Relationships::ResolveTarget(kMain, data->target)), "<data xmlns=\"urn:data\"/>");
}

// The custom properties an inserted document's DOCPROPERTY fields show.
std::map<std::string, std::string> CustomProperties(model::Document& document)
{
    std::map<std::string, std::string> properties;
    Package& package = document.GetPackage();
    // The custom properties part is related to the package as a whole and not to the main
    // document. A document without the part answers an empty map.
    const auto part = Relationships(package, "").TargetPartOfType(
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties");
    if (!part)
        return properties;
    std::set<std::string> ids;
    for (pugi::xml_node property : package.Xml(*part).document_element().children("property")) {
        EXPECT_TRUE(ids.insert(property.attribute("pid").value()).second) << "property ids stay unique";
        properties[property.attribute("name").value()] = property.child("vt:lpwstr").child_value();
    }
    EXPECT_EQ(ContentTypes(package).Of(*part), "application/vnd.openxmlformats-officedocument.custom-properties+xml");
    return properties;
}

// Joins the code pieces of the whole body in text order, so the result is one field's code as long
// as the body has a single complex field.
std::string FieldCode(pugi::xml_node body)
{
    std::string code;
    for (const pugi::xpath_node& piece : body.select_nodes("//w:instrText"))
        code += piece.node().text().get();
    return code;
}

// An inserted document brings the properties its fields show. Where the receiving document
// holds a property of the same name with another value, that value stays and the inserted
// fields show a renamed copy of their own, so the text they show stays; unshown clashing
// properties stay behind, and equal ones (names compared without regard to case) are shared.
TEST_F(InsertFileTest, DocumentPropertyFieldsKeepShowingTheirValues)
{
    RichDocx source;
    // A field code split over runs, as editing a code leaves it, and a simple field.
    source.body = "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> DOCPROPERTY "
                  "\"项目</w:instrText></w:r><w:r><w:instrText xml:space=\"preserve\">名称\" \\* MERGEFORMAT </w:instrText></w:r>"
                  "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>大桥工程</w:t></w:r>"
                  "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
                  "<w:p><w:fldSimple w:instr=\" DOCPROPERTY Owner \"><w:r><w:t>Li</w:t></w:r></w:fldSimple></w:p>";
    // The fields show the first two properties. Build and Shared are shown by none, which matters
    // where names clash.
    source.customProperties = {{"项目名称", "大桥工程"}, {"Owner", "Li"}, {"Build", "7"}, {"Shared", "1"}};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> receiving;
        std::map<std::string, std::string> expected;
        std::string code;
    };
    // In the second case 项目名称 has another value and 项目名称_2 is taken, so the shown copy becomes
    // 项目名称_3 and the field's code follows. Build 7 clashes with build 8, is shown by no field and
    // stays behind. Shared equals shared, so one entry serves both. Owner does not clash and comes
    // in under its own name.
    const Case cases[] = {
        {"receiving document without properties",
         {},
         {{"项目名称", "大桥工程"}, {"Owner", "Li"}, {"Build", "7"}, {"Shared", "1"}},
         " DOCPROPERTY \"项目名称\" \\* MERGEFORMAT "},
        {"clashing names",
         {{"项目名称", "其他工程"}, {"项目名称_2", "x"}, {"build", "8"}, {"shared", "1"}},
         {{"项目名称", "其他工程"}, {"项目名称_2", "x"}, {"项目名称_3", "大桥工程"}, {"build", "8"}, {"shared", "1"}, {"Owner", "Li"}},
         " DOCPROPERTY \"项目名称_3\" \\* MERGEFORMAT "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichDocx target;
        target.body = test::Para("Base");
        target.customProperties = c.receiving;
        auto document = Open(target);
        Append(*document, source);
        EXPECT_EQ(CustomProperties(*document), c.expected);
        pugi::xml_node body = Root(*document, kMain).child("w:body");
        EXPECT_EQ(FieldCode(body), c.code);
        EXPECT_EQ(Values(body, "//w:fldSimple", "w:instr"), std::vector<std::string>{" DOCPROPERTY Owner "});

        // Saving and reading again shows that the properties part reaches the file with its
        // relationship.
        document->SaveAs(dir_.filePath("saved.docx"));
        auto reopened = model::Document::Open(dir_.filePath("saved.docx"));
        EXPECT_EQ(CustomProperties(*reopened), c.expected);
    }
}

}  // namespace
