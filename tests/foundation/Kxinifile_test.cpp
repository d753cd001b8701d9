// INI files: lookup rules, encodings, rewriting and damaged input.

#include "foundation/Kxinifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace praxel;

namespace {

// Opened without the Text flag, so line ends come back as the bytes on disk and the tests can
// compare them exactly.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper and not the
// calling test. The QFile destructor flushes and closes, so the content is on disk when the call
// returns.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class IniFileTest : public testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(name); }
    // Copies the fixture into the temporary folder, so a test can rewrite it without touching the
    // source tree. The macro is joined to "/" at compile time, so it has to be a string literal.
    QString Fixture(const char* name)
    {
        const QString path = Path(name);
        QFile::copy(QStringLiteral(PRAXEL_FIXTURES "/") + name, path);
        return path;
    }
    // Each call overwrites the same test.ini, so a path obtained earlier then names the newer
    // content. Finish with one file before asking for the next.
    QString WithContent(const QByteArray& bytes)
    {
        const QString path = Path("test.ini");
        WriteBytes(path, bytes);
        return path;
    }

    // googletest builds a new fixture object for each test, so each starts with an empty folder,
    // which is removed along with its files at the end.
    QTemporaryDir dir;
};

TEST_F(IniFileTest, LegacyFileIsReadWithItsRules)
{
    const TKxIniFile ini(Fixture("legacy-gbk.ini"));
    EXPECT_EQ(ini.ReadString("managedbc", "FILENAME", "-1"), U("D:\\标书\\模板库.mdb"));
    EXPECT_EQ(ini.ReadString("BSMARCO", U("项目名称"), ""), U("某某工程"));
    EXPECT_EQ(ini.ReadString("bsMarco", "projectno", ""), "2024-17") << "blanks around are dropped";
    EXPECT_EQ(ini.ReadString("bsMarco", "Bidder", ""), U("某公司")) << "quotes are dropped";
    // The section is found whatever its case, but the keys come back in the file's own spelling
    // and order. The comment line between them is not listed.
    EXPECT_EQ(ini.ReadSection("bsmarco"), (QStringList{U("项目名称"), "ProjectNo", "Bidder"}));
    EXPECT_EQ(ini.ReadInteger("BookStyle", "BLMULU", 1), 5);
    EXPECT_EQ(ini.ReadInteger("BookStyle", "blYemei", 7), 7) << "not an integer";
    // The same stored 5 that reads as an integer above counts as true: a number other than zero is
    // true.
    EXPECT_TRUE(ini.ReadBool("BookStyle", "blMulu", false));
    EXPECT_EQ(ini.ReadString("BookStyle", "missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Missing", "FileName", "dflt"), "dflt");
    EXPECT_TRUE(ini.SectionExists("BOOKSTYLE"));
    EXPECT_FALSE(ini.SectionExists(U("招标人")));
    EXPECT_TRUE(ini.ValueExists("bookstyle", "BLYEMEI"));
    // The text of a comment line must not be found as a key, even when asked for exactly.
    EXPECT_FALSE(ini.ValueExists("bookstyle", U("; 招标人")));
}

TEST_F(IniFileTest, LegacyFileIsRewrittenAsUtf8KeepingCommentsAndOrder)
{
    const QString path = Fixture("legacy-gbk.ini");
    TKxIniFile ini(path);
    // Replaces the value in its line and leaves the names as the file spells them: the result
    // still says [ManageDbc] and FileName.
    ini.WriteString("MANAGEDBC", "filename", U("/home/标书/模板库.mdb"));
    ini.WriteInteger("bsmarco", "NewItem", -12);
    ini.DeleteKey("BSMARCO", "projectno");
    ini.WriteBool("BookStyle", "blYejiao", true);
    // Erasing a section that is not there changes nothing and must not disturb the other edits.
    ini.EraseSection("missing");
    ini.WriteString(U("新节"), "key", "value");
    ASSERT_TRUE(ini.UpdateFile()) << ini.ErrorString().toStdString();

    // Lines that were not edited keep their form, such as the quotes around the Bidder value.
    // NewItem goes below the last line with text in its section, before the blank line, while the
    // new section is put at the end with no blank line ahead of it.
    EXPECT_EQ(QString::fromUtf8(ReadBytes(path)), U("; 模板库设置\n"
                                                    "[ManageDbc]\n"
                                                    "FileName=/home/标书/模板库.mdb\n"
                                                    "\n"
                                                    "[bsMarco]\n"
                                                    "项目名称=某某工程\n"
                                                    "; 招标人\n"
                                                    "Bidder=\"某公司\"\n"
                                                    "NewItem=-12\n"
                                                    "\n"
                                                    "[BookStyle]\n"
                                                    "blMulu=5\n"
                                                    "blYemei=abc\n"
                                                    "blYejiao=1\n"
                                                    "[新节]\n"
                                                    "key=value\n"));
    // A second object reads the file from disk, so these checks cover what was saved and not what
    // the first object holds in memory.
    const TKxIniFile again(path);
    EXPECT_EQ(again.ReadString("bsMarco", "bidder", ""), U("某公司"));
    EXPECT_EQ(again.ReadInteger("bsMarco", "newitem", 0), -12);
}

