// The style documents as the office lays out a bid made from each: headings with their
// numbers, contents, header and page number in the style document's format.

#include "support/OfficeTestSupport.h"
#include "wordproc/automation/Objects.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::test;
using namespace praxel::wordproc;

namespace {

constexpr int kPdf = 17;
constexpr int kCollapseEnd = 0;

// Appends a paragraph at the end of the document, as a generation appends its titles.
void Append(const AutomationValue& document, const QString& text, int style)
{
    const AutomationValue selection = document.Get("Application").Get("Selection");
    const int end = document.Get("Content").Get("End").ToInt();
    selection.Put("Start", end);
    selection.Put("End", end);
    selection.CallWith("TypeText", text);
    selection.Put("Style", style);
    selection.Call("InsertParagraphAfter");
    selection.CallWith("Collapse", kCollapseEnd);
}

// A short bid in a style document: contents, two chapters of three heading levels with
// body text, the header text and page numbers in the footer.
void WriteSampleBid(const AutomationValue& document)
{
    const QString body = QStringLiteral("本公司承诺按照招标文件的要求提供符合国家标准的产品与服务，并在合同约定的期限内完成全部工作。");
    for (const QString& chapter : {QStringLiteral("总则"), QStringLiteral("技术方案")}) {
        Append(document, chapter, -2);
        Append(document, QStringLiteral("项目概况"), -3);
        Append(document, body, -67);
        Append(document, QStringLiteral("进度安排"), -4);
        Append(document, body, -67);
    }
    const AutomationValue section = document.Get("Sections").CallWith("Item", 1);
    const AutomationValue header = section.Get("Headers").CallWith("Item", 1).Get("Range");
    header.Put("Text", QStringLiteral("某某项目投标文件"));
    header.Put("Style", -32);
    section.Get("Footers").CallWith("Item", 1).Get("PageNumbers").CallWith("Add", 1);
    const AutomationValue start = document.CallWith("Range", 0, 0);
    document.Get("TablesOfContents").CallWith("Add", start, true, 1, 3);
}

class StyleDocumentsOffice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        office::LayoutBridge::Instance().SetSettings(InstalledOffice());
    }

    QTemporaryDir folder_;
};

TEST_F(StyleDocumentsOffice, ABidInEachStyleShowsItsNumberedHeadingsAndPageNumbers)
{
    const struct {
        const char* name;
        const char* headings[3];  // the first chapter's headings as printed, blanks left out
        const char* pageNumber;   // as the footer of page 1 shows it
    } styles[] = {
        {"style1.docx", {"第一章总则", "第一节项目概况", "一、进度安排"}, "1"},
        {"style2.docx", {"一、总则", "（一）项目概况", "1.进度安排"}, "1"},
        {"style3.docx", {"1总则", "1.1项目概况", "1.1.1进度安排"}, "1"},
        {"style4.docx", {"第一篇总则", "第一章项目概况", "第一节进度安排"}, "1"},
    };
    for (const auto& style : styles) {
        SCOPED_TRACE(style.name);
        const AutomationValue document =
            automation::OpenDocument(QStringLiteral(PRAXEL_BIN_DIR "/style/") + QLatin1String(style.name));
        WriteSampleBid(document);
        const QString pdf = folder_.filePath(QFileInfo(style.name).baseName() + QStringLiteral(".pdf"));
        document.Call(QStringLiteral("SaveAs"), {pdf, kPdf});

        const QStringList pages = PdfPages(pdf);
        ASSERT_FALSE(pages.isEmpty());
        const QString text = Squeezed(pages.join(QString()));
        for (const char* heading : style.headings)
            EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading << "\n" << text.toStdString();
        // The contents lead from each entry to its page with a row of dots.
        for (const QString& entry : {QStringLiteral("总则"), QStringLiteral("项目概况"), QStringLiteral("技术方案")})
            EXPECT_TRUE(text.contains(QRegularExpression(entry + QStringLiteral("\\.{20,}")))) << entry.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("某某项目投标文件")));
        const QStringList lines = pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(Squeezed(lines.last()), QString::fromUtf8(style.pageNumber));
    }
}

TEST_F(StyleDocumentsOffice, TheStartDocumentIsOneCoverPage)
{
    const AutomationValue document =
        automation::OpenDocument(QStringLiteral(PRAXEL_BIN_DIR "/style/startdot2007.docx"));
    const QString pdf = folder_.filePath(QStringLiteral("start.pdf"));
    document.Call(QStringLiteral("SaveAs"), {pdf, kPdf});
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(Squeezed(pages[0]).contains(QStringLiteral("投标文件项目名称")));
}

}  // namespace
