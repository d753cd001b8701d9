// The engine's page layout through the office: contents page numbers that match the pages
// a PDF of the document shows, a PDF whose text layer holds the Chinese text as typed with
// every font embedded, and 2003 XML that the office reads back with the same text.

#include "support/ContentsDocx.h"
#include "support/OfficeTestSupport.h"
#include "wordproc/automation/Constants.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/layout/PageLayout.h"
#include "wordproc/model/Inline.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::test;
using namespace praxel::wordproc;

namespace {

AutomationValue SaveAs(const AutomationValue& document, const QString& path, int format)
{
    return document.Call(QStringLiteral("SaveAs"), {path, format, false, "", false, "", false, false, false, false, false});
}

// The page each heading stands on (as a line of its own), 1-based; 0 when not found.
std::vector<int> HeadingPages(const QStringList& pages, const std::vector<ContentsHeading>& headings)
{
    std::vector<int> found;
    for (const ContentsHeading& heading : headings) {
        const QString wanted = Squeezed(QString::fromStdString(heading.text));
        int page = 0;
        for (int i = 0; i < pages.size() && !page; ++i)
            for (const QString& line : pages[i].split(QLatin1Char('\n')))
                if (Squeezed(line) == wanted)
                    page = i + 1;
        found.push_back(page);
    }
    return found;
}

// The page number the contents line naming heading shows; empty when there is none.
QString ContentsNumber(const QStringList& contentsPages, const ContentsHeading& heading)
{
    const QRegularExpression entry(QStringLiteral("^") + QRegularExpression::escape(Squeezed(QString::fromStdString(heading.text))) +
                                   QStringLiteral("\\.+(\\d+)$"));
    for (const QString& page : contentsPages)
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (const QRegularExpressionMatch match = entry.match(Squeezed(line)); match.hasMatch())
                return match.captured(1);
    return {};
}

class PageLayoutOffice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        office::LayoutBridge::Instance().SetSettings(InstalledOffice());
    }
    QString Path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }

    QTemporaryDir folder_;
};

// Contents that list every heading their field asks for, and contents edited by hand that
// list fewer: the office's own update of the contents cannot answer for the second.
class ContentsPages : public PageLayoutOffice, public ::testing::WithParamInterface<bool> {};

TEST_P(ContentsPages, ShowThePagesOnWhichThePdfShowsEachHeading)
{
    const ContentsDocx fixture = MakeContentsDocx(16, GetParam());
    const QString source = fixture.docx.Write(folder_.path(), "contents.docx");
    QFile sourceFile(source);
    ASSERT_TRUE(sourceFile.open(QIODevice::ReadOnly));
    const QByteArray sourceBytes = sourceFile.readAll();

    const AutomationValue document = automation::OpenDocument(source);
    model::Document& model = *automation::ModelOf(document);
    layout::PageReferenceEntries entries(model);
    ASSERT_EQ(entries.Bookmarks().size(), fixture.entries.size());
    // Through the contents' automation member, as the generation asks for it.
    document.Get("TablesOfContents").CallWith("Item", 1).Call("UpdatePageNumbers");
    SaveAs(document, Path("contents.pdf"), 17);

    const QStringList pages = PdfPages(Path("contents.pdf"));
    ASSERT_GE(pages.size(), 25) << "the fixture should fill about 30 pages";
    ASSERT_LE(pages.size(), 40);
    EXPECT_EQ(FooterNumber(pages[0]), QStringLiteral("I"));
    const std::vector<int> headingPages = HeadingPages(pages, fixture.entries);
    // The contents take the pages before the first chapter; numbering starts again there.
    const int contentsPages = headingPages.front() - 1;
    ASSERT_GE(contentsPages, 1);
    for (size_t i = 0; i < fixture.entries.size(); ++i) {
        SCOPED_TRACE(fixture.entries[i].text);
        ASSERT_GT(headingPages[i], contentsPages) << "heading not found in the PDF's text";
        const QString printed = FooterNumber(pages[headingPages[i] - 1]);
        EXPECT_EQ(printed, QString::number(headingPages[i] - contentsPages));
        EXPECT_EQ(ContentsNumber(pages.mid(0, contentsPages), fixture.entries[i]), printed);
    }
    QFile after(source);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), sourceBytes) << "the engine's own file was written";
}