TEST_F(IniFileTest, EncodingsAndLineEnds)
{
    // Each row spells the same value in another encoding or with other line ends. The UTF-16 row
    // gives its length, 24 bytes, because its zero bytes would otherwise end the C string early.
    const struct {
        QByteArray bytes;
        const char* name;
    } cases[] = {
        {"\xEF\xBB\xBF[S]\nName=\xe6\xa0\x87\xe4\xb9\xa6", "utf-8 with byte order mark"},
        {"[S]\rName=\xe6\xa0\x87\xe4\xb9\xa6\r", "utf-8, CR line ends"},
        {"[S]\r\nName=\xb1\xea\xca\xe9\r\n", "legacy code page"},
        {QByteArray("\xFF\xFE[\0S\0]\0\n\0N\0a\0m\0e\0=\0\x07\x68\x66\x4e", 24), "utf-16"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKxIniFile(WithContent(c.bytes)).ReadString("s", "name", ""), U("标书")) << c.name;
}

// Byte order marks are marks however many there are, at the start of the file or of a line
// (files joined one after another); the file is written back with one, so that no section
// appears or goes when it is rewritten.
TEST_F(IniFileTest, ByteOrderMarksAreNeverText)
{
    const QByteArray mark("\xEF\xBB\xBF");
    // The UTF-16 row has two marks (4 bytes) and seven units (14 bytes), hence 18. In it \0001 is
    // a zero byte followed by the digit 1, since an octal escape takes at most three digits.
    const QByteArray cases[] = {
        mark + mark + mark + "[a]\r\nk=1\r\n",
        mark + "[a]\r\nk=1\r\n",
        "[c]\r\n" + mark + mark + "[a]\r\nk=1\r\n",
        QByteArray("\xFF\xFE\xFF\xFE[\0a\0]\0\n\0k\0=\0001\0", 18),
    };
    for (const QByteArray& bytes : cases) {
        TKxIniFile ini(WithContent(bytes));
        EXPECT_EQ(ini.ReadString("a", "k", ""), "1") << bytes.toHex().constData();
        // Adding a section forces a real rewrite, so the second reading shows that [a] survives it
        // and is still recognised as a header.
        ASSERT_TRUE(ini.WriteString("b", "k", "2"));
        ASSERT_TRUE(ini.UpdateFile());
        const TKxIniFile again(ini.FileName());
        EXPECT_EQ(again.ReadString("a", "k", ""), "1") << bytes.toHex().constData();
        EXPECT_EQ(again.ReadString("b", "k", ""), "2");
    }
    // Two marks go in and exactly one comes out, ahead of the edited text.
    TKxIniFile marked(WithContent(mark + mark + "[a]\nk=1\n"));
    ASSERT_TRUE(marked.WriteString("a", "k", "2"));
    ASSERT_TRUE(marked.UpdateFile());
    EXPECT_EQ(ReadBytes(marked.FileName()), mark + "[a]\nk=2\n");
}

// The whole file is read in one encoding: UTF-8 with a few stray bytes stays UTF-8, and
// the stray bytes are written back as they were; a file mostly in the legacy code page is
// read in it even where a few of its bytes happen to form UTF-8.
TEST_F(IniFileTest, OneEncodingForTheWholeFile)
{
    const QByteArray stray = "; \xe8\xae\xbe\xe7\xbd\xae\xe6\x96\x87\xe4\xbb\xb6\r\n"  // 设置文件
                             "[R]\r\nName=\xe4\xb8\xbb\xe7\xae\xa1\r\n; \xb9\xfd\r\n[\xff]\r\nk=\xfe\r\n";
    TKxIniFile ini(WithContent(stray));
    EXPECT_EQ(ini.ReadString("R", "Name", ""), U("主管"));
    // A byte that is not UTF-8 reads as U+FFFD, so the section [\xff] is looked up by that
    // character and its value \xfe reads as the same one.
    EXPECT_EQ(ini.ReadString(QString(QChar::ReplacementCharacter), "k", ""), QString(QChar::ReplacementCharacter));
    ASSERT_TRUE(ini.WriteString("R", "Other", U("标书")));
    ASSERT_TRUE(ini.UpdateFile());
    // The stray bytes return unchanged although they read as U+FFFD, so the original bytes must be
    // kept beside the decoded text. CR LF becomes LF, and Other goes below the comment that ends
    // section R, not directly below Name.
    EXPECT_EQ(ReadBytes(ini.FileName()),
              "; \xe8\xae\xbe\xe7\xbd\xae\xe6\x96\x87\xe4\xbb\xb6\n"
              "[R]\nName=\xe4\xb8\xbb\xe7\xae\xa1\n; \xb9\xfd\nOther=\xe6\xa0\x87\xe4\xb9\xa6\n[\xff]\nk=\xfe\n");

    // 标书伎 in the legacy code page, then 拢, whose two bytes also form UTF-8 "£".
    const TKxIniFile legacy(WithContent("[S]\r\nName=\xb1\xea\xca\xe9\xbc\xbf\r\nv=\xc2\xa3\r\n"));
    // The bytes E9 BC BF within this name are also a well-formed UTF-8 sequence, so finding some
    // valid UTF-8 is not enough to choose that encoding.
    EXPECT_EQ(legacy.ReadString("s", "name", ""), U("标书伎"));
    EXPECT_EQ(legacy.ReadString("s", "v", ""), U("拢"));
}

// UTF-16 little-endian bytes with byte order mark.
QByteArray Utf16File(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    // Copies the units one by one because a text encoder could replace an unpaired surrogate, and
    // the tests need it in the file as it is.
    for (const QChar unit : text) {
        bytes.append(static_cast<char>(unit.unicode() & 0xFF));
        bytes.append(static_cast<char>(unit.unicode() >> 8));
    }
    return bytes;
}

TEST_F(IniFileTest, UnpairedSurrogatesReadAsReplacementsAndKeepLines)
{
    const QString lowAlone(QChar(0xDDDD));
    const QString highAlone(QChar(0xD800));
    // The high surrogate stands right before a line feed. A decoder that took the line feed as its
    // second half would join n=2 to the line of v, which the check on n below would show.
    const TKxIniFile ini(WithContent(Utf16File("=\n[a]\nk=" + lowAlone + "\n[S]\nv=x" + highAlone + "\nn=2\n")));
    EXPECT_EQ(ini.ReadString("a", "k", "missing"), QString(QChar::ReplacementCharacter));
    EXPECT_EQ(ini.ReadString("S", "v", "missing"), "x" + QString(QChar::ReplacementCharacter));
    EXPECT_EQ(ini.ReadString("S", "n", "missing"), "2");

    TKxIniFile changed(ini.FileName());
    ASSERT_TRUE(changed.WriteString("a", "k", "new"));
    ASSERT_TRUE(changed.UpdateFile());
    EXPECT_EQ(TKxIniFile(ini.FileName()).ReadString("a", "k", ""), "new");
}

TEST_F(IniFileTest, WrittenValuesReadBackAsStored)
{
    const QString replacement(QChar::ReplacementCharacter);
    // A value is adapted where it cannot be stored as given: a line break becomes a blank and an
    // unpaired surrogate U+FFFD. Outer blanks and quotes must survive, although the reader drops
    // them from plain lines. In the second row the line feeds would otherwise start a section
    // [Injected]; as blanks they leave one line.
    const struct {
        QString value;
        QString stored;
    } cases[] = {
        {"two\nlines", "two lines"},
        {QString(QChar(0xDC00)) + "\n[Injected]\nkey=1", replacement + " [Injected] key=1"},
        {"a" + QString(QChar(0xD83D)), "a" + replacement},
        {"  padded  ", "  padded  "},
        {"\"quoted\"", "\"quoted\""},
        {"'single'", "'single'"},
        {"\"", "\""},
        {"", ""},
    };
    const QString path = Path("values.ini");
    TKxIniFile ini(path);
    for (const auto& c : cases) {
        ASSERT_TRUE(ini.WriteString("S", "k", c.value));
        // The adapted value is visible at once, before saving, so memory and file agree.
        EXPECT_EQ(ini.ReadString("S", "k", "missing"), c.stored);
        ASSERT_TRUE(ini.UpdateFile());
        const TKxIniFile again(path);
        EXPECT_EQ(again.ReadString("S", "k", "missing"), c.stored);
        EXPECT_EQ(again.ReadSection("S"), QStringList{"k"});
        EXPECT_FALSE(again.SectionExists("Injected"));
    }
    // Unlike a value, a name is not adapted but refused: stored as U+FFFD, it would no longer be
    // the name the caller asked for.
    EXPECT_FALSE(ini.WriteString("S", "k" + QString(QChar(0xDC00)), "v")) << "a name that cannot be stored";
    EXPECT_FALSE(ini.WriteString(QString(QChar(0xD800)), "k", "v")) << "a name that cannot be stored";
}

TEST_F(IniFileTest, FirstOfTwoNamesCounts)
{
    const TKxIniFile ini(WithContent("Lost=1\n[A]\nkey=first\nKEY=second\nother=x\n[a]\nkey=third\nmore=y\n"));
    EXPECT_EQ(ini.ReadString("a", "key", ""), "first");
    // KEY repeats key without regard to case, so it is listed once, and the later [a] adds nothing
    // to [A].
    EXPECT_EQ(ini.ReadSection("A"), (QStringList{"key", "other"}));
    EXPECT_FALSE(ini.ValueExists("A", "more"));
    EXPECT_FALSE(ini.ValueExists("", "Lost")) << "lines before the first section belong to none";

    TKxIniFile changed(ini.FileName());
    // Both key and KEY have to go. If just the first were deleted, the second would come to light
    // and the key would seem to exist with the value "second".
    changed.DeleteKey("A", "key");
    EXPECT_FALSE(changed.ValueExists("a", "key"));
    // Likewise removes [A] and the later [a], so what remains is the line ahead of the first
    // section.
    changed.EraseSection("a");
    EXPECT_FALSE(changed.SectionExists("A"));
    ASSERT_TRUE(changed.UpdateFile());
    EXPECT_EQ(ReadBytes(ini.FileName()), "Lost=1\n");
}

TEST_F(IniFileTest, IntegersAndBooleans)
{
    // The defaults passed are 99 and true, so a row with 99 shows text that is refused as a whole:
    // 12abc does not read as 12, and 99999999999 does not fit an int. Just 0 gives false, because
    // unreadable text falls back to true.
    const struct {
        const char* text;
        int integer;
        bool boolean;
    } cases[] = {
        {"12", 12, true},   {" -3 ", -3, true},    {"0", 0, false},      {"0x1F", 31, true},
        {"+4", 4, true},    {"12abc", 99, true},   {"", 99, true},       {"yes", 99, true},
        {"99999999999", 99, true}, {"1.5", 99, true},
    };
    for (const auto& c : cases) {
        const TKxIniFile ini(WithContent(QByteArray("[S]\nv=") + c.text + "\n"));
        EXPECT_EQ(ini.ReadInteger("S", "v", 99), c.integer) << c.text;
        EXPECT_EQ(ini.ReadBool("S", "v", true), c.boolean) << c.text;
    }
}

TEST_F(IniFileTest, WritingCreatesTheFileOnlyWhenSomethingChanged)
{
    const QString path = Path("new.ini");
    TKxIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
    // Reading a missing file gives the defaults, and an update with nothing to save succeeds
    // without creating it.
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(QFile::exists(path));
    ini.WriteString("S", "k", "line one\r\nline two");
    ini.WriteString("S", "", "ignored");
    ASSERT_TRUE(ini.UpdateFile());
    // CR and LF are replaced one for one, which leaves two blanks, and the write with the empty
    // key has left no trace.
    EXPECT_EQ(ReadBytes(path), "[S]\nk=line one  line two\n");
}

TEST_F(IniFileTest, NamesThatWouldNotReadBackAreRefused)
{
    const QString path = WithContent("[bsMarco]\nfirst=1\nlast=2\n");
    // Written out, each of these would read back as something else: a=b as key a, [x as a header
    // even behind blanks, ;note and #note as comments, blanks as no name, and a]b as a section
    // that ends at the first bracket.
    const struct {
        const char* section;
        const char* key;
    } refused[] = {
        {"bsMarco", "a=b"},     {"bsMarco", "[x"},    {"bsMarco", " [x"},
        {"bsMarco", ";note"},   {"bsMarco", "#note"}, {"bsMarco", "  "},
        {"bsMarco", "two\nlines"}, {"a]b", "key"},   {"two\rlines", "key"},
    };
    TKxIniFile ini(path);
    for (const auto& c : refused) {
        EXPECT_FALSE(ini.WriteString(c.section, c.key, "v")) << c.section << " " << c.key;
        EXPECT_FALSE(ini.WriteInteger(c.section, c.key, 1)) << c.section << " " << c.key;
    }
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadBytes(path), "[bsMarco]\nfirst=1\nlast=2\n") << "nothing changed";

    // Brackets and separators inside a name are stored and read back.
    const struct {
        const char* section;
        const char* key;
    } stored[] = {{"bsMarco", "x[1]"}, {"bsMarco", "a;b#c"}, {"[odd", "k"}};
    // These are harmless because of where the characters stand: x[1] does not begin with a
    // bracket, a;b#c does not begin with a comment sign, and [odd has no closing bracket of its
    // own.
    for (const auto& c : stored)
        EXPECT_TRUE(ini.WriteString(c.section, c.key, "v")) << c.section << " " << c.key;
    ASSERT_TRUE(ini.UpdateFile());
    const TKxIniFile again(path);
    for (const auto& c : stored)
        EXPECT_EQ(again.ReadString(c.section, c.key, ""), "v") << c.section << " " << c.key;
    EXPECT_EQ(again.ReadString("bsMarco", "last", ""), "2");
}

