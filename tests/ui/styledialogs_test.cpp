// The format settings dialog and the heading numbering dialog on a fresh
// program home with its shipped style documents: settings shown and stored,
// the radio groups' immediate effect, the style buttons' round trips on the
// style document the next generation uses, numbering read, built and saved
// back into the style document, and the refusals.

#include "foundation/Kxautomation.h"
#include "generation/Bookstyle.h"
#include "support/DocxFixture.h"
#include "support/Controls.h"
#include "support/Uitest.h"
#include "ui/Stylesetfm1.h"
#include "ui/dfmPraxelmain.h"
#include "ui/fmSetNumberstyle.h"
#include "word/Olecontainer.h"
#include "word/Wordconstants.h"
#include "wordproc/support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QToolButton>

#include <array>

namespace praxel {
namespace {

using test::Child;

// Operates the two style dialogs as a user would and reads the results back from the files they
// write. StyleDocument opens a document anew after a change, and Bytes compares whole files where
// nothing may have changed. A click that opens a modal dialog returns only after that dialog
// closes, so its answer must be set up first: with AtTheDialog for the built-in dialogs, through
// answers.dialogs for the others. NumberingDialog extends the StyleDialogs fixture by writing
// known numbering into style2.docx, which the numbering tests then show, change and save.
void Click(QWidget& dialog, const char* button)
{
    Child<QPushButton>(dialog, button)->click();
}

// A file that cannot be opened gives an empty array, so two reads of a missing file compare equal.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A style document opened for reading.
class StyleDocument {
public:
    explicit StyleDocument(const QString& path) { container_.CreateObjectFromFile(path, false); }
    AutomationValue Document() const { return container_.OleObject(); }
    // Negative ids are Word's numbers for its built-in styles, which hold whatever name the style
    // has in the document's language.
    AutomationValue Style(int32_t id) const
    {
        return Document().Get(QStringLiteral("Styles")).CallWith(QStringLiteral("Item"), id);
    }
    // Goes through the heading style's own list template, so it finds the numbering the headings
    // really use. Heading n takes list level n.
    AutomationValue Level(int level) const
    {
        return Style(GetHeadingStyle(level))
            .Get(QStringLiteral("ListTemplate"))
            .Get(QStringLiteral("ListLevels"))
            .CallWith(QStringLiteral("Item"), level);
    }
    double FontSize(int32_t id) const
    {
        return Style(id).Get(QStringLiteral("Font")).Get(QStringLiteral("Size")).ToDouble();
    }

private:
    TOleContainer container_;
};

class StyleDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureApplication();
        ASSERT_TRUE(home.Made());
        // The tests edit the shipped documents in the new home; if they were not put there, the
        // set-up fails at once and not somewhere inside a dialog.
        ASSERT_TRUE(QFileInfo::exists(StylePath(1)));
    }
    static QString StylePath(int n) { return GetStyleFilePath(QStringLiteral("style%1.docx").arg(n)); }

    // The user at the next built-in dialog: fills it and confirms.
    void AtTheDialog(std::function<void(QDialog&)> fill)
    {
        // The driver stays in user until the next call replaces it, so Shown and Title can still
        // be read after the click. fill is copied because it runs after this function has
        // returned.
        user = std::make_unique<test::DialogDriver>([fill](QDialog& dialog) {
            fill(dialog);
            dialog.accept();
        });
    }

    test::UiHome home;
    test::ModalAnswers answers;
    TBookStyle style;
    std::unique_ptr<test::DialogDriver> user;
};

// ---- the format settings dialog ----

