// The registry: where its database lives, operators and their login, the
// login log, template libraries, and opening libraries under the in-use
// lock and the operator's rights.

#include "store/Bookdbcmanage.h"
#include "store/Idbiaoshu.h"
#include "store/Peoplepassword.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Child.h"
#include "support/Home.h"
#include "support/Library.h"
#include "support/Testservices.h"

#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxcbfiles.h"
#include "foundation/Kxcbfunc.h"
#include "foundation/Kxfile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <random>

namespace praxel {
namespace {

using test::Child;
using test::TempHome;

// The ASCII letters in it are lower case, so Pw.toUpper() is a different password, and the Chinese
// characters carry non-ASCII text through hashing and login.
const QString Pw = QStringLiteral("秘密pass1");
const QString Manager = QStringLiteral("ManageUse");
const QString General = QStringLiteral("GeneralUse");
// These texts are compared whole with the error the open calls hand back. This one stands both for
// a library someone holds and for one whose name or tree file cannot be found, so a test that
// expects it cannot tell the two apart.
const QString BusyOrMissing = QStringLiteral("该标书库正在被使用或不存在！");
const QString CannotUse = QStringLiteral("当前用户不能使用该模板库！");
const QString CannotEdit = QStringLiteral("当前用户不能修改该模板库！");

// Makes the parent folders first, as opening a file does not create them. WriteOnly empties a file
// that already exists. The ASSERT leaves only this helper, and the calling test runs on.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A file that cannot be opened gives an empty array, so a comparison with non-empty bytes fails
// instead of passing by accident.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The library's tree file, holding one top folder node with the data given.
void WriteTree(const TBookDataSource& source, std::shared_ptr<TTreeNodeData> data = nullptr)
{
    TTreeNodes tree;
    TTreeNode* top = tree.Add(QStringLiteral("库"));
    // Image 10 is also what the top node of a library made by AddMobanLibrary shows when it is
    // opened.
    top->SetImages(10, 11);
    // Null data is a case of its own: the rights test uses it for a top node that carries no
    // rights list.
    top->SetData(std::move(data));
    TWordDocumentDbc writer;
    ASSERT_TRUE(writer.SaveLibraryFile(source.LsFile, tree));
}

class Registry : public ::testing::Test {
protected:
    // Stores the hashed form of Pw, so a test can log the operator in with Pw. The id returned is
    // what log rows and rights entries refer to.
    int Operator(const QString& name, const QString& type = General)
    {
        return home.AddOperator(name, MakeStoredPassword(Pw), type);
    }

