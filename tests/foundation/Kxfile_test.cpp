// Default stream primitives and TKxFile.

#include "foundation/Kxfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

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
    EXPECT_EQ(StreamFileRead(file, buffer, 8), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(StreamFileSeek(file, 0, 2), 5);
    EXPECT_EQ(StreamFileSeek(file, 1, 0), 1);
    EXPECT_EQ(StreamFileRead(file, buffer, 2), 2);
    EXPECT_EQ(StreamFileSeek(file, 0, 1), 3);
    StreamFileClose(file);

    EXPECT_EQ(StreamFileOpen(path, 3), nullptr);
    EXPECT_EQ(StreamFileOpen(dir.filePath("missing").toStdString(), 0x20), nullptr);
}

TEST(TKxFileTest, FileExistsResolvesAgainstTheCurrentFolder)
{
    QTemporaryDir dir;
    std::ofstream(dir.filePath("KxAutoUpSoft.exe").toStdString()) << "x";
    const QString before = QDir::currentPath();

    EXPECT_TRUE(TKxFile::FileExists(dir.filePath("KxAutoUpSoft.exe").toStdString()));
    EXPECT_FALSE(TKxFile::FileExists(dir.filePath("missing.exe").toStdString()));
    EXPECT_FALSE(TKxFile::FileExists(dir.path().toStdString())) << "a folder";

    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_TRUE(TKxFile::FileExists("KxAutoUpSoft.exe"));
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    EXPECT_FALSE(TKxFile::FileExists("KxAutoUpSoft.exe"));
    QDir::setCurrent(before);
}

} // namespace
