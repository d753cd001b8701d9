// Style documents edited through the built-in dialogs: the test stands in for the user at
// the dialog, changing what the dialog would change and answering OK or cancel.

#include "support/Wordtest.h"
#include "wordproc/model/DocumentPresenter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <functional>

using namespace praxel;

namespace {

using DialogAction = std::function<int(int dialogId)>;

class DialogPresenter : public wordproc::model::DocumentPresenter {
public:
    explicit DialogPresenter(DialogAction action) : action_(std::move(action)) {}
    int Show(int dialogId) override { return action_(dialogId); }

private:
    DialogAction action_;
};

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

    // The user at the dialog: records which dialog showed, acts on the selection, answers.
    void AtTheDialog(std::function<void(const AutomationValue& selection)> change, int answer)
    {
        container_->SetPresenter(std::make_shared<DialogPresenter>([this, change, answer](int dialogId) {
            shownDialog_ = dialogId;
            if (change)
                change(container_->OleObject().Get(QStringLiteral("Application")).Get(QStringLiteral("Selection")));
            return answer;
        }));
    }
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
    int shownDialog_ = 0;
};

void SetHeadingFont(const AutomationValue& selection)
{
    const AutomationValue font = selection.Get(QStringLiteral("Font"));
    font.Put(QStringLiteral("NameFarEast"), QStringLiteral("黑体"));
    font.Put(QStringLiteral("Size"), 22.0);
}

TEST_F(OleWordStyleEditTest, TheFontDialogChangesHeading1InTheStyleDocument)
{
    const double heading2Size = StyleOf(word::style::Heading(2)).Get(QStringLiteral("Font")).Get(QStringLiteral("Size")).ToDouble();
    AtTheDialog(SetHeadingFont, word::dialog::kOk);

    EXPECT_TRUE(command_.EditStyleFont(*container_, styleDocument_, word::style::Heading(1)));
    EXPECT_EQ(shownDialog_, word::dialog::kFont);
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
    const std::vector<std::pair<const char*, std::function<bool()>>> edits = {
        {"page setup", [&] { return command_.EditPageSetup(*container_, styleDocument_); }},
        {"paragraph", [&] { return command_.EditStyleParagraph(*container_, styleDocument_, word::style::Heading(2)); }},
        {"font", [&] { return command_.EditStyleFont(*container_, styleDocument_, word::style::Heading(1)); }},
    };
    AtTheDialog(SetHeadingFont, word::dialog::kOk - 1);
    for (const auto& [name, edit] : edits) {
        EXPECT_FALSE(edit()) << name;
        EXPECT_EQ(StyleBytes(), before) << name;
        ExpectCycleCleanedUp();
    }
    EXPECT_TRUE(messages_.empty());

    // The style folder goes away while the dialog is open: the save fails and the user is
    // told.
    const QString away = styleFolder_ + QStringLiteral(".away");
    AtTheDialog(
        [&](const AutomationValue& selection) {
            SetHeadingFont(selection);
            QDir().rename(styleFolder_, away);
            QFile blocker(styleFolder_);
            blocker.open(QIODevice::WriteOnly);
        },
        word::dialog::kOk);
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
    container_->SetPresenter(std::make_shared<DialogPresenter>([](int) -> int { throw std::runtime_error("dialog failed"); }));
    const QByteArray before = StyleBytes();
    EXPECT_THROW(command_.EditStyleParagraph(*container_, styleDocument_, word::style::Heading(2)), AutomationError);
    EXPECT_EQ(StyleBytes(), before);
    ExpectCycleCleanedUp();
}

TEST_F(OleWordStyleEditTest, ParagraphDialogCarriesSpacingIntoTheStyle)
{
    AtTheDialog(
        [](const AutomationValue& selection) {
            const AutomationValue format = selection.Get(QStringLiteral("ParagraphFormat"));
            format.Put(QStringLiteral("SpaceBefore"), 18.0);
            format.Put(QStringLiteral("SpaceAfter"), 12.0);
            format.Put(QStringLiteral("Alignment"), 1);
        },
        word::dialog::kOk);
    const double heading1Before =
        StyleOf(word::style::Heading(1)).Get(QStringLiteral("ParagraphFormat")).Get(QStringLiteral("SpaceBefore")).ToDouble();

    EXPECT_TRUE(command_.EditStyleParagraph(*container_, styleDocument_, word::style::Heading(2)));
    EXPECT_EQ(shownDialog_, word::dialog::kParagraph);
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
    AtTheDialog(nullptr, word::dialog::kOk);
    const QDateTime before = QFileInfo(styleDocument_).lastModified();
    {
        QFile file(styleDocument_);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(before.addSecs(-60), QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(command_.EditPageSetup(*container_, styleDocument_));
    EXPECT_EQ(shownDialog_, word::dialog::kPageSetup);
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