TEST_F(IniFileTest, FailedWritesAreReportedAndLoseNothing)
{
    // The parent folder does not exist, so the failure comes when the file is saved, and the error
    // text must then be filled in.
    TKxIniFile nowhere(Path("no/such/folder/x.ini"));
    nowhere.WriteString("S", "k", "v");
    EXPECT_FALSE(nowhere.UpdateFile());
    EXPECT_FALSE(nowhere.ErrorString().isEmpty());

    // A name that cannot be read as a file is never replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    TKxIniFile folder(Path("folder.ini"));
    folder.WriteString("S", "k", "v");
    EXPECT_FALSE(folder.UpdateFile());
    EXPECT_TRUE(QFileInfo(Path("folder.ini")).isDir());
}

TEST_F(IniFileTest, DamagedInputReadsWithoutHarm)
{
    // The first row's length of 9 takes in the literal's own closing zero byte. The last row has
    // half a UTF-16 unit after its mark, and the row before it is a mark with no text.
    const QByteArray cases[] = {
        QByteArray("\0\0\0[\0]=\n", 9),
        "[",
        "[]\n=value\n[S\nk=v",
        "]]]\n[[S]]\n==\n;=\n#k=v\n",
        QByteArray(100000, '\xff'),
        QByteArray("[S]\n") + QByteArray(200000, 'k') + "=v",
        "\xEF\xBB\xBF",
        "\xFF\xFE\x41",
    };
    for (const QByteArray& bytes : cases) {
        TKxIniFile ini(WithContent(bytes));
        // The results are dropped on purpose, since what damaged input contains is left open. The
        // calls just have to return, and a value written afterwards must still be saved and found.
        ini.ReadSection("S");
        ini.ReadString("S", "k", "");
        ini.WriteString("S", "k", "v");
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_EQ(TKxIniFile(ini.FileName()).ReadString("S", "k", ""), "v");
    }
    EXPECT_EQ(TKxIniFile(WithContent("[S\nk=v")).ReadString("S", "k", ""), "v")
        << "a header without its bracket still names its section";
}

} // namespace
