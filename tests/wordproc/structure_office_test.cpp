// What LibreOffice makes of the engine's sections, headers, footers, page numbers and
// protection: the pages of a PDF it lays out, and the .docx it writes back.

#include "support/DocxFixture.h"
#include "support/Office.h"
#include "wordproc/automation/StructureObjects.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/TableOfContents.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;
namespace constants = praxel::wordproc::automation::constants;

namespace {

AutomationValue HeaderOrFooter(const AutomationValue& document, int section, const char* which)
{
    return document.Get("Sections").CallWith("Item", section).Get(which).CallWith("Item", constants::kHeaderFooterPrimary);
}

// The text must occur in the document, and its first occurrence counts. The position is the end of
// that text, before its paragraph mark: "Cover page" at 0 gives 0 + 10 = 10. The content is read
// anew on each call because every break shifts what follows it.
void BreakAfter(const AutomationValue& document, const QString& text, int type)
{
    const QString all = document.Get("Content").Get("Text").ToText();
    const int at = static_cast<int>(all.indexOf(text) + text.size());
    document.CallWith("Range", at, at).CallWith("InsertBreak", type);
}

// The last line of a page with text: where the footer shows.
QString LastLine(const QString& page)
{
    const QStringList lines = page.split(QChar('\n'), Qt::SkipEmptyParts);
    // Counts down from the last line, so three lines are visited as 2, 1, 0 and an empty page not
    // at all. Lines of blanks survive the split, hence the trimmed check.
    for (qsizetype i = lines.size(); i-- > 0;)
        if (!lines[i].trimmed().isEmpty())
            return lines[i].trimmed();
    return {};
}

}  // namespace

// Builds three sections on four pages: the cover, two body pages parted by a plain page break, and
// the annex. The layout then has to show which header each page inherits and where the numbers
// start.
TEST(StructureOffice, ThreeSectionsShowTheirHeadersLinksAndRestartedNumbers)
{
    QTemporaryDir folder;
    const QString source = test::WriteDocx(
        folder.path(), "sections.docx",
        test::DocxEntries(test::Para("Cover page") + test::Para("Body page A") + test::Para("Body page B") +
                          test::Para("Annex page")));
    const AutomationValue document = automation::OpenDocument(source);
    BreakAfter(document, "Cover page", constants::kSectionBreakNextPage);
    BreakAfter(document, "Body page A", constants::kPageBreak);
    BreakAfter(document, "Body page B", constants::kSectionBreakNextPage);

    // As the generation does it: every section's header and footer written and linked, then
    // section 2 unlinked and restarted, and the sections after it numbered on.
    for (int section = 1; section <= 3; ++section) {
        HeaderOrFooter(document, section, "Headers").Get("Range").Put("Text", AutomationValue(QStringLiteral("Bid header")));
        HeaderOrFooter(document, section, "Headers").Put("LinkToPrevious", AutomationValue(true));
        HeaderOrFooter(document, section, "Footers").Get("Range").Put("Text", AutomationValue(QStringLiteral("Bid footer")));
        HeaderOrFooter(document, section, "Footers").Put("LinkToPrevious", AutomationValue(true));
    }
    // Unlinked before the new text is written. In the other order the text would go to a header
    // still shared with section 1, and the cover would show it.
    HeaderOrFooter(document, 2, "Headers").Put("LinkToPrevious", AutomationValue(false));
    HeaderOrFooter(document, 2, "Headers").Get("Range").Put("Text", AutomationValue(QStringLiteral("Body header")));
    // Only unlinked, not written again: the checks below want "Bid footer" on every page, so
    // unlinking has to leave the section its footer text.
    HeaderOrFooter(document, 2, "Footers").Put("LinkToPrevious", AutomationValue(false));
    for (int section = 2; section <= 3; ++section) {
        const AutomationValue numbers = HeaderOrFooter(document, section, "Footers").Get("PageNumbers");
        // Section 2 starts again at 1, while section 3 gets false and counts on, so the annex, the
        // fourth page, shows 3.
        numbers.Put("RestartNumberingAtSection", AutomationValue(section == 2));
        numbers.CallWith("Add", constants::kAlignPageNumberRight);
    }
    const QString saved = folder.filePath("generated.docx");
    document.CallWith("SaveAs", saved);

    const QString pdf = test::ConvertWithOffice(saved, folder.path(), "pdf");
    ASSERT_FALSE(pdf.isEmpty());
    const QStringList pages = test::PdfPages(pdf);
    // An assertion, because the loop below indexes four pages.
    ASSERT_EQ(pages.size(), 4) << pages.join("\n----\n").toStdString();
    // The cover has no number, so its last line is the footer text itself. On the other pages the
    // number stands on a line of its own below that text.
    const struct {
        const char* body;
        const char* header;
        const char* footer;  // the page's last line
    } expected[] = {{"Cover page", "Bid header", "Bid footer"},
                    {"Body page A", "Body header", "1"},
                    {"Body page B", "Body header", "2"},
                    {"Annex page", "Body header", "3"}};
    for (int page = 0; page < 4; ++page) {
        const QString text = pages[page];
        EXPECT_TRUE(text.contains(expected[page].body)) << page + 1 << ":\n" << text.toStdString();
        EXPECT_TRUE(text.contains(expected[page].header)) << page + 1 << ":\n" << text.toStdString();
        EXPECT_TRUE(text.contains("Bid footer")) << page + 1 << ":\n" << text.toStdString();
        EXPECT_EQ(LastLine(text), QString::fromUtf8(expected[page].footer)) << page + 1 << ":\n" << text.toStdString();
    }
    // The header written for section 2 must not reach back to the cover.
    EXPECT_FALSE(pages[0].contains("Body header"));
}

