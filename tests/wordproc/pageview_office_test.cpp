// The page view of the editing window laid out by the office: a small document shows its
// printed pages, opening at the caret's page; without an office it says why it is empty.

#include "office/LayoutBridge.h"
#include "support/DocxFixture.h"
#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentView.h"

#include <QApplication>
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
