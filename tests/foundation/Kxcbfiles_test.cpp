/*
 * Runs the file helpers on real files and links in a temporary folder and checks both what they
 * return and what is left on disk. The FilesTest fixture supplies that folder; TempFilesTest
 * builds on it and points TMPDIR there, so that helpers which choose their own location stay
 * inside it as well. Time zone, home folder and current folder belong to the whole process, so
 * tests that change them do so for a limited stretch. Much of the checking concerns what must
 * survive: link targets, old destinations and folders in use.
 */
#include "foundation/Kxcbfiles.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace praxel;

namespace {

// Checks the number of bytes written as well as the opening, so a short write is reported here. A
// failed ASSERT leaves only this helper, and the test continues.
void WriteFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(content), content.size());
}

// A file that cannot be read gives a marker text, so it is not confused with an empty file.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// lstat looks at the name itself and does not follow links. A link whose target is gone therefore
// counts as existing, where QFile::exists would say no.
bool Exists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Joins as plain text and keeps a trailing slash in the name, which several tests need in
    // order to pass folders in that form.
    QString Path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(FilesTest, DateNumberUsesLocalDateOfLastWrite)
{
    // 00:30 on New Year's Day in Shanghai is still 31 December in UTC.
    ScopedEnv tz("TZ", "Asia/Shanghai");
    const QString file = Path(QStringLiteral("a.txt"));
    WriteFile(file, "x");
    // Has to come after the zone is set, since QDateTime reads these numbers as local time.
    const QDateTime local(QDate(2024, 1, 1), QTime(0, 30));
    // utimensat takes the access time first and the write time second; both are set to the same
    // moment.
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = local.toSecsSinceEpoch();
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    // Makes sure that the chosen moment really falls on different days in the two zones. If the
    // zone had not taken effect, the test would prove nothing.
    ASSERT_EQ(QDateTime::fromSecsSinceEpoch(local.toSecsSinceEpoch(), Qt::UTC).date(),
        QDate(2023, 12, 31));

    // The number is year, month and day side by side: 2024 * 10000 + 1 * 100 + 1. A UTC date would
    // give 20231231.
    EXPECT_EQ(GetFileDateNumber(file), 20240101);
    double creation = 0, access = 0, write = 0;
    ASSERT_TRUE(GetFileTimes(file, creation, access, write));
    std::uint16_t y, m, d, hh, mm, ss, ms;
    DecodeDateTimeParts(write, y, m, d, hh, mm, ss, ms);
    EXPECT_EQ(QDate(y, m, d), QDate(2024, 1, 1));
    EXPECT_EQ(QTime(hh, mm, ss, ms), QTime(0, 30));
    DecodeDateTimeParts(access, y, m, d, hh, mm, ss, ms);
    EXPECT_EQ(QDate(y, m, d), QDate(2024, 1, 1));
}

TEST_F(FilesTest, MissingFileHasNoTimes)
{
    // Three different values show that a failed call leaves each output as it was; zeros could
    // hide an overwrite.
    double creation = 7, access = 8, write = 9;
    EXPECT_FALSE(GetFileTimes(Path(QStringLiteral("none")), creation, access, write));
    EXPECT_EQ(creation, 7);
    EXPECT_EQ(access, 8);
    EXPECT_EQ(write, 9);
    EXPECT_EQ(GetFileDateNumber(Path(QStringLiteral("none"))), -1);
}

TEST(DecodeDateTimeParts, SplitsDayCountAndFraction)
{
    struct Case {
        double value;
        QDate date;
        QTime time;
    };
    // Day 0 is 30 December 1899, and the fraction is the part of a day gone by: 0.75 is 18:00, and
    // 1.5 / 86400 adds a second and a half. Just under 1.0 the time rounds to a full day and must
    // carry into the date instead of showing 24:00. Below zero the fraction still counts forward:
    // -1.25 is day -1 at 06:00, not day -2 at 18:00.
    const Case cases[] = {
        { 0.0, QDate(1899, 12, 30), QTime(0, 0) },
        { 45292.5, QDate(2024, 1, 1), QTime(12, 0) },
        { 45292.75 + 1.5 / 86400, QDate(2024, 1, 1), QTime(18, 0, 1, 500) },
        { 1.0 - 1e-12, QDate(1899, 12, 31), QTime(0, 0) }, // rounds into the next day
        { -1.25, QDate(1899, 12, 29), QTime(6, 0) },
    };
    for (const Case& c : cases) {
        std::uint16_t y, m, d, hh, mm, ss, ms;
        DecodeDateTimeParts(c.value, y, m, d, hh, mm, ss, ms);
        EXPECT_EQ(QDate(y, m, d), c.date) << c.value;
        EXPECT_EQ(QTime(hh, mm, ss, ms), c.time) << c.value;
    }
}