TEST(StructureOffice, ProtectionAndEditableRangesSurviveARoundTripAndUnprotectWithThePassword)
{
    QTemporaryDir folder;
    const QString source = test::WriteDocx(folder.path(), "protected.docx",
                                           test::DocxEntries(test::Para("Fixed text") + test::Para("Open text")));
    const AutomationValue document = automation::OpenDocument(source);
    // "Fixed text" takes positions 0 to 9 and its paragraph mark 10, so "Open text" runs from 11
    // up to 20, its own mark left out.
    document.CallWith("Range", 11, 20).Get("Editors").CallWith("Add", constants::kEditorEveryone);
    // The 3 is the protection type read back after the round trip; an unprotected document reports
    // -1.
    document.CallWith("Protect", 3, false, QStringLiteral("标书2024"));
    const QString saved = folder.filePath("made.docx");
    document.CallWith("SaveAs", saved);

    const QString roundTrip = test::ConvertWithOffice(saved, folder.path(), "docx:MS Word 2007 XML");
    ASSERT_FALSE(roundTrip.isEmpty());
    const AutomationValue reread = automation::OpenDocument(roundTrip);
    EXPECT_EQ(reread.Get("ProtectionType").ToInt(), 3);
    const QString text = reread.Get("Content").Get("Text").ToText();
    // Looked up again rather than assumed to be 11, since the file has been rewritten by another
    // program.
    const int open = static_cast<int>(text.indexOf("Open"));
    ASSERT_GE(open, 0) << text.toStdString();
    // Tests an empty range two characters into "Open", clear of the edge of the editable range;
    // position 2 in the next check lies within "Fixed".
    EXPECT_EQ(reread.CallWith("Range", open + 2, open + 2).Get("Editors").Get("Count").ToInt(), 1);
    EXPECT_EQ(reread.CallWith("Range", 2, 2).Get("Editors").Get("Count").ToInt(), 0);
    // A wrong password has to throw and also leave the protection as it was, so that the right one
    // can still lift it afterwards.
    EXPECT_THROW(reread.CallWith("Unprotect", QStringLiteral("标书2025")), AutomationError);
    EXPECT_EQ(reread.Get("ProtectionType").ToInt(), 3);
    reread.CallWith("Unprotect", QStringLiteral("标书2024"));
    EXPECT_EQ(reread.Get("ProtectionType").ToInt(), -1);
}

TEST(StructureOffice, ContentsWithTitleAndSectionBreakShowOnAPageOfTheirOwn)
{
    QTemporaryDir folder;
    const QString source = test::WriteDocx(
        folder.path(), "contents.docx",
        test::DocxEntries(test::Para("Alpha chapter", "1") + test::Para("alpha text") + test::Para("Beta chapter", "1") +
                              test::Para("beta text"),
                          test::ChineseStyles()));
    const AutomationValue document = automation::OpenDocument(source);
    AutomationValue range = document.Get("Content");
    // An empty range at position 0 puts the contents before the first chapter.
    range.Put("End", AutomationValue(0));
    range = document.Get("TablesOfContents").CallWith("Add", range).Get("Range");
    // Back to the start of the contents, so the title goes above the entries. The paragraph added
    // after it separates the two before the title style is applied.
    range.Put("End", AutomationValue(0));
    range.Put("Text", AutomationValue(QStringLiteral("目录")));
    range.Call("InsertParagraphAfter");
    range.Put("Style", AutomationValue(-63));
    range = document.Get("TablesOfContents").CallWith("Item", 1).Get("Range");
    // Narrows the range to the last character of the contents, so the break comes behind them and
    // the chapters begin on a new page.
    range.Put("Start", AutomationValue(range.Get("End").ToInt() - 1));
    range.CallWith("InsertBreak", constants::kSectionBreakNextPage);
    const auto model = automation::ModelOf(document);
    // One number for each entry, in order. Both chapters follow the section break on page 2, hence
    // "2" twice. This has to come before SaveAs to be in the file.
    model::SetTocPageNumbers(*model, model::TablesOfContents(*model).front(), {QStringLiteral("2"), QStringLiteral("2")});
    const QString saved = folder.filePath("generated.docx");
    document.CallWith("SaveAs", saved);

    const QString pdf = test::ConvertWithOffice(saved, folder.path(), "pdf");
    ASSERT_FALSE(pdf.isEmpty());
    const QStringList pages = test::PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2) << pages.join("\n----\n").toStdString();
    const QStringList contents = pages[0].split(QChar('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("目录"))) << pages[0].toStdString();
    for (const char* entry : {"Alpha chapter", "Beta chapter"}) {
        const auto line = std::find_if(contents.begin(), contents.end(), [&](const QString& l) { return l.contains(entry); });
        // Has to stop the test when the entry is missing, because the next line dereferences the
        // iterator.
        ASSERT_NE(line, contents.end()) << entry << " is missing from:\n" << pages[0].toStdString();
        EXPECT_TRUE(line->trimmed().endsWith(QStringLiteral("2"))) << line->toStdString();
    }
    // The chapter titles appear on both pages, as entry and as heading, so body text is what shows
    // that the chapters themselves stayed off the contents page.
    EXPECT_FALSE(pages[0].contains("alpha text"));
    EXPECT_TRUE(pages[1].trimmed().startsWith(QStringLiteral("Alpha chapter"))) << pages[1].toStdString();
}
