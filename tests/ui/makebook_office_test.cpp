// The generate command with the page layout, on a bid of documents the test writes (and
// again on real documents where their corpus is): the PDF the save command writes shows in
// every contents entry the page on which its heading stands, and the .docx and 2003 XML it
// writes read back with the bid's headings.

#include "foundation/Kxvariant.h"
#include "support/Biddocuments.h"
#include "support/Bidoutline.h"
#include "support/Bidpdf.h"
#include "support/Corpus.h"
#include "support/Office.h"
#include "support/Testservices.h"
#include "ui/Makebookdriver.h"
#include "ui/dfmStopMakebook.h"
#include "word/Olecontainer.h"
#include "wordproc/automation/Objects.h"

#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <array>
#include <string_view>

namespace praxel {
namespace {

using test::ContentsNumbers;
using test::OutlineItem;
using test::PageOfHeading;
using test::Squeezed;

// The four documents of the bid: proposal, charter, notice and contract.
using Sources = std::array<QString, 4>;

class MakeBookOffice : public test::BidOutlineWindow {
protected:
    void SetUp() override
    {
        BidOutlineWindow::SetUp();
        if (HasFatalFailure())
            return;
        OpenBid(Written());
    }
    // Documents of one to three pages, which put the headings on different pages.
    Sources Written() const
    {
        const auto write = [this](const char* subject, int pages, const char* name) {
            return test::BidDocument(subject, pages).Write(Folder(), name);
        };
        return {write("项目建议", 3, "proposal.docx"), write("项目章程", 2, "charter.docx"),
                write("查重通知", 1, "notice.docx"), write("合同条款", 2, "contract.docx")};
    }
    // The bid of the four documents under the headings, opened in the outline.
    void OpenBid(const Sources& documents)
    {
        ChangeStyle([](TBookStyle& style) {
            style.blmulu = true;
            style.blPagenumber = true;
            style.blYemaStartofmuluend = true;
            style.PagenumberptCol = 0;  // footer
            style.PagenumberptRow = 1;  // centred
        });
        AddBid(QStringLiteral("软件项目投标文件"),
               {{1, headings[0], {}},
                {0, QStringLiteral("项目建议书"), documents[0]},
                {2, headings[1], {}},
                {0, QStringLiteral("项目章程"), documents[1]},
                {1, headings[2], {}},
                {0, QStringLiteral("查重通知"), documents[2]},
                {2, headings[3], {}},
                {0, QStringLiteral("合同"), documents[3]}});
        BidOutlineWindow::Start();
    }
    // Saves the generated document through the save command under name.
    QString Save(const QString& name)
    {
        test::TestServices().chosenFile = Folder(name);
        answers.texts.clear();
        window->Button(QStringLiteral("booksavebut"))->click();
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
        return Folder(name);
    }

    void ThePdfShowsEachHeadingOnThePageItsContentsEntryNames()
    {
        Generate();
        ASSERT_EQ(answers.texts, QStringList{QStringLiteral("制作完成！")});
        const QStringList pages = test::PdfPages(Save(QStringLiteral("bid.pdf")));
        ASSERT_GE(pages.size(), 3);

        // Numbering starts again behind the contents, which fill the pages before the first chapter.
        const int contentsPages = PageOfHeading(pages, headings.front(), 0) - 1;
        ASSERT_GE(contentsPages, 1);
        for (const QString& heading : headings) {
            SCOPED_TRACE(heading.toStdString());
            const int page = PageOfHeading(pages, heading, contentsPages);
            ASSERT_GT(page, contentsPages) << "the heading is not in the PDF's text";
            const QString printed = test::FooterNumber(pages[page - 1]);
            EXPECT_EQ(printed, QString::number(page - contentsPages));
            EXPECT_EQ(ContentsNumbers(pages, heading), QStringList{printed});
        }
    }
    void TheDocxAndTheXmlReadBackWithTheBidsHeadings()
    {
        Generate();
        ASSERT_EQ(answers.texts, QStringList{QStringLiteral("制作完成！")});

        const AutomationValue docx = wordproc::automation::OpenDocument(Save(QStringLiteral("bid.docx")));
        EXPECT_EQ(docx.Get(QStringLiteral("TablesOfContents")).Get(QStringLiteral("Count")).ToInt(), 1);
        const QString text = docx.Get(QStringLiteral("Content")).Get(QStringLiteral("Text")).ToText();
        for (const QString& heading : headings)
            EXPECT_TRUE(text.contains(heading)) << heading.toStdString();

        const auto [root, words] = test::XmlWords(Save(QStringLiteral("bid.XML")));
        EXPECT_EQ(root, QStringLiteral("w:wordDocument")) << "the 2003 word processor's XML";
        for (const QString& heading : headings)
            EXPECT_TRUE(words.contains(heading)) << heading.toStdString();
        // Saved: closing asks only whether to quit.
        answers.texts.clear();
        answers.buttons = {QMessageBox::Yes};
        window->Button(QStringLiteral("bookclosebut"))->click();
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("真的要退出吗?")});
        EXPECT_TRUE(window->BookMaker.IsIdle());
    }

