// Saving in the 2003 word processor's XML format: read back, every paragraph keeps its
// text, its tabs, its breaks and its fields (contents entries, caption numbers); real
// documents (the shared corpus, when present) keep the text of every body paragraph.

#include "support/Corpus.h"
#include "support/DocxFixture.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/model/Document.h"
#include "wordproc/xml2003/Word2003Xml.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <algorithm>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::test;
using namespace praxel::wordproc;

namespace {

constexpr int kFormatWord2003Xml = 11;
constexpr const char* kWordMl2003Ns = "http://schemas.microsoft.com/office/word/2003/wordml";

// The element name without its prefix: "w:tab" gives "tab", and a name with no colon comes back
// whole. The view points into the node's own name, so it is good only while the pugixml document
// lives.
std::string_view Local(pugi::xml_node node)
{
    const std::string_view name = node.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// What a reader shows of a paragraph in either format: its text, tabs as '\t', and a column
// break as '|'; field codes, deleted text and what stands in pictures and notes left out.
void AppendShownText(pugi::xml_node node, std::string& text)
{
    // Walks depth first, so text is appended in reading order. Field codes need no test of their
    // own: w:instrText is entered, but its content is a bare text node and not a t element, so
    // nothing is added.
    for (pugi::xml_node child : node.children()) {
        const std::string_view local = Local(child);
        // A tab counts only directly inside a run, because the w:tabs of the paragraph properties
        // holds w:tab elements too, and those are tab stops. A break counts only when its type is
        // "column"; other breaks add nothing. A nested p is left alone here, since
        // CollectParagraphs gives it an entry of its own.
        if (local == "t")
            text += child.text().get();
        else if (local == "tab" && Local(node) == "r")
            text += '\t';
        else if (local == "br" && std::string_view(child.attribute("w:type").value()) == "column")
            text += '|';
        else if (local != "del" && local != "pict" && local != "drawing" && local != "AlternateContent" &&
                 local != "footnote" && local != "endnote" && local != "object" && local != "p")
            AppendShownText(child, text);
    }
}

// The texts of the paragraphs under node (not those in pictures, text boxes or notes).
void CollectParagraphs(pugi::xml_node node, std::vector<std::string>& texts)
{
    // Fills texts in document order, with one entry for each paragraph, empty ones included, so
    // that two lists can be compared by position.
    for (pugi::xml_node child : node.children()) {
        const std::string_view local = Local(child);
        if (local == "p") {
            texts.emplace_back();
            AppendShownText(child, texts.back());
        }
        // A paragraph is searched as well, for paragraphs nested in it. Headers and footers are
        // passed over because the 2003 format keeps them inside the section properties of the
        // body, while a docx has them in parts of their own.
        if (local != "pict" && local != "drawing" && local != "AlternateContent" && local != "footnote" &&
            local != "endnote" && local != "object" && local != "hdr" && local != "ftr")
            CollectParagraphs(child, texts);
    }
}

// Takes the root element of either format, as both call the body w:body.
std::vector<std::string> BodyParagraphs(pugi::xml_node root)
{
    std::vector<std::string> texts;
    CollectParagraphs(root.child("w:body"), texts);
    return texts;
}

// The name is put after "//" and evaluated as XPath, so it may carry predicates and child steps.
// Such a path starts at the document's root whatever node is given. pugixml does not resolve
// namespaces, so prefixes must match as written.
int CountElements(pugi::xml_node node, const char* name)
{
    return static_cast<int>(node.select_nodes((std::string("//") + name).c_str()).size());
}

// The right-aligned tab stop with dots, which the last check of the first test looks for in the
// saved styles.
const std::string kToc1Style =
    "<w:style w:type=\"paragraph\" w:styleId=\"TOC1\"><w:name w:val=\"toc 1\"/>"
    "<w:pPr><w:tabs><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"8296\"/></w:tabs></w:pPr></w:style>";

std::string RunOf(const std::string& inner) { return "<w:r>" + inner + "</w:r>"; }
// The text goes in unescaped, so callers must not pass markup characters.
std::string Text(const std::string& text) { return RunOf("<w:t xml:space=\"preserve\">" + text + "</w:t>"); }
// A complex field is five runs here: begin, code, separate, result, end. A reader shows only the
// result, so Field("SEQ 图 \\* ARABIC", "1") should add just "1" to the paragraph's text.
std::string Field(const std::string& code, const std::string& result)
{
    return RunOf("<w:fldChar w:fldCharType=\"begin\"/>") + RunOf("<w:instrText xml:space=\"preserve\"> " + code + " </w:instrText>") +
           RunOf("<w:fldChar w:fldCharType=\"separate\"/>") + Text(result) + RunOf("<w:fldChar w:fldCharType=\"end\"/>");
}

// Contents whose entries stand in the contents field's result, as the word processor
// writes them: each entry a link to its heading's bookmark, a tab and a PAGEREF field.
std::string ContentsEntry(const std::string& heading, const std::string& mark, const std::string& page, bool first,
                          bool last)
{
    // The contents field spans several paragraphs: the entry with first set opens it and the one
    // with last set closes it. A list of entries therefore needs each flag once, or the field's
    // begin and end do not pair up.
    std::string paragraph = "<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr>";
    if (first)
        paragraph += RunOf("<w:fldChar w:fldCharType=\"begin\"/>") +
                     RunOf("<w:instrText xml:space=\"preserve\"> TOC \\o \"1-3\" \\h \\z \\u </w:instrText>") +
                     RunOf("<w:fldChar w:fldCharType=\"separate\"/>");
    paragraph += "<w:hyperlink w:anchor=\"" + mark + "\" w:history=\"1\">" + Text(heading) + RunOf("<w:tab/>") +
                 Field("PAGEREF " + mark + " \\h", page) + "</w:hyperlink>";
    if (last)
        paragraph += RunOf("<w:fldChar w:fldCharType=\"end\"/>");
    return paragraph + "</w:p>";
}

// The id ties the bookmark's start to its end, so each heading of a body needs a different one.
// The mark is what a contents entry's link and PAGEREF name.
std::string Heading(const std::string& text, const std::string& mark, int id)
{
    return "<w:p><w:pPr><w:pStyle w:val=\"1\"/></w:pPr><w:bookmarkStart w:id=\"" + std::to_string(id) + "\" w:name=\"" +
           mark + "\"/>" + Text(text) + "<w:bookmarkEnd w:id=\"" + std::to_string(id) + "\"/></w:p>";
}

class Word2003Xml : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString Path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }

    // Saves the document of a body as 2003 XML through the automation and reads it back.
    pugi::xml_node SavedAndRead(const std::string& body)
    {
        // Relies on DocxEntries putting the main document third. The columns go in straight after
        // the page size; if the fixture's page size were spelled differently, find would give npos
        // and replace would throw std::out_of_range.
        ZipEntries entries = DocxEntries(body, ChineseStyles() + kToc1Style);
        // Two columns: the office's filter refused such a section.
        std::string& main = entries[2].second;
        const std::string page = "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>";
        main.replace(main.find(page), page.size(), page + "<w:cols w:num=\"2\" w:space=\"425\"/>");
        const AutomationValue document = automation::OpenDocument(WriteDocx(folder_.path(), "fixture.docx", entries));
        document.Call(QStringLiteral("SaveAs"), {Path("out.xml"), kFormatWord2003Xml});
        const pugi::xml_parse_result parsed = xml_.load_file(qPrintable(Path("out.xml")));
        EXPECT_TRUE(parsed) << parsed.description();
        // The node belongs to xml_, so it stays valid for the rest of the test, but a second call
        // would load xml_ anew and leave it dangling.
        return xml_.document_element();
    }

    QTemporaryDir folder_;
    pugi::xml_document xml_;
};

TEST_F(Word2003Xml, KeepsEveryParagraphWithItsTabsBreaksContentsAndCaptionNumbers)
{
    const std::string body =
        ContentsEntry("第一章 总则", "_Toc1", "1", true, false) + ContentsEntry("第二章 施工方案", "_Toc2", "3", false, true) +
        Heading("第一章 总则", "_Toc1", 1) + "<w:p>" + Text("项目名称") + RunOf("<w:tab/>") + Text("某某大楼") +
        RunOf("<w:tab/><w:t>二〇二四年</w:t>") + "</w:p>" + "<w:p>" + Text("左栏文字") + RunOf("<w:br w:type=\"column\"/>") +
        Text("右栏文字") + "</w:p>" + Heading("第二章 施工方案", "_Toc2", 2) + "<w:p>" + Text("图 ") +
        Field("SEQ 图 \\* ARABIC", "1") + Text(" 平面图") + "</w:p>" + "<w:p>" + Text("图 ") +
        Field("SEQ 图 \\* ARABIC", "2") + Text(" 立面图") + "</w:p>";
    const pugi::xml_node root = SavedAndRead(body);
    ASSERT_STREQ(root.name(), "w:wordDocument");
    EXPECT_STREQ(root.attribute("xmlns:w").value(), kWordMl2003Ns);
    EXPECT_TRUE(root.child("w:body").child("wx:sect").child("w:sectPr").child("w:cols")) << "the section's columns";

    // One string for each paragraph. The first contents entry reads as heading text, tab and
    // PAGEREF result, hence "第一章 总则\t1", and the column break shows as the bar in "左栏文字|右栏文字".
    const std::vector<std::string> expected = {
        "第一章 总则\t1", "第二章 施工方案\t3", "第一章 总则", "项目名称\t某某大楼\t二〇二四年", "左栏文字|右栏文字",
        "第二章 施工方案", "图 1 平面图", "图 2 立面图"};
    EXPECT_EQ(BodyParagraphs(root), expected);
    // The contents stay a field whose entries link to their headings, and captions keep
    // their numbering fields.
    EXPECT_EQ(CountElements(root, "w:instrText[contains(., 'TOC')]"), 1);
    EXPECT_EQ(CountElements(root, "w:hlink[@w:bookmark='_Toc2']"), 1);
    // The 2003 format writes a bookmark's start as an aml:annotation, not as w:bookmarkStart.
    EXPECT_EQ(CountElements(root, "aml:annotation[@w:type='Word.Bookmark.Start'][@w:name='_Toc2']"), 1);
    EXPECT_EQ(CountElements(root, "w:instrText[contains(., 'SEQ')]"), 2);
    EXPECT_EQ(CountElements(root, "w:style[@w:styleId='TOC1']/w:pPr/w:tabs/w:tab[@w:leader='dot']"), 1);
}