TEST_F(FilesTest, WalkListsAndDeletesByMode)
{
    const QString f = Path(QStringLiteral("F/"));
    ASSERT_TRUE(QDir().mkpath(f + QStringLiteral("S")));
    WriteFile(f + QStringLiteral("S/inner.doc"), "1");
    WriteFile(f + QStringLiteral("top.doc"), "2");

    QStringList files, folders;
    WalkDirectory(f, WalkListOnly, files, folders);
    // Sorted because the order in which a folder is read is not fixed.
    files.sort();
    EXPECT_EQ(
        files, QStringList({ f + QStringLiteral("S/inner.doc"), f + QStringLiteral("top.doc") }));
    // Folders are listed with a trailing slash, and the starting folder is not among them.
    EXPECT_EQ(folders, QStringList({ f + QStringLiteral("S/") }));
    EXPECT_TRUE(Exists(f + QStringLiteral("S/inner.doc")));

    files.clear();
    folders.clear();
    // This mode still lists what it removes: both files are reported and gone, while the folder S
    // stays.
    WalkDirectory(f, WalkDeleteFiles, files, folders);
    EXPECT_EQ(files.size(), 2);
    EXPECT_FALSE(Exists(f + QStringLiteral("S/inner.doc")));
    EXPECT_FALSE(Exists(f + QStringLiteral("top.doc")));
    EXPECT_TRUE(Exists(f + QStringLiteral("S")));

    WriteFile(f + QStringLiteral("S/again.doc"), "3");
    // Here the starting folder itself goes too, not only its content.
    WalkDirectory(f, WalkDeleteAll, files, folders);
    EXPECT_FALSE(Exists(Path(QStringLiteral("F"))));

    files.clear();
    folders.clear();
    // An empty path must not be taken for the current folder, and a folder that does not exist
    // simply yields nothing.
    for (const QString& nothing : { Path(QStringLiteral("missing/")), QString() }) {
        WalkDirectory(nothing, WalkListOnly, files, folders);
        EXPECT_TRUE(files.isEmpty()) << nothing.toStdString();
        EXPECT_TRUE(folders.isEmpty()) << nothing.toStdString();
    }
}

TEST_F(FilesTest, DeleteTreeRemovesLinksNotTheirTargets)
{
    const QString outside = Path(QStringLiteral("outside/"));
    ASSERT_TRUE(QDir().mkpath(outside));
    WriteFile(outside + QStringLiteral("keep.doc"), "keep");
    const QString work = Path(QStringLiteral("work/"));
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(outside, work + QStringLiteral("sub/to-folder")));
    ASSERT_TRUE(
        QFile::link(outside + QStringLiteral("keep.doc"), work + QStringLiteral("to-file")));

    QStringList files, folders;
    WalkDirectory(work, WalkListOnly, files, folders);
    files.sort();
    // The link to a folder is listed as a file, without a slash, and keep.doc behind it does not
    // appear: the walk does not step through links.
    EXPECT_EQ(files,
        QStringList({ work + QStringLiteral("sub/to-folder"), work + QStringLiteral("to-file") }));
    EXPECT_EQ(folders, QStringList({ work + QStringLiteral("sub/") }));

    DeleteDirectoryTree(work);
    EXPECT_FALSE(Exists(Path(QStringLiteral("work"))));
    EXPECT_EQ(ReadFile(outside + QStringLiteral("keep.doc")), "keep");

    // A tree given by a link to a folder: only the link goes.
    ASSERT_TRUE(QFile::link(outside, Path(QStringLiteral("alias"))));
    // In path lookup a trailing slash leads through the link to the folder behind it, so the slash
    // must not decide what gets deleted.
    DeleteDirectoryTree(Path(QStringLiteral("alias/")));
    EXPECT_FALSE(Exists(Path(QStringLiteral("alias"))));
    EXPECT_EQ(ReadFile(outside + QStringLiteral("keep.doc")), "keep");
}