TEST_F(StyleDialogs, TheDialogShowsTheStoredSettingsAndOkStoresThemAgain)
{
    style.PagenumberptCol = 1;  // top
    style.PagenumberptRow = 2;  // right
    style.blPagenumber = false;
    style.blmulu = false;
    style.blYemei = true;
    ASSERT_TRUE(style.SaveToIni());
    // Header text and style document are set after the save, so the dialog has to take these two
    // from the object and not from the ini file.
    style.YemeiText = QStringLiteral("某某工程投标文件");
    // The index counts from 0 and the file names from 1: index 2 is style3.docx, and row 2 in the
    // list.
    style.SelectStyleFile(2);

    {
        Tstylesetfm dialog(style);
        EXPECT_EQ(dialog.windowTitle(), "格式设置");
        EXPECT_EQ(Child<QComboBox>(dialog, "yemacolcob")->currentText(), "页面顶部");
        EXPECT_EQ(Child<QComboBox>(dialog, "yemarowcob")->currentText(), "居右");
        // Page numbers off: their places cannot be chosen, yet OK stores them.
        EXPECT_FALSE(Child<QComboBox>(dialog, "yemacolcob")->isEnabled());
        EXPECT_FALSE(Child<QComboBox>(dialog, "yemarowcob")->isEnabled());
        EXPECT_FALSE(Child<QCheckBox>(dialog, "muluckb")->isChecked());
        EXPECT_TRUE(Child<QCheckBox>(dialog, "yemeickb")->isChecked());
        EXPECT_EQ(Child<QLineEdit>(dialog, "yemeiedit")->text(), "某某工程投标文件");
        // The style document the next generation uses is the one selected.
        EXPECT_EQ(Child<QListWidget>(dialog, "treestyle")->currentRow(), 2);
        EXPECT_EQ(dialog.SelectedStyleDocument(), StylePath(3));
        Click(dialog, "okbut");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // A new object reads the ini file, so it shows what OK stored, whereas style also holds what
    // the dialog changed in memory.
    TBookStyle stored;
    EXPECT_EQ(stored.PagenumberptCol, 1);
    EXPECT_EQ(stored.PagenumberptRow, 2);
    EXPECT_FALSE(stored.blPagenumber);
    EXPECT_EQ(style.StyleFile, "style3.docx");

    Tstylesetfm dialog(style);
    // click() goes the way of a user's tick; the two place lists must become free at once, before
    // OK.
    Child<QCheckBox>(dialog, "pagenumberckb")->click();
    EXPECT_TRUE(Child<QComboBox>(dialog, "yemacolcob")->isEnabled());
    Child<QComboBox>(dialog, "yemacolcob")->setCurrentText("页面底部");
    Child<QComboBox>(dialog, "yemarowcob")->setCurrentText("居左");
    Child<QCheckBox>(dialog, "muluckb")->setChecked(true);
    Child<QLineEdit>(dialog, "muluedit")->setText("目 录 表");
    Child<QCheckBox>(dialog, "yejiaockb")->setChecked(true);
    Child<QLineEdit>(dialog, "yejiaoedit")->setText("第二标段");
    Child<QCheckBox>(dialog, "chkYemaStartofmuluend")->setChecked(false);
    Child<QListWidget>(dialog, "treestyle")->setCurrentRow(1);
    Click(dialog, "okbut");
    EXPECT_EQ(style.MuluTitle, "目 录 表");
    EXPECT_EQ(style.YejiaoText, "第二标段");
    EXPECT_EQ(style.StyleFile, "style2.docx");
    const TBookStyle again;
    EXPECT_TRUE(again.blPagenumber);
    EXPECT_TRUE(again.blmulu);
    EXPECT_TRUE(again.blYejiao);
    EXPECT_FALSE(again.blYemaStartofmuluend);
    // 页面底部 and 居左 are stored as 0, in the same numbering that has 1 for the top and 2 for the
    // right.
    EXPECT_EQ(again.PagenumberptCol, 0);
    EXPECT_EQ(again.PagenumberptRow, 0);
    EXPECT_TRUE(answers.texts.isEmpty());
}

TEST_F(StyleDialogs, NoSelectedEntryKeepsTheStyleDocumentAndButtonsUseTheFirst)
{
    style.SelectStyleFile(3);
    Tstylesetfm dialog(style);
    // clearSelection leaves the current row where it was, so the dialog has to go by the
    // selection. The two fallbacks differ: the buttons work on style1.docx, while OK keeps
    // style4.docx.
    Child<QListWidget>(dialog, "treestyle")->clearSelection();
    EXPECT_EQ(dialog.SelectedStyleDocument(), StylePath(1));
    Click(dialog, "okbut");
    EXPECT_EQ(style.StyleFile, "style4.docx");
}

TEST_F(StyleDialogs, TheRadioGroupsChangeTheStyleIdsAtOnceAndTheNextOpeningRereadsTheFile)
{
    ASSERT_TRUE(style.SaveToIni());  // body and table made uniform
    {
        Tstylesetfm dialog(style);
        EXPECT_TRUE(Child<QRadioButton>(dialog, "rgpZhengwenUniform")->isChecked());
        Child<QRadioButton>(dialog, "rgpZhengwenKeep")->click();
        Child<QRadioButton>(dialog, "rgpBiaogeKeep")->click();
        // The radio buttons write to style on the click itself, so leaving with Rejected does not
        // take the choice back. An id of 0 means that the text keeps its own style.
        EXPECT_EQ(style.GetZwStyle(), 0);
        EXPECT_EQ(style.GetTableStyle(), 0);
        Click(dialog, "quitbut");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(style.GetZwStyle(), 0);  // until the next opening
    // Opening the dialog reads the ini file again. It still holds the uniform setting saved at the
    // start, so the choices that were not stored end here.
    Tstylesetfm dialog(style);
    EXPECT_EQ(style.GetZwStyle(), word::style::kBodyText);
    EXPECT_EQ(style.GetTableStyle(), word::style::kPlainText);
    EXPECT_TRUE(Child<QRadioButton>(dialog, "rgpBiaogeUniform")->isChecked());
}

// Each style button runs the font or paragraph dialog on its style in the
// style document of the selected entry, and on no other.
TEST_F(StyleDialogs, StyleButtonsEditTheirStyleInTheSelectedStyleDocument)
{
    style.SelectStyleFile(2);
    Tstylesetfm dialog(style);
    // Entries other than the first are chosen, so a button that ignored its list would edit the
    // wrong style: entry 1 is heading 2, and entry 2 is the third contents level, -22.
    Child<QComboBox>(dialog, "biaoticob")->setCurrentIndex(1);
    Child<QComboBox>(dialog, "mulucob")->setCurrentIndex(2);
    const struct {
        const char* button;
        int32_t styleId;
    } buttons[] = {
        {"btnBiaotiFont", word::style::Heading(2)},
        {"btnMuluFont", -22},
        {"btnZhengwenFont", word::style::kBodyText},
        {"btnBiaogeFont", word::style::kPlainText},
        {"btnYemeiFont", -32},
        {"btnYejiaoFont", -33},
    };
    const QByteArray otherBefore = Bytes(StylePath(1));
    // The six buttons get sizes 30 to 35, so a size written by an earlier button cannot pass for
    // that of the current one.
    double size = 30;
    for (const auto& item : buttons) {
        SCOPED_TRACE(item.button);
        AtTheDialog([size](QDialog& dialog) { test::Enter(dialog, "Size", QString::number(size)); });
        Click(dialog, item.button);
        EXPECT_EQ(user->Shown(), 1);
        EXPECT_EQ(user->Title(), "字体");
        // The document is opened from disk again, so this passes only if the round trip also saved
        // it.
        EXPECT_DOUBLE_EQ(StyleDocument(StylePath(3)).FontSize(item.styleId), size);
        size += 1;
    }
    AtTheDialog([](QDialog& dialog) { test::Enter(dialog, "SpaceBefore", QStringLiteral("18")); });
    Click(dialog, "btnYemeiParagraph");
    EXPECT_EQ(user->Title(), "段落");
    EXPECT_DOUBLE_EQ(StyleDocument(StylePath(3))
                         .Style(-32)
                         .Get(QStringLiteral("ParagraphFormat"))
                         .Get(QStringLiteral("SpaceBefore"))
                         .ToDouble(),
                     18.0);
    AtTheDialog([](QDialog& dialog) { test::Enter(dialog, "Orientation", QStringLiteral("横向")); });
    Click(dialog, "btnPageSetup");
    EXPECT_EQ(user->Title(), "页面设置");
    const AutomationValue pageSetup = StyleDocument(StylePath(3)).Document().Get(QStringLiteral("PageSetup"));
    // 1 is Word's value for landscape.
    EXPECT_EQ(pageSetup.Get(QStringLiteral("Orientation")).ToInt(), 1);
    // Equal bytes show that the document not selected was not even saved again.
    EXPECT_EQ(Bytes(StylePath(1)), otherBefore);
    EXPECT_TRUE(answers.texts.isEmpty());
}

TEST_F(StyleDialogs, KeptBodyAndTableStylesHaveNoStyleToEdit)
{
    style.SetZwKeepStyle(true);
    style.SetTableKeepStyle(true);
    ASSERT_TRUE(style.SaveToIni());
    Tstylesetfm dialog(style);
    const QByteArray before = Bytes(dialog.SelectedStyleDocument());
    // There is nothing to fill: the driver is here to count. If a dialog did open, it would be
    // accepted and counted, and the click would not hang.
    AtTheDialog([](QDialog&) {});
    for (const char* button : {"btnZhengwenFont", "btnZhengwenParagraph", "btnBiaogeFont", "btnBiaogeParagraph"})
        Click(dialog, button);
    EXPECT_EQ(user->Shown(), 0);
    EXPECT_EQ(Bytes(dialog.SelectedStyleDocument()), before);
}

TEST_F(StyleDialogs, FailuresAreToldAndLeaveTheSettingsUsable)
{
    // A style document that is gone: the round trip fails and is told.
    style.SelectStyleFile(1);
    ASSERT_TRUE(QFile::remove(StylePath(2)));
    Tstylesetfm dialog(style);
    // Closes a dialog that opens against expectation, so the test fails and does not wait for
    // ever.
    answers.dialogs.push_back([](QWidget* other) {
        ADD_FAILURE() << "a dialog on another style document";
        static_cast<QDialog*>(other)->reject();
    });
    Click(dialog, "btnBiaotiFont");
    answers.dialogs.clear();
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].startsWith("样式文档操作失败")) << answers.texts[0].toStdString();
    EXPECT_EQ(answers.captions[0], "错误");

    // BookStyle.ini cannot be written: the user is told, and the settings
    // still hold for this run.
    ASSERT_TRUE(QDir().mkpath(GetBookStyleIniPath()));
    Child<QLineEdit>(dialog, "yemeiedit")->setText("页眉");
    Child<QCheckBox>(dialog, "muluckb")->setChecked(false);
    Click(dialog, "okbut");
    ASSERT_EQ(answers.texts.size(), 2);
    EXPECT_TRUE(answers.texts[1].contains("无法保存")) << answers.texts[1].toStdString();
    // A failed save does not hold the dialog open: the user is told, the dialog ends as accepted,
    // and style carries the new values.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(style.blmulu);
    EXPECT_EQ(style.YemeiText, "页眉");
}

