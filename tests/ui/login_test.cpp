// The login dialog and the operator manager on a fresh program home.

#include "store/Bookdbcmanage.h"
#include "store/Registrysettings.h"
#include "support/Uitest.h"
#include "ui/Savedlogin.h"
#include "ui/dfmUsermanage.h"
#include "ui/fmlogging.h"

#include "foundation/Bookfunction.h"
#include "foundation/Kxcbfunc.h"
#include "foundation/Kxinifile.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace praxel {
namespace {

using test::kManager;
using test::kManagerPassword;

// A fresh home for each test, with no operators beyond those the program starts with. The
// registries are made in the tests, so that a second one can stand for the next start.
class Login : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureApplication();
        ASSERT_TRUE(home.Made());
    }
    // Runs the login dialog once with the given handler; true when accepted.
    bool RunLogin(TBookDbcmanage& registry, std::function<void(QWidget*)> handler)
    {
        // The handler must be queued before exec, which blocks until the dialog is closed.
        answers.dialogs.push_back(std::move(handler));
        Tloggingfm dialog(registry);
        return dialog.exec() == QDialog::Accepted;
    }

    test::UiHome home;
    test::ModalAnswers answers;
};

TEST_F(Login, AWrongPasswordIsRefusedAndARememberedOneAccepted)
{
    TBookDbcmanage registry;
    answers.dialogs.push_back(test::LogIn(kManager, "wrong"));
    // The refused login does not close the dialog, so a second handler is needed to end it.
    answers.dialogs.push_back([](QWidget* dialog) { dialog->close(); });
    {
        Tloggingfm dialog(registry);
        EXPECT_NE(dialog.exec(), QDialog::Accepted);
    }
    EXPECT_EQ(answers.texts, QStringList({"该用户不存在或密码不正确！"}));
    EXPECT_EQ(answers.captions, QStringList({"警告"}));
    // A refused attempt must not leave the name behind as the current user.
    EXPECT_TRUE(registry.GetCurrentUser().isEmpty());

    // The last argument asks for the login to be remembered, which the second half of the test
    // relies on.
    ASSERT_TRUE(RunLogin(registry, test::LogIn(kManager, kManagerPassword, true)));
    EXPECT_EQ(registry.GetCurrentUser(), kManager);

    // The next start offers the remembered name with its password filled in.
    TBookDbcmanage next;
    Tloggingfm dialog(next);
    EXPECT_EQ(dialog.findChild<QComboBox*>("namecob")->currentText(), kManager);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edtpassword")->text(), kManagerPassword);
    // Only OK is pressed, so the login succeeds with the name and password the dialog filled in
    // itself.
    answers.dialogs.push_back([](QWidget* shown) { shown->findChild<QPushButton*>("Okbut")->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

TEST_F(Login, AnOlderRememberedEntryLogsInAndIsStoredEncrypted)
{
    {
        // The block ends this object before the dialog reads the file, and UpdateFile has written
        // the entries by then.
        TKxIniFile ini(GetBookIniFileName());
        ini.WriteBool("SaveDbcLogPass", "SaveLogPass", true);
        // The older form of the entry is the password merely encoded, without protection.
        ini.WriteString("DbcLogname", kManager, EncodeUueBase64(kManagerPassword));
        ASSERT_TRUE(ini.UpdateFile());
    }
    TBookDbcmanage registry;
    answers.dialogs.push_back([](QWidget* shown) { shown->findChild<QPushButton*>("Okbut")->click(); });
    Tloggingfm dialog(registry);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Read through a new object after the login, to show that logging in replaced the older value
    // in the file.
    EXPECT_TRUE(IsProtectedLoginValue(TKxIniFile(GetBookIniFileName()).ReadString("DbcLogname", kManager, "")));
}

TEST_F(Login, AnOperatorTypedInOtherLettersIsKnownByHisStoredName)
{
    TBookDbcmanage registry;
    ASSERT_EQ(registry.AddPeople("Wang", "pw"), 1);
    // The name is matched without regard to case, and the current user takes the stored spelling,
    // not the typed one.
    ASSERT_TRUE(RunLogin(registry, test::LogIn("WANG", "pw")));
    EXPECT_EQ(registry.GetCurrentUser(), "Wang");
}

TEST_F(Login, TheManagerAddsRenamesAndDeletesAnOperatorWhoLogsInWithTheInitialPassword)
{
    TBookDbcmanage registry;
    registry.RecordLogin(kManager);
    {
        TfmUsermanage manager(registry);
        auto* pages = manager.findChild<QTabWidget*>("pgcPeopleManage");
        EXPECT_TRUE(pages->isTabVisible(1));
        EXPECT_TRUE(pages->isTabVisible(2));
        auto* name = manager.findChild<QLineEdit*>("edtPeoplename");
        auto* grid = manager.findChild<QTableWidget*>("gridUser");
        // Looks the button up on each call and presses it, so the slots have run before the next
        // line checks the grid.
        const auto click = [&](const char* button) { manager.findChild<QPushButton*>(button)->click(); };

        name->setText("  李工  ");
        click("btnAddPeople");
        ASSERT_EQ(grid->rowCount(), 1);
        // The blanks around the typed name are not stored.
        EXPECT_EQ(grid->item(0, 1)->text(), "李工");
        click("btnAddPeople");  // the same name again
        name->setText("");
        click("btnAddPeople");
        EXPECT_EQ(answers.texts, QStringList({"增加成功！", "该人员名称已存在！", "该人员名称不能为空！"}));

        name->setText("赵工");
        // Renaming works on the current row, so it has to be set first.
        grid->setCurrentCell(0, 1);
        click("btnEditname");
        EXPECT_EQ(grid->item(0, 1)->text(), "赵工");

        name->setText("钱工");
        click("btnAddPeople");
        ASSERT_EQ(grid->rowCount(), 2);
        // Row 1 is 钱工, the operator just added. Deleting him leaves 赵工 for the login below.
        grid->setCurrentCell(1, 1);
        answers.buttons.push_back(QMessageBox::Yes);
        click("btnDelPeople");
        EXPECT_EQ(registry.GetGeneralUserNames(), QStringList({"赵工"}));
    }
    TBookDbcmanage next;
    // No password was ever set for 赵工, so he logs in with the initial one, under the name given by
    // the rename.
    ASSERT_TRUE(RunLogin(next, test::LogIn("赵工", GetInitialPassword())));
    TfmUsermanage own(next);
    auto* pages = own.findChild<QTabWidget*>("pgcPeopleManage");
    // Pages 1 and 2 are shown to the manager and hidden from a general operator.
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_FALSE(pages->isTabVisible(2));
}

TEST_F(Login, AnOperatorChangesHisOwnPassword)
{
    TBookDbcmanage registry;
    registry.RecordLogin(kManager);
    TfmUsermanage manager(registry);
    // Fills in the old password and both copies of the new one, then confirms. The first two calls
    // are refused and change nothing, which is why the third can still give the original password
    // as the old one.
    const auto fill = [&](const char* old, const char* first, const char* second) {
        manager.findChild<QLineEdit*>("edtoldpassword")->setText(old);
        manager.findChild<QLineEdit*>("edtnewpassword")->setText(first);
        manager.findChild<QLineEdit*>("edtnewpassword2")->setText(second);
        manager.findChild<QPushButton*>("okbut")->click();
    };
    fill("bad", "new-password-16c", "new-password-16c");
    fill(kManagerPassword, "a", "b");
    fill(kManagerPassword, "new-password-16c", "new-password-16c");
    EXPECT_EQ(answers.texts, QStringList({"输入的旧密码不正确！", "输入的新密码不一致！", "密码修改成功！"}));
    // A password of the longest length can be typed at login as well.
    TBookDbcmanage next;
    // The new password has 16 characters. A login field that cut it shorter would make this login
    // fail.
    EXPECT_TRUE(RunLogin(next, test::LogIn(kManager, "new-password-16c")));
}

}  // namespace
}  // namespace praxel
