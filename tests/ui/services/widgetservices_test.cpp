// The services shown with widgets: the button a question starts on, the owner
// of a box, and progress windows over the main window.

#include "ui/services/Widgetservices.h"

#include "support/Application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace praxel {
namespace {

// Answers real modal message boxes from inside the blocking call that opens them, and checks the
// answer and how the box was shown. AnswerWithEnter queues a timer and then calls ask; the box's
// own event loop fires the timer, which notes the box's parent and stay-on-top flag in SeenBox and
// presses Return. The tests compare the returned answer with the default button asked for, and the
// recorded facts with the requested owner. SetUp has to register the main window first, since
// boxes and progress windows refer to it.
struct SeenBox {
    QPointer<QWidget> owner;
    bool onTop = false;
};

// Runs ask while the box it opens is answered with Enter (its default button).
template <class Ask>
auto AnswerWithEnter(Ask ask, SeenBox& seen)
{
    // Queued before ask runs, because ask does not return until the box is closed. If no modal
    // widget is up, seen keeps its earlier values.
    QTimer::singleShot(0, [&seen] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            seen.owner = box->parentWidget();
            seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    return ask();
}

class WidgetServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        mainWindow.show();
        services.SetMainWindow(&mainWindow);
    }
    TMessage Question(TAnswer defaultAnswer) const
    {
        return {QStringLiteral("是否保存？"), QStringLiteral("提示"), TMessageIcon::Question, TMessageOwner::Application,
                defaultAnswer};
    }

    QApplication& app = test::TestApplication();  // before any widget
    QWidget mainWindow;
    TWidgetServices services;
    SeenBox seen;
};

TEST_F(WidgetServices, EnterAnswersWithTheDefaultButton)
{
    EXPECT_TRUE(AnswerWithEnter([&] { return services.AskYesNo(Question(TAnswer::Yes)); }, seen));
    EXPECT_FALSE(AnswerWithEnter([&] { return services.AskYesNo(Question(TAnswer::No)); }, seen));
    for (const TAnswer answer : {TAnswer::Yes, TAnswer::No, TAnswer::Cancel})
        EXPECT_EQ(AnswerWithEnter([&] { return services.AskYesNoCancel(Question(answer)); }, seen), answer);
    // Each box overwrites seen, so this is the owner of the last one, the question with Cancel as
    // default.
    EXPECT_EQ(seen.owner, &mainWindow);
}

TEST_F(WidgetServices, ABoxWithoutOwnerStaysOnTop)
{
    TMessage message{QStringLiteral("x"), QStringLiteral("y")};
    AnswerWithEnter([&] { services.ShowMessage(message); return 0; }, seen);
    EXPECT_EQ(seen.owner, &mainWindow);
    EXPECT_FALSE(seen.onTop);
    message.owner = TMessageOwner::Topmost;
    AnswerWithEnter([&] { services.ShowMessage(message); return 0; }, seen);
    EXPECT_EQ(seen.owner, nullptr);
    EXPECT_TRUE(seen.onTop);
}

TEST_F(WidgetServices, ProgressWindowsHoldTheMainWindow)
{
    auto progress = services.CreateProgressWindow();
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_NE(progress->ScratchHost(), nullptr);
    progress.reset();
    EXPECT_TRUE(mainWindow.isEnabled());
}

}  // namespace
}  // namespace praxel