TEST_F(StyleDialogs, TheToolStripAndTheMenuOpenTheDialogOnlyWhileNoGenerationIsOut)
{
    // The login comes up while the window starts, so its answer is queued before the window is
    // made.
    answers.dialogs.push_back(test::LogIn(test::kManager, test::kManagerPassword));
    TPraxelmainfm window;
    window.show();
    ASSERT_TRUE(test::Await([&] { return window.Started(); }));
    QStringList opened;
    const auto seen = [&opened](QWidget* dialog) {
        opened << dialog->windowTitle();
        static_cast<QDialog*>(dialog)->reject();
    };
    answers.dialogs.push_back(seen);
    window.Button("stylesetbut")->click();
    answers.dialogs.push_back(seen);
    window.Action("menustyleset")->trigger();
    EXPECT_EQ(opened, QStringList({"格式设置", "格式设置"}));

    window.BookMaker.State = 1;  // a generated document is open
    window.Action("menustyleset")->trigger();
    EXPECT_EQ(opened.size(), 2);
    answers.dialogs.clear();
    window.BookMaker.State = -1;
}

// ---- the heading numbering dialog ----

TEST(NumberStyles, ListEntriesAndWordNumberStylesMapBothWays)
{
    // The index is the place in the dialog's list and the value is Word's number style: 255 for
    // none, 0 for Arabic, 253 for legal. No value may occur twice, or the way back from style to
    // index would be ambiguous.
    const int32_t styles[] = {255, 0, 39, 38, 14, 28, 1, 2, 3, 4, 30, 31, 5, 6, 7, 253};
    for (int index = 0; index < 16; ++index) {
        EXPECT_EQ(TfmSetNumberstyle::GetWordNumberStyle(index), styles[index]) << index;
        EXPECT_EQ(TfmSetNumberstyle::GetNumberStyleIndex(styles[index]), index) << index;
    }
    // Both directions fall back to none: a place outside the list gives 255, and a style not in
    // the list gives entry 0, whose style is 255.
    for (int outside : {-1, 16})
        EXPECT_EQ(TfmSetNumberstyle::GetWordNumberStyle(outside), 255);
    for (int32_t unknown : {37, 22, -1})
        EXPECT_EQ(TfmSetNumberstyle::GetNumberStyleIndex(unknown), 0);
}

