// The document container: its states, and the document shown only while active in place.

#include "support/DialogDriver.h"
#include "support/Wordtest.h"
#include "wordproc/model/DocumentPresenter.h"
#include "wordproc/view/DocumentView.h"

#include <QComboBox>
#include <QFile>

using namespace praxel;

namespace {

// Takes a container through loading, running, in-place activation, closing and destruction, and
// checks after each step which state it reports and whether a view exists. A view belongs only to
// the active state, and asking for one through View() can itself build it. The tests therefore
// look for an existing view with BuiltView, so that the check doesn't create what it is looking
// for. The container, the command layer and the temporary folder come from the base fixture.
class OleContainerTest : public test::WordTest {
protected:
    // The view the container has built, without asking it for one.
    static wordproc::view::DocumentView* BuiltView(const TOleContainer& container)
    {
        // findChild searches the child objects recursively and returns null when no view is among
        // them, so a null result means nothing has been built yet.
        return container.findChild<wordproc::view::DocumentView*>();
    }
};

TEST_F(OleContainerTest, WalksItsStatesAndShowsTheDocumentOnlyWhileActive)
{
    TOleContainer& container = *container_;
    EXPECT_EQ(container.State(), osEmpty);

    container.CreateObjectFromFile(Write(test::Para("第一段")), false);
    EXPECT_EQ(container.State(), osLoaded);
    container.Run();
    EXPECT_EQ(container.State(), osRunning);
    // Running alone gives no view; it takes the primary verb to bring the document in place.
    EXPECT_EQ(container.View(), nullptr);

    container.DoVerb(word::kPrimaryVerb);
    EXPECT_EQ(container.State(), osUIActive);
    ASSERT_NE(container.View(), nullptr);
    EXPECT_EQ(container.View()->parentWidget(), &container);
    container.Run();  // running already: stays active
    EXPECT_EQ(container.State(), osUIActive);

    container.Close();
    EXPECT_EQ(container.State(), osLoaded);
    EXPECT_EQ(container.View(), nullptr);
    // Close ends the activation but keeps the object, so the automation object is still reachable.
    // Only DestroyObject below empties the container.
    EXPECT_TRUE(container.OleObject().IsObject());

    container.DestroyObject();
    EXPECT_EQ(container.State(), osEmpty);
}

TEST_F(OleContainerTest, AnEmptyContainerRefusesWhatNeedsADocument)
{
    TOleContainer& container = *container_;
    EXPECT_THROW(container.Run(), AutomationError);
    EXPECT_THROW(container.DoVerb(word::kPrimaryVerb), AutomationError);
    EXPECT_THROW(container.OleObject(), AutomationError);
    EXPECT_THROW(container.UpdateObject(), AutomationError);
    // Unlike the four calls above, Close accepts an empty container and leaves its state alone.
    container.Close();  // nothing to close
    EXPECT_EQ(container.State(), osEmpty);
}

TEST_F(OleContainerTest, AFileThatCannotBeLoadedLeavesWhatTheContainerHeld)
{
    TOleContainer& container = *container_;
    container.CreateObjectFromFile(Write(test::Para("保留")), false);
    const QString damaged = folder_.filePath(QStringLiteral("damaged.docx"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes begin with the ZIP signature but no archive follows, so the load has to fail
    // beyond a look at the first four bytes. The space after \x04 also ends the hex escape.
    file.write("PK\x03\x04 not a package");
    file.close();

    EXPECT_THROW(container.CreateObjectFromFile(damaged, false), TOleFileError);
    EXPECT_EQ(container.State(), osLoaded);
    // Each paragraph's text ends in a carriage return, so one paragraph reads back as its text
    // plus \r.
    EXPECT_EQ(Text(), QStringLiteral("保留\r"));
}

TEST_F(OleContainerTest, LoadingAnotherFileDiscardsTheShownDocument)
{
    Show(test::Para("旧"));
    container_->CreateObjectFromFile(Write(test::Para("新")), false);
    // The new document is loaded but not activated, even though the old one was on show; a caller
    // has to activate it again to get a view.
    EXPECT_EQ(container_->State(), osLoaded);
    EXPECT_EQ(container_->View(), nullptr);
    EXPECT_EQ(Text(), QStringLiteral("新\r"));
}

TEST_F(OleContainerTest, AHostWithoutAWindowStaysUnseen)
{
    container_->SetVisible(true);
    // Visible() reports what was asked for through SetVisible, while Qt's isVisible() tells
    // whether the widget is really on screen. The two differ here and agree only for the child of
    // a shown window below.
    EXPECT_TRUE(container_->Visible());
    EXPECT_FALSE(container_->isVisible());

    QWidget window;
    auto* child = new TOleContainer(&window);
    window.show();
    child->SetVisible(true);
    EXPECT_TRUE(child->isVisible());
}

// A container nobody sees lays the document out only when its view is asked for; the view
// then shows the window state set meanwhile and follows it from there on.
TEST_F(OleContainerTest, AHiddenContainerBuildsItsViewWhenAskedFor)
{
    Show(test::Para("第一段"));
    EXPECT_EQ(container_->State(), osUIActive);
    EXPECT_EQ(BuiltView(*container_), nullptr);
    // Zoom and map are set while no view exists, so the values must be held outside the view until
    // it is built and picks them up.
    command_.SetZoom(*container_, 150);
    command_.HideDocumentMap(*container_);

    auto* view = qobject_cast<wordproc::view::DocumentView*>(container_->View());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(BuiltView(*container_), view);
    EXPECT_EQ(view->ZoomBox().currentText(), QStringLiteral("150%"));
    // isHidden() tests for an explicit hide. isVisible() would be false here in any case, because
    // the container itself is not on screen.
    EXPECT_TRUE(view->Map().isHidden());
    command_.SetZoom(*container_, 75);
    EXPECT_EQ(view->ZoomBox().currentText(), QStringLiteral("75%"));
    EXPECT_EQ(container_->View(), view);

    // Closed before its view was built, it leaves nothing on the document.
    container_->Close();
    // Activates again without calling View(), so the Close that follows has no view to tear down.
    // The null presenter at the end shows that the document keeps no link to the ended activation.
    container_->DoVerb(word::kPrimaryVerb);
    container_->Close();
    EXPECT_EQ(BuiltView(*container_), nullptr);
    EXPECT_EQ(container_->View(), nullptr);
    EXPECT_EQ(container_->Document()->Presenter(), nullptr);
}

TEST_F(OleContainerTest, AContainerBuildsItsViewWhenShownOrAtOnceOnScreen)
{
    QWidget window;
    auto* container = new TOleContainer(&window);
    ASSERT_EQ(command_.OpenDocument(Write(test::Para("第一段")), *container), 0);
    container->DoVerb(word::kPrimaryVerb);
    EXPECT_EQ(BuiltView(*container), nullptr);

    // The container is already active, so showing its window is what triggers the build. After the
    // Close below the window is still on screen, and the verb then builds the view at once.
    window.show();
    EXPECT_NE(BuiltView(*container), nullptr);

    container->Close();
    EXPECT_EQ(BuiltView(*container), nullptr);
    container->DoVerb(word::kPrimaryVerb);
    EXPECT_NE(BuiltView(*container), nullptr);
}

// The built-in dialogs open through automation on a container nobody sees (the style
// document's host), each building the view it is shown over.
TEST_F(OleContainerTest, BuiltInDialogsOpenOnAHiddenContainer)
{
    Show(test::Para("第一段"));
    const struct {
        int dialogId;
        const char* title;
    } cases[] = {
        {wordproc::model::dialog::kFont, "字体"},
        {wordproc::model::dialog::kParagraph, "段落"},
        {wordproc::model::dialog::kPageSetup, "页面设置"},
        {wordproc::model::dialog::kZoom, "显示比例"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.title);
        // Closing and activating again gives each dialog a start without a view. Otherwise the
        // view built for the first dialog would still be there, and the last check would prove
        // nothing for the later ones.
        container_->Close();
        container_->DoVerb(word::kPrimaryVerb);
        ASSERT_EQ(BuiltView(*container_), nullptr);
        // Must exist before Show is called, since it accepts the dialog while that call is in
        // progress. A fresh driver for each case keeps the count of shown dialogs at 1.
        const test::DialogDriver user([](QDialog& dialog) { dialog.accept(); });
        const AutomationValue dialog =
            Document().Get(QStringLiteral("Application")).Get(QStringLiteral("Dialogs")).CallWith(QStringLiteral("Item"), item.dialogId);
        EXPECT_EQ(dialog.Call(QStringLiteral("Show")).ToInt(), wordproc::model::dialog::kOk);
        EXPECT_EQ(user.Shown(), 1);
        EXPECT_EQ(user.Title(), QString::fromUtf8(item.title));
        EXPECT_NE(BuiltView(*container_), nullptr);
    }
}

}  // namespace
