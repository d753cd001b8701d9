// A whole generation with the page layout: the contents' page numbers, the bid's and those
// of a tender that brought contents of its own, are the pages on which the PDF shows each
// heading, with numbering starting again after the bid's contents.

#include "support/Generation.h"
#include "support/Office.h"

#include "store/Iddoc.h"
#include "wordproc/automation/Objects.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace praxel;
using namespace praxel::test;

namespace {

// About a page and a half of Chinese text.
std::string LongBody(const std::string& subject)
{
    std::string body;
    for (int i = 0; i < 28; ++i)
        body += Para(subject + "的施工组织按照国家现行规范和招标文件的要求执行，项目部对质量、安全、进度和文明施工全面负责，"
                               "各分项工程完成后经监理工程师验收合格方可进入下一道工序。");
    return body;
}

// The page (1-based) on which text stands as a line of its own, after page after; 0 when none.
int PageOf(const QStringList& pages, const QString& text, int after)
{
    for (int i = after; i < pages.size(); ++i)
        for (const QString& line : pages[i].split(QLatin1Char('\n')))
            if (Squeezed(line) == Squeezed(text))
                return i + 1;
    return 0;
}

// Every number a contents line for text shows, anywhere in the document (a line restyled as
// body text has lost its dot leader).
QStringList ContentsNumbers(const QStringList& pages, const QString& text)
{
    const QRegularExpression entry(QStringLiteral("^") + QRegularExpression::escape(Squeezed(text)) +
                                   QStringLiteral("[.…·]*(\\d+)$"));
    QStringList numbers;
    for (const QString& page : pages)
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (const QRegularExpressionMatch match = entry.match(Squeezed(line)); match.hasMatch())
                numbers << match.captured(1);
    return numbers;
}

class MakeBookOffice : public GenerationTest {
protected:
    // A tender whose headings are listed in contents of its own, made by the engine.
    void AddTenderWithContents(const QStringList& headings)
    {
        TTreeNode* node = AddDocument(QStringLiteral("招标文件"), Para("招标文件"));
        std::string body;
        for (const QString& heading : headings)
            body += Para(heading.toStdString(), "1") + LongBody(heading.toStdString());
        const AutomationValue tender = wordproc::automation::OpenDocument(Write(body, ChineseStyles()));
        const AutomationValue start = tender.Get(QStringLiteral("Content"));
        start.Put(QStringLiteral("Start"), 0);
        start.Put(QStringLiteral("End"), 0);
        tender.Get(QStringLiteral("TablesOfContents")).CallWith(QStringLiteral("Add"), start);
        const QString path =
            library_.DataSource.MakeDocumentPath(node->DataAs<Tiddoc>()->DocId, QStringLiteral(".docx"));
        tender.CallWith(QStringLiteral("SaveAs"), path);
    }

    QStringList Pdf()
    {
        const QString path = folder_.filePath(QStringLiteral("bid.pdf"));
        container_->OleObject().Call(QStringLiteral("SaveAs"),
                                     {path, 17, false, "", false, "", false, false, false, false, false});
        return PdfPages(path);
    }
};

TEST_F(MakeBookOffice, ContentsShowThePagesOnWhichTheHeadingsStand)
{
    QStringList headings;
    for (int chapter = 1; chapter <= 4; ++chapter) {
        const QString title = QStringLiteral("第%1章 施工方案").arg(chapter);
        const QString section = QStringLiteral("%1.1 施工准备").arg(chapter);
        headings << title << section;
        AddTitle(title, 1);
        AddTitle(section, 2);
        AddDocument(section, LongBody(section.toStdString()));
    }
    AddTitle(QStringLiteral("第5章 招标文件"), 1);
    headings << QStringLiteral("第5章 招标文件");
    const QStringList tenderHeadings = {QStringLiteral("招标公告"), QStringLiteral("投标人须知")};
    AddTenderWithContents(tenderHeadings);

    const TMakeBookReport& report = Generate();
    ASSERT_TRUE(report.Complete()) << report.Text().toStdString();
    const QStringList pages = Pdf();
    ASSERT_GE(pages.size(), 8);

    // The contents fill the pages before the first chapter; numbering starts again there.
    const int contentsPages = PageOf(pages, headings.front(), 0) - 1;
    ASSERT_GE(contentsPages, 1);
    EXPECT_TRUE(Squeezed(pages[0]).contains(QStringLiteral("目录")));
    for (const QString& heading : headings + tenderHeadings) {
        SCOPED_TRACE(heading.toStdString());
        const int page = PageOf(pages, heading, contentsPages);
        ASSERT_GT(page, contentsPages) << "heading not found in the PDF's text";
        const QString printed = FooterNumber(pages[page - 1]);
        EXPECT_EQ(printed, QString::number(page - contentsPages));
        const QStringList listed = ContentsNumbers(pages, heading);
        // The bid's contents list the bid's headings; the tender's own contents list its
        // headings, which the body style has made body text in the bid.
        ASSERT_EQ(listed.size(), 1);
        for (const QString& number : listed)
            EXPECT_EQ(number, printed);
    }
}

}  // namespace