INSTANTIATE_TEST_SUITE_P(EveryHeadingOrChaptersOnly, ContentsPages, ::testing::Bool());

// The page number each contents entry of the engine's document shows, by the heading's text.
std::map<QString, QString> EngineContentsNumbers(model::Document& document)
{
    model::Story& main = document.Main();
    std::map<QString, QString> numbers;
    for (size_t unit = 0; unit < main.UnitCount(); ++unit) {
        if (main.Unit(unit).kind != model::StoryUnit::Kind::Paragraph)
            continue;
        const QString line = model::VisibleText(main.Names(), main.Unit(unit).node);
        const qsizetype tab = line.lastIndexOf(QLatin1Char('\t'));
        if (tab >= 0)
            numbers[Squeezed(line.left(tab))] = line.mid(tab + 1);
    }
    return numbers;
}

// A PDF saved right after the update shows the contents as the engine's document holds
// them, and an edit made after the update shows in the next PDF.
TEST_P(ContentsPages, PdfAfterTheUpdateShowsTheEngineDocumentAndLaterEdits)
{
    const ContentsDocx fixture = MakeContentsDocx(16, GetParam());
    const AutomationValue document = automation::OpenDocument(fixture.docx.Write(folder_.path(), "contents.docx"));
    model::Document& model = *automation::ModelOf(document);
    document.Get("TablesOfContents").CallWith("Item", 1).Call("UpdatePageNumbers");
    const std::map<QString, QString> engine = EngineContentsNumbers(model);
    ASSERT_EQ(engine.size(), fixture.entries.size());

    const QString edit = QStringLiteral("更新页码之后加入的段落");
    const auto check = [&](const char* name, bool edited) {
        SCOPED_TRACE(name);
        SaveAs(document, Path(name), 17);
        const QStringList pages = PdfPages(Path(name));
        ASSERT_FALSE(pages.isEmpty());
        for (const ContentsHeading& heading : fixture.entries) {
            const QString text = Squeezed(QString::fromStdString(heading.text));
            EXPECT_EQ(ContentsNumber(pages, heading), engine.at(text)) << heading.text;
        }
        EXPECT_EQ(Squeezed(pages.join(QString())).contains(edit), edited);
    };
    check("updated.pdf", false);
    check("again.pdf", false);

    AutomationValue end = document.Get("Content");
    end.Call("Collapse", {0});
    end.Put("Text", edit);
    check("edited.pdf", true);
}

// Contents of a document's own beside the document's (as a tender brings) are numbered
// from a mark put at each heading: every number in its page's format, as the footer
// shows it, and neither the PDF nor the engine's document keeps a mark, also in a
// document that records its changes.
class SeveralContents : public PageLayoutOffice, public ::testing::WithParamInterface<bool> {};

TEST_P(SeveralContents, ShowEachPageInItsOwnNumberFormat)
{
    ContentsDocx fixture = MakeNumberFormatsDocx();
    if (GetParam()) {
        fixture.docx.relationships.push_back({"rIdSettings", "settings", "settings.xml"});
        fixture.docx.parts.push_back({"word/settings.xml",
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:settings " +
                                          FixtureNamespaces() + "><w:trackRevisions/></w:settings>",
                                      "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"});
    }
    const AutomationValue document = automation::OpenDocument(fixture.docx.Write(folder_.path(), "formats.docx"));
    model::Document& model = *automation::ModelOf(document);
    const std::string before = model.GetPackage().Bytes("word/document.xml");
    document.Get("TablesOfContents").CallWith("Item", 1).Call("UpdatePageNumbers");

    const std::map<QString, QString> expected = {
        {QStringLiteral("第一章总体方案"), QStringLiteral("i")}, {QStringLiteral("1.1技术路线"), QStringLiteral("ii")},
        {QStringLiteral("第二章实施计划"), QStringLiteral("一")}, {QStringLiteral("2.1进度安排"), QStringLiteral("二")},
        {QStringLiteral("第三章售后服务"), QStringLiteral("1")}};
    EXPECT_EQ(EngineContentsNumbers(model), expected);
    const std::string after = model.GetPackage().Bytes("word/document.xml");
    EXPECT_EQ(after.find("fldSimple"), std::string::npos);
    EXPECT_EQ(std::count(after.begin(), after.end(), '<'), std::count(before.begin(), before.end(), '<'))
        << "only the numbers' text changed";

    SaveAs(document, Path("formats.pdf"), 17);
    const QStringList pages = PdfPages(Path("formats.pdf"));
    const std::vector<int> headingPages = HeadingPages(pages, fixture.entries);
    for (size_t i = 0; i < fixture.entries.size(); ++i) {
        SCOPED_TRACE(fixture.entries[i].text);
        ASSERT_GT(headingPages[i], 0) << "heading not found alone on its line in the PDF";
        EXPECT_EQ(FooterNumber(pages[headingPages[i] - 1]), expected.at(Squeezed(QString::fromStdString(fixture.entries[i].text))));
    }
}

