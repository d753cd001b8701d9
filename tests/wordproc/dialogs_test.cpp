// The built-in dialogs as the view shows them through Dialogs.Item(n).Show, driven as a user
// would, and the view following the engine's window state (command bars, zoom, map).

#include "support/DialogDriver.h"
#include "support/DocxFixture.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentView.h"

#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <stdexcept>

#include <gtest/gtest.h>

#include <sstream>

namespace praxel::wordproc {
namespace {

using test::DialogDriver;
using test::Enter;
using test::Tick;

// Sizes in w:sz are half-points, so 32 makes the heading 16 points. Bold and size come from the
// style alone, not from the runs, which is why clearing bold in the font dialog has to write an
// explicit "off" over the style.
const std::string kStyles =
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"a\"/>"
    "<w:next w:val=\"a\"/><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";

// A heading (positions 0 to 3, its mark 4) and a body paragraph (5 to 8, mark 9).
const std::string kBody = test::Para("标题文字", "1") + test::Para("正文内容");

// Each test gets a document and a view on the same model, so a change made through one can be read
// through the other. The members are public because the check functions in DialogCase reach them
// through a plain DialogsTest reference.
class DialogsTest : public ::testing::Test {
public:
    DialogsTest() { Open(); }

    // Starts over with an unedited document, and may be called repeatedly within one test. Ranges
    // and other automation values fetched before the call still belong to the previous document.
    void Open()
    {
        // The old view goes first, so it never outlives the switch to another model.
        view_.reset();
        // The counter gives each opening its own file (in1.docx, in2.docx and so on), so a
        // reopened document never overwrites one written earlier in the same folder.
        model_ = model::Document::Open(
            test::WriteDocx(folder_.path(), "in" + std::to_string(++opened_) + ".docx", test::DocxEntries(kBody, kStyles)));
        document_ = automation::DocumentObjectOf(model_);
        MakeView();
        view_->resize(900, 600);
    }
    // The whole-page zoom shows the page view; these tests need no office to lay it out.
    void MakeView()
    {
        // Also called without Open when a test needs a new view on the current model. Reset view_
        // beforehand, since the assignment builds the new view before it destroys the one held.
        view_ = std::make_unique<view::DocumentView>(model_);
        view_->Pages().SetPdfMaker([](const QString&, const QString&) { throw std::runtime_error("no layout here"); });
    }
    // The end is exclusive: 0 to 4 takes the heading's four characters without its mark, and 0 to
    // 9 runs on over the mark and the body's four characters.
    void Select(int start, int end) { document_.CallWith(QStringLiteral("Range"), start, end).Call(QStringLiteral("Select")); }
    // Returns only once the dialog has ended, so a DialogDriver must exist before the call to fill
    // it in and close it.
    int Show(int dialogId)
    {
        return document_.Get(QStringLiteral("Application"))
            .Get(QStringLiteral("Dialogs"))
            .CallWith(QStringLiteral("Item"), dialogId)
            .Call(QStringLiteral("Show"))
            .ToInt();
    }
    // Reads by position and not from the selection, so a check can look at the body while the
    // heading is selected.
    AutomationValue Of(int start, int end, const char* object) const
    {
        return document_.CallWith(QStringLiteral("Range"), start, end).Get(QString::fromLatin1(object));
    }
    // Unformatted output makes string equality a strict test that nothing in the main text was
    // written.
    std::string MainXml() const
    {
        std::ostringstream out;
        model_->Main().Root().print(out, "", pugi::format_raw);
        return out.str();
    }
    // Prints from the root's parent, so it also holds what stands beside the root, which MainXml
    // leaves out.
    std::string SectionXml() const
    {
        std::ostringstream out;
        model_->Main().Root().parent().print(out, "", pugi::format_raw);
        return out.str();
    }

