// Style documents edited through the built-in dialogs: the test stands in for the user at
// the real dialog, filling its fields and answering OK or cancel.

#include "support/DialogDriver.h"
#include "support/Wordtest.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <functional>

using namespace praxel;

namespace {

using test::Enter;

class OleWordStyleEditTest : public test::WordTest {
protected:
    OleWordStyleEditTest()
    {
        // The temporary copies go to the test's own folder, where leftovers can be seen.
        temp_ = folder_.filePath(QStringLiteral("temp"));
        QDir().mkpath(temp_);
        previousTemp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp_.toLocal8Bit());
        styleFolder_ = folder_.filePath(QStringLiteral("style"));
        QDir().mkpath(styleFolder_);
        styleDocument_ = styleFolder_ + QStringLiteral("/style1.docx");
        QFile::copy(Write(test::Para("标题", "Heading1") + test::Para("正文")), styleDocument_);
    }
    ~OleWordStyleEditTest() override { qputenv("TMPDIR", previousTemp_); }

    // The user at the next dialog: fills it and confirms (ok) or cancels.
    void AtTheDialog(std::function<void(QDialog&)> fill, bool ok)
    {
        user_ = std::make_unique<test::DialogDriver>([fill, ok](QDialog& dialog) {
            if (fill)
                fill(dialog);
            ok ? dialog.accept() : dialog.reject();
        });
    }
    QString ShownDialog() const { return user_ ? user_->Title() : QString(); }
    QByteArray StyleBytes() const
    {
        QFile file(styleDocument_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    AutomationValue StyleOf(int32_t id) const
    {
        TOleContainer reader;
        reader.CreateObjectFromFile(styleDocument_, false);
        return reader.OleObject().Get(QStringLiteral("Styles")).CallWith(QStringLiteral("Item"), id);
    }
    void ExpectCycleCleanedUp() const
    {
        EXPECT_EQ(container_->State(), osEmpty);
        EXPECT_TRUE(QDir(temp_).entryList(QDir::Files).isEmpty());
    }

    QString temp_;
    QByteArray previousTemp_;
    QString styleFolder_;
    QString styleDocument_;
    std::unique_ptr<test::DialogDriver> user_;
};

void SetHeadingFont(QDialog& dialog)
{
    Enter(dialog, "NameFarEast", QStringLiteral("黑体"));
    Enter(dialog, "Size", QStringLiteral("22"));
}

TEST_F(OleWordStyleEditTest, TheFontDialogChangesHeading1InTheStyleDocument)
{
    const double heading2Size = StyleOf(word::style::Heading(2)).Get(QStringLiteral("Font")).Get(QStringLiteral("Size")).ToDouble();
    AtTheDialog(SetHeadingFont, true);

    EXPECT_TRUE(command_.EditStyleFont(*container_, styleDocument_, word::style::Heading(1)));
    EXPECT_EQ(ShownDialog(), QStringLiteral("字体"));
    const AutomationValue font = StyleOf(word::style::Heading(1)).Get(QStringLiteral("Font"));
    EXPECT_EQ(font.Get(QStringLiteral("NameFarEast")).ToText(), QStringLiteral("黑体"));
    EXPECT_DOUBLE_EQ(font.Get(QStringLiteral("Size")).ToDouble(), 22.0);
    EXPECT_DOUBLE_EQ(StyleOf(word::style::Heading(2)).Get(QStringLiteral("Font")).Get(QStringLiteral("Size")).ToDouble(),
                     heading2Size);
    ExpectCycleCleanedUp();
}

// Cancel in any dialog, or a change that cannot be saved, leaves the style document byte
// for byte as it was, and no temporary copy behind.
TEST_F(OleWordStyleEditTest, CancelOrAFailedSaveLeavesTheStyleDocument)
{
    const QByteArray before = StyleBytes();
    const struct {
        const char* name;
        std::function<void(QDialog&)> fill;
        std::function<bool()> edit;
    } edits[] = {
        {"page setup", [](QDialog& dialog) { Enter(dialog, "TopMargin", QStringLiteral("3")); },
         [&] { return command_.EditPageSetup(*container_, styleDocument_); }},
        {"paragraph", [](QDialog& dialog) { Enter(dialog, "SpaceBefore", QStringLiteral("18")); },
         [&] { return command_.EditStyleParagraph(*container_, styleDocument_, word::style::Heading(2)); }},
        {"font", SetHeadingFont, [&] { return command_.EditStyleFont(*container_, styleDocument_, word::style::Heading(1)); }},
    };
    for (const auto& item : edits) {
        AtTheDialog(item.fill, false);
        EXPECT_FALSE(item.edit()) << item.name;
        EXPECT_EQ(user_->Shown(), 1) << item.name;
        EXPECT_EQ(StyleBytes(), before) << item.name;
        ExpectCycleCleanedUp();
    }
    EXPECT_TRUE(messages_.empty());

    // The style folder goes away while the dialog is open: the save fails and the user is
    // told.
    const QString away = styleFolder_ + QStringLiteral(".away");
    AtTheDialog(
        [&](QDialog& dialog) {
            SetHeadingFont(dialog);
            QDir().rename(styleFolder_, away);
            QFile blocker(styleFolder_);
            blocker.open(QIODevice::WriteOnly);
        },
        true);
    const bool saved = command_.EditStyleFont(*container_, styleDocument_, word::style::Heading(1));
    QFile::remove(styleFolder_);
    QDir().rename(away, styleFolder_);
    EXPECT_FALSE(saved);
    EXPECT_EQ(StyleBytes(), before);
    EXPECT_EQ(messages_.size(), 1u);
    ExpectCycleCleanedUp();
}

TEST_F(OleWordStyleEditTest, AFailureInTheCycleStillEmptiesTheContainerAndRemovesTheCopy)
{
    const QByteArray before = StyleBytes();
    const int32_t noSuchStyle = -999;
    EXPECT_THROW(command_.EditStyleParagraph(*container_, styleDocument_, noSuchStyle), AutomationError);
    EXPECT_EQ(StyleBytes(), before);
    ExpectCycleCleanedUp();
}

TEST_F(OleWordStyleEditTest, ParagraphDialogCarriesSpacingIntoTheStyle)
{
    AtTheDialog(
        [](QDialog& dialog) {
            Enter(dialog, "SpaceBefore", QStringLiteral("18"));
            Enter(dialog, "SpaceAfter", QStringLiteral("12"));
            Enter(dialog, "Alignment", QStringLiteral("居中"));
        },
        true);
    const double heading1Before =
        StyleOf(word::style::Heading(1)).Get(QStringLiteral("ParagraphFormat")).Get(QStringLiteral("SpaceBefore")).ToDouble();

    EXPECT_TRUE(command_.EditStyleParagraph(*container_, styleDocument_, word::style::Heading(2)));
    EXPECT_EQ(ShownDialog(), QStringLiteral("段落"));
    const AutomationValue format = StyleOf(word::style::Heading(2)).Get(QStringLiteral("ParagraphFormat"));
    EXPECT_DOUBLE_EQ(format.Get(QStringLiteral("SpaceBefore")).ToDouble(), 18.0);
    EXPECT_DOUBLE_EQ(format.Get(QStringLiteral("SpaceAfter")).ToDouble(), 12.0);
    EXPECT_EQ(format.Get(QStringLiteral("Alignment")).ToInt(), 1);
    EXPECT_DOUBLE_EQ(
        StyleOf(word::style::Heading(1)).Get(QStringLiteral("ParagraphFormat")).Get(QStringLiteral("SpaceBefore")).ToDouble(),
        heading1Before);
    ExpectCycleCleanedUp();
}

TEST_F(OleWordStyleEditTest, PageSetupOkWithoutAChangeStillSaves)
{
    AtTheDialog(nullptr, true);
    const QDateTime before = QFileInfo(styleDocument_).lastModified();
    {
        QFile file(styleDocument_);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(before.addSecs(-60), QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(command_.EditPageSetup(*container_, styleDocument_));
    EXPECT_EQ(ShownDialog(), QStringLiteral("页面设置"));
    EXPECT_GT(QFileInfo(styleDocument_).lastModified(), before.addSecs(-30));
    ExpectCycleCleanedUp();
}

// A mixed on/off reading is not written into the style as "on".
TEST_F(OleWordStyleEditTest, CopyFontLeavesMixedSwitchesAlone)
{
    Show(test::Para("粗") + test::Para("细"));
    const AutomationValue document = Document();
    document.CallWith(QStringLiteral("Range"), 0, 1).Get(QStringLiteral("Font")).Put(QStringLiteral("Bold"), true);
    const AutomationValue mixed = document.Get(QStringLiteral("Content")).Get(QStringLiteral("Font"));
    const AutomationValue target = document.Get(QStringLiteral("Styles")).CallWith(QStringLiteral("Item"), word::style::kBodyText).Get(QStringLiteral("Font"));
    command_.CopyFont(mixed, target);
    EXPECT_EQ(target.Get(QStringLiteral("Bold")).ToInt(), 0);
}

}  // namespace