// Every numbered heading level of the shipped style documents has its number style in the
// dialog's list: otherwise the dialog shows 无 and saving the level removes its numbering.
TEST_F(StyleDialogs, TheShippedStyleDocumentsNumberHeadingsOnlyInStylesTheListOffers)
{
    for (int n = 1; n <= 4; ++n) {
        const StyleDocument document(StylePath(n));
        for (int level = 1; level <= TfmSetNumberstyle::kLevels; ++level) {
            SCOPED_TRACE(QStringLiteral("style%1.docx, level %2").arg(n).arg(level).toStdString());
            // A heading outside a multilevel list has no list level whose style could be looked
            // up, so it is passed over.
            if (document.Style(GetHeadingStyle(level)).Get(QStringLiteral("ListLevelNumber")).ToInt() <= 0)
                continue;
            const int32_t style = document.Level(level).Get(QStringLiteral("NumberStyle")).ToInt();
            // A style that is not in the list fails here: 37 would map to entry 0 and come back as
            // 255. The value 255 itself passes.
            EXPECT_EQ(TfmSetNumberstyle::GetWordNumberStyle(TfmSetNumberstyle::GetNumberStyleIndex(style)), style);
        }
    }
}

TEST(NumberStyles, FormatsAreReadBuiltAndPreviewed)
{
    // A percent sign counts when the digit after it is below the level asked for. In "%a%1-%2" at
    // level 2, %a is no level, %1 is taken, and %2 is the level itself.
    const struct {
        const char* format;
        int level;
        QList<int> included;
    } reads[] = {
        {"第%1章", 1, {}},
        {"%1.%2.%3", 3, {1, 2}},
        {"%4.%3", 3, {}},  // only higher levels count
        {"%a%1-%2", 2, {1}},
        {"%", 2, {}},
        {"%9%1%", 9, {1}},  // level 9 is never among the included
    };
    for (const auto& read : reads)
        EXPECT_EQ(TfmSetNumberstyle::IncludedLevels(QString::fromUtf8(read.format), read.level), read.included)
            << read.format;

    EXPECT_EQ(TfmSetNumberstyle::BuildNumberFormat("", {1, 2}, ".", 3, ""), "%1.%2.%3");
    EXPECT_EQ(TfmSetNumberstyle::BuildNumberFormat("第", {}, ".", 1, "章"), "第%1章");
    // The list may be unsorted and hold levels that do not belong: of {2, 1, 4} at level 2, only 1
    // lies above, so the result is %1-%2 with the level itself last.
    EXPECT_EQ(TfmSetNumberstyle::BuildNumberFormat("(", {2, 1, 4}, "-", 2, ")"), "(%1-%2)");

    std::array<int32_t, 9> styles{};
    styles.fill(0);
    styles[0] = 39;
    // The last argument is the number of the level itself, so style 39 turns 1 into 一 and 3 into
    // 三. Levels above it show their first number.
    EXPECT_EQ(TfmSetNumberstyle::PreviewText("第%1章", 1, styles, 1), "第一章");
    EXPECT_EQ(TfmSetNumberstyle::PreviewText("第%1章", 1, styles, 3), "第三章");
    EXPECT_EQ(TfmSetNumberstyle::PreviewText("%1.%2", 2, styles, 1), "一.1");
    // Legal style at the shown level also changes the levels above it: 一.1 becomes 1.1, although
    // styles[0] is still 39.
    styles[1] = 253;
    EXPECT_EQ(TfmSetNumberstyle::PreviewText("%1.%2", 2, styles, 1), "1.1");
    styles[2] = 28;
    EXPECT_EQ(TfmSetNumberstyle::PreviewText("%3、", 3, styles, 2), "②、");
}

