// The main window on a fresh program home: start-up after the login, the
// trees over the libraries, a selected document shown read only, library
// switches and their refusals, references that go with their library, find,
// and a close that the user can cancel.

#include "foundation/Kxvariant.h"
#include "store/Bookdbcmanage.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Uitest.h"
#include "ui/Findnode.h"
#include "ui/Nodetreemodel.h"
#include "ui/dfmPraxelmain.h"
#include "ui/olewordfm1.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"

#include "foundation/Bookfunction.h"
#include "foundation/Kxinifile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

namespace praxel {
namespace {

using test::kManager;
using test::kManagerPassword;

// Reads the text out of the host's own document object, so a check on it proves what the host
// really holds; CurDocContent only tells which record the window takes as shown.
QString HostText(TPraxelmainfm& window)
{
    return TKxVariant(window.oleBookdoc().OleObject()).Get("Content").Get("Text").ToText();
}

// Each test gets its own program home with one personal document and two template libraries. The
// window is not made in SetUp, so a test can first write the ini file or queue a different answer
// to the login. Members are destroyed in reverse order, so the window goes before the answers and
// the home it runs on.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureApplication();
        ASSERT_TRUE(home.Made());
        // The tests reach this document as Personal(0). A failed ASSERT here also keeps the test
        // body from running, so that row can be relied on.
        ASSERT_TRUE(test::AddPersonalDocument("投标函", "致招标人的投标函正文"));
        TBookDbcmanage registry;
        ASSERT_EQ(registry.AddMobanLibrary("标准模板"), TAddMobanResult::Added);
        ASSERT_EQ(registry.AddMobanLibrary("工程模板"), TAddMobanResult::Added);
    }
    // Starts the window and logs in; false when the window did not start.
    bool Start(const QString& name = kManager, const QString& password = kManagerPassword)
    {
        // The answer has to be queued before the window is shown, since the login dialog is modal
        // and takes it from there.
        answers.dialogs.push_back(test::LogIn(name, password));
        // On a second call the new window is constructed before the assignment destroys the old
        // one, so a restart has both alive for a moment.
        window = std::make_unique<TPraxelmainfm>();
        window->show();
        // The wait ends on either outcome, a finished start or a window that has gone; the last
        // operand then tells which of the two it was.
        return test::Await([&] { return window->Started() || !window->isVisible(); }) && window->Started();
    }
    // Counts rows below the first top node of whatever library the file tree holds now, so look
    // the node up again after a library switch.
    TTreeNode* Personal(int row) const { return window->BookNodes().GetFirstNode()->Item(row); }

    test::UiHome home;
    test::ModalAnswers answers;
    std::unique_ptr<TPraxelmainfm> window;
};

TEST_F(MainWindow, StartsWithTheLibrariesInTheTreesAndShowsADocumentReadOnly)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(window->windowTitle(), GetProductTitle());
    EXPECT_EQ(window->lblUser()->text(), QString("当前操作人员：") + kManager);
    EXPECT_FALSE(window->pagebook()->isTabVisible(1));
    ASSERT_EQ(window->BookNodes().TopCount(), 1);
    EXPECT_EQ(window->treebook()->model()->rowCount(), 1);
    EXPECT_EQ(window->cbbMobanType()->count(), 2);
    EXPECT_EQ(window->MobanNodes().TopCount(), 1);
    // The top node is selected at start: its (empty) document is shown.
    EXPECT_EQ(window->SelectedNode(window->treebook()), window->BookNodes().GetFirstNode());
    // An id of -1 means that no stored document is shown; a real one has an id from 0 up.
    EXPECT_EQ(window->CurDocContent.Id(), -1);

    TTreeNode* document = Personal(0);
    ASSERT_EQ(document->Text(), "投标函");
    window->SelectNode(window->treebook(), document);
    EXPECT_GE(window->CurDocContent.Id(), 0);
    EXPECT_TRUE(HostText(*window).contains("致招标人的投标函正文"));
    EXPECT_TRUE(TOleWordCommand().IsFormProtected(window->oleBookdoc()));
    EXPECT_FALSE(window->olewordfm()->CaptionShown());

    // Going back to the top node must empty the host as well as reset the id, or the old text
    // would stay on view under a node it does not belong to.
    window->SelectNode(window->treebook(), window->BookNodes().GetFirstNode());
    EXPECT_EQ(window->CurDocContent.Id(), -1);
    EXPECT_FALSE(HostText(*window).contains("致招标人"));

    window->SelectNode(window->treemoban(), window->MobanNodes().GetFirstNode());
    EXPECT_EQ(window->olewordfm()->Caption(), "模板文档");
    EXPECT_TRUE(window->olewordfm()->CaptionShown());
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
}

TEST_F(MainWindow, ALoginGivenUpClosesTheWindowAndKeepsTheStoredPanelHeight)
{
    {
        // The inner scope ends this ini object before the window opens the same file.
        TKxIniFile ini(GetBookIniFileName());
        // 333 differs from the default of 0 read below, so a lost key and an overwritten one both
        // fail the check.
        ini.WriteInteger("MobanTree", "Height", 333);
        ASSERT_TRUE(ini.UpdateFile());
    }
    answers.dialogs.push_back([](QWidget* dialog) { dialog->close(); });
    window = std::make_unique<TPraxelmainfm>();
    window->show();
    EXPECT_TRUE(test::Await([&] { return !window->isVisible(); }));
    EXPECT_FALSE(window->Started());
    EXPECT_EQ(TKxIniFile(GetBookIniFileName()).ReadInteger("MobanTree", "Height", 0), 333);
}

