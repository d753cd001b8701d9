// The progress window: the main window disabled while it exists (through the
// hook the user interface installs), cancel, and a main window that a modal
// dialog keeps disabled staying so.

#include "store/Copynode.h"
#include "store/Jindushowfm.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Library.h"
#include "support/Shape.h"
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

QApplication& App()
{
    static int argc = 1;
    static char name[] = "jindushowfm_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: torn down among the static objects at exit it crashes.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class MainWindowHook : public TMainFormHook {
public:
    MainWindowHook() : previous_(SetMainFormHook(this)) {}
    ~MainWindowHook() override { SetMainFormHook(previous_); }
    bool MainFormEnabled() const override { return window.isEnabled(); }
    void EnableMainForm(bool enabled) override { window.setEnabled(enabled); }
    QWidget window;

private:
    TMainFormHook* previous_;
};

class ProgressWindow : public ::testing::Test {
protected:
    void SetUp() override { main.window.show(); }
    QApplication& app = App();  // before any widget
    MainWindowHook main;
};

TEST_F(ProgressWindow, DisablesTheMainWindowWhileItExists)
{
    auto window = std::make_unique<TfmJindushow>();
    EXPECT_FALSE(main.window.isEnabled());  // before it is shown
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "运行中......");
    EXPECT_EQ(window->lbHint->text(), "请稍后...");
    EXPECT_EQ(window->ProBar->maximum(), 10);
    EXPECT_FALSE(window->blCancel);
    EXPECT_NE(window->ScratchHost(), nullptr);
    window.reset();  // never closed
    EXPECT_TRUE(main.window.isEnabled());

    // Nested windows: the inner one going frees nothing.
    auto outer = TfmJindushow::Create();
    auto inner = TfmJindushow::Create();
    inner.reset();
    EXPECT_FALSE(main.window.isEnabled());
    outer.reset();
    EXPECT_TRUE(main.window.isEnabled());
}

TEST_F(ProgressWindow, StepsAndSettings)
{
    TfmJindushow window;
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
    TfmJindushow window;
    window.Show();
    EXPECT_FALSE(window.ProcessMessagesAndCancelled());
    QMetaObject::invokeMethod(window.btnCancel, "click", Qt::QueuedConnection);
    EXPECT_FALSE(window.blCancel);
    EXPECT_TRUE(window.ProcessMessagesAndCancelled());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(main.window.isEnabled());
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
    main.window.setEnabled(false);
    {
        TfmJindushow window;
        window.Show();
        QTest::mouseClick(window.btnCancel, Qt::LeftButton);
        EXPECT_TRUE(window.ProcessMessagesAndCancelled());
    }
    EXPECT_FALSE(main.window.isEnabled());
}

// The store makes these windows through the factory the user interface
// installs: a paste runs under one and stops at the cancel click.
TEST_F(ProgressWindow, APasteUnderTheWindowStopsAtCancel)
{
    test::TempLibrary library;
    TTreeNodes tree;
    TWordDocumentDbc dbc;
    dbc.Attach(library.source, &tree);
    TTreeNode* root = tree.Add("R");
    root->SetImages(0, 0);
    tree.AddChild(root, "F")->SetImages(10, 11);
    const TStoreProgressFactory previous = SetStoreProgressFactory(&TfmJindushow::Create);

    bool mainEnabledDuringPaste = true;
    QTimer::singleShot(0, [&] {
        mainEnabledDuringPaste = main.window.isEnabled();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TfmJindushow*>(widget); window && window->isVisible())
                window->btnCancel->click();
    });
    Tcopynode buffer;
    dbc.CopyNode(buffer, root->Item(0));
    EXPECT_EQ(dbc.Paste(root, buffer), 1);
    SetStoreProgressFactory(previous);

    EXPECT_FALSE(mainEnabledDuringPaste);
    EXPECT_TRUE(main.window.isEnabled());
    EXPECT_EQ(test::Shape(tree), "R(F)");
}

}  // namespace
}  // namespace praxel
