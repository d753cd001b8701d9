// Handle primitives of the file table and the share-mode lock they enforce,
// between handles of one process and between processes.

#include "foundation/Kxfilecb.h"
#include "foundation/Kxfileshare.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

using namespace praxel;

namespace {

std::string WriteFile(const QTemporaryDir& dir, const char* name, const std::string& content)
{
    const std::string path = dir.filePath(name).toStdString();
    // The temporary stream closes at the end of the statement, so the content is written and no
    // descriptor stays open when the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Reads through an ordinary stream, not the handle primitives, so the tests can look at the
// content while a handle or another process holds the file.
std::string ReadFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Holds a file open with a mode in a child process until released.
class ChildHolder {
public:
    // The child answers through the report pipe whether its open worked. Nothing is ever written
    // to the release pipe: closing the parent's end of it is the signal to let go.
    ChildHolder(const std::string& path, std::int32_t mode)
    {
        int report[2], release[2];
        if (pipe(report) != 0 || pipe(release) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(report[0]);
            // Without this the child would keep a write end of its own pipe open, and its read
            // below would never see the end of input.
            close(release[1]);
            FileHandle handle = HandleFileOpen(path, mode);
            const char opened = handle ? 1 : 0;
            (void)!write(report[1], &opened, 1);
            char ignored;
            (void)!read(release[0], &ignored, 1); // returns when the parent closes its end
            HandleFileClose(handle);
            // Leaves at once, without running the exit handlers and static destructors inherited
            // from the test program.
            _exit(0);
        }
        // With the parent's copy closed, a child that dies before reporting gives end of input
        // here, and Held() becomes false instead of the read hanging.
        close(report[1]);
        close(release[0]);
        releaseFd_ = release[1];
        char opened = 0;
        // Blocks until the child has tried its open, so once the constructor returns the file is
        // either held or refused and the caller needs no delay.
        held_ = read(report[0], &opened, 1) == 1 && opened == 1;
        close(report[0]);
    }
    ~ChildHolder()
    {
        // The pipe must be closed before the wait, or parent and child would wait for each other.
        // Since the child closes its handle before it exits, the file is free when the destructor
        // returns.
        close(releaseFd_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    bool Held() const { return held_; }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool held_ = false;
};

// A row means: open with held, then, while that is open, open with second. In {0x20, 0x42, false}
// the first denies writing and the second wants to write. In {0x42, 0x20, false} it is the second
// that denies the access the first already has, so the check runs both ways.
struct LockCase {
    std::int32_t held;
    std::int32_t second;
    bool secondOpens;
};

// Access: 0 read, 1 write, 2 both; sharing: 1 exclusive, 2 deny write,
// 3 deny read, 4 deny none.
const LockCase kLockCases[] = {
    {0x12, 0x12, false}, {0x12, 0x42, false}, {0x12, 0x20, false}, {0x12, 0x40, false},
    {0x42, 0x42, true},  {0x42, 0x12, false}, {0x42, 0x20, false}, {0x42, 0x40, true},
    {0x20, 0x20, true},  {0x20, 0x42, false}, {0x20, 0x00, false}, {0x20, 0x40, true},
    {0x00, 0x20, false}, {0x00, 0x40, false},
    {0x30, 0x41, true},  {0x30, 0x40, false}, {0x31, 0x40, false}, {0x31, 0x21, false},
    {0x41, 0x31, true},  {0x40, 0x10, false},
};

// The parameter tells who holds the file first: false for this process, true for a child process.
// Both must give the same results.
class LockTableTest : public testing::TestWithParam<bool> {
protected:
    QTemporaryDir dir;
};

TEST_P(LockTableTest, SecondOpenFollowsTheRuleTable)
{
    const bool holderIsChild = GetParam();
    const std::string path = WriteFile(dir, "book.ls", "tree");
    for (const LockCase& c : kLockCases) {
        SCOPED_TRACE(testing::Message() << std::hex << "held 0x" << c.held << " then 0x" << c.second);
        // Declared inside the loop, so the child is released at the end of each round and every
        // row starts with a free file.
        std::unique_ptr<ChildHolder> child;
        FileHandle local = nullptr;
        if (holderIsChild) {
            child = std::make_unique<ChildHolder>(path, c.held);
            ASSERT_TRUE(child->Held());
        } else {
            local = HandleFileOpen(path, c.held);
            ASSERT_NE(local, nullptr);
        }
        FileHandle second = HandleFileOpen(path, c.second);
        EXPECT_EQ(second != nullptr, c.secondOpens);
        // The handle is null in the rows where the open was refused, as local is when a child
        // holds the file, so closing relies on null being accepted.
        HandleFileClose(second);
        HandleFileClose(local);
    }
}

INSTANTIATE_TEST_SUITE_P(Holder, LockTableTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OtherProcess" : "SameProcess"; });

// The markers enforce exactly the plain rule, for every pair of valid modes.
TEST(HandleFileOpen, EveryModePairFollowsTheShareRule)
{
    QTemporaryDir dir;
    const std::string path = WriteFile(dir, "book.ls", "tree");
    // The sharing digit ends at 4, so 0x4F is the last value worth trying. Values the decoder
    // rejects are skipped.
    for (std::int32_t held = 0; held <= 0x4F; ++held) {
        for (std::int32_t second = 0; second <= 0x4F; ++second) {
            const auto heldMode = DecodeFileOpenMode(held);
            const auto secondMode = DecodeFileOpenMode(second);
            // Modes with bit 2 or 3 set are left out whatever the decoder says of them: 0x24 & 0xC
            // is 4, so 0x24 is skipped.
            if (!heldMode || !secondMode || (held & 0xC) || (second & 0xC))
                continue;
            FileHandle first = HandleFileOpen(path, held);
            ASSERT_NE(first, nullptr) << held;
            FileHandle other = HandleFileOpen(path, second);
            // Here the expected result comes from FileShareModesCompatible, while kLockCases
            // states its results by hand. A mistake in the rule itself would show only in the
            // table test.
            EXPECT_EQ(other != nullptr, FileShareModesCompatible(*heldMode, *secondMode))
                << std::hex << held << " " << second;
            HandleFileClose(other);
            HandleFileClose(first);
        }
    }
}

// Plain POSIX record locks vanish as soon as the process closes any descriptor of the file, not
// just the one that took them. This closes a second handle and expects the first to keep its hold.
TEST(HandleFileOpen, ClosingAnotherHandleKeepsTheLock)
{
    QTemporaryDir dir;
    const std::string path = WriteFile(dir, "book.ls", "tree");
    FileHandle held = HandleFileOpen(path, kOpenReadWriteDenyNone);
    FileHandle probe = HandleFileOpen(path, kOpenReadWriteDenyNone);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(probe, nullptr);
    HandleFileClose(probe);
    {
        // Asked from another process, since record locks never conflict within one. The braces end
        // this child before the next one is started.
        ChildHolder child(path, kOpenReadWriteExclusive);
        EXPECT_FALSE(child.Held());
    }
    HandleFileClose(held);
    ChildHolder child(path, kOpenReadWriteExclusive);
    EXPECT_TRUE(child.Held()) << "closing the holder releases the file";
}

// Several processes open exclusively at the same moments: never two at once.
TEST(HandleFileOpen, SimultaneousExclusiveOpensNeverOverlap)
{
    QTemporaryDir dir;
    const std::string path = WriteFile(dir, "book.ls", "tree");
    const std::string inside = dir.filePath("inside").toStdString();
    const std::string wins = dir.filePath("wins").toStdString();
    std::vector<pid_t> children;
    for (int child = 0; child < 4; ++child) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The children use no test assertions, because a failure recorded in a forked copy
            // never reaches the parent. They report through their exit status instead.
            for (int attempt = 0; attempt < 100; ++attempt) {
                FileHandle handle = HandleFileOpen(path, kOpenReadWriteExclusive);
                // Losing an attempt is normal and is not retried, so the number of successful
                // opens differs from run to run.
                if (!handle)
                    continue;
                // Nobody else may be inside while this process holds the file.
                const int marker = ::open(inside.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
                // O_EXCL makes creation fail if the marker exists, so a second process inside at
                // the same time is caught here and exits with 1.
                if (marker < 0)
                    _exit(1);
                ::close(marker);
                // Opened for appending, so each successful open adds its "+" to the same file
                // whichever process made it.
                const int tally = ::open(wins.c_str(), O_CREAT | O_APPEND | O_WRONLY, 0600);
                (void)!::write(tally, "+", 1);
                ::close(tally);
                ::unlink(inside.c_str());
                // The handle is closed only after the marker is gone. The other way round, the
                // next holder could still find the marker and report an overlap that never
                // happened.
                HandleFileClose(handle);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = -1;
        waitpid(pid, &status, 0);
        // A child killed by a signal has not exited normally and counts as a failure too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "two holders at once";
    }
    // Without a single success the overlap check would have passed without testing anything.
    EXPECT_FALSE(ReadFile(wins).empty()) << "some opens succeeded";
}

TEST(HandleFileOpen, MissingFileAndInvalidModesFail)
{
    QTemporaryDir dir;
    const std::string missing = dir.filePath("missing.ls").toStdString();
    for (std::int32_t mode : {0x12, 0x42, 0x20, 0x00})
        EXPECT_EQ(HandleFileOpen(missing, mode), nullptr) << mode;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing))) << "open never creates";

    const std::string path = WriteFile(dir, "book.ls", "tree");
    // Two kinds of bad mode: access 3, as in 0x13, and a sharing digit above 4, as in 0x52.
    for (std::int32_t mode : {0x03, 0x13, 0x43, 0x50, 0x52, 0xF2, 0x72})
        EXPECT_EQ(HandleFileOpen(path, mode), nullptr) << mode;
    EXPECT_EQ(HandleFileOpen(dir.path().toStdString(), 0x20), nullptr) << "a folder is no file";
}

TEST(HandleFileCreate, ReplacesAFreeFileAndSparesAHeldOne)
{
    QTemporaryDir dir;
    const std::string path = WriteFile(dir, "book.ls", "old content");
    {
        ChildHolder child(path, kOpenReadWriteDenyNone);
        ASSERT_TRUE(child.Held());
        // The holder denies nothing, yet create is refused because it wants the file exclusively.
        // The old content must survive, so emptying the file has to wait until the hold is won.
        EXPECT_EQ(HandleFileCreate(path), nullptr);
        EXPECT_EQ(ReadFile(path), "old content");
    }
    FileHandle created = HandleFileCreate(path);
    ASSERT_NE(created, nullptr);
    // The file is emptied by the create itself, before anything is written.
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_EQ(HandleFileOpen(path, kOpenReadDenyWrite), nullptr) << "create holds exclusively";
    EXPECT_EQ(HandleFileWrite(created, "new", 3), 3);
    HandleFileClose(created);
    EXPECT_EQ(ReadFile(path), "new");

    EXPECT_EQ(HandleFileCreate(dir.filePath("no/such/folder/x.ls").toStdString()), nullptr);
}

TEST(HandlePrimitives, SeekReadWriteAndAccess)
{
    QTemporaryDir dir;
    const std::string path = WriteFile(dir, "data.bin", "0123456789");
    FileHandle file = HandleFileOpen(path, kOpenReadWriteDenyNone);
    ASSERT_NE(file, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(HandleFileSeek(file, 0, 2), 10);
    EXPECT_EQ(HandleFileSeek(file, 3, 0), 3);
    EXPECT_EQ(HandleFileSeek(file, 2, 1), 5);
    // A target before the start and an unknown origin both give -1. The position stays at 5, so
    // the read further down returns the last five of the ten bytes.
    EXPECT_EQ(HandleFileSeek(file, -1, 0), -1);
    EXPECT_EQ(HandleFileSeek(file, 0, 3), -1);
    EXPECT_EQ(HandleFileSeek(file, 0, 1), 5) << "a failed seek does not move";
    EXPECT_EQ(HandleFileRead(file, buffer, 16), 5);
    EXPECT_EQ(std::string(buffer, 5), "56789");
    EXPECT_EQ(HandleFileRead(file, buffer, 16), 0) << "end of file";
    // The read has left the position at 10, the end, so the write extends the file to twelve
    // bytes.
    EXPECT_EQ(HandleFileWrite(file, "ab", 2), 2);
    // A negative count is an error with -1, distinct from the 0 that marks the end of the file.
    EXPECT_EQ(HandleFileRead(file, buffer, -1), -1);
    HandleFileClose(file);
    EXPECT_EQ(ReadFile(path), "0123456789ab");

    FileHandle reader = HandleFileOpen(path, kOpenReadDenyWrite);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(HandleFileWrite(reader, "x", 1), -1) << "read access only";
    HandleFileClose(reader);
    // 0x41 is write access with nothing denied, so it is the missing read access that makes the
    // read fail.
    FileHandle writer = HandleFileOpen(path, 0x41);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(HandleFileRead(writer, buffer, 1), -1) << "write access only";
    HandleFileClose(writer);
}

TEST(InstallFileCallbacks, PutsTheHandleSetIntoTheTable)
{
    // Holds only if nothing in this process has installed the handle set before. The table keeps
    // the handle set after this test.
    EXPECT_EQ(FileCallbackTable.open, &StreamFileOpen);
    InstallFileCallbacks();
    EXPECT_EQ(FileCallbackTable.create, &HandleFileCreate);
    EXPECT_EQ(FileCallbackTable.open, &HandleFileOpen);
    EXPECT_EQ(FileCallbackTable.close, &HandleFileClose);
    EXPECT_EQ(FileCallbackTable.seek, &HandleFileSeek);
    EXPECT_EQ(FileCallbackTable.read, &HandleFileRead);
    EXPECT_EQ(FileCallbackTable.write, &HandleFileWrite);
}

} // namespace