    const QStringList headings = {QStringLiteral("项目建议书部分"), QStringLiteral("项目章程部分"),
                                  QStringLiteral("查重通知部分"), QStringLiteral("合同条款部分")};
};

// The same bid of real documents, where their corpus is.
class MakeBookOfficeCorpus : public MakeBookOffice {
protected:
    void SetUp() override
    {
        if (!test::HasCorpus())
            GTEST_SKIP() << test::NoCorpus();
        BidOutlineWindow::SetUp();
        if (HasFatalFailure())
            return;
        const auto real = [](const char* name) { return test::Corpus().filePath(QString::fromLatin1(name)); };
        OpenBid({real("c14_project_proposal.docx"), real("c27_project_charter.docx"), real("c08_notice_word2007.docx"),
                 real("c06_contract_template.docx")});
    }
};

TEST_F(MakeBookOffice, ThePdfShowsEachHeadingOnThePageItsContentsEntryNames)
{
    ThePdfShowsEachHeadingOnThePageItsContentsEntryNames();
}

TEST_F(MakeBookOfficeCorpus, ThePdfShowsEachHeadingOnThePageItsContentsEntryNames)
{
    ThePdfShowsEachHeadingOnThePageItsContentsEntryNames();
}

TEST_F(MakeBookOffice, TheDocxAndTheXmlReadBackWithTheBidsHeadings)
{
    TheDocxAndTheXmlReadBackWithTheBidsHeadings();
}

TEST_F(MakeBookOfficeCorpus, TheDocxAndTheXmlReadBackWithTheBidsHeadings)
{
    TheDocxAndTheXmlReadBackWithTheBidsHeadings();
}

TEST_F(MakeBookOffice, AStopAfterTheWalkEndsTheOfficesWorkAndTheReportNamesWhatIsNotDone)
{
    // The user stops as the last node is added: the contents' page numbers are what is left.
    answers.buttons = {QMessageBox::Yes};
    window->BookMaker.OnPhaseDone = [this](const char* phase) {
        if (std::string_view(phase) == "walk")
            Driver().StopWindow()->btnStop()->click();
    };
    Generate();
    window->BookMaker.OnPhaseDone = nullptr;

    ASSERT_EQ(answers.texts.size(), 2) << answers.texts.join('\n').toStdString();
    EXPECT_EQ(answers.texts.first(), QStringLiteral("是否终止生成？"));
    const QString message = answers.texts.last();
    EXPECT_TRUE(message.contains(QStringLiteral("目录页码没有完成：已停止，没有更新目录页码。"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("failed"))) << "the office's sentence, not the member's failure";
    EXPECT_FALSE(window->BookMaker.Report().stopped) << "every node was added";
    // The document, whole but for its page numbers, is there to be saved.
    EXPECT_EQ(window->BookMaker.State, 1);
    const QString text = window->oleBookdoc().OleObject().Get(QStringLiteral("Content")).Get(QStringLiteral("Text")).ToText();
    for (const QString& heading : headings)
        EXPECT_TRUE(text.contains(heading)) << heading.toStdString();
}

}  // namespace
}  // namespace praxel