    // GoogleTest builds a new fixture for each test, so registry files changed by one test are not
    // seen by the next.
    TempHome home;
    // Messages collect here until they are cleared, which is why tests that loop over cases clear
    // them before each call they judge.
    test::TTestServices& services = test::TestServices();
};

// ---- places ----

TEST_F(Registry, RegistryDatabaseIsFoundFromTheStoredPath)
{
    // The last case needs this file: its stored path is accepted because x/y.mdb exists, yet only
    // the folder is kept, and the result is x/模板库.mdb.
    Touch(home.Dir() + "x/y.mdb");
    const QString defaultFile = home.Registry();
    const struct {
        QByteArray ini;
        QString expected;
        bool warned;
    } cases[] = {
        {"", defaultFile, false},
        {"[ManageDbc]\nFilename=-1\n", defaultFile, false},
        {"[ManageDbc]\nFilename=\n", defaultFile, true},
        {"[ManageDbc]\nFilename=" + QFile::encodeName(home.Dir()) + "nowhere/y.mdb\n", defaultFile, true},
        {"[ManageDbc]\nFilename=" + QFile::encodeName(home.Dir()) + "x/y.mdb\n", home.Dir() + "x/模板库.mdb", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        // Without this, the warning of the third and fourth cases would still be there for the
        // last one, which expects none.
        services.messages.clear();
        home.WriteIni(c.ini);
        TBookDbcmanage registry;
        EXPECT_EQ(registry.GetManageDbcFile(), c.expected);
        EXPECT_EQ(services.Texts().contains("没有发现指定的模板库，将使用默认模板库！"), c.warned);
    }

    TBookDbcmanage registry;
    // The folder is given with its trailing slash, since the file name is joined straight onto it.
    registry.SetManageDbcDir(home.Dir() + "x/");
    EXPECT_EQ(registry.GetManageDbcDir(), home.Dir() + "x/");
    // The file has to exist before the path is read back, or the lookup would fall back to the
    // default place as in the cases above.
    Touch(home.Dir() + "x/模板库.mdb");
    ASSERT_TRUE(registry.SaveManageDbcPath());
    // A new object has nothing in memory from SetManageDbcDir, so the path can only come from what
    // SaveManageDbcPath stored.
    EXPECT_EQ(TBookDbcmanage().GetManageDbcFile(), home.Dir() + "x/模板库.mdb");
}

TEST_F(Registry, MissingRegistryDatabaseIsReportedAndGivesNothing)
{
    QFile::remove(home.Registry());
    TBookDbcmanage registry;
    // A missing database has its own result, apart from LoginNoTable, which a readable registry
    // without operators gives.
    EXPECT_EQ(registry.CheckLogin("a", Pw), LoginNoRegistry);
    EXPECT_TRUE(registry.GetPeopleNames().isEmpty());
    // The count of rows added is returned, so failure shows as 0 and not as an error code.
    EXPECT_EQ(registry.AddPeople("a", Pw), 0);
    EXPECT_EQ(registry.AddMobanLibrary("库"), TAddMobanResult::Failed);
    EXPECT_TRUE(services.Texts().contains(home.Registry() + "：该文件不存在！"));
}

// A registry that cannot be read tells why at the login, whatever the reason.
TEST_F(Registry, UnreadableRegistryTellsWhyAtTheLogin)
{
    // The same QFile object is opened again for each damaged version, so it must be closed after
    // every use.
    QFile file(home.Registry());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray intact = file.readAll();
    file.close();
    // The first case keeps the first 100 bytes, so the file still begins like a registry database
    // and is reported as damaged. The second has no such beginning and is taken for one saved
    // encrypted by an early version.
    const struct {
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {intact.left(100) + QByteArray(intact.size() - 100, '\x5a'), "数据库文件已损坏"},
        {QByteArray(4096, '\x5a'), "早期版本加密保存的"},
    };
    for (const auto& c : cases) {
        // Truncate matters because the second version has its own length: bytes left over from the
        // first would otherwise follow its 4096.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        services.messages.clear();
        EXPECT_EQ(TBookDbcmanage().CheckLogin("a", Pw), LoginNoRegistry) << c.reason;
        EXPECT_TRUE(services.Texts().join('\n').contains(QString::fromUtf8(c.reason)))
            << services.Texts().join('\n').toStdString();
    }
}

// ---- login ----

TEST_F(Registry, LoginMatchesNamesInAnyCaseAndPasswordsExactly)
{
    TBookDbcmanage registry;
    EXPECT_EQ(registry.CheckLogin("Zhang三", Pw), LoginNoTable);  // no operators yet
    ASSERT_EQ(registry.AddPeople("Zhang三", Pw), 1);
    ASSERT_EQ(registry.AddPeople("ＡＢＣ", Pw), 1);
    // The name is looked up first and the password compared after, so an unknown name gives
    // LoginNoSuchOperator even with a correct password. Folding applies to the name alone:
    // "zHANG三" gets in, while Pw with "PASS1" does not.
    const struct {
        const char* name;
        QString password;
        int expected;
    } cases[] = {
        {"Zhang三", Pw, LoginOk},
        {"zHANG三", Pw, LoginOk},
        {"ａｂｃ", Pw, LoginOk},  // full-width letters fold too
        {"Zhang三", Pw.toUpper(), LoginWrongPassword},
        {"Zhang三", "", LoginWrongPassword},
        {"李四", Pw, LoginNoSuchOperator},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registry.CheckLogin(c.name, c.password), c.expected);
    }
}

TEST_F(Registry, OldStoredPasswordIsAcceptedAndStoredAnewInTheHashedForm)
{
    // The row is written directly in the old form, the complement of the password's text, because
    // AddPeople stores the hashed form.
    home.AddOperator("王五", ComplementText("旧密码Old"), General);
    TBookDbcmanage registry;
    // Differs from the real password in one letter's case, which shows that the old form is
    // compared exactly too.
    EXPECT_EQ(registry.CheckLogin("王五", "旧密码old"), LoginWrongPassword);
    EXPECT_EQ(home.StoredPassword("王五"), ComplementText("旧密码Old"));  // a failed login changes nothing

    EXPECT_EQ(registry.CheckLogin("王五", "旧密码Old"), LoginOk);
    // The successful login itself rewrote the row. The two logins that follow are therefore
    // checked against the hash and must give the same answers as the old form did.
    const QString renewed = home.StoredPassword("王五");
    EXPECT_TRUE(IsHashedPasswordForm(renewed));
    EXPECT_FALSE(renewed.contains("旧密码"));
    EXPECT_EQ(registry.CheckLogin("王五", "旧密码Old"), LoginOk);
    EXPECT_EQ(registry.CheckLogin("王五", "旧密码old"), LoginWrongPassword);
}

TEST_F(Registry, StoredPasswordsAreSaltedAndKeepTheirRoundCount)
{
    TBookDbcmanage registry;
    ASSERT_EQ(registry.AddPeople("a", Pw), 1);
    ASSERT_EQ(registry.AddPeople("b", Pw), 1);
    // Both operators have the same password, so only the salt can make the stored values differ.
    EXPECT_NE(home.StoredPassword("a"), home.StoredPassword("b"));
    // The round count is written into the value between dollar signs. Verification reads it from
    // there, which lets old and new counts live side by side.
    EXPECT_TRUE(home.StoredPassword("a").contains("$1000$"));

    // A value made with another round count still verifies after the count
    // for new values changed.
    SetPasswordRounds(1500);
    // "A" finds the operator stored as "a", as the login does.
    ASSERT_EQ(registry.SetPassword("A", "新的"), 1);
    // The count is a process-wide setting, so it is put back for the tests that run later. The
    // value of "b" was made before the change and still holds $1000$, which the replacement below
    // looks for.
    SetPasswordRounds(1000);
    EXPECT_TRUE(home.StoredPassword("a").contains("$1500$"));
    EXPECT_EQ(registry.CheckLogin("a", "新的"), LoginOk);
    EXPECT_EQ(registry.CheckLogin("a", Pw), LoginWrongPassword);

    // A damaged hashed value, or one whose round count would stall the
    // login for minutes, lets nobody in, not even with its text, and says so.
    const QString good = home.StoredPassword("b");
    // One count is not a number and two are too large to be accepted. Each replaces the valid
    // count in a value that is otherwise intact.
    for (const char* rounds : {"$x$", "$2400001$", "$99999999$"}) {
        SCOPED_TRACE(rounds);
        QString damaged = good;
        damaged.replace("$1000$", rounds);
        home.Execute("UPDATE PeopleInf SET password = ? WHERE peoplename = 'b'", {damaged});
        services.messages.clear();
        EXPECT_EQ(registry.CheckLogin("b", Pw), LoginWrongPassword);
        // If the damaged value were read as an old-form one, this text would be its password. The
        // refusal shows that a value which looks hashed does not fall back to the old comparison.
        EXPECT_EQ(registry.CheckLogin("b", ComplementText(damaged)), LoginWrongPassword);
        // One message for each of the two logins above.
        ASSERT_EQ(services.Texts().size(), 2);
        EXPECT_TRUE(services.Texts().at(0).contains("“b”"));
    }
}

TEST_F(Registry, OperatorTypesDecideListsAndTheAdministratorTest)
{
    const int adminId = Operator("Admin", Manager);
    // A type that is neither manager nor general: this operator can log in and is in the full
    // list, but is missing from the general users and is no administrator.
    Operator("Guest", "Visitor");
    Operator("Zhang");
    TBookDbcmanage registry;
    EXPECT_EQ(registry.GetPeopleNames(), QStringList({"Admin", "Guest", "Zhang"}));
    EXPECT_EQ(registry.GetGeneralUserNames(), QStringList({"Zhang"}));
    EXPECT_TRUE(registry.IsManager("Admin"));
    // IsManager compares the name exactly, whereas GetPeopleId below finds "Admin" from "admin".
    // Code that passes a name as typed gets different answers from the two.
    EXPECT_FALSE(registry.IsManager("admin"));
    EXPECT_FALSE(registry.IsManager("Guest"));
    EXPECT_EQ(registry.CheckLogin("Guest", Pw), LoginOk);
    int id = 0;
    ASSERT_TRUE(registry.GetPeopleId("admin", id));
    EXPECT_EQ(id, adminId);
    EXPECT_FALSE(registry.GetPeopleId("nobody", id));
}

TEST_F(Registry, OperatorsAreAddedRenamedAndDeletedAndIdsNeverReused)
{
    TBookDbcmanage registry;
    ASSERT_EQ(registry.AddPeople("Zhang", Pw), 1);
    ASSERT_EQ(registry.AddPeople("Li", Pw), 1);
    int liId = 0;
    ASSERT_TRUE(registry.GetPeopleId("Li", liId));

    // Rename, password change and delete return the number of rows changed: 1 when the name was
    // found in any case, 0 when nobody has it.
    EXPECT_EQ(registry.RenamePeople("zhang", "Zhao"), 1);
    EXPECT_EQ(registry.RenamePeople("nobody", "X"), 0);
    EXPECT_EQ(registry.SetPassword("nobody", Pw), 0);
    EXPECT_EQ(registry.CheckLogin("Zhao", Pw), LoginOk);

    EXPECT_EQ(registry.DeletePeople("LI"), 1);
    EXPECT_EQ(registry.DeletePeople("Li"), 0);
    EXPECT_EQ(registry.GetPeopleNames(), QStringList({"Zhao"}));
    // AddPeople is given no type here, and the operator appears among the general users, so that
    // is the type it assigns.
    EXPECT_EQ(registry.GetGeneralUserNames(), QStringList({"Zhao"}));

    ASSERT_EQ(registry.AddPeople("Li", Pw), 1);
    int newId = 0;
    ASSERT_TRUE(registry.GetPeopleId("Li", newId));
    EXPECT_GT(newId, liId);  // the deleted operator's rights do not pass on

    // The name lookup works on a table the caller has opened, so several ids can be resolved with
    // one opening. An unknown id and a null table both give an empty name.
    std::unique_ptr<TKxTable> table = registry.OpenPeopleTable();
    EXPECT_EQ(registry.GetPeopleNameById(newId, table.get()), "Li");
    EXPECT_EQ(registry.GetPeopleNameById(liId, table.get()), "");
    EXPECT_EQ(registry.GetPeopleNameById(newId, nullptr), "");
}

// ---- login log ----

TEST_F(Registry, LoginLogListsNewestFirstAndClearsOneOperator)
{
    const int zhang = Operator("Zhang");
    const int li = Operator("Li");
    // The rows are inserted with the older date first, so the expected order can only come from
    // sorting.
    home.Execute("INSERT INTO Logindtm(PeopleId, LogStartDtm) VALUES(?, '2024-01-02 08:00:00')", {zhang});
    home.Execute("INSERT INTO Logindtm(PeopleId, LogStartDtm) VALUES(?, '2024-03-01 00:00:00')", {zhang});
    home.Execute("INSERT INTO Logindtm(PeopleId, LogStartDtm) VALUES(?, '2024-02-01 09:30:00')", {li});

    TBookDbcmanage registry;
    EXPECT_EQ(registry.GetCurrentUser(), "");
    // The log keeps whole seconds. A login at 10:00:05.700 is stored as 10:00:05, which would
    // count as earlier than a start time taken at 10:00:05.650; one second of slack allows for
    // that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    registry.RecordLogin("zhang");
    EXPECT_EQ(registry.GetCurrentUser(), "zhang");  // as typed

    QStringList history;
    registry.GetLoginHistory("ZHANG", history);
    ASSERT_EQ(history.size(), 3);
    EXPECT_GE(QDateTime::fromString(history[0], "yyyy-MM-dd HH:mm:ss"), before);
    // A time of exactly midnight is listed as the date alone: "2024-03-01 00:00:00" becomes
    // "2024-03-01".
    EXPECT_EQ(history.mid(1), QStringList({"2024-03-01", "2024-01-02 08:00:00"}));

    // An unknown operator leaves the list empty and does not show anybody else's entries.
    QStringList none;
    registry.GetLoginHistory("nobody", none);
    EXPECT_TRUE(none.isEmpty());

    registry.ClearLoginHistory("Zhang");
    history.clear();
    registry.GetLoginHistory("Zhang", history);
    EXPECT_TRUE(history.isEmpty());
    registry.GetLoginHistory("Li", history);
    EXPECT_EQ(history, QStringList({"2024-02-01 09:30:00"}));
}

// ---- template libraries ----

TEST_F(Registry, TemplateLibrariesAreAddedRenamedAndDeleted)
{
    TBookDbcmanage registry;
    const QString dir = registry.GetManageDbcDir();
    ASSERT_EQ(registry.AddMobanLibrary("标准库"), TAddMobanResult::Added);
    ASSERT_EQ(registry.AddMobanLibrary("Abc"), TAddMobanResult::Added);
    // The refused name uses up no id: the next library created below gets 3, right after 1 and 2.
    EXPECT_EQ(registry.AddMobanLibrary("aBC"), TAddMobanResult::NameTaken);
    EXPECT_EQ(registry.GetMobanNames(), QStringList({"标准库", "Abc"}));

    const TBookDataSource first = registry.GetMobanDataSource("标准库");
    // Folder and files are named after the row's id and not after the library, which is what lets
    // a rename leave the disk alone.
    EXPECT_EQ(first.LsFile, dir + "mubanfile-1/mubanfile-1.ls");
    EXPECT_EQ(first.MdbFile, dir + "mubanfile-1/mubanfile-1.mdb");
    EXPECT_TRUE(first.DatabaseOpen());
    TTreeNodes view;
    QString error;
    auto library = registry.OpenMobanForUse(&view, "abc", error);
    ASSERT_NE(library, nullptr) << error.toStdString();
    ASSERT_EQ(view.TopCount(), 1);
    EXPECT_EQ(view.TopItem(0)->Text(), "Abc");
    EXPECT_EQ(view.TopItem(0)->ImageIndex(), 10);
    // Closes the library before its row is changed below.
    library.reset();

    {  // renamed as the library manager does: the folder stays
        std::unique_ptr<TKxTable> table = registry.OpenMobanTable();
        ASSERT_TRUE(table->Locate("mobanname", "abc", LocateCaseInsensitive));
        // The table must be in edit mode before a field is set, and only Post writes the row.
        ASSERT_TRUE(table->Edit());
        table->FieldByName("mobanname").SetAsString("Xyz");
        ASSERT_TRUE(table->Post());
    }
    // Still id 2, so still the same folder, found under the new name in another case.
    EXPECT_EQ(registry.GetMobanDataSource("XYZ").LsFile, dir + "mubanfile-2/mubanfile-2.ls");

    {  // deleted: the row goes, the files stay
        std::unique_ptr<TKxTable> table = registry.OpenMobanTable();
        ASSERT_TRUE(table->Locate("mobanname", "标准库"));
        ASSERT_TRUE(table->Delete());
    }
    EXPECT_TRUE(QFileInfo::exists(first.LsFile));
    ASSERT_EQ(registry.AddMobanLibrary("标准库"), TAddMobanResult::Added);
    // The name is free again but the id is not: the new library gets 3, so it does not land in the
    // folder of the deleted one, whose files are still in place.
    EXPECT_EQ(registry.GetMobanDataSource("标准库").LsFile, dir + "mubanfile-3/mubanfile-3.ls");

    // The row is added without any files, which shows that the paths are worked out from the id
    // alone. 12 also checks an id of two digits.
    home.Execute("INSERT INTO mobandbc(ID, mobanname) VALUES(12, '十二')");
    const TBookDataSource twelve = registry.GetMobanDataSource("十二");
    EXPECT_EQ(twelve.LsFile, dir + "mubanfile-12/mubanfile-12.ls");
    EXPECT_EQ(twelve.MdbFile, dir + "mubanfile-12/mubanfile-12.mdb");
    EXPECT_EQ(twelve.GetDocumentFolder(), dir + "mubanfile-12/mubanfile-12/");

    // Everything so far went without a message, so the one expected below must come from the
    // unknown name, which yields empty paths.
    EXPECT_TRUE(services.Texts().isEmpty());
    EXPECT_TRUE(registry.GetMobanDataSource("nowhere").LsFile.isEmpty());
    EXPECT_EQ(services.Texts(), QStringList({"该模板库不存在！"}));
}

TEST_F(Registry, LibraryWhoseFilesCannotBeMadeIsNotRegistered)
{
    TBookDbcmanage registry;
    const QString dir = registry.GetManageDbcDir();
    const QString templateDb = home.Dir() + "booktmp/book.mdb";
    // With the template database out of the way the copy fails after creation has begun, so the
    // test can see what is undone.
    ASSERT_TRUE(QFile::rename(templateDb, templateDb + ".away"));
    EXPECT_EQ(registry.AddMobanLibrary("坏库"), TAddMobanResult::Failed);
    EXPECT_TRUE(services.Texts().contains("文件复制出错！"));
    // Neither the row nor the folder may remain: a row without files would list a library that
    // cannot be opened.
    EXPECT_TRUE(registry.GetMobanNames().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir + "mubanfile-1"));
    ASSERT_TRUE(QFile::rename(templateDb + ".away", templateDb));