TEST_F(FilesTest, DeleteDirectoryTreeRefusesRootAndHome)
{
    const QString home = Path(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/sub")));
    WriteFile(home + QStringLiteral("/keep.doc"), "keep");
    const QByteArray oldHome = qgetenv("HOME");
    // Home is a folder inside the temporary one, so a refusal that failed would destroy only test
    // data.
    qputenv("HOME", home.toUtf8());

    // The same two places in several spellings. The last one reaches home only after ".." is
    // resolved, so comparing the text as given would not be enough.
    for (const QString& folder : { QString(), QStringLiteral("/"), QStringLiteral("//"), home, home + QStringLiteral("/"),
             home + QStringLiteral("/sub/..") }) {
        QString error;
        EXPECT_FALSE(DeleteDirectoryTree(folder, &error)) << folder.toStdString();
        EXPECT_FALSE(error.isEmpty()) << folder.toStdString();
    }
    EXPECT_EQ(ReadFile(home + QStringLiteral("/keep.doc")), "keep");

    QString error;
    // A folder below home is allowed. This also shows that the refusals above concern home itself
    // and not all that lies in it.
    EXPECT_TRUE(DeleteDirectoryTree(home + QStringLiteral("/sub/"), &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(Exists(home + QStringLiteral("/sub")));
    qputenv("HOME", oldHome);
}

TEST_F(FilesTest, CopyReplacesDestinationOnlyWhenComplete)
{
    const QString source = Path(QStringLiteral("src.bin"));
    const QString destination = Path(QStringLiteral("dst.bin"));
    // Since 7 is odd, the pattern runs through all 256 byte values, so a copy that treats the data
    // as text or stops at a zero would differ.
    QByteArray content(200000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    WriteFile(source, content);
    WriteFile(destination, "old");

    EXPECT_TRUE(CopyFileByStream(source, destination));
    EXPECT_EQ(ReadFile(destination), content);

    WriteFile(destination, "old");
    // With a source that cannot be read, the old destination must survive, so it may not be
    // emptied before the copy is ready.
    EXPECT_FALSE(CopyFileByStream(Path(QStringLiteral("none")), destination));
    EXPECT_EQ(ReadFile(destination), "old");
    EXPECT_FALSE(CopyFileByStream(source, Path(QStringLiteral("no/such/folder/x"))));
    EXPECT_FALSE(CopyFileByStream(dir_.path(), destination)); // a folder cannot be read as a file
    EXPECT_EQ(ReadFile(destination), "old");
    // Only the two known files may be left; a partial copy under another name would show up here.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files),
        QStringList({ QStringLiteral("dst.bin"), QStringLiteral("src.bin") }));
}

TEST_F(FilesTest, UniqueNameTakesFirstFreeCounter)
{
    WriteFile(Path(QStringLiteral("bsMarco1.ini")), "");
    WriteFile(Path(QStringLiteral("bsMarco2.ini")), "");
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("nowhere")), Path(QStringLiteral("notes1"))));
    struct Case {
        QString given;
        QString expected;
        int n;
    };
    // The counter starts at 1 even if the plain name is free, so fresh.ini becomes fresh1.ini. It
    // goes before the extension, and a dot in a folder's name does not count as one: sub.d/file
    // becomes sub.d/file1.
    const Case cases[] = {
        { Path(QStringLiteral("bsMarco.ini")), Path(QStringLiteral("bsMarco3.ini")), 3 },
        { Path(QStringLiteral("fresh.ini")), Path(QStringLiteral("fresh1.ini")), 1 },
        // A dangling link holds its name too.
        { Path(QStringLiteral("notes")), Path(QStringLiteral("notes2")), 2 },
        { Path(QStringLiteral("sub.d/file")), Path(QStringLiteral("sub.d/file1")), 1 },
    };
    for (const Case& c : cases) {
        QString path = c.given;
        // The path is replaced in place, and the counter used is returned.
        EXPECT_EQ(MakeUniqueFileName(path), c.n) << c.given.toStdString();
        EXPECT_EQ(path, c.expected);
    }

    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    QString relative = QStringLiteral("bsMarco.ini");
    EXPECT_EQ(MakeUniqueFileName(relative), 3);
    // A relative name comes back absolute. The expectation uses currentPath because that may spell
    // the temporary folder differently if a link is involved.
    EXPECT_EQ(relative, QDir::currentPath() + QStringLiteral("/bsMarco3.ini"));
    QDir::setCurrent(old);
}

TEST_F(FilesTest, VersionTextOnlyForProgramFiles)
{
    QString text = QStringLiteral("unchanged");
    WriteFile(Path(QStringLiteral("plain.txt")), "hello");
    GetFileVersionString(Path(QStringLiteral("plain.txt")), text);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    GetFileVersionString(Path(QStringLiteral("missing")), text);
    EXPECT_EQ(text, QStringLiteral("unchanged"));

    // On Linux this link leads to the running test program, an executable that is sure to exist.
    // Its version text is the date of its last change.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    GetFileVersionString(program, text);
    EXPECT_EQ(text, QFileInfo(program).lastModified().toString(QStringLiteral("yyyy.MM.dd")));
}