// Gives the first five levels of style2.docx known numbering: Chinese counting, Arabic twice,
// legal, and one style that the list lacks. The base SetUp must run first, as it makes the home
// that holds the document.
class NumberingDialog : public StyleDialogs {
protected:
    void SetUp() override
    {
        StyleDialogs::SetUp();
        path = StylePath(2);
        SetLevel(1, 39, QStringLiteral("第%1章"));
        SetLevel(2, 0, QStringLiteral("%1.%2"));
        SetLevel(3, 0, QStringLiteral("%1.%2.%3"));
        SetLevel(4, 253, QStringLiteral("%1.%2.%3.%4"));
        SetLevel(5, 37, QStringLiteral("（%5）"));  // a style the list does not offer
    }
    // Writes the level through automation and not through the dialog, so the reading tests do not
    // depend on the dialog's own saving. Each call opens and saves the document again, so the
    // changes of several calls add up.
    void SetLevel(int level, int32_t numberStyle, const QString& format)
    {
        TOleContainer container;
        container.CreateObjectFromFile(path, false);
        const AutomationValue style = container.OleObject()
                                          .Get(QStringLiteral("Styles"))
                                          .CallWith(QStringLiteral("Item"), GetHeadingStyle(level));
        const AutomationValue own =
            style.Get(QStringLiteral("ListTemplate")).Get(QStringLiteral("ListLevels")).CallWith(QStringLiteral("Item"), level);
        own.Put(QStringLiteral("NumberStyle"), numberStyle);
        own.Put(QStringLiteral("NumberFormat"), format);
        container.OleObject().CallWith(QStringLiteral("SaveAs"), path);
    }
    // Levels count from 1 and list entries from 0. The signal is emitted by hand because
    // setCurrentIndex does not send activated, and the dialog loads the level on that signal.
    void Pick(TfmSetNumberstyle& dialog, int level)
    {
        auto* levels = Child<QComboBox>(dialog, "cbbbiaoti");
        levels->setCurrentIndex(level - 1);
        emit levels->activated(level - 1);
    }
    // There are boxes for levels 1 to 8 only, since level 9 is the lowest and no other level can
    // include it.
    QList<int> Ticked(TfmSetNumberstyle& dialog)
    {
        QList<int> ticked;
        for (int k = 1; k <= 8; ++k)
            if (Child<QCheckBox>(dialog, QStringLiteral("chkLevel%1").arg(k).toLatin1().constData())->isChecked())
                ticked << k;
        return ticked;
    }

