// A library opened into a tree: loading under its in-use lock, saving, the
// lock between two processes, and what damaged or unwritable files do.

#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Bytes.h"
#include "support/Child.h"
#include "support/Library.h"
#include "support/Testservices.h"

#include "foundation/Kxfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace praxel {
namespace {

using test::Bytes;
using test::Child;
using test::TempLibrary;
using test::Units;
using test::ZeroUnit;

// The lock table test further down shows how the modes meet: Edit shares the tree file with none
// of the three, Use only with Use, ReadDenyWrite only with ReadDenyWrite.
constexpr int32_t Edit = 0x12;
constexpr int32_t Use = 0x42;
constexpr int32_t ReadDenyWrite = 0x20;

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike to the caller.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. The length comes from the string, so embedded zero bytes are
// written too. A failed ASSERT_TRUE leaves only this helper: the calling test is marked as failed
// but goes on.
void WriteFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A folder "A" holding a bid file and a document.
void Fill(TTreeNodes& tree, const QString& top = "A")
{
    TTreeNode* folder = tree.Add(top);
    folder->SetImages(10, 11);
    TTreeNode* bid = tree.AddChild(folder, "标书一");
    bid->SetImages(4, 5);
    TTreeNode* doc = tree.AddChild(bid, "文档内容");
    doc->SetImages(8, 9);
    // Stored without a library: the one that loads the document later enters itself as Dbc.
    doc->SetData(std::make_shared<Tiddoc>(nullptr, 3));
}

class Library : public ::testing::Test {
protected:
    // The writer dies at the end of SetUp and its hold on the tree file goes with it, so a test
    // starts with a free file that has one top node. The tree is declared first because the writer
    // points at it and must go before it.
    void SetUp() override
    {
        TTreeNodes tree;
        Fill(tree);
        TWordDocumentDbc writer(library.source, &tree, Edit);
        ASSERT_TRUE(writer.SaveTree());
    }
    TempLibrary library;
    test::TTestServices& services = test::TestServices();
};

TEST_F(Library, SaveAndLoadKeepTheTreeAndHoldTheFile)
{
    TTreeNodes view;
    TWordDocumentDbc dbc(library.source, &view, Edit);
    EXPECT_TRUE(dbc.HoldsTreeFile());
    ASSERT_EQ(view.TopCount(), 1);
    TTreeNode* doc = view.TopItem(0)->Item(0)->Item(0);
    ASSERT_NE(doc->DataAs<Tiddoc>(), nullptr);
    EXPECT_EQ(doc->DataAs<Tiddoc>()->DocId, 3);
    EXPECT_EQ(doc->DataAs<Tiddoc>()->Dbc, &dbc);
    EXPECT_NE(view.TopItem(0)->Item(0)->DataAs<TIdBiaoshu>(), nullptr);  // made by the writer

    view.Add("B")->SetImages(10, 11);
    EXPECT_TRUE(dbc.SaveTree());
    // The new content goes to a file with this suffix first and is then renamed over the tree
    // file, so none may remain after a good save.
    EXPECT_FALSE(QFile::exists(library.source.LsFile + ".new"));
    dbc.Close();
    // Close empties the view as well as dropping the lock, so the two top nodes counted after
    // reopening can only come from the file.
    EXPECT_EQ(view.TopCount(), 0);
    EXPECT_FALSE(dbc.HoldsTreeFile());
    EXPECT_TRUE(dbc.OpenLibrary(library.source, Use));
    EXPECT_EQ(view.TopCount(), 2);
    EXPECT_TRUE(services.Texts().isEmpty());
}

// A refused OpenLibrary must leave the library that is already open as it was: its nodes stay in
// the view and its lock stays held. Three refusals are tried in turn, and each adds one message.
TEST_F(Library, OpenRefusalsChangeNothing)
{
    TTreeNodes view;
    TWordDocumentDbc dbc(library.source, &view, Edit);
    TBookDataSource missing;
    missing.Open(library.Path("") + "/", "none");
    EXPECT_FALSE(dbc.OpenLibrary(missing, Edit));
    // This library exists but has no tree file. OpenLibrary reports it with the in-use text,
    // whereas LoadTree accepts such a library, as the next test shows.
    TBookDataSource noTree = library.Make("notree");
    EXPECT_FALSE(dbc.OpenLibrary(noTree, Edit));
    EXPECT_EQ(services.Texts(), (QStringList{"该标书库不存在！", "该标书库正在被使用！"}));
    EXPECT_EQ(view.TopCount(), 1);
    EXPECT_TRUE(dbc.HoldsTreeFile());

    // An Access file where the database should be is refused, never opened.
    WriteFile(library.Path("jet.mdb"), std::string("\0\x01\0\0Standard Jet DB\0", 20) + std::string(2000, '\0'));
    TBookDataSource access;
    access.Open(library.Path("") + "/", "jet");
    EXPECT_FALSE(dbc.OpenLibrary(access, Edit));
    EXPECT_EQ(services.Texts().size(), 3);
    EXPECT_EQ(view.TopCount(), 1);
}

TEST_F(Library, ANewLibraryIsCreatedByItsFirstSave)
{
    TBookDataSource fresh = library.Make("fresh");
    TTreeNodes view;
    TWordDocumentDbc dbc(fresh, &view, Edit);
    // With no tree file there is nothing to load and nothing to lock, yet the load succeeds. The
    // lock is first taken by the save that creates the file.
    EXPECT_TRUE(dbc.LoadTree(Edit));
    EXPECT_FALSE(dbc.HoldsTreeFile());
    view.Add("根")->SetImages(0, 0);
    EXPECT_TRUE(dbc.SaveTree());
    EXPECT_TRUE(dbc.HoldsTreeFile());
    // One node whose name is a single UTF-16 unit makes 48 bytes. The damaged-file test ends with
    // the same size for its node "A".
    EXPECT_EQ(ReadFile(fresh.LsFile).size(), 48);
}

// Two library objects of one process lock each other out as two processes do.
TEST_F(Library, LockBetweenLibraryObjectsOfOneProcess)
{
    const struct {
        int32_t held;
        int32_t other;
        bool opens;
    } cases[] = {
        {Edit, Edit, false}, {Edit, Use, false}, {Edit, ReadDenyWrite, false},
        {Use, Use, true},    {Use, Edit, false}, {Use, ReadDenyWrite, false},
        {ReadDenyWrite, ReadDenyWrite, true}, {ReadDenyWrite, Use, false},
    };
    // Both objects are made anew in each round, so no lock is carried from one case to the next.
    // Attach only names the library and the view; the lock is first asked for in OpenLibrary,
    // whose result is compared.
    for (const auto& c : cases) {
        TTreeNodes view;
        TWordDocumentDbc holder(library.source, &view, c.held);
        TTreeNodes otherView;
        TWordDocumentDbc other;
        other.Attach(library.source, &otherView);
        EXPECT_EQ(other.OpenLibrary(library.source, c.other), c.opens) << c.held << " " << c.other;
    }
}

TEST_F(Library, TwoProcessesEditedAndUsed)
{
    TTreeNodes view;
    TWordDocumentDbc dbc;
    dbc.Attach(library.source, &view);
    {
        // Edited by the other process: cannot be opened at all.
        Child editor([&] {
            TTreeNodes childView;
            // Allocated and never deleted, so the lock outlives this function and is held for as
            // long as the child process lives.
            static TWordDocumentDbc* held = new TWordDocumentDbc(library.source, &childView, Edit);
            return held->HoldsTreeFile();
        });
        ASSERT_TRUE(editor.WorkDone());
        EXPECT_FALSE(dbc.OpenLibrary(library.source, Edit));
        EXPECT_FALSE(dbc.OpenLibrary(library.source, Use));
        EXPECT_EQ(services.Texts().last(), "该标书库正在被使用！");
    }
    {
        // Used by the other process: can be used, not edited.
        Child user([&] {
            TTreeNodes childView;
            static TWordDocumentDbc* held = new TWordDocumentDbc(library.source, &childView, Use);
            return held->HoldsTreeFile();
        });
        ASSERT_TRUE(user.WorkDone());
        EXPECT_FALSE(dbc.OpenLibrary(library.source, Edit));
        EXPECT_TRUE(dbc.OpenLibrary(library.source, Use));
        EXPECT_EQ(view.TopCount(), 1);
        // The shared hold must go before the next block: the child there saves, and a save is
        // refused while another user has the file open.
        dbc.Close();
    }
    {
        // Used, then saved by the other process: held exclusively from then on.
        Child saver([&] {
            TTreeNodes childView;
            static TWordDocumentDbc* held = new TWordDocumentDbc(library.source, &childView, Use);
            // Saving turns the shared hold into an exclusive one, which is why even Use is refused
            // afterwards, until Release lets the child go.
            return held->SaveTree();
        });
        ASSERT_TRUE(saver.WorkDone());
        EXPECT_FALSE(library.source.TryOpenLibraryFile(Use));
        EXPECT_FALSE(dbc.OpenLibrary(library.source, Use));
        saver.Release();
        EXPECT_TRUE(dbc.OpenLibrary(library.source, Use));
    }
    dbc.Close();
}

// While one process saves its library over and over, it holds the tree file
// the whole time: no open of another process may ever succeed, not even one
// that reached the file just before a save renamed the new file into place.
TEST_F(Library, NoOpenSlipsInWhileTheHolderSaves)
{
    int holding[2];
    // The pipe tells the parent when the child has the file. Without that wait the parent could
    // open the file before the child had locked it, and count an open that proves nothing.
    ASSERT_EQ(pipe(holding), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        TTreeNodes view;
        TWordDocumentDbc saver(library.source, &view, Edit);
        const char held = saver.HoldsTreeFile() ? 1 : 0;
        (void)!write(holding[1], &held, 1);
        // The child never leaves this loop, so it cannot run on into the rest of the test program;
        // the parent ends it with SIGKILL.
        for (;;)
            saver.SaveTree();
    }
    char held = 0;
    const bool saving = read(holding[0], &held, 1) == 1 && held == 1;
    // An EXPECT and not an ASSERT, because returning here would skip the kill below and leave the
    // child saving forever. If the child got no lock, saving is false and the loop of opens is
    // skipped.
    EXPECT_TRUE(saving);
    int opened = 0;
    const std::string path = library.source.LsFile.toStdString();
    for (int i = 0; saving && i < 100; ++i) {
        // Goes straight to the file table, with no view or message involved. Use is the mode that
        // gets on with other users, so a refusal here means that the file is held exclusively.
        if (FileHandle handle = FileCallbackTable.open(path, Use)) {
            ++opened;
            FileCallbackTable.close(handle);
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(holding[0]);
    close(holding[1]);
    EXPECT_EQ(opened, 0);
}

// The other process holds the bare tree file with no library object around it. LoadTree has its
// own text for this refusal, different from the one OpenLibrary gives.
TEST_F(Library, LoadRefusedByAnotherHolderIsNoOpenLibrary)
{
    Child editor([&] {
        static FileHandle handle = FileCallbackTable.open(library.source.LsFile.toStdString(), Edit);
        return handle != nullptr;
    });
    ASSERT_TRUE(editor.WorkDone());
    TTreeNodes view;
    TWordDocumentDbc dbc;
    dbc.Attach(library.source, &view);
    EXPECT_FALSE(dbc.LoadTree(Use));
    EXPECT_EQ(services.Texts(), QStringList{"该标书库正在被编辑，不能打开！"});
    // Saving the empty view would replace the other user's library: refused.
    const QByteArray before = ReadFile(library.source.LsFile);
    EXPECT_FALSE(dbc.SaveTree());
    EXPECT_EQ(ReadFile(library.source.LsFile), before);
}

// A library object that holds nothing (as when a library's files are first
// made) writes a tree file only while nobody else holds it.
TEST_F(Library, SavingAFileHeldByNobodyHereNeedsItFree)
{
    TTreeNodes nodes;
    nodes.Add("新库")->SetImages(10, 11);
    TBookDataSource fresh = library.Make("fresh");
    {
        TWordDocumentDbc maker;
        // SaveLibraryFile leaves the maker holding the new file exclusively. The inner block ends
        // that hold, so the Edit open after it succeeds.
        EXPECT_TRUE(maker.SaveLibraryFile(fresh.LsFile, nodes));
        EXPECT_FALSE(fresh.TryOpenLibraryFile(Use));
    }
    EXPECT_TRUE(fresh.TryOpenLibraryFile(Edit));

    Child user([&] {
        static FileHandle handle = FileCallbackTable.open(library.source.LsFile.toStdString(), Use);
        return handle != nullptr;
    });
    ASSERT_TRUE(user.WorkDone());
    const QByteArray before = ReadFile(library.source.LsFile);
    TWordDocumentDbc maker;
    EXPECT_FALSE(maker.SaveLibraryFile(library.source.LsFile, nodes));
    EXPECT_EQ(ReadFile(library.source.LsFile), before);
    EXPECT_EQ(services.Texts(), QStringList{"该标书库正在被使用，不能保存！"});
}

// Two users of one library: neither may replace the file under the other,
// whose next save would otherwise undo the first one's change.
TEST_F(Library, ALibraryUsedByOthersTooIsSavedOnlyWhenTheyLetGo)
{
    const QByteArray before = ReadFile(library.source.LsFile);
    TTreeNodes view;
    TWordDocumentDbc user(library.source, &view, Use);
    auto other = std::make_unique<TTreeNodes>();
    auto otherUser = std::make_unique<TWordDocumentDbc>(library.source, other.get(), Use);
    view.Add("B")->SetImages(10, 11);
    EXPECT_FALSE(user.SaveTree());
    EXPECT_EQ(services.Texts(), QStringList{"该标书库正在被使用，不能保存！"});
    EXPECT_EQ(ReadFile(library.source.LsFile), before);
    // To save, the shared hold must become exclusive. When that fails the user has to get the
    // shared one back: others can still open for use, but nobody can for editing.
    EXPECT_TRUE(user.HoldsTreeFile());
    EXPECT_TRUE(library.source.TryOpenLibraryFile(Use));  // still held for use only
    EXPECT_FALSE(library.source.TryOpenLibraryFile(Edit));

    // With the second user gone the same save succeeds, and the first user then holds the file
    // exclusively.
    otherUser.reset();
    EXPECT_TRUE(user.SaveTree());
    EXPECT_FALSE(library.source.TryOpenLibraryFile(Use));
    TTreeNodes reread;
    TWordDocumentDbc reader;
    reader.Attach(library.source, &reread);
    // The reader was only attached so far. Its LoadTree would be refused while the user still has
    // the exclusive hold that the save left.
    user.Close();
    EXPECT_TRUE(reader.LoadTree(Use));
    EXPECT_EQ(reread.TopCount(), 2);
}

// A save puts a new file in the old one's place, so the old permissions have to be carried over,
// or group members would lose their access.
TEST_F(Library, SavingKeepsTheFilePermissions)
{
    const auto groupShared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(library.source.LsFile, groupShared));
    TTreeNodes view;
    TWordDocumentDbc dbc(library.source, &view, Edit);
    view.Add("B")->SetImages(10, 11);
    ASSERT_TRUE(dbc.SaveTree());
    // QFile also reports the current user's own rights as ReadUser and WriteUser. They are not
    // part of groupShared and are masked out before comparing.
    EXPECT_EQ(QFile::permissions(library.source.LsFile) & ~(QFile::ReadUser | QFile::WriteUser), groupShared);
}

TEST_F(Library, TextFormIsHeldByNobodyUntilSaved)
{
    // The text form has one node per line: a leading tab makes a child, two image numbers follow
    // the name, and 12d gives document number 12. Loading it takes no lock; the first save
    // rewrites it in the binary form and takes one.
    WriteFile(library.source.LsFile, "新文件夹 10 11\r\n\t文档内容 8 9 12d\r\n");
    TTreeNodes view;
    TWordDocumentDbc dbc(library.source, &view, Edit);
    EXPECT_FALSE(dbc.HoldsTreeFile());
    ASSERT_EQ(view.Count(), 2);
    EXPECT_EQ(view.TopItem(0)->Item(0)->DataAs<Tiddoc>()->DocId, 12);
    EXPECT_TRUE(library.source.TryOpenLibraryFile(Edit));
    EXPECT_TRUE(dbc.SaveTree());
    EXPECT_TRUE(dbc.HoldsTreeFile());
    EXPECT_FALSE(library.source.TryOpenLibraryFile(Use));
    // These four bytes are -3 as a little-endian 32-bit number, the value that also begins the
    // bytes of the next test.
    EXPECT_EQ(ReadFile(library.source.LsFile).left(4), QByteArray("\xFD\xFF\xFF\xFF", 4));
}

TEST_F(Library, DamagedFileIsReportedAndReplacedOnlyWhenTheUserSaysSo)
{
    // Node "A" with images 10 and 11 can be read, but the data breaks off after it. The load keeps
    // that one node and reports the damage.
    const std::string damaged = Bytes({-3, 1, 0, 3, 1, 1, Units{u"A"}, ZeroUnit, 10, 11, 0, 0, 1, 0, 3, 1, 5});
    WriteFile(library.source.LsFile, damaged);
    TTreeNodes view;
    TWordDocumentDbc dbc(library.source, &view, Edit);
    EXPECT_TRUE(dbc.TreeFileDamaged());
    EXPECT_EQ(view.Count(), 1);
    ASSERT_EQ(services.Texts().size(), 1);

    services.answer = false;
    EXPECT_FALSE(dbc.SaveTree());
    EXPECT_EQ(ReadFile(library.source.LsFile).toStdString(), damaged);
    services.answer = true;
    EXPECT_TRUE(dbc.SaveTree());
    // One message from the load, one for the question answered no and one for the question
    // answered yes make three. The good save replaces the damaged file, so the next one asks
    // nothing.
    EXPECT_EQ(services.Texts().size(), 3);
    EXPECT_TRUE(dbc.SaveTree());  // asked once only
    EXPECT_EQ(services.Texts().size(), 3);
    EXPECT_EQ(ReadFile(library.source.LsFile).size(), 48);
}

TEST_F(Library, AFailedSaveKeepsTheOldFileAndTheLock)
{
    TTreeNodes view;
    TWordDocumentDbc dbc(library.source, &view, Edit);
    const QByteArray before = ReadFile(library.source.LsFile);
    // A folder of that name stands where the save wants to create its file, so it fails before the
    // tree file is touched.
    QDir().mkpath(library.source.LsFile + ".new");  // the new file cannot be made
    view.Add("B");
    EXPECT_FALSE(dbc.SaveTree());
    EXPECT_EQ(services.Texts().size(), 1);
    EXPECT_EQ(ReadFile(library.source.LsFile), before);
    EXPECT_TRUE(dbc.HoldsTreeFile());
    EXPECT_FALSE(library.source.TryOpenLibraryFile(Edit));
}

// A subtree written into a package library's file and read from it into a
// third library: documents and replacement-item files follow under new
// numbers, the handle stays at the end of what each call wrote or read.
TEST_F(Library, NodesCopiedThroughAFileIntoOtherLibraries)
{
    TTreeNodes sourceView;
    TWordDocumentDbc source(library.source, &sourceView, Edit);
    for (int i = 0; i < 3; ++i)
        library.source.AllocateContentId();
    QDir().mkpath(library.source.GetDocumentFolder());
    WriteFile(library.source.MakeDocumentPath(3, ".docx"), "document three");
    WriteFile(library.source.GetMacroFilePath(4), "[bsMarco]");
    TTreeNode* bid = sourceView.TopItem(0)->Item(0);
    bid->DataAs<TIdBiaoshu>()->MarcoNo = 4;

    TBookDataSource package = library.Make("package");
    TBookDataSource receiver = library.Make("receiver");
    // Uses up number 1, so the copied document gets 2 here while it is 1 in the package. A number
    // taken over unchanged would show.
    receiver.AllocateContentId();
    const std::string subtree = library.Path("subtree.dat").toStdString();
    FileHandle out = FileCallbackTable.create(subtree);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(source.WriteNode(bid, out, &package, nullptr));
    // Without a package no files are copied and the numbers go out as they are, 4 and 3. The
    // second subtree follows the first in the same file, so the reads below must come in the same
    // order.
    EXPECT_TRUE(source.WriteNode(bid, out, nullptr, nullptr));
    FileCallbackTable.close(out);
    EXPECT_EQ(bid->DataAs<TIdBiaoshu>()->MarcoNo, 4);  // the source keeps its numbers
    EXPECT_EQ(ReadFile(package.MakeDocumentPath(1, ".docx")), "document three");
    EXPECT_EQ(ReadFile(package.GetMacroFilePath(1)), "[bsMarco]");

    TTreeNodes receiverView;
    TWordDocumentDbc target(receiver, &receiverView, Edit);
    FileHandle in = FileCallbackTable.open(subtree, ReadDenyWrite);
    ASSERT_NE(in, nullptr);
    TTreeNode* first = receiverView.Add("n");
    EXPECT_TRUE(target.ReadNode(first, in, &package, nullptr));
    TTreeNode* second = receiverView.Add("n");
    EXPECT_TRUE(target.ReadNode(second, in, nullptr, nullptr));
    FileCallbackTable.close(in);

    EXPECT_EQ(first->Text(), "标书一");
    // Replacement-item files are counted apart from documents: this one gets 1 although the
    // receiver had already given out document number 1.
    EXPECT_EQ(first->DataAs<TIdBiaoshu>()->MarcoNo, 1);
    const auto* copied = first->Item(0)->DataAs<Tiddoc>();
    EXPECT_EQ(copied->DocId, 2);
    EXPECT_EQ(copied->Dbc, &target);
    EXPECT_EQ(ReadFile(target.DataSource.MakeDocumentPath(2, ".docx")), "document three");
    EXPECT_EQ(second->DataAs<TIdBiaoshu>()->MarcoNo, 4);  // read as written, no copy
    EXPECT_EQ(second->Item(0)->DataAs<Tiddoc>()->DocId, 3);
}

// A process killed while it saves over and over leaves a whole tree file:
// the old one or the new one, never a mixture or a cut.
TEST_F(Library, KilledWhileSavingLeavesAWholeFile)
{
    TTreeNodes small;
    Fill(small, "small");
    TTreeNodes large;
    // Both trees hold sound data but differ in their top nodes, 1 against 400, so the count read
    // back tells which save survived.
    for (int i = 0; i < 400; ++i)
        Fill(large, "large");
    for (int round = 0; round < 6; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            TTreeNodes view;
            TWordDocumentDbc saver(library.source, &view, Edit);
            for (int i = 0;; ++i)
                saver.SaveLibraryFile(library.source.LsFile, i % 2 ? small : large);
        }
        // The waits grow from 20 to 55 milliseconds over the six rounds, so that the kill lands at
        // different points of a save.
        usleep(20000 + round * 7000);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        TTreeNodes view;
        // Opened only after waitpid, when the killed process and its hold on the file are gone. A
        // refused load would leave the view empty and fail the count below.
        TWordDocumentDbc reader(library.source, &view, Edit);
        EXPECT_FALSE(reader.TreeFileDamaged()) << round;
        EXPECT_TRUE(view.TopCount() == 1 || view.TopCount() == 400) << view.TopCount();
    }
}

}  // namespace
}  // namespace praxel
