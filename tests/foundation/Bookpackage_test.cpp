/*
 * Checks the unpacking of a record package: a run of records, each a little-endian 32-bit name
 * length, the name, a 32-bit data length and the data. Tests take a fixture of four records, or
 * build bytes with Int32 and WritePackage, unpack into Out() and compare the folder with what
 * should be there. They cover record counts, the first two records, existing files and links, and
 * packages cut short or damaged, where whole records before the fault must remain.
 */
#include "foundation/Bookpackage.h"

#include "foundation/Kxfilecb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

using namespace praxel;

namespace {

// The fixture holds four records: book.ls "TREE", book.mdb (empty),
// ..\标书3.doc in GBK "DOC3", and C:\tmp\sub/x.doc "X".
const QString kFixture = QStringLiteral(PRAXEL_FIXTURES "/four-records.qnrx");

struct Record {
    QString name;
    QByteArray data;
};

// In package order, which ExpectFirstRecords relies on. The names are those expected on disk, with
// the folder parts of the stored names dropped.
const QList<Record> kFixtureRecords = {
    { QStringLiteral("book.ls"), "TREE" },
    { QStringLiteral("book.mdb"), "" },
    { QStringLiteral("标书3.doc"), "DOC3" },
    { QStringLiteral("x.doc"), "X" },
};

QByteArray Int32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Returns a marker rather than empty bytes on failure. book.mdb is rightly empty, so a missing
// file would otherwise pass for it.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

class RecordPackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallFileCallbacks();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(Out()));
    }
    // Ends in a slash, so a file name can be appended directly.
    QString Out() const { return dir_.path() + QStringLiteral("/out/"); }
    // Uses EXPECT because ASSERT works only in functions that return void. Each call overwrites
    // the same package file, and the file is closed on return, so the bytes are on disk before
    // unpacking.
    QString WritePackage(const QByteArray& bytes) const
    {
        const QString path = dir_.path() + QStringLiteral("/package.qnrx");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // Includes folders and hidden entries, so a stray subfolder or dot file also fails the
    // comparison.
    QStringList Written() const
    {
        QStringList names
            = QDir(Out()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    // Checks that exactly the first n records of the fixture are in Out().
    void ExpectFirstRecords(int n) const
    {
        QStringList expected;
        for (int i = 0; i < n; ++i) {
            expected.append(kFixtureRecords[i].name);
            EXPECT_EQ(ReadFile(Out() + kFixtureRecords[i].name), kFixtureRecords[i].data);
        }
        // Both lists are sorted the same way, so the order of the records does not matter here.
        expected.sort();
        EXPECT_EQ(Written(), expected);
    }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(RecordPackageTest, WritesRecordsUpToCount)
{
    // -1 asks for all records, and 9 is more than the package has; both must give four files and
    // still succeed.
    for (int count : { -1, 2, 3, 4, 9 }) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(QDir(Out()).removeRecursively() && QDir().mkpath(Out()));
        EXPECT_TRUE(UnpackFiles(kFixture, Out(), count));
        ExpectFirstRecords(count == -1 ? 4 : std::min(count, 4));
    }
    // Nothing went beside the target folder through the ".." of a name.
    EXPECT_FALSE(QFile::exists(dir_.path() + QStringLiteral("/标书3.doc")));
}

TEST_F(RecordPackageTest, HeadGivesTreeAndDatabase)
{
    // Starts with a text no path would equal, so the checks below prove that both were set.
    QString tree = QStringLiteral("unset"), database = QStringLiteral("unset");
    ASSERT_TRUE(UnpackLibraryHead(kFixture, Out(), tree, database));
    EXPECT_EQ(tree, Out() + QStringLiteral("book.ls"));
    EXPECT_EQ(database, Out() + QStringLiteral("book.mdb"));
    ExpectFirstRecords(2);

    EXPECT_FALSE(
        UnpackLibraryHead(dir_.path() + QStringLiteral("/none.qnrx"), Out(), tree, database));
    EXPECT_FALSE(UnpackFiles(dir_.path() + QStringLiteral("/none.qnrx"), Out(), -1));
}

// A link in the target folder must be replaced by a real file, not written through, and an
// existing longer file must not leave its tail behind the new content "X".
TEST_F(RecordPackageTest, ReplacesFilesButNotWhatLinksPointTo)
{
    const QString outside = dir_.path() + QStringLiteral("/outside.ls");
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("outside");
    f.close();
    ASSERT_TRUE(QFile::link(outside, Out() + QStringLiteral("book.ls")));
    QFile old(Out() + QStringLiteral("x.doc"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and longer content");
    old.close();

    EXPECT_TRUE(UnpackFiles(kFixture, Out(), -1));
    ExpectFirstRecords(4);
    EXPECT_FALSE(QFileInfo(Out() + QStringLiteral("book.ls")).isSymLink());
    EXPECT_EQ(ReadFile(outside), "outside");
}

TEST_F(RecordPackageTest, TruncatedPackageKeepsOnlyWholeRecords)
{
    const QByteArray whole = ReadFile(kFixture);
    ASSERT_EQ(whole.size(), 84);
    // Where each record ends: 19, 35, 59 and 84 bytes.
    const QList<int> ends = { 19, 35, 59, 84 };
    // The ends follow from the record layout: 4 + 7 + 4 + 4 = 19 for book.ls with TREE, then 4 + 8
    // + 4 + 0 = 16 more gives 35 for the empty book.mdb. Every shorter length of the package is
    // tried, from 0 to 83 bytes.
    for (int cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(QDir(Out()).removeRecursively() && QDir().mkpath(Out()));
        const QString package = WritePackage(whole.left(cut));
        int complete = 0;
        // Counts the records that fit whole: a cut at 40 passes 19 and 35 and gives 2. The loop
        // stops in time because cut stays below the last end, 84.
        while (ends[complete] <= cut)
            ++complete;
        // A cut between two records looks like a shorter but complete package, and no bytes at all
        // like one without records, so both succeed.
        const bool atBoundary = cut == 0 || ends.contains(cut);
        EXPECT_EQ(UnpackFiles(package, Out(), -1), atBoundary);
        ExpectFirstRecords(complete);

        ASSERT_TRUE(QDir(Out()).removeRecursively() && QDir().mkpath(Out()));
        QString tree, database;
        // The head needs the first two records only, so damage after byte 35 does not matter to
        // it.
        EXPECT_EQ(UnpackLibraryHead(package, Out(), tree, database), cut >= 35);
        ExpectFirstRecords(std::min(complete, 2));
    }
}

TEST_F(RecordPackageTest, DamagedRecordsAreRefused)
{
    // A whole record of 14 bytes ahead of each damage. It shows that unpacking began and that the
    // refusal comes from what follows.
    const QByteArray good = Int32(5) + "a.doc" + Int32(1) + "A";
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The huge lengths are close to the largest 32-bit value, so a position added to them in 32
    // bits would overflow. The name cases leave no usable file name once folder parts are dropped.
    const Case cases[] = {
        { "negative name length", good + Int32(-1) + "b.doc" + Int32(0) },
        { "name longer than the package", good + Int32(0x7fffffff) + "b.doc" },
        { "negative data length", good + Int32(5) + "b.doc" + Int32(-4) + "BBBB" },
        { "data longer than the package", good + Int32(5) + "b.doc" + Int32(0x7ffffff0) + "BBBB" },
        { "empty name", good + Int32(0) + Int32(1) + "B" },
        { "name is ..", good + Int32(4) + "x\\.." + Int32(1) + "B" },
        { "name ends in a separator", good + Int32(4) + "sub/" + Int32(1) + "B" },
        { "name is a drive", good + Int32(2) + "C:" + Int32(1) + "B" },
        { "length cut short", good + QByteArray("\x05\x00", 2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(Out()).removeRecursively() && QDir().mkpath(Out()));
        EXPECT_FALSE(UnpackFiles(WritePackage(c.bytes), Out(), -1));
        // The good record before the damage stays; nothing else is written.
        EXPECT_EQ(Written(), QStringList({ QStringLiteral("a.doc") }));
    }
}
