// The generation style settings: what BookStyle.ini is read and written as, the style
// folder and the style id maps.

#include "generation/Bookstyle.h"
#include "foundation/Kxinifile.h"
#include "support/Home.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using praxel::test::TempHome;

namespace {

// Every test gets its own fixture object and so its own home_. The constructor creates only the
// style folder, not BookStyle.ini, so a test starts without settings unless it calls WriteIni. The
// folder has to be there for saving: SaveToIni fails without it.
class BookStyleTest : public ::testing::Test {
protected:
    BookStyleTest() { QDir(home_.Dir()).mkpath(QStringLiteral("style")); }
    // Replaces the whole file, since WriteOnly truncates. The QFile closes at the end of the
    // scope, so the text is on disk before the caller constructs a TBookStyle. A failed ASSERT
    // here leaves only this helper; the test itself would carry on.
    void WriteIni(const QByteArray& text) const
    {
        QFile file(GetBookStyleIniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString Style(const char* name) const { return home_.Path(QStringLiteral("style/") + QLatin1String(name)); }

    TempHome home_{TempHome::Databases::None};
};

// Constructing a TBookStyle already reads the settings file, so these are the values a user
// without one gets. -67 and -91 are style ids that the generation tests see as "Body Text" and
// "Plain Text".
TEST_F(BookStyleTest, DefaultsWithoutAFile)
{
    const TBookStyle style;
    EXPECT_EQ(style.StyleFile, QStringLiteral("style1.docx"));
    EXPECT_EQ(style.StyleFiles, QStringList({"style1.docx", "style2.docx", "style3.docx", "style4.docx"}));
    EXPECT_EQ(style.MuluTitle, QStringLiteral("目      录"));
    EXPECT_TRUE(style.YemeiText.isEmpty());
    EXPECT_TRUE(style.YejiaoText.isEmpty());
    EXPECT_EQ(style.GetZwStyle(), -67);
    EXPECT_EQ(style.GetTableStyle(), -91);
    EXPECT_TRUE(style.blmulu);
    EXPECT_FALSE(style.blYemei);
    EXPECT_FALSE(style.blYejiao);
    EXPECT_TRUE(style.blPagenumber);
    EXPECT_EQ(style.PagenumberptCol, 0);
    EXPECT_EQ(style.PagenumberptRow, 1);
    EXPECT_TRUE(style.blYemaStartofmuluend);
    EXPECT_FALSE(QFile::exists(GetBookStyleIniPath())) << "reading must not create the file";
}

// One file text and the values expected after reading it. Each case states all five values, so a
// key that wrongly changes a neighbouring field shows up as well. A style id of 0 means that
// documents keep their own style.
struct IniCase {
    const char* text;
    bool blmulu;
    int32_t col;
    int32_t row;
    int32_t zwStyle;
    int32_t tableStyle;
};

class BookStyleIni : public BookStyleTest, public ::testing::WithParamInterface<IniCase> {};

TEST_P(BookStyleIni, ReadsEveryIntegerKeyAndKeepsTheRest)
{
    WriteIni(GetParam().text);
    const TBookStyle style;
    EXPECT_EQ(style.blmulu, GetParam().blmulu);
    EXPECT_EQ(style.PagenumberptCol, GetParam().col);
    EXPECT_EQ(style.PagenumberptRow, GetParam().row);
    EXPECT_EQ(style.GetZwStyle(), GetParam().zwStyle);
    EXPECT_EQ(style.GetTableStyle(), GetParam().tableStyle);
}

// Any non-zero number counts as true, so 5 and -1 both give blmulu. Section and key names match
// without regard to case: BLTABLEKEEPSTYLE=2 under [bookstyle] still turns the table style from
// -91 to 0. In the case with the unusable texts, blmulu stays true, the column stays 0 rather than
// 16, and the row stays 1.
INSTANTIATE_TEST_SUITE_P(
    Values, BookStyleIni,
    ::testing::Values(IniCase{"[BookStyle]\nblmulu=5\n", true, 0, 1, -67, -91},
                      IniCase{"[BookStyle]\nblmulu=-1\n", true, 0, 1, -67, -91},
                      IniCase{"[BookStyle]\nblmulu=0\n", false, 0, 1, -67, -91},
                      // Kept as they stand; the engine then puts centred numbers in the footer.
                      IniCase{"[BookStyle]\nPagenumberptCol=3\nPagenumberptRow=7\n", true, 3, 7, -67, -91},
                      // Keep-style keys turn into style ids; a missing one keeps its default.
                      IniCase{"[BookStyle]\nblZwKeepStyle=1\n", true, 0, 1, 0, -91},
                      IniCase{"[bookstyle]\nBLTABLEKEEPSTYLE=2\nblZwKeepStyle=0\n", true, 0, 1, -67, 0},
                      // Text that is no decimal integer leaves the field alone.
                      IniCase{"[BookStyle]\nblmulu=abc\nPagenumberptCol=0x10\nPagenumberptRow=\n", true, 0, 1, -67, -91},
                      IniCase{"[Other]\nblmulu=0\n", true, 0, 1, -67, -91}));

TEST_F(BookStyleTest, SavedFileHoldsTheNineKeysOnceAndLeavesOtherKeys)
{
    // The file starts with a key standing twice, a key the program does not know and a foreign
    // section, so that saving has something to tidy and something to leave alone.
    WriteIni("[BookStyle]\nblmulu=1\nblmulu=1\nMine=keep\n[Other]\nx=1\n");
    TBookStyle style;
    style.blmulu = false;
    style.blYejiao = true;
    style.PagenumberptCol = 1;
    style.PagenumberptRow = 2;
    // Keeping the style is held as style id 0 and saved as blZwKeepStyle=1. The table style is not
    // touched, stays at -91 and is saved as blTableKeepStyle=0.
    style.SetZwKeepStyle(true);
    ASSERT_TRUE(style.SaveToIni());

    // The order matters in this comparison: Mine comes first although blmulu stood above it
    // before, so the saved keys end up behind whatever else the section held.
    const TKxIniFile ini(GetBookStyleIniPath());
    EXPECT_EQ(ini.ReadSection(QStringLiteral("BookStyle")),
              QStringList({"Mine", "blmulu", "blYemei", "blYejiao", "blPagenumber", "PagenumberptCol",
                           "PagenumberptRow", "blYemaStartofmuluend", "blZwKeepStyle", "blTableKeepStyle"}));
    // The section read line by line: the key that stood twice stands once, with its new value.
    QFile file(GetBookStyleIniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // Comparing with a list of one checks both that the key stands once and that it has the new
    // value. The split is on line feeds alone, so a carriage return left at the end of the line
    // would fail too.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^blmulu="))), QStringList{"blmulu=0"});
    EXPECT_EQ(ini.ReadString("BookStyle", "blZwKeepStyle", ""), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString("BookStyle", "blTableKeepStyle", ""), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString("Other", "x", ""), QStringLiteral("1"));

    // A fresh object takes its values from the file, which closes the round trip.
    const TBookStyle back;
    EXPECT_FALSE(back.blmulu);
    EXPECT_TRUE(back.blYejiao);
    EXPECT_EQ(back.PagenumberptCol, 1);
    EXPECT_EQ(back.PagenumberptRow, 2);
    EXPECT_TRUE(back.IsZwKeepStyle());
    EXPECT_FALSE(back.IsTableKeepStyle());
}

TEST_F(BookStyleTest, SavingIntoAMissingStyleFolderFailsWithTheNewValuesKept)
{
    // QDir::rmdir removes only an empty folder. That works here because the fixture puts nothing
    // into it and this test writes no settings first.
    QDir(home_.Dir()).rmdir(QStringLiteral("style"));
    TBookStyle style;
    style.blmulu = false;
    QString error;
    EXPECT_FALSE(style.SaveToIni(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(style.blmulu);
}

// The title of the contents and the chosen style file are not among the saved keys. LoadFromIni
// therefore has to leave them as they are in memory, while a newly constructed object, standing
// for the next program start, has the defaults again.
TEST_F(BookStyleTest, TextsAndStyleFileLastUntilTheProgramStartsAgain)
{
    TBookStyle style;
    style.SetMuluTitle(QStringLiteral("目录"));
    // The index counts from 0, so 2 selects style3.docx.
    style.SelectStyleFile(2);
    style.LoadFromIni();  // the format settings dialog opening again
    EXPECT_EQ(style.MuluTitle, QStringLiteral("目录"));
    EXPECT_EQ(style.StyleFile, QStringLiteral("style3.docx"));
    ASSERT_TRUE(style.SaveToIni());

    const TBookStyle restarted;
    EXPECT_EQ(restarted.MuluTitle, QStringLiteral("目      录"));
    EXPECT_EQ(restarted.StyleFile, QStringLiteral("style1.docx"));
}

// The four style files have the indexes 0 to 3. Selecting 4 or -1 changes nothing, and asking for
// the path at 9 or -1 gives that of style1.docx instead of reading past the list.
TEST_F(BookStyleTest, StyleFileIndexesOutOfRange)
{
    TBookStyle style;
    style.SelectStyleFile(4);
    style.SelectStyleFile(-1);
    EXPECT_EQ(style.StyleFile, QStringLiteral("style1.docx"));
    EXPECT_EQ(style.GetStyleFilePathAt(9), Style("style1.docx"));
    EXPECT_EQ(style.GetStyleFilePathAt(-1), Style("style1.docx"));
    EXPECT_EQ(style.GetStyleFilePathAt(3), Style("style4.docx"));
    EXPECT_EQ(GetStyleDir(), home_.Dir() + QStringLiteral("style/"));
}

// The ids are Word's built-in style numbers. Headings count from 1 and give -(level + 1), so 9
// becomes -10; contents levels count from 0 and give -20 - level, so 8 becomes -28. Any level
// outside the nine gives 0, which is no built-in heading or contents style.
TEST_F(BookStyleTest, StyleIdMaps)
{
    const TBookStyle style;
    const std::pair<int32_t, int32_t> headings[] = {{0, 0}, {1, -2}, {9, -10}, {10, 0}, {-1, 0}};
    for (const auto& [level, id] : headings)
        EXPECT_EQ(GetHeadingStyle(level), id) << level;
    const std::pair<int32_t, int32_t> tocs[] = {{-1, 0}, {0, -20}, {8, -28}, {9, 0}};
    for (const auto& [level, id] : tocs)
        EXPECT_EQ(style.GetTocStyle(level), id) << level;
    EXPECT_EQ(style.GetHeaderStyle(), -32);
    EXPECT_EQ(style.GetFooterStyle(), -33);
}

TEST_F(BookStyleTest, StartDocumentFallsBackToTheFirstStyleDocument)
{
    EXPECT_EQ(GetStartDotFileName(), Style("style1.docx"));
    // An empty file is enough, because only its presence decides which path is returned.
    QFile start(Style("startdot2007.docx"));
    ASSERT_TRUE(start.open(QIODevice::WriteOnly));
    start.close();
    EXPECT_EQ(TBookStyle().GetStartDocFile(), Style("startdot2007.docx"));
}

}  // namespace