TEST_F(MainWindow, LibrarySwitchesAreRefusedWhileABidFileIsOpen)
{
    ASSERT_TRUE(Start());
    // No bid file is opened here: making its page visible and current is enough for both commands
    // to refuse.
    window->pagebook()->setTabVisible(1, true);
    window->pagebook()->setCurrentIndex(1);
    window->Action("menubookmanage")->trigger();
    window->Action("Editmobanpopm")->trigger();
    EXPECT_EQ(answers.texts, QStringList({"正在编辑标书，请退出后在试！", "正在编辑标书，请退出后在试！"}));
    EXPECT_EQ(answers.captions, QStringList({"注意", "注意"}));
    // Both trees keep their libraries.
    EXPECT_EQ(Personal(0)->Text(), "投标函");
    EXPECT_EQ(window->MobanNodes().TopCount(), 1);
}

TEST_F(MainWindow, ATemplateLibraryIsEditedInTheFileTreeAndThePersonalOneServesAsCopySource)
{
    ASSERT_TRUE(Start());
    // An administrator moves the template library into the file tree, which
    // frees the personal library for the copy-source button.
    window->Action("Editmobanpopm")->trigger();
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
    EXPECT_EQ(window->MobanNodes().TopCount(), 0);
    EXPECT_TRUE(window->BookDbc->IsLibrary(TBookDbcmanage().GetMobanDataSource("标准模板").LsFile));
    window->Button("btnUserbookToMoban")->click();
    EXPECT_EQ(window->MobanNodes().GetFirstNode()->Item(0)->Text(), "投标函");
    // The personal library returns to the file tree, so the template tree, which held that same
    // library as copy source, has to end up empty.
    window->Action("menubookmanage")->trigger();
    EXPECT_EQ(window->BookNodes().GetFirstNode()->Item(0)->Text(), "投标函");
    EXPECT_EQ(window->MobanNodes().TopCount(), 0);
}

TEST_F(MainWindow, ReferencesIntoALibraryGoWhenItIsReloaded)
{
    ASSERT_TRUE(Start());
    window->SelectNode(window->treebook(), Personal(0));
    ASSERT_GE(window->CurDocContent.Id(), 0);
    // Both references are set by hand to a node of the library about to be replaced; after the
    // reload they must read null instead of pointing at a freed node.
    window->CopyBuffer.Node = window->MobanNodes().GetFirstNode();
    window->FindStartNode = window->MobanNodes().GetFirstNode();
    window->cbbMobanType()->setCurrentIndex(1);
    window->cbbMobanTypeChange();
    EXPECT_EQ(window->CopyBuffer.Node.Get(), nullptr);
    EXPECT_EQ(window->FindStartNode.Get(), nullptr);
    EXPECT_EQ(window->MobanNodes().TopCount(), 1);

    // The personal library reloaded into the file tree takes the shown
    // document's node with it: nothing can be saved under it any more.
    window->Action("Editmobanpopm")->trigger();
    EXPECT_EQ(window->CurDocContent.Id(), -1);
    EXPECT_EQ(window->OpenBookNode.Get(), nullptr);
}

TEST_F(MainWindow, ACloseTheUserCancelsKeepsTheWindow)
{
    ASSERT_TRUE(Start());
    bool keep = true;
    // A close question returns true to let the window close. The lambda holds keep by reference,
    // so clearing it below turns the refusal into consent.
    window->AddCloseQuestion([&keep] { return !keep; });
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->BookDbc, nullptr);
    keep = false;
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->BookDbc, nullptr);
}

TEST_F(MainWindow, TheLibraryPanelHeightSurvivesARestart)
{
    ASSERT_TRUE(Start());
    window->Button("btnVisibleMonbantree")->click();
    EXPECT_EQ(window->MobanPanelHeight(), window->MobanToolHeight());
    window->close();
    // Closing is what writes the height, so the ini file is read after the close and before the
    // second start.
    EXPECT_EQ(TKxIniFile(GetBookIniFileName()).ReadInteger("MobanTree", "Height", 0), window->MobanToolHeight());
    ASSERT_TRUE(Start());
    EXPECT_EQ(window->MobanPanelHeight(), window->MobanToolHeight());
    window->Button("btnShowMobantree")->click();
    EXPECT_EQ(window->MobanPanelHeight(), 500);
}

TEST(FindNextNode, StepsInTreeOrderFromAfterTheStartWithoutWrapping)
{
    // In tree order the nodes are 根, 技术标, 技术方案, 商务标, 商务报价 and then the second top node 技术附录.
    TTreeNodes tree;
    TTreeNode* root = tree.Add("根");
    TTreeNode* a = tree.AddChild(root, "技术标");
    TTreeNode* a1 = tree.AddChild(a, "技术方案");
    TTreeNode* b = tree.AddChild(root, "商务标");
    TTreeNode* b1 = tree.AddChild(b, "商务报价");
    TTreeNode* other = tree.Add("技术附录");

    struct Case {
        TTreeNode* start;
        const char* text;
        TTreeNode* expected;
    };
    // The start itself is skipped: 技术 from 技术标 gives 技术方案. From there the search leaves the branch
    // and reaches the next top node, 技术附录. 商务 from 商务报价 gives null although 商务标 stands earlier. 报价
    // matches inside a name, and an empty text or a null start finds nothing.
    for (const Case& c : {Case{root, "技术", a}, Case{a, "技术", a1}, Case{a1, "技术", other}, Case{a1, "商务", b},
                          Case{b, "商务", b1}, Case{b1, "商务", nullptr}, Case{root, "", nullptr},
                          Case{nullptr, "技术", nullptr}, Case{root, "报价", b1}})
        EXPECT_EQ(FindNextNode(c.start, c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace praxel