class TempFilesTest : public FilesTest {
protected:
    void SetUp() override
    {
        // The override replaces the base version, so the check of the folder has to be called
        // explicitly before its path is used.
        FilesTest::SetUp();
        tmp_ = std::make_unique<ScopedEnv>("TMPDIR", QFile::encodeName(dir_.path()));
    }
    // Members of the derived class are destroyed before those of the base, so this object goes
    // before the folder that TMPDIR names.
    std::unique_ptr<ScopedEnv> tmp_;
};

TEST_F(TempFilesTest, StampedFolderIsNamedByTimeAndPrivate)
{
    EXPECT_EQ(GetTempDirectory(), dir_.path() + QLatin1Char('/'));
    const std::optional<QString> work = MakeStampedTempDir(QStringLiteral("~BakTmp"));
    ASSERT_TRUE(work.has_value());
    EXPECT_TRUE(work->startsWith(dir_.path() + QStringLiteral("/~BakTmp")));
    // Skips the slash and the seven characters of the prefix, 8 in all. What is left is the time
    // down to the millisecond and a closing slash.
    const QString stamp = work->mid(dir_.path().size() + 8);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d{3}/$"))
            .match(stamp)
            .hasMatch())
        << stamp.toStdString();
    EXPECT_TRUE(QFileInfo(*work).isDir());
    // In Qt's flags the hex digits of 0x0077 cover group and others, so nobody but the owner may
    // have any right.
    EXPECT_EQ(QFileInfo(*work).permissions() & 0x0077, 0);
}

TEST_F(TempFilesTest, StampedFolderIsNeverShared)
{
    // Two calls in one millisecond: an empty folder is made afresh, a folder
    // that holds something is refused, never handed out again.
    bool sawReuse = false, sawRefusal = false;
    // Whether two calls fall in the same millisecond is a matter of luck, so the loop tries until
    // both outcomes have been seen. The bound keeps it from running forever.
    for (int attempt = 0; attempt < 100000 && !(sawReuse && sawRefusal); ++attempt) {
        const std::optional<QString> first = MakeStampedTempDir(QStringLiteral("~InPutTmp"));
        ASSERT_TRUE(first.has_value());
        if (!sawReuse) {
            const std::optional<QString> second = MakeStampedTempDir(QStringLiteral("~InPutTmp"));
            // While the first folder is empty, the second call must succeed either way: the same
            // name is made anew, or a later stamp gives another.
            ASSERT_TRUE(second.has_value());
            sawReuse = *second == *first;
        } else {
            WriteFile(*first + QStringLiteral("busy"), "x");
            const std::optional<QString> second = MakeStampedTempDir(QStringLiteral("~InPutTmp"));
            // Once the folder holds a file, the call may give a different name or nothing, but not
            // this folder.
            ASSERT_TRUE(!second || *second != *first);
            sawRefusal = !second;
            EXPECT_TRUE(Exists(*first + QStringLiteral("busy")));
        }
        // Clears the way for the next attempt, including the file that made the folder busy.
        DeleteDirectoryTree(*first);
    }
    EXPECT_TRUE(sawReuse);
    EXPECT_TRUE(sawRefusal);
}

TEST_F(TempFilesTest, TempFileIsCreatedExclusively)
{
    const std::optional<QString> a
        = MakeTempFileWithExt(QStringLiteral("style"), QStringLiteral(".docx"));
    const std::optional<QString> b
        = MakeTempFileWithExt(QStringLiteral("style"), QStringLiteral(".docx"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    for (const QString& p : { *a, *b }) {
        const QFileInfo info(p);
        EXPECT_EQ(info.path(), dir_.path());
        // Only the first three letters of the given prefix are sure to be in the name, so "style"
        // is checked as "sty".
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("sty")));
        EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".docx")));
        EXPECT_TRUE(info.isFile());
        // The file exists and is empty, which reserves the name for the caller.
        EXPECT_EQ(info.size(), 0);
    }
    const std::optional<QString> bare = MakeTempFileWithExt(QString(), QString());
    ASSERT_TRUE(bare.has_value());
    EXPECT_TRUE(QFileInfo(*bare).isFile());

    // Without a usable temporary folder there is no file and no path.
    ScopedEnv gone("TMPDIR", QFile::encodeName(dir_.path() + QStringLiteral("/missing")));
    // TMPDIR now names a folder that does not exist. Both helpers must return nothing, and neither
    // may fall back to another place.
    EXPECT_FALSE(MakeTempFileWithExt(QStringLiteral("sty"), QStringLiteral(".docx")).has_value());
    EXPECT_FALSE(MakeStampedTempDir(QStringLiteral("~BakTmp")).has_value());
}