    QString path;
};

TEST_F(NumberingDialog, ShowsEachLevelsNumberingFromTheStyleDocument)
{
    TfmSetNumberstyle dialog(nullptr, 1, path);
    dialog.show();
    auto* numberStyle = Child<QComboBox>(dialog, "cbbNumberStyle");
    auto* legal = Child<QCheckBox>(dialog, "chkNumberStyleLegal");
    EXPECT_EQ(Child<QComboBox>(dialog, "cbbbiaoti")->currentText(), "级别 1");
    EXPECT_EQ(numberStyle->currentText(), "一， 二， 三，...");
    EXPECT_EQ(Child<QLineEdit>(dialog, "edtStartText")->text(), "第");
    EXPECT_EQ(Child<QLineEdit>(dialog, "edtEndText")->text(), "章");
    EXPECT_TRUE(Ticked(dialog).isEmpty());
    EXPECT_EQ(Child<QLabel>(dialog, "lblPreview")->text(), "第一章");

    Pick(dialog, 4);
    EXPECT_EQ(dialog.HeadingLevel(), 4);
    EXPECT_EQ(Ticked(dialog), QList<int>({1, 2, 3}));
    EXPECT_TRUE(legal->isChecked());
    EXPECT_FALSE(numberStyle->isEnabled());
    // Entry 15 is the legal style, 253. The list is locked on it, so the number style cannot be
    // changed while the legal box is ticked.
    EXPECT_EQ(numberStyle->currentIndex(), 15);
    EXPECT_EQ(Child<QLabel>(dialog, "lblPreview")->text(), "1.1.1.1");
    // Only the levels above can restart the numbering.
    auto* restart = qobject_cast<QStandardItemModel*>(Child<QComboBox>(dialog, "cbbResetOnHigher")->model());
    // Row n of the restart list stands for level n: at level 4, row 3 is a level above and row 4
    // is the level itself.
    EXPECT_TRUE(restart->item(3)->isEnabled());
    EXPECT_FALSE(restart->item(4)->isEnabled());

    // Away from the legal level the list is free again.
    Pick(dialog, 3);
    EXPECT_FALSE(legal->isChecked());
    EXPECT_TRUE(numberStyle->isEnabled());
    EXPECT_EQ(Ticked(dialog), QList<int>({1, 2}));
    EXPECT_EQ(Child<QLineEdit>(dialog, "lbedtStartAt")->text(), "1");

    Pick(dialog, 5);
    // Style 37 is not in the list, so 无 is shown, yet the texts around the number are still read
    // from （%5）.
    EXPECT_EQ(numberStyle->currentText(), "无");
    EXPECT_EQ(Child<QLineEdit>(dialog, "edtStartText")->text(), "（");
    EXPECT_EQ(Child<QLineEdit>(dialog, "edtEndText")->text(), "）");

    // The legal box picks and locks the legal entry; clearing it goes back to Arabic.
    legal->click();
    EXPECT_EQ(numberStyle->currentIndex(), 15);
    EXPECT_FALSE(numberStyle->isEnabled());
    legal->click();
    EXPECT_EQ(numberStyle->currentIndex(), 1);
    EXPECT_TRUE(numberStyle->isEnabled());
    EXPECT_TRUE(answers.texts.isEmpty());
}