INSTANTIATE_TEST_SUITE_P(ChangesRecordedOrNot, SeveralContents, ::testing::Bool());

// Chapters that begin with a page break before their bookmark, as tenders write them, in
// contents edited by hand (numbered from marks at the headings): the saved file, laid out
// again by the office alone, shows each heading on the page its entry names.
TEST_F(PageLayoutOffice, HeadingsAfterAPageBreakKeepTheirPagesInTheSavedFile)
{
    ContentsDocx fixture = MakeContentsDocx(8, true);
    const std::string chapterStart = "<w:pPr><w:pStyle w:val=\"1\"/></w:pPr>";
    std::string& body = fixture.docx.body;
    for (size_t at = body.find(chapterStart); at != std::string::npos; at = body.find(chapterStart, at + 1))
        body.insert(at + chapterStart.size(), "<w:r><w:br w:type=\"page\"/></w:r>");
    const AutomationValue document = automation::OpenDocument(fixture.docx.Write(folder_.path(), "breaks.docx"));
    document.Get("TablesOfContents").CallWith("Item", 1).Call("UpdatePageNumbers");
    SaveAs(document, Path("saved.docx"), automation::constants::kFormatDocumentDefault);

    const QStringList pages = PdfPages(ConvertWithOffice(Path("saved.docx"), folder_.path(), QStringLiteral("pdf")));
    const std::vector<int> headingPages = HeadingPages(pages, fixture.entries);
    for (size_t i = 0; i < fixture.entries.size(); ++i) {
        SCOPED_TRACE(fixture.entries[i].text);
        ASSERT_GT(headingPages[i], 0) << "heading not found in the PDF's text";
        EXPECT_EQ(ContentsNumber(pages, fixture.entries[i]), FooterNumber(pages[headingPages[i] - 1]));
    }
}

// Sections numbered the legal way under chapters numbered 壹, 贰: the PDF shows 1.1 as the
// document does, where the office alone shows 壹.1.
TEST_F(PageLayoutOffice, LegalNumberingShowsInThePdfAsInTheDocument)
{
    RichDocx docx;
    docx.numbering =
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"chineseLegalSimplified\"/>"
        "<w:lvlText w:val=\"第%1篇\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:isLgl/><w:numFmt w:val=\"decimal\"/>"
        "<w:lvlText w:val=\"%1.%2\"/><w:pPr><w:ind w:left=\"567\" w:hanging=\"567\"/></w:pPr></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    const auto item = [](int level, const std::string& text) {
        return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level) +
               "\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
    };
    docx.body = item(0, "总则") + item(1, "范围") + item(1, "依据") + item(0, "技术") + item(1, "方案");
    const AutomationValue document = automation::OpenDocument(docx.Write(folder_.path(), "legal.docx"));
    SaveAs(document, Path("legal.pdf"), automation::constants::kFormatPdf);

    const QString text = Squeezed(PdfPages(Path("legal.pdf")).join(QString()));
    for (const char* label : {"第壹篇总则", "1.1范围", "1.2依据", "第贰篇技术", "2.1方案"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label << " in " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("壹.1"))) << text.toStdString();
    EXPECT_NE(automation::ModelOf(document)->GetPackage().Bytes("word/numbering.xml").find("%1.%2"), std::string::npos)
        << "the engine's document changed";
}

