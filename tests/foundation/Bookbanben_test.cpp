/*
 * Checks how two settings files in the program home decide the edition, title, telephone text and
 * web addresses. Each test gets a temporary home through PRAXEL_HOME, writes the files with Put
 * and then calls the functions under test, which are expected to read the files afresh. The first
 * test runs a table of file pairs; the others cover the maker's own settings and the choice of the
 * home folder.
 */
#include "foundation/Bookbanben.h"
#include "foundation/Bookfunction.h"
#include "foundation/Kxsoftfunc.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

using namespace praxel;

namespace {

const QString kStandardTitle = QStringLiteral("墨岚标书文档系统");
const QString kTenderTitle = QStringLiteral("墨岚招标编制系统");

// Points PRAXEL_HOME at an empty temporary folder, so no test sees the settings of an installed
// copy or of another test.
class EditionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        env_ = std::make_unique<ScopedEnv>("PRAXEL_HOME", QFile::encodeName(home_.path()));
    }
    // Writes name in the program home; nullptr removes it.
    void Put(const char* name, const char* content)
    {
        const QString path = home_.path() + QLatin1Char('/') + QLatin1String(name);
        // Removing first serves both uses: nullptr ends here with no file, and new content never
        // mixes with old.
        QFile::remove(path);
        if (content == nullptr)
            return;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QTemporaryDir home_;
    // Declared after home_, so it is destroyed first, while the folder it names still exists.
    std::unique_ptr<ScopedEnv> env_;
};

} // namespace

TEST_F(EditionTest, EditionTitleAndAddresses)
{
    // One pair of files and what is expected of it. nullptr means no file, whereas "" means an
    // empty file, and the two give different results.
    struct Case {
        const char* settings; // Praxelini.ini, nullptr: no file
        const char* rebranding; // kxsoftname.ini, nullptr: no file
        int type;
        QString title;
        QString tel;
    };
    const char* tenderRebranded = "[SoftType]\niSoftType=2\n";
    const char* rebranded = "[softname]\nname=Acme Bids\n[TEL]\ntel=TEL:010-1234\n";
    // Only the value 2 selects the tender edition. Out of range values (0, 3, -5), text, and a key
    // in another section fall back to the standard one; section and key match in any case and with
    // blanks around the equals sign.
    const Case cases[] = {
        { nullptr, nullptr, kStandardEdition, kStandardTitle, QStringLiteral("TEL:") },
        { "[SoftType]\niSoftType=2\n", nullptr, kTenderEdition, kTenderTitle,
            QStringLiteral("TEL:") },
        { "[softtype]\nISOFTTYPE = 2\n", nullptr, kTenderEdition, kTenderTitle,
            QStringLiteral("TEL:") },
        { "[SoftType]\niSoftType=1\n", nullptr, kStandardEdition, kStandardTitle,
            QStringLiteral("TEL:") },
        { "[SoftType]\niSoftType=0\n", nullptr, kStandardEdition, kStandardTitle,
            QStringLiteral("TEL:") },
        { "[SoftType]\niSoftType=3\n", nullptr, kStandardEdition, kStandardTitle,
            QStringLiteral("TEL:") },
        { "[SoftType]\niSoftType=-5\n", nullptr, kStandardEdition, kStandardTitle,
            QStringLiteral("TEL:") },
        { "[SoftType]\niSoftType=two\n", nullptr, kStandardEdition, kStandardTitle,
            QStringLiteral("TEL:") },
        { "[Other]\niSoftType=2\n", nullptr, kStandardEdition, kStandardTitle,
            QStringLiteral("TEL:") },
        // A re-branded copy keeps its edition but takes title and telephone
        // text from the re-branding file, also when they are missing there.
        { nullptr, rebranded, kStandardEdition, QStringLiteral("Acme Bids"),
            QStringLiteral("TEL:010-1234") },
        { tenderRebranded, rebranded, kTenderEdition, QStringLiteral("Acme Bids"),
            QStringLiteral("TEL:010-1234") },
        { nullptr, "[softname]\nname=Acme Bids\n", kStandardEdition, QStringLiteral("Acme Bids"),
            QString() },
        { tenderRebranded, "", kTenderEdition, QString(), QString() },
    };
    const QString base = QString::fromUtf8(kDefaultMakerWebAddress);
    for (const Case& c : cases) {
        // The null checks are needed because a std::string must not be built from a null pointer.
        SCOPED_TRACE(std::string(c.settings ? c.settings : "(no settings)") + " / "
            + (c.rebranding ? c.rebranding : "(not re-branded)"));
        // Both files are set on every round, so a nullptr also clears what the previous case left
        // behind.
        Put("Praxelini.ini", c.settings);
        Put("kxsoftname.ini", c.rebranding);
        // The presence of the file decides, not its content: the last case has an empty file,
        // counts as re-branded and expects an empty title and telephone text.
        const bool isRebranded = c.rebranding != nullptr;
        const bool tender = c.type == kTenderEdition;

        EXPECT_EQ(IsRebrandedCopy(), isRebranded);
        EXPECT_EQ(GetSoftType(), c.type);
        EXPECT_EQ(GetProductName(), c.title);
        EXPECT_EQ(GetProductTitle(), c.title);
        EXPECT_EQ(GetSoftTel(), c.tel);
        EXPECT_EQ(GetSoftWebUrl(), base);
        // A re-branded copy gets no update address; otherwise the edition picks the file name
        // below the same base.
        EXPECT_EQ(GetUpdateInfoUrl(),
            isRebranded ? QString()
                        : base
                    + (tender ? QStringLiteral("/SoftNetchk/ZBBookbanben.txt")
                              : QStringLiteral("/SoftNetchk/Bookbanben.txt")));
        // Starts at 0 so that the 120000 checked below must come from the call, which is expected
        // to set it even when the address is empty.
        int refresh = 0;
        EXPECT_EQ(GetAdPageUrl(refresh),
            isRebranded ? QString()
                        : base
                    + (tender ? QStringLiteral("/kxzsZBbooktop.asp")
                              : QStringLiteral("/kxzsbooktop.asp")));
        EXPECT_EQ(refresh, 120000);
    }
}