TEST_F(NumberingDialog, SavesTheLevelAndRelinksTheHeadingStyle)
{
    TfmSetNumberstyle dialog(nullptr, 3, path);
    dialog.show();
    // Unchanged boxes and separator write the format read.
    Click(dialog, "btnSaveStyle");
    EXPECT_EQ(StyleDocument(path).Level(3).Get(QStringLiteral("NumberFormat")).ToText(), "%1.%2.%3");

    // Entry 5 is style 28, the circled numbers.
    Child<QComboBox>(dialog, "cbbNumberStyle")->setCurrentIndex(5);
    Child<QCheckBox>(dialog, "chkLevel1")->setChecked(false);
    Child<QLineEdit>(dialog, "edtStartText")->setText("第");
    Child<QLineEdit>(dialog, "edtEndText")->setText("条");
    Child<QLineEdit>(dialog, "edtLinks")->setText("-");
    Child<QComboBox>(dialog, "cbbAlignment")->setCurrentIndex(1);
    Child<QComboBox>(dialog, "cbbResetOnHigher")->setCurrentIndex(1);
    Child<QLineEdit>(dialog, "lbedtStartAt")->setText("4");
    // With level 1 unticked, levels 2 and 3 remain, joined by "-". Level 2 shows its first number,
    // 1, and level 3 its start value 4 as ④, which gives 第1-④条.
    EXPECT_EQ(Child<QLabel>(dialog, "lblPreview")->text(), "第1-④条");
    Click(dialog, "btnSaveStyle");

    const StyleDocument saved(path);
    const AutomationValue level = saved.Level(3);
    EXPECT_EQ(level.Get(QStringLiteral("NumberStyle")).ToInt(), 28);
    EXPECT_EQ(level.Get(QStringLiteral("NumberFormat")).ToText(), "第%2-%3条");
    EXPECT_EQ(level.Get(QStringLiteral("Alignment")).ToInt(), 1);
    EXPECT_EQ(level.Get(QStringLiteral("ResetOnHigher")).ToInt(), 1);
    EXPECT_EQ(level.Get(QStringLiteral("StartAt")).ToInt(), 4);
    // The heading style must still be tied to list level 3 after the save, or headings in this
    // style would lose their number.
    EXPECT_EQ(saved.Style(GetHeadingStyle(3)).Get(QStringLiteral("ListLevelNumber")).ToInt(), 3);

    // A number style the list does not offer stays as it was unless the user picks one.
    Pick(dialog, 5);
    // Saving with the list untouched must not turn the 无 it shows into 255; the document keeps 37.
    Click(dialog, "btnSaveStyle");
    EXPECT_EQ(StyleDocument(path).Level(5).Get(QStringLiteral("NumberStyle")).ToInt(), 37);
    Child<QComboBox>(dialog, "cbbNumberStyle")->setCurrentIndex(0);
    // The index is already 0, so setCurrentIndex changes nothing; the activated signal alone tells
    // the dialog that the user chose 无.
    emit Child<QComboBox>(dialog, "cbbNumberStyle")->activated(0);
    Click(dialog, "btnSaveStyle");
    EXPECT_EQ(StyleDocument(path).Level(5).Get(QStringLiteral("NumberStyle")).ToInt(), 255);
    EXPECT_TRUE(answers.texts.isEmpty());
}

