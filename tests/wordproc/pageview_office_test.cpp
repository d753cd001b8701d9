// The page view of the editing window laid out by the office: a small document shows its
// printed pages, opening at the caret's page; without an office it says why it is empty.

#include "support/Corpus.h"
#include "office/LayoutBridge.h"
#include "support/DocxFixture.h"
#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace praxel::wordproc::view {
namespace {

constexpr int kLayoutWait = 120000;  // ms: the first layout starts the office

std::shared_ptr<model::Document> TwoPages(const QTemporaryDir& folder)
{
    const std::string body =
        test::Para("第一页的文字") + "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>" + test::Para("第二页的文字");
    return model::Document::Open(test::WriteDocx(folder.path(), "pages.docx", test::DocxEntries(body)));
}

TEST(PageViewOffice, ShowsTheDocumentsPagesFromTheCaretsPage)
{
    QTemporaryDir folder;
    std::shared_ptr<model::Document> document = TwoPages(folder);
    DocumentView view(document);
    view.resize(1200, 800);
    view.show();
    const int last = document->Main().Length() - 1;
    view.Editor().Select(last, last);
    ASSERT_EQ(view.Editor().PageOfCaret(), 2);

    QSignalSpy refreshed(&view.Pages(), &PageView::Refreshed);
    view.ShowPages(true);
    ASSERT_TRUE(refreshed.wait(kLayoutWait));
    EXPECT_TRUE(view.Pages().Message().isEmpty()) << view.Pages().Message().toStdString();
    EXPECT_EQ(view.Pages().PageCount(), 2);
    EXPECT_EQ(view.Pages().CurrentPage(), 2);
    EXPECT_TRUE(document->Saved());  // laying out changes nothing of the document

    // An edit is laid out again once typing pauses, while the editing view goes on.
    view.Editor().Select(0, 0);
    ASSERT_TRUE(view.Editor().Enter());
    ASSERT_TRUE(view.Editor().TypeText(QStringLiteral("新")));
    ASSERT_TRUE(refreshed.wait(kLayoutWait));
    EXPECT_EQ(view.Pages().PageCount(), 2);
    EXPECT_EQ(view.Pages().CurrentPage(), 1);
}

// Waits for the page view's first pages and then for all of them; checks that the caret's
// page, as the layout's mark tells it, is shown first and agrees with the page the
// paragraph's text stands on.
void ExpectFirstPagesAtTheCaret(DocumentView& view, int caret)
{
    view.Editor().Select(caret, caret);
    QSignalSpy first(&view.Pages(), &PageView::FirstPagesShown);
    QSignalSpy all(&view.Pages(), &PageView::Refreshed);
    view.ShowPages(true);
    ASSERT_TRUE(first.wait(kLayoutWait));
    EXPECT_EQ(all.count(), 0);  // before the whole PDF
    const int caretPage = view.Pages().CurrentPage();
    EXPECT_GT(caretPage, 1);
    EXPECT_GT(view.Pages().PageCount(), 3);
    ASSERT_TRUE(all.wait(kLayoutWait));
    EXPECT_TRUE(view.Pages().Message().isEmpty()) << view.Pages().Message().toStdString();
    EXPECT_EQ(view.Pages().CurrentPage(), caretPage);
    const size_t unit = view.Editor().EngineDocument().Main().Locate(caret).unit;
    EXPECT_EQ(view.Pages().LaidOutPage(unit), caretPage);
    EXPECT_TRUE(view.StatusText().startsWith(QStringLiteral("第 %1 页，共 %2 页 ").arg(caretPage).arg(view.Pages().PageCount())))
        << view.StatusText().toStdString();
}

TEST(PageViewOffice, ShowsTheCaretsPageFirstAsTheLayoutPlacesIt)
{
    // Long paragraphs and no page break recorded: only the layout knows the pages.
    QTemporaryDir folder;
    std::string body;
    for (int i = 1; i <= 60; ++i) {
        std::string text = "第" + std::to_string(i) + "段";
        for (int j = 0; j < 12; ++j)
            text += "投标人应按招标文件的要求提供完整的技术方案。";
        body += test::Para(text);
    }
    std::shared_ptr<model::Document> document =
        model::Document::Open(test::WriteDocx(folder.path(), "long.docx", test::DocxEntries(body)));
    DocumentView view(document);
    view.resize(1200, 800);
    view.show();
    const int caret = document->Main().UnitStart(49) + 1;
    view.Editor().Select(caret, caret);
    EXPECT_EQ(view.Editor().PageOfCaret(), 1);  // the estimate
    ExpectFirstPagesAtTheCaret(view, caret);
}

TEST(PageViewOffice, CorpusDocumentShowsTheCaretsPageFirst)
{
    if (!test::HasCorpus())
        GTEST_SKIP() << test::NoCorpus();
    const QString path = test::Corpus().filePath(QStringLiteral("e01_docx4j_getting_started.docx"));
    std::shared_ptr<model::Document> document = model::Document::Open(path);
    DocumentView view(document);
    view.resize(1200, 800);
    view.show();
    // A paragraph with text of its own two thirds of the way in.
    model::Story& story = document->Main();
    size_t unit = story.UnitCount() * 2 / 3;
    while (unit < story.UnitCount() &&
           (story.Unit(unit).kind != model::StoryUnit::Kind::Paragraph || story.Unit(unit).table || story.Unit(unit).length < 40))
        ++unit;
    ASSERT_LT(unit, story.UnitCount());
    ExpectFirstPagesAtTheCaret(view, story.UnitStart(unit) + 1);
}

TEST(PageViewOffice, WithoutAnOfficeSaysWhyItIsEmpty)
{
    office::LayoutBridge& bridge = office::LayoutBridge::Instance();
    bridge.Shutdown();
    bridge.SetSettings({});
    QTemporaryDir folder;
    DocumentView view(TwoPages(folder));
    QSignalSpy refreshed(&view.Pages(), &PageView::Refreshed);
    view.ShowPages(true);
    ASSERT_TRUE(refreshed.wait(kLayoutWait));
    bridge.SetSettings(office::OfficeSettings::Load());
    EXPECT_EQ(view.Pages().PageCount(), 0);
    EXPECT_TRUE(view.Pages().Message().contains(QStringLiteral("LibreOffice"))) << view.Pages().Message().toStdString();
    // The editing view works on.
    view.Editor().Select(0, 0);
    EXPECT_TRUE(view.Editor().TypeText(QStringLiteral("字")));
}

}  // namespace
}  // namespace praxel::wordproc::view

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
