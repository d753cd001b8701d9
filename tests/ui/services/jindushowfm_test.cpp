// The progress window: the main window disabled while it exists, cancel, and
// a main window that a modal dialog keeps disabled staying so.

#include "store/Copynode.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "store/support/Shape.h"
#include "support/Application.h"
#include "support/Library.h"
#include "support/Testservices.h"
#include "ui/services/Jindushowfm.h"
#include "word/Olecontainer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace praxel {
namespace {

class ProgressWindow : public ::testing::Test {
protected:
    void SetUp() override { mainWindow.show(); }
    std::unique_ptr<TfmJindushow> Create() { return std::make_unique<TfmJindushow>(&mainWindow); }
    QApplication& app = test::TestApplication();  // before any widget
    QWidget mainWindow;
};

TEST_F(ProgressWindow, DisablesTheMainWindowWhileItExists)
{
    auto window = Create();
    EXPECT_FALSE(mainWindow.isEnabled());  // before it is shown
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "运行中......");
    EXPECT_EQ(window->lbHint->text(), "请稍后...");
    EXPECT_EQ(window->ProBar->maximum(), 10);
    EXPECT_FALSE(window->blCancel);
    EXPECT_NE(window->ScratchHost(), nullptr);
    window.reset();  // never closed
    EXPECT_TRUE(mainWindow.isEnabled());

    // Nested windows: the inner one going frees nothing.
    auto outer = Create();
    auto inner = Create();
    inner.reset();
    EXPECT_FALSE(mainWindow.isEnabled());
    outer.reset();
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(ProgressWindow, StepsAndSettings)
{
    TfmJindushow window(&mainWindow);
    window.SetMaximum(3);
    window.SetHint("正在复制...");
    window.SetCancelVisible(false);
    window.Show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.btnCancel->isVisible());
    EXPECT_EQ(window.lbHint->text(), "正在复制...");
    // Its container holds scratch documents and never shows.
    EXPECT_FALSE(window.OleContainer1->isVisible());
    window.StepBy(1);
    window.StepBy(5);
    EXPECT_EQ(window.ProBar->value(), 3);
    // Nothing to count: an empty bar, not a running one.
    window.SetMaximum(0);
    EXPECT_GT(window.ProBar->maximum(), 0);
    EXPECT_EQ(window.ProBar->value(), 0);
}

// The click reaches the window while the work polls it; closing enables the
// main window again.
TEST_F(ProgressWindow, CancelIsTakenAtTheNextPoll)
{
    TfmJindushow window(&mainWindow);
    window.Show();
    EXPECT_FALSE(window.ProcessMessagesAndCancelled());
    QMetaObject::invokeMethod(window.btnCancel, "click", Qt::QueuedConnection);
    EXPECT_FALSE(window.blCancel);
    EXPECT_TRUE(window.ProcessMessagesAndCancelled());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(mainWindow.isEnabled());
    QTest::keyClick(&window, Qt::Key_Escape);  // only the button cancels
    EXPECT_TRUE(window.blCancel);
}

// Work started from a modal dialog: the window takes the cancel click above
// the dialog, and the main window the dialog keeps disabled stays disabled.
TEST_F(ProgressWindow, AModalDialogKeepsTheMainWindowDisabled)
{
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    mainWindow.setEnabled(false);
    {
        TfmJindushow window(&mainWindow);
        window.Show();
        QTest::mouseClick(window.btnCancel, Qt::LeftButton);
        EXPECT_TRUE(window.ProcessMessagesAndCancelled());
    }
    EXPECT_FALSE(mainWindow.isEnabled());
}

// The store makes these windows through the services: a paste runs under one
// and stops at the cancel click.
TEST_F(ProgressWindow, APasteUnderTheWindowStopsAtCancel)
{
    test::TempLibrary library;
    TTreeNodes tree;
    TWordDocumentDbc dbc;
    dbc.Attach(library.source, &tree);
    TTreeNode* root = tree.Add("R");
    root->SetImages(0, 0);
    tree.AddChild(root, "F")->SetImages(10, 11);
    test::TestServices().progressWindows = [this] { return Create(); };

    bool mainEnabledDuringPaste = true;
    QTimer::singleShot(0, [&] {
        mainEnabledDuringPaste = mainWindow.isEnabled();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TfmJindushow*>(widget); window && window->isVisible())
                window->btnCancel->click();
    });
    Tcopynode buffer;
    dbc.CopyNode(buffer, root->Item(0));
    EXPECT_EQ(dbc.Paste(root, buffer), 1);

    EXPECT_FALSE(mainEnabledDuringPaste);
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(test::Shape(tree), "R(F)");
}

}  // namespace
}  // namespace praxel