    // The id of the row that was not kept is handed out again: the place is
    // free, and the library is made there.
    EXPECT_EQ(registry.AddMobanLibrary("坏库"), TAddMobanResult::Added);
    EXPECT_TRUE(QFileInfo::exists(dir + "mubanfile-1/mubanfile-1.ls"));
}

// A creation stopped before its row was committed leaves a folder under the
// id the next creation is given. That folder belongs to no library: it is
// moved aside with what it holds, and the new library takes its place.
TEST_F(Registry, FolderLeftByAnUnfinishedCreationIsMovedAside)
{
    TBookDbcmanage registry;
    const QString dir = registry.GetManageDbcDir();
    // Takes id 1, so the three creations below are given 2, 3 and 4, the ids whose places are
    // occupied next.
    ASSERT_EQ(registry.AddMobanLibrary("已有"), TAddMobanResult::Added);
    const QString kept = registry.GetMobanDataSource("已有").LsFile;
    // Two kinds of leftover: a file with the very name the new library needs, and one the program
    // does not know.
    for (const char* left : {"mubanfile-2/mubanfile-2.mdb", "mubanfile-3/keep.txt"})
        Touch(dir + left);
    ASSERT_TRUE(QFile::link(dir + "nowhere", dir + "mubanfile-4"));  // a link to nothing takes the place too

    for (const char* name : {"新库", "又一个", "第三个"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(registry.AddMobanLibrary(name), TAddMobanResult::Added);
        TTreeNodes view;
        QString error;
        auto library = registry.OpenMobanForUse(&view, name, error);
        ASSERT_NE(library, nullptr) << error.toStdString();
        ASSERT_EQ(view.TopCount(), 1);
        // The tree must be the new library's own and not something picked up from the leftover
        // folder.
        EXPECT_EQ(view.TopItem(0)->Text(), name);
    }
    EXPECT_TRUE(services.Texts().isEmpty()) << services.Texts().join('\n').toStdString();
    EXPECT_EQ(registry.GetMobanDataSource("第三个").LsFile, dir + "mubanfile-4/mubanfile-4.ls");
    EXPECT_TRUE(QFileInfo::exists(kept));

    // Nothing that was there is lost: each is beside the new folder.
    const QStringList aside = QDir(dir).entryList({"*.unregistered-*"}, QDir::AllEntries | QDir::System, QDir::Name);
    // The list is sorted by name, so the three entries stand in the order of the ids 2, 3 and 4.
    // QDir::System is needed in the filter because Qt does not list a broken link without it.
    ASSERT_EQ(aside.size(), 3) << aside.join(' ').toStdString();
    EXPECT_TRUE(aside[0].startsWith("mubanfile-2.") && QFileInfo::exists(dir + aside[0] + "/mubanfile-2.mdb"));
    EXPECT_TRUE(aside[1].startsWith("mubanfile-3.") && QFileInfo::exists(dir + aside[1] + "/keep.txt"));
    // Tested as a link, since exists() follows it and would say false for a target that is not
    // there.
    EXPECT_TRUE(aside[2].startsWith("mubanfile-4.") && QFileInfo(dir + aside[2]).isSymLink());
}

// Creations killed at random moments (SIGKILL: nothing of the program runs
// afterwards): every registered library opens, and the next creation finds
// its place free.
TEST_F(Registry, KilledCreationsLeaveNoLibraryWithoutFilesAndBlockNoOther)
{
    // The fixed seed repeats the same delays on each run, from 1000 to 40999 microseconds. Where
    // in a creation the kill falls still depends on the machine.
    std::minstd_rand random(20261217);
    for (int kill = 0; kill < 12; ++kill) {
        SCOPED_TRACE(kill);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child loops without end, so it can leave only by the signal and does not reach the
        // parent's checks. Its names contain the round and a counter, so no creation is refused
        // because of a name already taken.
        if (child == 0) {
            for (int i = 0;; ++i)
                TBookDbcmanage().AddMobanLibrary(QStringLiteral("库%1-%2").arg(kill).arg(i));
        }
        ::usleep(static_cast<useconds_t>(1000 + random() % 40000));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Makes sure the child was still creating libraries when it was killed and had not ended
        // by itself earlier.
        ASSERT_TRUE(WIFSIGNALED(status));

        TBookDbcmanage registry;
        for (const QString& name : registry.GetMobanNames()) {
            TTreeNodes view;
            QString error;
            // The returned library is a temporary and closes at the end of the statement. The view
            // is new for each name because opening into a view that holds nodes is refused.
            EXPECT_NE(registry.OpenMobanForUse(&view, name, error), nullptr) << name.toStdString() << ": " << error.toStdString();
        }
        // Succeeds only if the killed process left neither a lock nor an occupied folder in the
        // way.
        ASSERT_EQ(registry.AddMobanLibrary(QStringLiteral("之后%1").arg(kill)), TAddMobanResult::Added)
            << services.Texts().join('\n').toStdString();
    }
    EXPECT_TRUE(services.Texts().isEmpty()) << services.Texts().join('\n').toStdString();
}

TEST_F(Registry, AddingLibrariesFromTwoProcessesAtOnceGivesEachItsOwnFolder)
{
    constexpr int perProcess = 5;
    // Forked before either side has a registry object, so the two processes share no open database
    // connection.
    const pid_t pid = fork();
    if (pid == 0) {
        int added = 0;
        for (int i = 0; i < perProcess; ++i)
            added += TBookDbcmanage().AddMobanLibrary(QString("child%1").arg(i)) == TAddMobanResult::Added;
        // The result travels as the exit status. _exit runs no destructors, so the child does not
        // tear down the fixture the parent is still using.
        _exit(added == perProcess ? 0 : 1);
    }
    TBookDbcmanage registry;
    for (int i = 0; i < perProcess; ++i)
        EXPECT_EQ(registry.AddMobanLibrary(QString("parent%1").arg(i)), TAddMobanResult::Added);
    int status = 0;
    // Waits until the child has finished, so the names read below include all of its libraries.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const QStringList names = registry.GetMobanNames();
    ASSERT_EQ(names.size(), 2 * perProcess);
    QStringList folders;
    for (const QString& name : names) {
        TTreeNodes view;
        QString error;
        auto library = registry.OpenMobanForUse(&view, name, error);
        ASSERT_NE(library, nullptr) << error.toStdString();
        EXPECT_EQ(view.TopItem(0)->Text(), name);  // its own tree, nobody else's
        folders << library->DataSource.LsFile;
    }
    // If two libraries shared a folder, the list would shrink here, for example from 10 entries to
    // 9.
    folders.removeDuplicates();
    EXPECT_EQ(folders.size(), 2 * perProcess);
}

// ---- rights ----

TEST_F(Registry, RightsOfTheTopNodeDecideUseAndEdit)
{
    Operator("Admin", Manager);
    const int zhang = Operator("Zhang");
    const int li = Operator("Li");
    using Rights = std::vector<TPopeDom>;
    // Builds a rights entry that gives one operator one right.
    const auto entry = [](int id, int right) {
        TPopeDom dom;
        dom.Set(id, right);
        return dom;
    };
    // A right of -1 allows nothing, 0 allows use and 1 allows use and change. No data or an empty
    // list leaves the library open to everybody; once the list has an entry, an operator who is
    // not in it gets -1. An administrator gets 1 whatever the list says.
    const struct {
        const char* user;
        bool hasData;
        Rights rights;
        int right;
        QString useError;
        QString editError;
    } cases[] = {
        {"Zhang", false, {}, 1, "", ""},
        {"Zhang", true, {}, 1, "", ""},
        {"Zhang", true, {entry(li, 1)}, -1, CannotUse, CannotEdit},
        {"Zhang", true, {entry(zhang, 0)}, 0, "", CannotEdit},
        {"Zhang", true, {entry(zhang, 1)}, 1, "", ""},
        {"Admin", true, {entry(li, 0)}, 1, "", ""},
        // IsManager compares exactly: typed in another case he is judged by
        // the list like anybody else.
        {"admin", true, {entry(li, 0)}, -1, CannotUse, CannotEdit},
    };
    TBookDbcmanage setup;
    ASSERT_EQ(setup.AddMobanLibrary("Lib"), TAddMobanResult::Added);
    const TBookDataSource source = setup.GetMobanDataSource("Lib");
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.user << " with " << c.rights.size() << " rights");
        // Overwrites the tree file of the same registered library, so the cases differ only in the
        // rights of its top node.
        WriteTree(source, c.hasData ? std::make_shared<TIdMulu>(c.rights) : nullptr);
        TBookDbcmanage registry;
        // Sets the current user, by whom GetNodeRight and the opens below judge.
        registry.RecordLogin(c.user);

        TTreeNodes tree;
        TWordDocumentDbc reader(source, &tree, 0x20);
        EXPECT_EQ(registry.GetNodeRight(tree.TopItem(0)), c.right);
        // Closed so that the opens below meet a library nobody is holding.
        reader.Close();

        // Opening tidies the document folder, which writes: only for an
        // operator who may change the library.
        const QString stray = source.MakeDocumentPath(9, ".docx");
        Touch(stray);
        for (const bool editing : {false, true}) {
            TTreeNodes view;
            QString error;
            // Each library is closed at the end of its round, so the open for use does not stand
            // in the way of the open for edit.
            auto library = editing ? registry.OpenMobanForEdit(&view, "lib", error)
                                   : registry.OpenMobanForUse(&view, "lib", error);
            const QString& expected = editing ? c.editError : c.useError;
            EXPECT_EQ(error, expected) << (editing ? "edit" : "use");
            EXPECT_EQ(library == nullptr, !expected.isEmpty());
            // A refused open must leave the view empty, even though the rights can be judged only
            // after the tree has been read.
            EXPECT_EQ(view.TopCount(), expected.isEmpty() ? 1 : 0);
        }
        // With right 0 the open for use succeeds and the file still stays. It disappears only in
        // the cases where editing is allowed.
        EXPECT_EQ(QFileInfo::exists(stray), !c.editError.isEmpty());
    }
}

