// What the format settings and heading numbering dialogs change reaches the
// next generated bid document: the PDF of a document built on the chosen
// style document shows the page setup, the header text and the heading
// numbers set in the dialogs.

#include "foundation/Kxautomation.h"
#include "generation/Bookstyle.h"
#include "generation/Makebook.h"
#include "support/Controls.h"
#include "support/Uitest.h"
#include "ui/Stylesetfm1.h"
#include "ui/fmSetNumberstyle.h"
#include "word/Olecontainer.h"
#include "wordproc/support/DialogDriver.h"
#include "wordproc/support/Office.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>

namespace praxel {
namespace {

using test::Child;

// Follows a setting from the dialog that changes it to the page it is printed on. Each test edits
// a style document through the dialog, then GeneratePdf builds a small bid document from
// style.StyleFile, saves it as PDF and returns the text of its pages. The page size comes from
// pdfinfo and the headings from the squeezed text lines. Order matters: style must name the edited
// document before GeneratePdf runs, and FirstPageSize reads the file whose path GeneratePdf stores
// in pdf.
class StyleDialogsOffice : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureApplication();
        ASSERT_TRUE(home.Made());
    }

    // A bid document built on the style settings: a chapter with a section,
    // then another chapter; its PDF's pages.
    QStringList GeneratePdf()
    {
        TMakeBook maker;
        TOleContainer container;
        if (!maker.Begin(style.StyleFile, container))
            return {};
        // The titles are passed without numbers, so a number found in the PDF comes from the
        // numbering of the heading style.
        maker.AddTitle(container, QStringLiteral("总则"), static_cast<int16_t>(GetHeadingStyle(1)));
        maker.AddTitle(container, QStringLiteral("适用范围"), static_cast<int16_t>(GetHeadingStyle(2)));
        maker.AddTitle(container, QStringLiteral("施工方案"), static_cast<int16_t>(GetHeadingStyle(1)));
        maker.AddTitle(container, QStringLiteral("施工准备"), static_cast<int16_t>(GetHeadingStyle(2)));
        maker.SetHeadersFooters(&style, container);
        maker.Finish(container);
        EXPECT_TRUE(maker.Report().problems.isEmpty()) << maker.Report().Text().toStdString();
        pdf = home.Path(QStringLiteral("bid.pdf"));
        // 17 is Word's file format number for PDF.
        container.OleObject().Call(QStringLiteral("SaveAs"), {pdf, 17, false, "", false, "", false, false, false, false, false});
        return test::PdfPages(pdf);
    }
    // Width and height of the PDF's first page, in points.
    QSizeF FirstPageSize() const
    {
        // A line such as "Page size: 842 x 595 pts" gives 842 and 595. Without such a line the
        // result is an empty QSizeF, whose sides are both -1, so the landscape check fails too.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(60000);
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s*([\\d.]+) x ([\\d.]+)"))
                                                 .match(QString::fromUtf8(info.readAllStandardOutput()));
        return size.hasMatch() ? QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble()) : QSizeF();
    }
    // The spacing between a number and its title depends on the layout, so lines are compared
    // squeezed; the expected headings are written without spaces for the same reason.
    static QStringList Lines(const QStringList& pages)
    {
        QStringList lines;
        for (const QString& page : pages)
            for (const QString& line : page.split(QLatin1Char('\n')))
                if (!test::Squeezed(line).isEmpty())
                    lines << test::Squeezed(line);
        return lines;
    }

    test::UiHome home;
    test::ModalAnswers answers;
    TBookStyle style;
    QString pdf;
};

TEST_F(StyleDialogsOffice, AFormatChangeReachesTheStyleDocumentAndTheGeneratedPdf)
{
    {
        Tstylesetfm dialog(style);
        Child<QListWidget>(dialog, "treestyle")->setCurrentRow(1);
        // The click on the page setup button does not return until that dialog is closed, so the
        // driver that fills it has to exist beforehand.
        const test::DialogDriver user([](QDialog& pageSetup) {
            test::Enter(pageSetup, "Orientation", QStringLiteral("横向"));
            pageSetup.accept();
        });
        Child<QPushButton>(dialog, "btnPageSetup")->click();
        ASSERT_EQ(user.Shown(), 1);
        Child<QCheckBox>(dialog, "yemeickb")->setChecked(true);
        Child<QLineEdit>(dialog, "yemeiedit")->setText(QStringLiteral("滨江大桥工程投标文件"));
        Child<QPushButton>(dialog, "okbut")->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    // OK also makes the edited entry the document for generation; row 1 is style2.docx because
    // rows count from 0.
    ASSERT_EQ(style.StyleFile, "style2.docx");

    const QStringList pages = GeneratePdf();
    ASSERT_FALSE(pages.isEmpty());
    const QSizeF size = FirstPageSize();
    EXPECT_GT(size.width(), size.height()) << "the page is not landscape";
    EXPECT_TRUE(test::Squeezed(pages.first()).contains(QStringLiteral("滨江大桥工程投标文件")));
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
}

TEST_F(StyleDialogsOffice, ChapterAndSectionNumberingSetInTheDialogIsPrinted)
{
    style.SelectStyleFile(1);
    const QString path = GetStyleFilePath(style.StyleFile);
    TfmSetNumberstyle dialog(nullptr, 1, path);
    dialog.show();
    Child<QComboBox>(dialog, "cbbNumberStyle")->setCurrentIndex(2);
    Child<QLineEdit>(dialog, "edtStartText")->setText(QStringLiteral("第"));
    Child<QLineEdit>(dialog, "edtEndText")->setText(QStringLiteral("章"));
    ASSERT_TRUE(dialog.SaveNumberStyle(path, 1));
    auto* levels = Child<QComboBox>(dialog, "cbbbiaoti");
    levels->setCurrentIndex(1);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the test sends it to
    // make the dialog turn to level 2.
    emit levels->activated(1);
    // Legal numbering writes the chapter number in Arabic digits: the section under 第一章 prints as
    // 1.1, not 一.1.
    Child<QCheckBox>(dialog, "chkNumberStyleLegal")->click();
    Child<QCheckBox>(dialog, "chkLevel1")->setChecked(true);
    Child<QLineEdit>(dialog, "edtLinks")->setText(QStringLiteral("."));
    Child<QLineEdit>(dialog, "edtStartText")->clear();
    Child<QLineEdit>(dialog, "edtEndText")->clear();
    ASSERT_TRUE(dialog.SaveNumberStyle(path, 2));

    // 2.1 also shows that the section count starts again under the second chapter.
    const QStringList lines = Lines(GeneratePdf());
    for (const char* heading : {"第一章总则", "1.1适用范围", "第二章施工方案", "2.1施工准备"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(heading))) << heading << "\n" << lines.join('\n').toStdString();
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
}

}  // namespace
}  // namespace praxel
