// Default stream primitives, the helpers over the table, and TKxFile.

#include "foundation/Kxfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>

using namespace praxel;

namespace {

TEST(StreamPrimitives, ReportByteCounts)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("stream.bin").toStdString();
    FileHandle file = StreamFileCreate(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(StreamFileWrite(file, "hello", 5), 5);
    StreamFileClose(file);

    file = StreamFileOpen(path, 0);
    ASSERT_NE(file, nullptr);
    char buffer[8] = {};
    // Eight bytes are asked for and five exist, so the count returned is what was moved, not what
    // was requested.
    EXPECT_EQ(StreamFileRead(file, buffer, 8), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // The last argument is the origin: 0 the start, 1 the current position, 2 the end. The result
    // is the new position from the start, so an offset of 0 from the end gives the size.
    EXPECT_EQ(StreamFileSeek(file, 0, 2), 5);
    EXPECT_EQ(StreamFileSeek(file, 1, 0), 1);
    EXPECT_EQ(StreamFileRead(file, buffer, 2), 2);
    EXPECT_EQ(StreamFileSeek(file, 0, 1), 3);
    StreamFileClose(file);

    // The file exists here, so it is the mode that is refused.
    EXPECT_EQ(StreamFileOpen(path, 3), nullptr);
    EXPECT_EQ(StreamFileOpen(dir.filePath("missing").toStdString(), 0x20), nullptr);
}

// Primitives that move at most three bytes a call, as a primitive may.
class ShortMovesTest : public testing::Test {
protected:
    // The helpers reach files through this global table, so swapping its entries changes what they
    // see. The lambdas capture nothing, as they must to convert to plain function pointers.
    void SetUp() override
    {
        FileCallbackTable = {StreamFileCreate, StreamFileOpen, StreamFileClose, StreamFileSeek,
                             [](FileHandle h, void* b, std::int32_t n) { return StreamFileRead(h, b, std::min(n, 3)); },
                             [](FileHandle h, const void* b, std::int32_t n) { return StreamFileWrite(h, b, std::min(n, 3)); }};
    }
    void TearDown() override { FileCallbackTable = saved; }

    // Copied while the fixture is constructed, before SetUp replaces the table, so TearDown puts
    // the earlier entries back.
    const FileCallbackSet saved = FileCallbackTable;
    QTemporaryDir dir;
};

TEST_F(ShortMovesTest, WholeFilesAreWrittenAndReadInPieces)
{
    std::string bytes;
    // 1000 is not a multiple of 3, so writing takes 333 full pieces and one of a single byte.
    // Steps of 7 run through all 256 byte values, zero included.
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>(i * 7);
    const std::string path = dir.filePath("pieces.bin").toStdString();
    FileHandle file = FileCallbackTable.create(path);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FileWriteAll(file, bytes));
    EXPECT_TRUE(FileWriteAll(file, "")) << "nothing to write";
    FileCallbackTable.close(file);

    file = FileCallbackTable.open(path, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(FileCallbackTable.seek(file, 10, 0), 10);
    EXPECT_EQ(FileBytesLeft(file), 990);
    EXPECT_EQ(FileCallbackTable.seek(file, 0, 1), 10) << "measuring keeps the position";
    EXPECT_EQ(FileReadRest(file), bytes.substr(10));
    EXPECT_EQ(FileCallbackTable.seek(file, 0, 1), 1000);
    EXPECT_EQ(FileReadRest(file), "") << "at the end";

    // From 995 five bytes remain: the primitive can give 3, then 2, then nothing. The helper must
    // return the partial count and not wait for ten.
    ASSERT_EQ(FileCallbackTable.seek(file, 995, 0), 995);
    char tail[10] = {};
    EXPECT_EQ(FileReadFully(file, tail, 10), 5) << "the file ends";
    FileCallbackTable.close(file);
}

TEST_F(ShortMovesTest, FailuresAreReported)
{
    const std::string path = dir.filePath("failures.bin").toStdString();
    // The temporary stream is closed at the end of the statement, so the content is in the file
    // before the next open.
    std::ofstream(path) << "abc";
    FileHandle reader = FileCallbackTable.open(path, 0);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(FileWriteAll(reader, "xyz")) << "no write access";
    FileCallbackTable.close(reader);

    // A count of 0 has to end the write as a failure, or a loop over the remaining bytes would
    // never finish.
    FileCallbackTable.write = [](FileHandle, const void*, std::int32_t) { return 0; };
    FileHandle full = FileCallbackTable.create(path);
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(FileWriteAll(full, "xyz")) << "a write that writes nothing";

    // With no size to go by, FileReadRest returns empty text, the same as at the end of a file.
    // Only FileBytesLeft tells the two apart, by its -1.
    FileCallbackTable.seek = [](FileHandle, std::int32_t, std::int32_t) { return -1; };
    EXPECT_EQ(FileBytesLeft(full), -1);
    EXPECT_EQ(FileReadRest(full), "") << "size unknown";
    FileCallbackTable.close(full);
}

TEST(TKxFileTest, FileExistsResolvesAgainstTheCurrentFolder)
{
    QTemporaryDir dir;
    std::ofstream(dir.filePath("KxAutoUpSoft.exe").toStdString()) << "x";
    // The current folder belongs to the whole process, so it is remembered here and set back at
    // the end.
    const QString before = QDir::currentPath();

    EXPECT_TRUE(TKxFile::FileExists(dir.filePath("KxAutoUpSoft.exe").toStdString()));
    EXPECT_FALSE(TKxFile::FileExists(dir.filePath("missing.exe").toStdString()));
    EXPECT_FALSE(TKxFile::FileExists(dir.path().toStdString())) << "a folder";

    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_TRUE(TKxFile::FileExists("KxAutoUpSoft.exe"));
    // The same relative name must now miss, which shows that the lookup follows the folder current
    // at the time of the call.
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    EXPECT_FALSE(TKxFile::FileExists("KxAutoUpSoft.exe"));
    QDir::setCurrent(before);
}

} // namespace
