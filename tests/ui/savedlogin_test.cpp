// Remembered logins: encrypted for the user, older values still read and
// re-stored encrypted the first time the section is read.

#include "foundation/Kxcbfunc.h"
#include "foundation/Kxinifile.h"
#include "ui/Savedlogin.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace praxel {
namespace {

class SavedLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("config")));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", previous_); }
    QString Ini() const { return dir_.filePath("Praxelini.ini"); }
    QString Raw(const QString& name) const
    {
        return TKxIniFile(Ini()).ReadString("DbcLogname", name, "<none>");
    }

    QTemporaryDir dir_;
    QByteArray previous_;
};

TEST_F(SavedLogin, PasswordsAreKeptEncryptedWithAKeyOnlyTheUserReads)
{
    TSavedLogins saved(Ini());
    ASSERT_TRUE(saved.Save(true, "王工", "secret-1"));
    ASSERT_TRUE(saved.Save(true, "Li", "密码2"));
    EXPECT_TRUE(saved.RememberBoxTicked());
    EXPECT_EQ(saved.Names(), QStringList({"王工", "Li"}));
    EXPECT_EQ(saved.Password("王工"), "secret-1");
    EXPECT_EQ(saved.Password("LI"), "密码2");  // names compare without regard to case
    EXPECT_EQ(saved.Password("nobody"), "");
    EXPECT_TRUE(IsProtectedLoginValue(Raw("王工")));
    EXPECT_FALSE(Raw("王工").contains("secret"));

    struct stat key {};
    ASSERT_EQ(::stat(QFile::encodeName(LoginKeyFileName()).constData(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u);

    // Another key (another user, a lost key file) cannot read the value.
    QFile::remove(LoginKeyFileName());
    EXPECT_EQ(saved.Password("王工"), "");
    EXPECT_EQ(UnprotectLoginPassword(Raw("王工")), std::nullopt);
}

TEST_F(SavedLogin, OlderValuesAreReadAndStoredEncryptedWhenTheSectionIsFirstRead)
{
    {
        TKxIniFile ini(Ini());
        ini.WriteBool("SaveDbcLogPass", "SaveLogPass", true);
        ini.WriteString("DbcLogname", "张三", EncodeUueBase64("old-pass"));
        ini.WriteString("DbcLogname", "李四", EncodeUueBase64("other"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    TSavedLogins saved(Ini());
    EXPECT_EQ(saved.Password("张三"), "old-pass");
    EXPECT_EQ(saved.Names(), QStringList({"张三", "李四"}));
    // Every older value, not only the one that logs in next, is re-stored.
    EXPECT_TRUE(IsProtectedLoginValue(Raw("张三")));
    EXPECT_TRUE(IsProtectedLoginValue(Raw("李四")));
    EXPECT_EQ(saved.Password("李四"), "other");
}

TEST_F(SavedLogin, AnUntickedBoxForgetsEveryName)
{
    TSavedLogins saved(Ini());
    ASSERT_TRUE(saved.Save(true, "a", "1"));
    ASSERT_TRUE(saved.Save(true, "b", "2"));
    ASSERT_TRUE(saved.Save(false, "a", "1"));
    EXPECT_FALSE(saved.RememberBoxTicked());
    EXPECT_TRUE(saved.Names().isEmpty());
}

}  // namespace
}  // namespace praxel