// The office here ends abruptly on a document with comments; comments show on no page, so
// it lays out the document without them, and the document keeps them.
TEST_F(PageLayoutOffice, DocumentWithACommentGetsItsPageNumbersAndPdf)
{
    ContentsDocx fixture = MakeContentsDocx(3);
    std::string& body = fixture.docx.body;
    body.insert(body.rfind("<w:sectPr"),
                "<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:t>有批注的段落</w:t></w:r><w:commentRangeEnd w:id=\"0\"/>"
                "<w:r><w:commentReference w:id=\"0\"/></w:r></w:p>");
    fixture.docx.comments = "<w:comment w:id=\"0\" w:author=\"审阅人\"><w:p><w:r><w:t>请核对</w:t></w:r></w:p></w:comment>";
    const AutomationValue document = automation::OpenDocument(fixture.docx.Write(folder_.path(), "comment.docx"));
    document.Get("TablesOfContents").CallWith("Item", 1).Call("UpdatePageNumbers");
    SaveAs(document, Path("comment.pdf"), 17);

    const QStringList pages = PdfPages(Path("comment.pdf"));
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(Squeezed(pages.join(QString())).contains(QStringLiteral("有批注的段落")));
    EXPECT_FALSE(Squeezed(pages.join(QString())).contains(QStringLiteral("请核对")));
    for (const ContentsHeading& heading : fixture.entries)
        EXPECT_FALSE(ContentsNumber(pages, heading).isEmpty()) << heading.text;
    EXPECT_NE(automation::ModelOf(document)->GetPackage().Bytes("word/document.xml").find("commentReference"), std::string::npos);
}

TEST_F(PageLayoutOffice, PdfHoldsTheChineseTextAsTypedInEmbeddedFonts)
{
    RichDocx docx;
    docx.styles = "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/></w:style>";
    // Characters that a text layer may show as look-alike radicals (方, 长, 高, 用, 一 ...).
    const std::string serif = "<w:rFonts w:ascii=\"宋体\" w:eastAsia=\"宋体\" w:hAnsi=\"宋体\"/>";
    const std::string sans = "<w:rFonts w:ascii=\"黑体\" w:eastAsia=\"黑体\" w:hAnsi=\"黑体\"/>";
    docx.body = "<w:p><w:r><w:rPr>" + sans + "</w:rPr><w:t>第一章 施工方案</w:t></w:r></w:p>"
                "<w:p><w:r><w:rPr>" + serif + "</w:rPr><w:t>长方形高空用电一律按规范执行。</w:t></w:r></w:p>";
    const AutomationValue document = automation::OpenDocument(docx.Write(folder_.path(), "fonts.docx"));
    SaveAs(document, Path("fonts.pdf"), 17);

    const QStringList pages = PdfPages(Path("fonts.pdf"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(Squeezed(pages[0]).contains(QStringLiteral("第一章施工方案")));
    EXPECT_TRUE(Squeezed(pages[0]).contains(QStringLiteral("长方形高空用电一律按规范执行。")));

    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {Path("fonts.pdf")});
    ASSERT_TRUE(fonts.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(fonts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+yes\\s+yes\\s+"))))
            << "not embedded: " << line.toStdString();
    // 宋体 is a Song face and 黑体 a sans one; each keeps its kind (the Song face the table
    // gives names itself BousungEG inside).
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("BousungEG")));
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("NotoSansCJK")));
}

TEST_F(PageLayoutOffice, Word2003XmlIsReadBackByTheOfficeWithTheSameText)
{
    const ContentsDocx fixture = MakeContentsDocx(2);
    const AutomationValue document = automation::OpenDocument(fixture.docx.Write(folder_.path(), "xml.docx"));
    SaveAs(document, Path("out.xml"), 11);

    QFile xml(Path("out.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().contains("w:wordDocument"));
    office::LayoutBridge::Instance().ConvertToDocx(Path("out.xml"), Path("back.docx")).Wait();
    const auto back = model::Document::Open(Path("back.docx"));
    model::Story& original = automation::ModelOf(document)->Main();
    for (const ContentsHeading& heading : fixture.entries)
        EXPECT_TRUE(back->Main().Text(0, back->Main().Length()).contains(QString::fromStdString(heading.text) + QLatin1Char('\r')))
            << heading.text;
    EXPECT_EQ(Squeezed(back->Main().Text(0, back->Main().Length())).remove(QLatin1Char('\r')).right(400),
              Squeezed(original.Text(0, original.Length())).remove(QLatin1Char('\r')).right(400));
}

}  // namespace