    // Members are destroyed in reverse order: the view first, then the automation object and the
    // model, and the folder with its files last.
    QTemporaryDir folder_;
    int opened_ = 0;
    std::shared_ptr<model::Document> model_;
    AutomationValue document_;
    std::unique_ptr<view::DocumentView> view_;
};

// One row of the table below. The fill function runs while the dialog is open, for OK and cancel
// alike; the check runs only after OK.
struct DialogCase {
    const char* name;
    int dialogId;
    const char* title;
    std::function<void(QDialog&)> fill;
    // What OK leaves on the document (the view, for the zoom).
    std::function<void(DialogsTest&)> check;
};

// Each dialog on the heading: OK puts the values on the selection (or its section, or the
// window) as one undo step and leaves the body paragraph alone; cancel changes nothing.
TEST_F(DialogsTest, EachDialogChangesTheSelectionOnOkAndNothingOnCancel)
{
    const std::vector<DialogCase> cases = {
        {"font", model::dialog::kFont, "字体",
         [](QDialog& dialog) {
             Enter(dialog, "NameFarEast", QStringLiteral("黑体"));
             // A named Chinese size; 小二 is 18 points, which differs from the heading's own 16, so
             // the check cannot pass unless the value was written.
             Enter(dialog, "Size", QStringLiteral("小二"));
             Tick(dialog, "Bold", false);
             Enter(dialog, "Color", QStringLiteral("红色"));
         },
         [](DialogsTest& test) {
             const AutomationValue font = test.Of(0, 4, "Font");
             EXPECT_EQ(font.Get(QStringLiteral("NameFarEast")).ToText(), QStringLiteral("黑体"));
             EXPECT_DOUBLE_EQ(font.Get(QStringLiteral("Size")).ToDouble(), 18);
             EXPECT_EQ(font.Get(QStringLiteral("Bold")).ToInt(), 0);
             // Automation colours keep red in the lowest byte, so pure red is 0x0000FF, or 255.
             EXPECT_EQ(font.Get(QStringLiteral("Color")).ToInt(), 0x0000FF);
             EXPECT_NE(test.Of(5, 9, "Font").Get(QStringLiteral("Size")).ToDouble(), 18);
         }},
        {"paragraph", model::dialog::kParagraph, "段落",
         [](QDialog& dialog) {
             Enter(dialog, "Alignment", QStringLiteral("居中"));
             Enter(dialog, "SpaceBefore", QStringLiteral("12"));
             Enter(dialog, "FirstLineIndent", QStringLiteral("21"));
             Enter(dialog, "LineSpacingRule", QStringLiteral("固定值"));
             Enter(dialog, "LineSpacing", QStringLiteral("20"));
         },
         [](DialogsTest& test) {
             const AutomationValue format = test.Of(0, 4, "ParagraphFormat");
             EXPECT_EQ(format.Get(QStringLiteral("Alignment")).ToInt(), 1);
             EXPECT_DOUBLE_EQ(format.Get(QStringLiteral("SpaceBefore")).ToDouble(), 12);
             EXPECT_DOUBLE_EQ(format.Get(QStringLiteral("FirstLineIndent")).ToDouble(), 21);
             // 4 is the exact line spacing rule, under which the 20 typed beside it counts as
             // points.
             EXPECT_EQ(format.Get(QStringLiteral("LineSpacingRule")).ToInt(), 4);
             EXPECT_DOUBLE_EQ(format.Get(QStringLiteral("LineSpacing")).ToDouble(), 20);
             EXPECT_EQ(test.Of(5, 9, "ParagraphFormat").Get(QStringLiteral("Alignment")).ToInt(), 0);
         }},
        {"paragraph indents in characters", model::dialog::kParagraph, "段落",
         [](QDialog& dialog) {
             Enter(dialog, "CharacterUnitFirstLineIndent", QStringLiteral("2"));
             Enter(dialog, "CharacterUnitLeftIndent", QStringLiteral("1.5"));
         },
         [](DialogsTest& test) {
             const AutomationValue format = test.Of(0, 4, "ParagraphFormat");
             // These read back as counts of characters, not points, so 2 and 1.5 return just as
             // typed.
             EXPECT_DOUBLE_EQ(format.Get(QStringLiteral("CharacterUnitFirstLineIndent")).ToDouble(), 2);
             EXPECT_DOUBLE_EQ(format.Get(QStringLiteral("CharacterUnitLeftIndent")).ToDouble(), 1.5);
         }},
        {"page setup", model::dialog::kPageSetup, "页面设置",
         [](QDialog& dialog) {
             Enter(dialog, "TopMargin", QStringLiteral("3"));
             Enter(dialog, "Orientation", QStringLiteral("横向"));
         },
         [](DialogsTest& test) {
             const AutomationValue setup = test.Of(0, 4, "PageSetup");
             // The margin is typed in centimetres and read in points: 3 cm is about 1701 twips,
             // and 1701 / 20 gives 85.05.
             EXPECT_NEAR(setup.Get(QStringLiteral("TopMargin")).ToDouble(), 85.05, 0.05);
             EXPECT_EQ(setup.Get(QStringLiteral("Orientation")).ToInt(), 1);
             // Turning the page must exchange its sides as well as set the orientation flag.
             EXPECT_GT(setup.Get(QStringLiteral("PageWidth")).ToDouble(), setup.Get(QStringLiteral("PageHeight")).ToDouble());
         }},
        {"zoom to a typed percentage", model::dialog::kZoom, "显示比例",
         [](QDialog& dialog) { dialog.findChild<QSpinBox*>(QStringLiteral("Percentage"))->setValue(150); },
         [](DialogsTest& test) {
             EXPECT_EQ(test.model_->Window().zoomPercentage, 150);
             EXPECT_DOUBLE_EQ(test.view_->Editor().Zoom(), 1.5);
             EXPECT_EQ(test.view_->ZoomBox().currentText(), QStringLiteral("150%"));
         }},
        {"zoom to the page width", model::dialog::kZoom, "显示比例",
         [](QDialog& dialog) { Tick(dialog, "pageWidth", true); },
         [](DialogsTest& test) {
             EXPECT_EQ(test.model_->Window().pageFit, model::WindowState::kPageFitBestFit);
             EXPECT_TRUE(test.view_->Editor().FitWidth());
         }},
    };
    for (const DialogCase& item : cases) {
        SCOPED_TRACE(item.name);
        // Cancel and OK each start from a new document, so neither run sees what the other left.
        for (const bool ok : {false, true}) {
            Open();
            Select(0, 4);
            const std::string xml = MainXml();
            // Counted after selecting, so that only what the dialog adds is measured.
            const size_t steps = model_->Undo().UndoCount();
            // The fields are filled in before cancel too, which shows that typed values are
            // dropped and not written as they are entered.
            DialogDriver user([&](QDialog& dialog) {
                item.fill(dialog);
                ok ? dialog.accept() : dialog.reject();
            });
            EXPECT_EQ(Show(item.dialogId), ok ? model::dialog::kOk : model::dialog::kCancel);
            EXPECT_EQ(user.Shown(), 1);
            EXPECT_EQ(user.Title(), QString::fromUtf8(item.title));
            if (!ok) {
                EXPECT_EQ(MainXml(), xml);
                EXPECT_TRUE(model_->Saved());
                EXPECT_EQ(model_->Window().zoomPercentage, 100);
                EXPECT_EQ(model_->Window().pageFit, model::WindowState::kPageFitNone);
                continue;
            }
            item.check(*this);
            // The zoom belongs to the window state and not to the text, so the undo and saved
            // checks below do not apply to it.
            if (item.dialogId == model::dialog::kZoom)
                continue;
            // One step of the undo list takes it all back.
            EXPECT_EQ(model_->Undo().UndoCount(), steps + 1);
            EXPECT_FALSE(model_->Saved());
            // Undoing one step must restore the XML exactly, even where the dialog set several
            // properties, as the font row does with four.
            document_.CallWith(QStringLiteral("Undo"), 1);
            EXPECT_EQ(MainXml(), xml);
        }
    }
}

// Across two paragraphs of different sizes and weights the size shows blank and bold half
// ticked; left so, each keeps its own while what the user did change lands on both.
TEST_F(DialogsTest, AMixedValueShowsBlankAndIsNotWritten)
{
    const double headingSize = Of(0, 4, "Font").Get(QStringLiteral("Size")).ToDouble();
    const double bodySize = Of(5, 9, "Font").Get(QStringLiteral("Size")).ToDouble();
    // Without two different sizes the field would have a common value to show and the test would
    // prove nothing.
    ASSERT_NE(headingSize, bodySize);
    Select(0, 9);
    // Both starting values differ from the expected ones, so the checks fail if the driver's
    // function never ran.
    QString shownSize = QStringLiteral("?");
    Qt::CheckState shownBold = Qt::Checked;
    DialogDriver user([&](QDialog& dialog) {
        shownSize = test::Shown(dialog, "Size");
        shownBold = dialog.findChild<QCheckBox*>(QStringLiteral("Bold"))->checkState();
        Tick(dialog, "Italic", true);
        dialog.accept();
    });
    EXPECT_EQ(Show(model::dialog::kFont), model::dialog::kOk);
    EXPECT_EQ(shownSize, QString());
    EXPECT_DOUBLE_EQ(Of(0, 4, "Font").Get(QStringLiteral("Size")).ToDouble(), headingSize);
    EXPECT_DOUBLE_EQ(Of(5, 9, "Font").Get(QStringLiteral("Size")).ToDouble(), bodySize);
    // -1 is the automation's "true"; reading it over the whole range means both paragraphs became
    // italic.
    EXPECT_EQ(Of(0, 9, "Font").Get(QStringLiteral("Italic")).ToInt(), -1);
    // Bold differs too (the heading's style has it): shown half ticked, each keeps its own.
    EXPECT_EQ(shownBold, Qt::PartiallyChecked);
    EXPECT_EQ(Of(0, 4, "Font").Get(QStringLiteral("Bold")).ToInt(), -1);
    EXPECT_EQ(Of(5, 9, "Font").Get(QStringLiteral("Bold")).ToInt(), 0);
}

// Input that is no value of its field keeps the dialog open with the reason and writes
// nothing, not even the good values beside it.
TEST_F(DialogsTest, BadInputIsRefusedAndWritesNothing)
{
    // Each row pairs a valid field with one that must be refused: a word that is no size, a top
    // margin of 99 cm (about 2806 points), and a line spacing of zero.
    const struct {
        int dialogId;
        const char* goodField;
        const char* goodText;
        const char* field;
        const char* text;
    } cases[] = {
        {model::dialog::kFont, "NameFarEast", "黑体", "Size", "大大"},
        {model::dialog::kPageSetup, "LeftMargin", "2", "TopMargin", "99"},
        {model::dialog::kParagraph, "SpaceBefore", "6", "LineSpacing", "0"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.field);
        Open();
        Select(0, 4);
        // The parent's XML is included so that a margin written beside the main root would show up
        // too.
        const std::string xml = MainXml() + SectionXml();
        QString refusal;
        DialogDriver user([&](QDialog& dialog) {
            Enter(dialog, item.goodField, QString::fromUtf8(item.goodText));
            Enter(dialog, item.field, QString::fromUtf8(item.text));
            dialog.accept();
            // Read inside the driver's function, while the refused dialog is still there to be
            // searched.
            refusal = dialog.findChild<QLabel*>(QStringLiteral("refusal"))->text();
        });
        // Although accept was called, the result is cancel, because a refused accept does not end
        // the dialog with OK.
        EXPECT_EQ(Show(item.dialogId), model::dialog::kCancel);
        EXPECT_FALSE(refusal.isEmpty());
        EXPECT_EQ(MainXml() + SectionXml(), xml);
        EXPECT_TRUE(model_->Saved());
    }
}

// A protected document's text cannot be formatted through the dialogs: they do not come up,
// and the status line says why. The zoom is no edit.
TEST_F(DialogsTest, ProtectionKeepsTheFormattingDialogsAway)
{
    // Only the view is replaced; calling Open here would load a new document without the
    // protection.
    view_.reset();
    // 3 is the read-only protection type.
    document_.CallWith(QStringLiteral("Protect"), 3);
    MakeView();  // the view reads the protection when it opens
    Select(0, 4);
    for (int dialogId : {model::dialog::kFont, model::dialog::kParagraph, model::dialog::kPageSetup}) {
        // This driver would accept any dialog that came up, so a result of cancel with none shown
        // means the dialog was held back.
        DialogDriver user([](QDialog& dialog) { dialog.accept(); });
        EXPECT_EQ(Show(dialogId), model::dialog::kCancel) << dialogId;
        EXPECT_EQ(user.Shown(), 0) << dialogId;
        EXPECT_FALSE(view_->Editor().LastRefusal().isEmpty());
    }
    DialogDriver user([](QDialog& dialog) { dialog.accept(); });
    EXPECT_EQ(Show(model::dialog::kZoom), model::dialog::kOk);
}

// The engine's command bars, zoom and document map drive the view's toolbar, zoom and map;
// a zoom the user picks reads back through the engine.
TEST_F(DialogsTest, TheViewFollowsTheWindowState)
{
    // Finds controls by object name. An unknown name gives null, which the checks would
    // dereference, so the names must match those the view sets.
    const auto control = [this](const char* name) { return view_->findChild<QWidget*>(QString::fromLatin1(name)); };
    const AutomationValue bars = document_.Get(QStringLiteral("CommandBars"));
    EXPECT_TRUE(control("bold")->isEnabled());
    // The zoom box stays enabled here because it follows the Standard bar, while bold and the
    // style list follow Formatting.
    bars.CallWith(QStringLiteral("Item"), QStringLiteral("Formatting")).Put(QStringLiteral("Enabled"), false);
    EXPECT_FALSE(control("bold")->isEnabled());
    EXPECT_FALSE(control("styleList")->isEnabled());
    EXPECT_TRUE(control("zoom")->isEnabled());
    bars.CallWith(QStringLiteral("Item"), QStringLiteral("Standard")).Put(QStringLiteral("Enabled"), false);
    EXPECT_FALSE(control("zoom")->isEnabled());
    EXPECT_FALSE(control("pageView")->isEnabled());
    // Automation collections count from 1, so the last index is Count itself.
    for (int i = 1; i <= bars.Get(QStringLiteral("Count")).ToInt(); ++i)
        bars.CallWith(QStringLiteral("Item"), i).Put(QStringLiteral("Enabled"), true);
    EXPECT_TRUE(control("bold")->isEnabled());
    EXPECT_TRUE(control("zoom")->isEnabled());

    const AutomationValue window = document_.Get(QStringLiteral("ActiveWindow"));
    const AutomationValue zoom = window.Get(QStringLiteral("View")).Get(QStringLiteral("Zoom"));
    zoom.Put(QStringLiteral("Percentage"), 75);
    EXPECT_DOUBLE_EQ(view_->Editor().Zoom(), 0.75);
    EXPECT_EQ(view_->ZoomBox().currentText(), QStringLiteral("75%"));
    zoom.Put(QStringLiteral("PageFit"), model::WindowState::kPageFitBestFit);
    EXPECT_TRUE(view_->Editor().FitWidth());
    zoom.Put(QStringLiteral("PageFit"), model::WindowState::kPageFitFullPage);
    // isHidden reads the widget's own flag, so it gives an answer even though the test never shows
    // the view.
    EXPECT_FALSE(view_->Pages().isHidden());
    // Setting a percentage also ends the page fit: the page view goes away and the editor stops
    // fitting the width.
    zoom.Put(QStringLiteral("Percentage"), 100);
    EXPECT_TRUE(view_->Pages().isHidden());
    EXPECT_FALSE(view_->Editor().FitWidth());

    EXPECT_TRUE(view_->Map().isHidden());
    window.Put(QStringLiteral("DocumentMap"), true);
    EXPECT_FALSE(view_->Map().isHidden());
    window.Put(QStringLiteral("DocumentMap"), false);
    EXPECT_TRUE(view_->Map().isHidden());

    QComboBox& box = view_->ZoomBox();
    const int twice = box.findText(QStringLiteral("200%"));
    box.setCurrentIndex(twice);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand to stand for the pick.
    emit box.activated(twice);
    EXPECT_EQ(zoom.Get(QStringLiteral("Percentage")).ToInt(), 200);
    EXPECT_EQ(zoom.Get(QStringLiteral("PageFit")).ToInt(), model::WindowState::kPageFitNone);
}

}  // namespace
}  // namespace praxel::wordproc

// The application must exist before any widget, and the fixture builds a view in its constructor,
// so this file has its own main.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