TEST_F(NumberingDialog, RefusesHeadingsWithoutNumberingAndAnEmptyStart)
{
    const QString plain = test::WriteDocx(home.Path(), "plain.docx", test::DocxEntries(test::Para("标题")));
    const QByteArray before = Bytes(plain);
    TfmSetNumberstyle dialog(nullptr, 1, plain);
    // Moved off the first entry before the dialog is shown, so that index 0 afterwards is the
    // dialog's doing and not just the starting state.
    Child<QComboBox>(dialog, "cbbNumberStyle")->setCurrentIndex(3);
    dialog.show();
    EXPECT_EQ(Child<QComboBox>(dialog, "cbbNumberStyle")->currentIndex(), 0);
    Click(dialog, "btnSaveStyle");
    // The message comes twice, once when the dialog is shown and once for the save, which leaves
    // the file as it was.
    EXPECT_EQ(answers.texts, QStringList({"该标题不是多级编号！", "该标题不是多级编号！"}));
    EXPECT_EQ(answers.captions.first(), "提示");
    EXPECT_EQ(Bytes(plain), before);

    answers.texts.clear();
    TfmSetNumberstyle numbered(nullptr, 2, path);
    numbered.show();
    const QByteArray numberedBefore = Bytes(path);
    Child<QLineEdit>(numbered, "lbedtStartAt")->clear();
    Click(numbered, "btnSaveStyle");
    EXPECT_EQ(answers.texts, QStringList({"请填写起始号！"}));
    EXPECT_EQ(Bytes(path), numberedBefore);

    // A style document that is gone is told; the controls keep what they showed.
    answers.texts.clear();
    ASSERT_TRUE(QFile::remove(path));
    // The dialog has to read the document again for the new level, and that read now fails.
    Pick(numbered, 1);
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].startsWith("样式文档操作失败"));
    // This is still the Arabic entry of level 2; level 1 would have shown the Chinese one.
    EXPECT_EQ(Child<QComboBox>(numbered, "cbbNumberStyle")->currentText(), "1， 2， 3，...");
}

TEST_F(NumberingDialog, TheFormatDialogOpensItOnTheChosenLevelAndStyleDocument)
{
    // Index 1 is style2.docx, the document this fixture prepared.
    style.SelectStyleFile(1);
    Tstylesetfm dialog(style);
    Child<QComboBox>(dialog, "biaoticob")->setCurrentIndex(2);
    QString shown;
    // Runs inside the click, while the numbering dialog is open: it copies what is shown and then
    // rejects the dialog so that the click can return.
    answers.dialogs.push_back([&shown](QWidget* numbering) {
        shown = numbering->windowTitle() + "/" +
                numbering->findChild<QComboBox*>("cbbbiaoti")->currentText() + "/" +
                numbering->findChild<QLabel*>("lblPreview")->text();
        static_cast<QDialog*>(numbering)->reject();
    });
    Click(dialog, "btnSetNumberStyle");
    // Entry 2 of the heading list is level 3. Its format %1.%2.%3 shows level 1 in Chinese
    // counting and the other two in Arabic, so the preview confirms both the level and the
    // document passed on.
    EXPECT_EQ(shown, "设置编号样式/级别 3/一.1.1");
}

}  // namespace
}  // namespace praxel