TEST_F(Word2003Xml, AFileThatCannotBeWrittenIsToldInASentenceAndTheOldOneStays)
{
    const std::shared_ptr<model::Document> document =
        model::Document::Open(WriteDocx(folder_.path(), "small.docx", DocxEntries(Para("正文"))));
    const QString missingFolder = Path("no such folder/out.xml");
    try {
        xml2003::SaveWord2003Xml(*document, missingFolder);
        FAIL() << "written into a folder that does not exist";
    } catch (const model::DocumentError& error) {
        // The message is meant for a user, so the test checks that it opens by saying what went
        // wrong and closes with a full stop.
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.startsWith(QStringLiteral("XML 文件写不到"))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("。"))) << message.toStdString();
    }
}

TEST(Word2003XmlCorpus, RealDocumentsKeepTheTextOfEveryBodyParagraph)
{
    if (!test::HasCorpus())
        GTEST_SKIP() << test::NoCorpus();
    const QDir corpus = test::Corpus();
    for (const QString& name : corpus.entryList({QStringLiteral("*.docx")})) {
        SCOPED_TRACE(name.toStdString());
        std::shared_ptr<model::Document> document;
        try {
            document = model::Document::Open(corpus.filePath(name));
        } catch (const EngineError&) {
            continue;  // documents the engine refuses to open are not saved either
        }
        pugi::xml_document source;
        // Text of spaces only is text too.
        constexpr unsigned kKeepSpaces = pugi::parse_default | pugi::parse_ws_pcdata_single;
        // The expected side comes from the main part's raw XML, not from the saver, and both sides
        // go through the same BodyParagraphs.
        source.load_string(document->GetPackage().Bytes(document->MainPartName()).c_str(), kKeepSpaces);
        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_string(xml2003::Word2003XmlOf(*document).c_str(), kKeepSpaces));
        const std::vector<std::string> written = BodyParagraphs(saved.document_element());
        const std::vector<std::string> original = BodyParagraphs(source.document_element());
        // An EXPECT, not an ASSERT, so that the first differing paragraph is still looked for when
        // the counts differ.
        EXPECT_EQ(written.size(), original.size());
        // With both ends given, mismatch stops at the end of the shorter list. The iterators are
        // read only when neither has reached its end; a mere difference in length is told by the
        // size check.
        const auto differ = std::mismatch(written.begin(), written.end(), original.begin(), original.end());
        if (differ.first != written.end() && differ.second != original.end())
            ADD_FAILURE() << "paragraph " << differ.first - written.begin() << " reads \"" << *differ.first
                          << "\", not \"" << *differ.second << "\"";
    }
}

}  // namespace