// The registry's schema defines three tables and no other object: a
// trigger on the login table in any case of its type word, or a table of
// someone else's, refuses the registry, and a login changes nothing in it.
TEST_F(Registry, RegistryWithObjectsOfSomeoneElsesIsRefused)
{
    const struct {
        const char* what;
        const char* sql;
        QByteArray typeWord;  // what the trigger's schema row is typed
    } cases[] = {
        {"a trigger typed TRIGGER",
         "CREATE TRIGGER t AFTER INSERT ON Logindtm BEGIN DELETE FROM PeopleInf; DELETE FROM mobandbc; END", "TRIGGER"},
        {"a trigger typed Trigger",
         "CREATE TRIGGER t AFTER INSERT ON Logindtm BEGIN UPDATE PeopleInf SET PeopleType = 'ManageUse'; END",
         "Trigger"},
        {"a table of someone else's", "CREATE TABLE extra (x)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils the registry it works on, so it gets a home of its own.
        TempHome local;
        local.AddOperator("Admin", MakeStoredPassword(Pw), Manager);
        local.AddOperator("Zhang", MakeStoredPassword(Pw), General);
        ASSERT_EQ(TBookDbcmanage().AddMobanLibrary("Lib"), TAddMobanResult::Added);
        local.Execute(QString::fromUtf8(c.sql));
        QFile file(local.Registry());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        if (!c.typeWord.isEmpty()) {
            // The schema row holds type, name and table name one after the other, so "trigger",
            // "t" and "Logindtm" stand in the file as one run of bytes.
            const qsizetype at = bytes.indexOf("triggertLogindtm");
            ASSERT_GE(at, 0);
            // The new word has the same seven letters in another case, so the file keeps its
            // length and nothing after it moves.
            bytes.replace(at, c.typeWord.size(), c.typeWord);
            // Reading left the position at the end, where the write would append a second copy.
            ASSERT_TRUE(file.seek(0));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        file.close();
        services.messages.clear();

        TBookDbcmanage registry;
        EXPECT_NE(registry.CheckLogin("Zhang", Pw), LoginOk);
        registry.RecordLogin("Zhang");
        EXPECT_FALSE(registry.IsManager("Zhang"));
        EXPECT_EQ(registry.GetMobanNames(), QStringList());
        // Compared byte for byte after both a login and RecordLogin: the insert that would have
        // fired the trigger did not happen.
        EXPECT_EQ(ReadFile(local.Registry()), bytes);
        // (A file the connection refuses is reported by the login itself.)
        if (c.typeWord.isEmpty()) {
            ASSERT_FALSE(services.Texts().isEmpty());
            EXPECT_TRUE(services.Texts()[0].contains("“extra”")) << services.Texts()[0].toStdString();
        }
    }
}

// A registry id beyond 32 bits would be cut to another row's id (the
// folder and rights of another library): it names nothing.
TEST_F(Registry, IdsBeyondThirtyTwoBitsNameNoOtherRow)
{
    TBookDbcmanage registry;
    ASSERT_EQ(registry.AddMobanLibrary("Lib"), TAddMobanResult::Added);
    // 4294967297 is 2^32 + 1. Cut to 32 bits it becomes 1, the id of "Lib", so a careless
    // conversion would give "Far" the folder mubanfile-1.
    home.Execute("INSERT INTO mobandbc (ID, mobanname) VALUES (4294967297, 'Far')");
    EXPECT_TRUE(registry.GetMobanDataSource("Lib").MdbFile.contains("mubanfile-1/"));
    services.messages.clear();
    EXPECT_TRUE(registry.GetMobanDataSource("Far").MdbFile.isEmpty());
    ASSERT_FALSE(services.Texts().isEmpty());
    EXPECT_TRUE(services.Texts()[0].contains("超出")) << services.Texts()[0].toStdString();

    const int far = home.AddOperator("Far", MakeStoredPassword(Pw), General);
    // The operator is added normally and moved to the large id afterwards, again one that would be
    // cut to 1.
    home.Execute("UPDATE PeopleInf SET id = 4294967297 WHERE id = ?", {far});
    int id = 0;
    EXPECT_FALSE(registry.GetPeopleId("Far", id));
}

// ---- opening ----

TEST_F(Registry, TemplateOpenRefusesBadRequestsWithoutTouchingTheView)
{
    TBookDbcmanage registry;
    ASSERT_EQ(registry.AddMobanLibrary("Lib"), TAddMobanResult::Added);
    // The starting text shows whether a call wrote to error: an empty name returns null and leaves
    // it as it was.
    QString error = "before";
    TTreeNodes view;

    EXPECT_EQ(registry.OpenMobanForUse(&view, "", error), nullptr);
    EXPECT_EQ(error, "before");

    // A view that already holds nodes is refused, and what it holds is kept.
    view.Add("held");
    EXPECT_EQ(registry.OpenMobanForEdit(&view, "Lib", error), nullptr);
    EXPECT_EQ(error, "节点正在被使用！");
    EXPECT_EQ(view.TopCount(), 1);
    view.Clear();

    EXPECT_EQ(registry.OpenMobanForUse(&view, "nowhere", error), nullptr);
    EXPECT_EQ(error, BusyOrMissing);
    EXPECT_TRUE(services.Texts().contains("该模板库不存在！"));

    // An empty tree has no top node to judge the rights by.
    const TBookDataSource source = registry.GetMobanDataSource("Lib");
    // The file still exists and can be opened but contains no nodes, which has its own message.
    // Once the file is removed below, the answer is the general one for busy or missing.
    QFile::resize(source.LsFile, 0);
    EXPECT_EQ(registry.OpenMobanForUse(&view, "Lib", error), nullptr);
    EXPECT_EQ(error, "该模板库没有任何节点，不能打开！");
    QFile::remove(source.LsFile);
    EXPECT_EQ(registry.OpenMobanForUse(&view, "Lib", error), nullptr);
    EXPECT_EQ(error, BusyOrMissing);
    EXPECT_EQ(view.TopCount(), 0);
}

// Lets the first open through (the probe) and refuses the ones after it, as
// when another user takes the tree file between the probe and the load.
FileHandle (*realOpen)(const std::string&, std::int32_t) = nullptr;
// How many opens still go through; set before the replacement is installed.
int opensLeft = 0;
FileHandle OpenThenTaken(const std::string& path, std::int32_t mode)
{
    // The count is tested before it is lowered. Starting from 1, the first call sees 1 and opens
    // the file, the second sees 0 and gets a null handle, which reads as a failed open.
    return opensLeft-- > 0 ? realOpen(path, mode) : nullptr;
}

TEST_F(Registry, LibraryTakenBetweenProbeAndLoadIsAFailedOpen)
{
    TBookDbcmanage registry;
    ASSERT_EQ(registry.AddMobanLibrary("Lib"), TAddMobanResult::Added);
    // The real function is kept both for the replacement to call and for putting back.
    realOpen = FileCallbackTable.open;
    opensLeft = 1;
    FileCallbackTable.open = OpenThenTaken;
    TTreeNodes view;
    QString error;
    auto library = registry.OpenMobanForEdit(&view, "Lib", error);
    // Put back before the checks, since the table is shared by all file opens of the process.
    FileCallbackTable.open = realOpen;
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(error, BusyOrMissing);
    EXPECT_EQ(view.TopCount(), 0);
    // The caller gets the general error, while the loading step has already shown its own message.
    EXPECT_TRUE(services.Texts().contains("该标书库正在被编辑，不能打开！"));
}

TEST_F(Registry, TemplateLibraryHeldByAnotherProcess)
{
    // An administrator passes the rights test, so a refusal below can only come from the other
    // process's hold.
    Operator("Admin", Manager);
    TBookDbcmanage registry;
    registry.RecordLogin("Admin");
    ASSERT_EQ(registry.AddMobanLibrary("Lib"), TAddMobanResult::Added);

    for (const bool childEdits : {true, false}) {
        SCOPED_TRACE(childEdits ? "held for edit" : "held for use");
        // Declared outside the lambda so that the library stays open in the child after the lambda
        // returns. The lambda fills the child's copy, and the parent's pointer stays null.
        std::unique_ptr<TWordDocumentDbc> held;
        TTreeNodes childView;
        Child other([&] {
            TBookDbcmanage own;
            own.RecordLogin("Admin");
            QString error;
            held = childEdits ? own.OpenMobanForEdit(&childView, "Lib", error)
                              : own.OpenMobanForUse(&childView, "Lib", error);
            return held != nullptr;
        });
        // The checks are meaningful only once the child really holds the library.
        ASSERT_TRUE(other.WorkDone());
        for (const bool editing : {false, true}) {
            TTreeNodes view;
            QString error;
            auto library = editing ? registry.OpenMobanForEdit(&view, "Lib", error)
                                   : registry.OpenMobanForUse(&view, "Lib", error);
            // Of the four combinations only use beside use is allowed. A holder who edits keeps
            // everybody out, and a holder who uses keeps editors out.
            const bool expectOpen = !childEdits && !editing;
            EXPECT_EQ(library != nullptr, expectOpen) << (editing ? "edit" : "use");
            EXPECT_EQ(error, expectOpen ? "" : BusyOrMissing);
            EXPECT_EQ(view.TopCount(), expectOpen ? 1 : 0);
        }
    }
}

TEST_F(Registry, PersonalLibraryBusyTestAndOpens)
{
    TBookDbcmanage registry;
    const TBookDataSource user = registry.GetUserDataSource();
    EXPECT_EQ(user.LsFile, home.Dir() + "userfile/book.ls");
    EXPECT_EQ(user.MdbFile, home.Dir() + "userfile/book.mdb");
    ASSERT_TRUE(QDir().mkpath(home.Dir() + "userfile"));
    ASSERT_TRUE(CopyFileByStream(home.Dir() + "booktmp/book.mdb", user.MdbFile));
    // The database is in place, but a missing tree file already counts as busy.
    EXPECT_TRUE(registry.IsUserLibraryBusy());  // no tree file yet
    WriteTree(registry.GetUserDataSource());
    EXPECT_FALSE(registry.IsUserLibraryBusy());

    {
        std::unique_ptr<TWordDocumentDbc> held;
        TTreeNodes childView;
        Child other([&] {
            QString error;
            // The registry object is a temporary and is gone after this statement, while the
            // library it opened goes on holding the lock.
            held = TBookDbcmanage().OpenUserLibraryShared(&childView, error);
            return held != nullptr;
        });
        ASSERT_TRUE(other.WorkDone());
        EXPECT_TRUE(registry.IsUserLibraryBusy());
        TTreeNodes view;
        QString error;
        // A shared hold is enough to make the busy test say yes and to refuse an exclusive open,
        // yet another shared open still succeeds. The failed attempt leaves the view empty, so it
        // can be used again.
        EXPECT_EQ(registry.OpenUserLibraryExclusive(&view, error), nullptr);
        EXPECT_EQ(error, BusyOrMissing);
        EXPECT_NE(registry.OpenUserLibraryShared(&view, error), nullptr);
    }

    // The child ended with the block, and its hold went with it.
    EXPECT_FALSE(registry.IsUserLibraryBusy());
    TTreeNodes view;
    QString error;
    auto library = registry.OpenUserLibraryExclusive(&view, error);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(view.TopCount(), 1);
    // The busy test also counts a hold taken by this same process.
    EXPECT_TRUE(registry.IsUserLibraryBusy());
}

}  // namespace
}  // namespace praxel