// Checks that a configured maker address replaces the default in all three addresses. It ends in a
// slash on purpose: the results must have none at the end and no double one before the path.
TEST_F(EditionTest, MakerSettingsFormEveryAddress)
{
    Put("Praxelini.ini",
        "[SoftType]\niSoftType=2\n"
        "[maker]\nmakerwebaddress=https://bids.example.org/\nDefaultSoftTel=TEL:400-1\n");
    EXPECT_EQ(GetSoftWebUrl(), QStringLiteral("https://bids.example.org"));
    EXPECT_EQ(GetSoftTel(), QStringLiteral("TEL:400-1"));
    EXPECT_EQ(
        GetUpdateInfoUrl(), QStringLiteral("https://bids.example.org/SoftNetchk/ZBBookbanben.txt"));
    int refresh = 0;
    EXPECT_EQ(GetAdPageUrl(refresh), QStringLiteral("https://bids.example.org/kxzsZBbooktop.asp"));

    // Read anew on every call: a change counts at once.
    Put("Praxelini.ini", "[SoftType]\niSoftType=1\n");
    // The second file has no maker section, so the default address must come back along with the
    // standard title.
    EXPECT_EQ(GetProductTitle(), kStandardTitle);
    EXPECT_EQ(GetSoftWebUrl(), QString::fromUtf8(kDefaultMakerWebAddress));
}

// With PRAXEL_HOME set, the home is that folder with a slash added; without it, the folder of the
// running program.
TEST_F(EditionTest, ProgramHomeFromEnvironmentOrExecutable)
{
    EXPECT_EQ(ExeDir(), home_.path() + QLatin1Char('/'));
    EXPECT_EQ(GetBookIniFileName(), home_.path() + QStringLiteral("/Praxelini.ini"));
    EXPECT_EQ(GetRebrandingFileName(), home_.path() + QStringLiteral("/kxsoftname.ini"));

    // Overrides the fixture's value until the end of this test only.
    ScopedEnv unset("PRAXEL_HOME", QByteArray());
    // On Linux this link leads to the running executable; the canonical path resolves it to the
    // real file, whose folder is expected.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    EXPECT_EQ(ExeDir(), QFileInfo(program).path() + QLatin1Char('/'));
}
