// The window state kept with a document (zoom, document map, command bars) and the
// built-in dialogs, which a view installed on the document shows.

#include "support/DocxFixture.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/model/Document.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// Plays the view's part: it records what the document asks for and hands back a scripted answer,
// so no user interface is needed.
class RecordingPresenter : public model::DocumentPresenter {
public:
    int Show(int dialogId) override
    {
        shown.push_back(dialogId);
        return answer;
    }
    void WindowStateChanged() override { ++changes; }

    std::vector<int> shown;
    // Read at each Show, so a test may change it between two calls.
    int answer = kOk;
    int changes = 0;
};

// Members are destroyed in reverse order, so document_ is let go before folder_ deletes the file
// it was opened from.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document_ = automation::OpenDocument(
            test::WriteDocx(folder_.path(), "doc.docx", test::DocxEntries(test::Para("text"))));
    }
    QTemporaryDir folder_;
    AutomationValue document_;
};

TEST_F(WindowTest, ZoomAndDocumentMapLiveInTheDocument)
{
    const AutomationValue zoom = document_.Get("ActiveWindow").Get("View").Get("Zoom");
    EXPECT_EQ(zoom.Get("Percentage").ToInt(), 100);
    // Written through one Zoom object and read back through a freshly fetched one: the value has
    // to live in the document, not in the wrapper.
    zoom.Put("PageFit", 2);
    EXPECT_EQ(document_.Get("ActiveWindow").Get("View").Get("Zoom").Get("PageFit").ToInt(), 2);
    zoom.Put("Percentage", 150);  // ends the page fit
    EXPECT_EQ(zoom.Get("PageFit").ToInt(), 0);
    EXPECT_EQ(automation::ModelOf(document_)->Window().zoomPercentage, 150);
    EXPECT_THROW(zoom.Put("Percentage", 5), AutomationError);
    EXPECT_THROW(zoom.Put("PageFit", 3), AutomationError);

    const AutomationValue window = document_.Get("Application").Get("ActiveWindow");
    EXPECT_FALSE(window.Get("DocumentMap").ToBool());
    window.Put("DocumentMap", true);
    EXPECT_TRUE(document_.Get("ActiveWindow").Get("DocumentMap").ToBool());
}

TEST_F(WindowTest, CommandBarsAreCountedAndSwitchedOneByOne)
{
    const AutomationValue bars = document_.Get("CommandBars");
    const int count = bars.Get("Count").ToInt();
    ASSERT_GT(count, 0);
    // Item counts from 1, so count itself is the last valid index and count + 1 must throw.
    for (int i = 1; i <= count; ++i)
        if (bars.Get("Item", {AutomationValue(i)}).Get("Enabled").ToBool())
            bars.Get("Item", {AutomationValue(i)}).Put("Enabled", false);
    for (const auto& bar : automation::ModelOf(document_)->Window().commandBars)
        EXPECT_FALSE(bar.enabled);
    // Item takes a name or a number. The loop above left no bar enabled, so an enabled bar 2 can
    // only be the one just named.
    bars.CallWith("Item", "standard").Put("Enabled", true);
    EXPECT_TRUE(bars.CallWith("Item", 2).Get("Enabled").ToBool());
    EXPECT_THROW(bars.CallWith("Item", count + 1), AutomationError);
}

TEST_F(WindowTest, DialogsAreShownByTheInstalledView)
{
    const AutomationValue dialogs = document_.Get("Application").Get("Dialogs");
    EXPECT_THROW(dialogs.CallWith("Item", 178).Call("Show"), AutomationError);  // no view yet
    // An unknown number fails in Item already, before any Show.
    EXPECT_THROW(dialogs.CallWith("Item", 80), AutomationError);

    auto presenter = std::make_shared<RecordingPresenter>();
    // dialogs was fetched before this, so the presenter has to be looked up when Show is called.
    automation::ModelOf(document_)->SetPresenter(presenter);
    // The answer is still kOk, which comes out as -1; the 2 set next comes out as 0.
    EXPECT_EQ(dialogs.CallWith("Item", 174).Call("Show").ToInt(), -1);
    presenter->answer = 2;  // closed some other way than OK
    EXPECT_EQ(dialogs.CallWith("Item", 577).Call("Show").ToInt(), 0);
    EXPECT_EQ(presenter->shown, (std::vector<int>{174, 577}));
    document_.Get("ActiveWindow").Put("DocumentMap", true);
    EXPECT_EQ(presenter->changes, 1);

    // Drops the test's own hold. The document must not keep the presenter alive, or Show would
    // still reach it and not throw.
    presenter.reset();  // the view went away
    EXPECT_THROW(dialogs.CallWith("Item", 175).Call("Show"), AutomationError);
}

}  // namespace
