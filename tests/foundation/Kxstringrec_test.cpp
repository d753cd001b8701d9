// Text records through the file table: layout, round trips and damaged input.

#include "foundation/Kxcodepage.h"
#include "foundation/Kxfilecb.h"
#include "foundation/Kxstring.h"
#include "foundation/Kxstringrec.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

using namespace praxel;

namespace {

class StringRecTest : public testing::Test {
protected:
    // The record functions reach files through the global FileCallbackTable, so it has to be
    // filled before a test opens anything.
    void SetUp() override { InstallFileCallbacks(); }

    std::string PathOf(const char* name) const { return dir.filePath(name).toStdString(); }

    // The temporary stream closes at the end of its statement, so the file is complete before the
    // path is returned. A later call replaces the same records.bin.
    std::string WriteBytes(const std::string& bytes) const
    {
        const std::string path = PathOf("records.bin");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string ReadBytes(const std::string& path)
    {
        std::ifstream stream(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    // Moving by 0 from origin 1, the current position, changes nothing and returns the offset.
    static std::int32_t Position(FileHandle file) { return FileCallbackTable.seek(file, 0, 1); }

    QTemporaryDir dir;
};

// Low byte first, whatever the byte order of the machine. The unsigned copy keeps the shifts well
// defined for negative numbers: -1 gives four FF bytes.
std::string Int32Bytes(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
            static_cast<char>(bits >> 24)};
}

TEST_F(StringRecTest, WideRecordLayout)
{
    // The length counts UTF-16 units without the terminator, then come the units, low byte first,
    // and a zero unit. So "abc" takes 4 + 3 * 2 + 2 = 12 bytes, while an empty text is its length
    // alone, with no terminator.
    const struct {
        QString text;
        std::string bytes;
    } cases[] = {
        {"", Int32Bytes(0)},
        {"abc", Int32Bytes(3) + std::string("a\0b\0c\0\0\0", 8)},
        {QString::fromUtf8("中"), Int32Bytes(1) + std::string("\x2d\x4e\0\0", 4)},
    };
    for (const auto& c : cases) {
        const std::string path = PathOf("layout.bin");
        FileHandle file = FileCallbackTable.create(path);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(WriteStringRec(file, c.text));
        FileCallbackTable.close(file);
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.text.toStdString();
    }
}

TEST_F(StringRecTest, RecordsReadBackInSequence)
{
    // The emoji takes two UTF-16 units, so a length counted in characters would leave the next
    // read out of step. The empty text at the front checks that a record of 4 bytes is passed over
    // correctly.
    const QString texts[] = {"", "abc", QString::fromUtf8("标书文档 😀"), QString(300, QChar('x')), "last"};
    const std::string path = PathOf("sequence.bin");
    FileHandle file = FileCallbackTable.create(path);
    ASSERT_NE(file, nullptr);
    for (const QString& text : texts)
        ASSERT_TRUE(WriteStringRec(file, text));
    FileCallbackTable.close(file);

    file = FileCallbackTable.open(path, kOpenReadDenyWrite);
    ASSERT_NE(file, nullptr);
    for (const QString& text : texts) {
        bool ok = false;
        EXPECT_EQ(ReadStringRec(file, &ok), text);
        EXPECT_TRUE(ok);
    }
    // Starts as true, so the check below shows that the reader itself clears it.
    bool ok = true;
    EXPECT_EQ(ReadStringRec(file, &ok), "");
    EXPECT_FALSE(ok) << "no record left";
    FileCallbackTable.close(file);
}

TEST_F(StringRecTest, EmbeddedZeroUnitEndsTheTextButNotTheRecord)
{
    const std::string path = WriteBytes(Int32Bytes(5) + std::string("a\0b\0\0\0c\0d\0\0\0", 12) +
                                        Int32Bytes(1) + std::string("z\0\0\0", 4));
    FileHandle file = FileCallbackTable.open(path, kOpenReadDenyWrite);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadStringRec(file), "ab");
    // The length 5 decides how far the reader moves: 4 + (5 + 1) * 2 = 16, although the text ends
    // after two units. Stopping at the zero unit would make the next record start in the middle of
    // this one.
    EXPECT_EQ(Position(file), 16);
    EXPECT_EQ(ReadStringRec(file), "z");
    FileCallbackTable.close(file);
}

TEST_F(StringRecTest, DamagedWideRecordsReadEmptyAndStopAtTheEnd)
{
    // For a length of 0x7FFFFFFF, (L + 1) * 2 is 2^32, which wraps to 0 in 32 bits and would look
    // like a record that fits.
    const std::string cases[] = {
        std::string("\3\0", 2),                           // length cut off
        Int32Bytes(-1) + "abcdef",                        // negative length
        Int32Bytes(1000) + "abcdef",                      // longer than the file
        Int32Bytes(0x7FFFFFFF) + "abcdef",                // (L + 1) * 2 overflows 32 bits
        Int32Bytes(3) + std::string("a\0b\0", 4),         // text cut off
        Int32Bytes(3) + std::string("a\0b\0c\0", 6),      // terminator cut off
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        FileHandle file = FileCallbackTable.open(WriteBytes(bytes), kOpenReadDenyWrite);
        ASSERT_NE(file, nullptr);
        bool ok = true;
        EXPECT_EQ(ReadStringRec(file, &ok), "");
        EXPECT_FALSE(ok);
        // After damage the position is the end of the file, so a later read cannot take leftover
        // bytes for a new record.
        EXPECT_EQ(Position(file), static_cast<std::int32_t>(bytes.size()));
        FileCallbackTable.close(file);
    }
}

TEST_F(StringRecTest, NarrowRecords)
{
    const std::string gbk = "\xd6\xd0\xce\xc4"; // 中文 in the legacy code page
    // The narrow length counts bytes, with no terminator. The records start at 0, 4, 12 and 19,
    // and the file ends at 26, after the xyz behind the negative length.
    const std::string path = WriteBytes(Int32Bytes(0) + Int32Bytes(4) + gbk + Int32Bytes(3) +
                                        std::string("a\0b", 3) + Int32Bytes(-5) + "xyz");
    FileHandle file = FileCallbackTable.open(path, kOpenReadDenyWrite);
    ASSERT_NE(file, nullptr);
    bool ok = false;
    EXPECT_EQ(ReadStdString(file, &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Position(file), 4) << "an empty narrow record is its length alone";
    const std::string chinese = ReadStdString(file, &ok);
    EXPECT_EQ(chinese, gbk);
    EXPECT_EQ(StringToWString(chinese), QString::fromUtf8("中文"));
    // A zero byte is kept as part of a narrow text, whereas in a wide record a zero unit ends the
    // text.
    EXPECT_EQ(ReadStdString(file, &ok), std::string("a\0b", 3)) << "exactly N bytes";
    EXPECT_EQ(ReadStdString(file, &ok), "");
    EXPECT_FALSE(ok) << "negative length";
    EXPECT_EQ(Position(file), static_cast<std::int32_t>(ReadBytes(path).size()));
    FileCallbackTable.close(file);

    for (const std::string& bytes : {std::string("\1", 1), Int32Bytes(100) + "abc"}) {
        FileHandle damaged = FileCallbackTable.open(WriteBytes(bytes), kOpenReadDenyWrite);
        ASSERT_NE(damaged, nullptr);
        EXPECT_EQ(ReadStdString(damaged, &ok), "");
        EXPECT_FALSE(ok);
        FileCallbackTable.close(damaged);
    }
}

TEST_F(StringRecTest, FailedWriteIsReported)
{
    const std::string path = WriteBytes("");
    FileHandle reader = FileCallbackTable.open(path, kOpenReadDenyWrite);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(WriteStringRec(reader, "abc"));
    // Even an empty text has to write its length, so it fails on a file opened for reading as
    // well.
    EXPECT_FALSE(WriteStringRec(reader, ""));
    FileCallbackTable.close(reader);

    // A write that falls short after the length, as on a full disk.
    const FileCallbackSet saved = FileCallbackTable;
    // A static needs no capture, so the lambda can stand in as a plain function. It is reset
    // because it would keep its count if the test ran again in the same process.
    static int writes = 0;
    writes = 0;
    // The first write, the length, really happens. Later ones store nothing and report one byte
    // too few, so the writer has to compare the count returned with the count asked for.
    FileCallbackTable.write = [](FileHandle handle, const void* buffer, std::int32_t count) {
        return ++writes == 1 ? HandleFileWrite(handle, buffer, count) : count - 1;
    };
    FileHandle file = FileCallbackTable.create(path);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(WriteStringRec(file, "abc"));
    FileCallbackTable.close(file);
    FileCallbackTable = saved;
}

} // namespace
