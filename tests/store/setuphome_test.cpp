// A fresh program home laid out by praxel-setup-home, and the first login
// into it.

#include "store/Bookdbcmanage.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Library.h"
#include "support/ScopedEnv.h"
#include "support/Testservices.h"

#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxfilecb.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace praxel {
namespace {


// Runs the tool on dir; its exit code.
int SetUpHome(const QString& dir)
{
    QProcess tool;
    // PRAXEL_BIN_DIR is a string literal that the compiler joins to the tool's name, so the test
    // runs the built program in a process of its own.
    tool.start(QStringLiteral(PRAXEL_BIN_DIR "/praxel-setup-home"), {dir});
    // False after 60 seconds, and also when the program could not be started; both become -1,
    // which no caller takes for success.
    if (!tool.waitForFinished(60000))
        return -1;
    // After a crash exitCode() means nothing, so a crash gives -1 as well.
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

QByteArray Digest(const QString& path)
{
    // A file that cannot be opened gives an empty array, not a hash. Two missing files therefore
    // compare equal, and a test that relies on equality must also know that the file is there.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

class SetupHome : public ::testing::Test {
protected:
    void SetUp() override { InstallFileCallbacks(); }
    // The temporary directory exists but "home" below it does not, so a test either leaves its
    // creation to the tool or makes it first. The closing slash lets paths be appended directly.
    QString home() const { return dir_.path() + "/home/"; }

    // Must stay declared before homeVariable_: members are initialised in this order, and home()
    // reads dir_.
    QTemporaryDir dir_;
    ScopedEnv homeVariable_{"PRAXEL_HOME", QFile::encodeName(home())};
    test::TTestServices& services = test::TestServices();
};

TEST_F(SetupHome, FreshHomeWithTheDefaultSettingsCanBeLoggedInto)
{
    ASSERT_EQ(SetUpHome(home()), 0);
    for (const char* made : {"Praxelini.ini", "booktmp/book.mdb", "style/style1.docx", "style/style4.docx",
                             "style/startdot2007.docx", "userfile/book.mdb", "userfile/book.ls", "模板库/模板库.mdb"})
        EXPECT_TRUE(QFileInfo::exists(home() + made)) << made;

    // Gets no path; the next check shows that it finds the home named by PRAXEL_HOME.
    TBookDbcmanage registry;
    EXPECT_EQ(registry.GetManageDbcFile(), home() + "模板库/模板库.mdb");
    EXPECT_EQ(registry.GetPeopleNames(), QStringList({"管理员"}));
    ASSERT_EQ(registry.CheckLogin("管理员", "90817263"), LoginOk);
    EXPECT_TRUE(registry.IsManager("管理员"));
    registry.RecordLogin("管理员");
    ASSERT_TRUE(registry.SaveManageDbcPath());

    TTreeNodes files;
    QString error;
    auto personal = registry.OpenUserLibraryExclusive(&files, error);
    ASSERT_NE(personal, nullptr) << error.toStdString();
    ASSERT_EQ(files.TopCount(), 1);
    EXPECT_EQ(files.TopItem(0)->ImageIndex(), 0);
    EXPECT_EQ(registry.AddMobanLibrary("模板"), TAddMobanResult::Added);
    EXPECT_TRUE(services.Texts().isEmpty()) << services.Texts().join('\n').toStdString();

    // Laid out once: a second run changes nothing.
    const QByteArray registryBytes = Digest(registry.GetManageDbcFile());
    // Both digests are taken after the login and the added library, so the second run meets a home
    // in use, not a fresh one.
    const QByteArray settingsBytes = Digest(home() + "Praxelini.ini");
    // Gives up the exclusively opened personal library before the tool runs on the same home
    // again.
    personal.reset();
    EXPECT_EQ(SetUpHome(home()), 0);
    EXPECT_EQ(Digest(registry.GetManageDbcFile()), registryBytes);
    EXPECT_EQ(Digest(home() + "Praxelini.ini"), settingsBytes);
}

// Users change the style documents in place: a home's own are never replaced.
TEST_F(SetupHome, StyleDocumentsOfTheHomeAreKept)
{
    ASSERT_TRUE(QDir().mkpath(home() + "style"));
    QFile own(home() + "style/style2.docx");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("changed by the user");
    // Closing flushes the text to disk, where the separate process can read it.
    own.close();
    ASSERT_EQ(SetUpHome(home()), 0);

    EXPECT_EQ(Digest(home() + "style/style2.docx"),
              QCryptographicHash::hash("changed by the user", QCryptographicHash::Sha256));
    // style3 was not there beforehand, so it must equal the one installed beside the tool.
    EXPECT_EQ(Digest(home() + "style/style3.docx"), Digest(PRAXEL_BIN_DIR "/style/style3.docx"));
    // Without this, two missing files would pass the comparison above.
    EXPECT_FALSE(Digest(home() + "style/style3.docx").isEmpty());
}

// The administrator's password leaves the settings file once he has it; the
// registry is a plain database only its owner can read.
TEST_F(SetupHome, SettingsWrittenBeforehandNameTheAdministrator)
{
    ASSERT_TRUE(QDir().mkpath(home()));
    QFile ini(home() + "Praxelini.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Registry]\nDbPassword=anotherKey7\nManagerName=Chief\nManagerPassword=首席pw\n");
    ini.close();
    ASSERT_EQ(SetUpHome(home()), 0);

    TBookDbcmanage registry;
    // The settings say "Chief"; the login in lower case must work too.
    EXPECT_EQ(registry.CheckLogin("chief", "首席pw"), LoginOk);
    EXPECT_TRUE(registry.IsManager("Chief"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    EXPECT_FALSE(settings.contains("ManagerPassword")) << settings.constData();
    EXPECT_TRUE(settings.contains("ManagerName=Chief"));
    EXPECT_TRUE(settings.contains("DbPassword=anotherKey7"));

    QFile database(registry.GetManageDbcFile());
    // Qt reports the current user's rights beside the owner's, so the User flags are masked out.
    // What remains must be exactly owner read and write, mode 0600 on Unix; a group or other bit
    // fails.
    EXPECT_EQ(database.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    // The header is 15 characters and the terminating zero, hence 16 bytes; an encrypted file
    // would not begin with it.
    EXPECT_EQ(database.read(16), QByteArray("SQLite format 3", 16));
}

// Settings files as they are met: three byte order marks before [Registry], a second
// [Registry] with its own ManagerPassword, and a UTF-8 file with one stray byte. Each
// names the same administrator, whose password leaves the file wherever it stands.
TEST_F(SetupHome, AdministratorSettingsAreReadAndTheirPasswordsTakenOutWhateverTheFileLooksLike)
{
    // The escapes are the UTF-8 bytes of 主管, the name expected below.
    const QByteArray registry = "[Registry]\r\nManagerName=\xe4\xb8\xbb\xe7\xae\xa1\r\nManagerPassword=Secret-1\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"three marks", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF" + registry},
        {"two sections", registry + "[Maker]\r\n[Registry]\r\nManagerPassword=Second-Secret-3\r\n"},
        {"a stray byte", registry + "; \xb9\r\n"},
    };
    for (const auto& c : cases) {
        // A folder for each case, so that none finds a home laid out by another.
        const QString folder = dir_.path() + "/" + c.name + "/";
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile ini(folder + "Praxelini.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(c.bytes);
        ini.close();
        const ScopedEnv caseHome("PRAXEL_HOME", QFile::encodeName(folder));
        ASSERT_EQ(SetUpHome(folder), 0) << c.name;

        const TBookDbcmanage home;
        EXPECT_EQ(home.GetPeopleNames(), QStringList{"主管"}) << c.name;
        EXPECT_TRUE(home.IsManager("主管")) << c.name;
        // In the case with two sections the first password counts, not Second-Secret-3.
        EXPECT_EQ(home.CheckLogin("主管", "Secret-1"), LoginOk) << c.name;
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QByteArray settings = ini.readAll();
        ini.close();
        // Searches the whole file, so the key in the second [Registry] must be gone too.
        EXPECT_FALSE(settings.contains("ManagerPassword")) << c.name;
        EXPECT_TRUE(settings.contains("ManagerName=\xe4\xb8\xbb\xe7\xae\xa1")) << c.name;
    }
}

}  // namespace
}  // namespace praxel
