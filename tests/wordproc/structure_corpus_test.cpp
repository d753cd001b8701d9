// The generation's header, footer, contents and page-number steps on real documents: every
// document keeps its sections, first-page and even-page headers, and a header or footer
// part for each reference and a reference for each part. Skips when the corpus is absent.

#include "support/Corpus.h"
#include "wordproc/automation/StructureObjects.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/TableOfContents.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;
namespace constants = praxel::wordproc::automation::constants;

namespace {

// One usable manifest row: the document's path relative to the corpus folder, and the section
// count it must open with.
struct CorpusFile {
    QString name;
    int sections = 0;
};

// Reads the manifest row by row. A manifest that can't be opened gives an empty list, which the
// test takes as its cue to skip.
std::vector<CorpusFile> CorpusFiles()
{
    QFile manifest(test::Corpus().filePath(QStringLiteral("MANIFEST.tsv")));
    std::vector<CorpusFile> files;
    if (!manifest.open(QIODevice::ReadOnly))
        return files;
    manifest.readLine();  // the column names
    while (!manifest.atEnd()) {
        const QStringList columns = QString::fromUtf8(manifest.readLine()).split(QChar('\t'));
        // Column 11 is the twelfth, so a row needs at least twelve columns before it may be
        // indexed; shorter rows, such as a blank last line, are dropped. Rows under "damaged/" are
        // left out as well.
        if (columns.size() > 11 && !columns[0].startsWith(QStringLiteral("damaged/")))
            files.push_back({columns[0], columns[11].toInt()});
    }
    return files;
}

// Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
int Count(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// Sections are numbered from 1. Only the primary header or footer is reached, so the first-page
// and even-page ones stay untouched and can be counted before and after.
AutomationValue Item(const AutomationValue& document, int section, const char* which)
{
    return document.Get("Sections").CallWith("Item", section).Get(which).CallWith("Item", constants::kHeaderFooterPrimary);
}

// As the generation does it (header and footer texts on every section, the contents with
// their title at the start, the break behind them, numbering restarted in section 2).
void Generate(const AutomationValue& document)
{
    const int sections = document.Get("Sections").Get("Count").ToInt();
    for (int section = 1; section <= sections; ++section) {
        for (const char* which : {"Headers", "Footers"}) {
            const AutomationValue item = Item(document, section, which);
            item.Get("Range").Put("Text", AutomationValue(QStringLiteral("投标文件")));
            // The first letter tells "Headers" from "Footers": -32 is the built-in header style,
            // -33 the footer style.
            item.Get("Range").Put("Style", AutomationValue(which[0] == 'H' ? -32 : -33));
            item.Put("LinkToPrevious", AutomationValue(true));
        }
    }
    AutomationValue range = document.Get("Content");
    // The content starts at 0, so an end of 0 leaves an empty range there and the contents go in
    // ahead of all the text.
    range.Put("End", AutomationValue(0));
    range = document.Get("TablesOfContents").CallWith("Add", range).Get("Range");
    // Shrinks the contents' range to its start, so that the title lands in front of the entries
    // instead of replacing them.
    range.Put("End", AutomationValue(0));
    range.Put("Text", AutomationValue(QStringLiteral("目      录")));
    range.Call("InsertParagraphAfter");
    range.Put("Style", AutomationValue(-63));
    const AutomationValue tocs = document.Get("TablesOfContents");
    range = tocs.CallWith("Item", tocs.Get("Count").ToInt()).Get("Range");
    // Keeps only the last character of the contents: a range ending at 40 becomes 39 to 40.
    // Without this the break would be applied to the whole contents.
    range.Put("Start", AutomationValue(range.Get("End").ToInt() - 1));
    range.CallWith("InsertBreak", constants::kSectionBreakNextPage);
    // Section 2 exists even in a document of one section, because the break above has just made
    // it. Unlinking it keeps the page numbers added below out of section 1.
    Item(document, 2, "Footers").Put("LinkToPrevious", AutomationValue(false));
    Item(document, 2, "Headers").Put("LinkToPrevious", AutomationValue(false));
    // Counted again because the break added a section; the earlier count would miss the last one.
    const int count = document.Get("Sections").Get("Count").ToInt();
    for (int section = 2; section <= count; ++section) {
        if (section > 2) {
            Item(document, section, "Footers").Put("LinkToPrevious", AutomationValue(true));
            Item(document, section, "Headers").Put("LinkToPrevious", AutomationValue(true));
        }
        const AutomationValue numbers = Item(document, section, "Footers").Get("PageNumbers");
        // True for section 2 alone. The later sections get false, so their pages count on from it.
        numbers.Put("RestartNumberingAtSection", AutomationValue(section == 2));
        numbers.CallWith("Add", constants::kAlignPageNumberCenter);
    }
}

}  // namespace

TEST(StructureCorpus, GenerationStepsKeepEveryDocumentsSectionsAndParts)
{
    const std::vector<CorpusFile> files = CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << test::NoCorpus();
    QTemporaryDir folder;
    for (const CorpusFile& file : files) {
        SCOPED_TRACE(file.name.toStdString());
        const AutomationValue document = automation::OpenDocument(test::Corpus().filePath(file.name));
        EXPECT_EQ(document.Get("Sections").Get("Count").ToInt(), file.sections);
        const auto model = automation::ModelOf(document);
        for (const model::FieldSpan& toc : model::TablesOfContents(*model)) {
            for (const model::TocEntry& entry : model::TocEntries(*model, toc))
                EXPECT_FALSE(entry.bookmark.isEmpty()) << entry.text.toStdString();
        }
        // Taken before the generation changes the document, as the base for the counts of
        // first-page and even-page references.
        const std::string before = model->GetPackage().Bytes(model->MainPartName());
        Generate(document);

        // Only the base name is kept, so a document from a corpus subfolder needs no such
        // subfolder in the temporary one.
        const QString saved = QDir(folder.path()).filePath(QFileInfo(file.name).fileName());
        document.CallWith("SaveAs", saved);
        const AutomationValue reread = automation::OpenDocument(saved);
        // One more than the manifest says, for the section break behind the contents.
        EXPECT_EQ(reread.Get("Sections").Get("Count").ToInt(), file.sections + 1);
        EXPECT_TRUE(Item(reread, 2, "Footers").Get("PageNumbers").Get("RestartNumberingAtSection").ToBool());
        const auto again = automation::ModelOf(reread);
        const std::string after = again->GetPackage().Bytes(again->MainPartName());
        for (const char* type : {"w:type=\"first\"", "w:type=\"even\""})
            EXPECT_EQ(Count(after, type), Count(before, type)) << type;
        // Every header or footer part has its relationship, and every reference its part.
        const std::string relationships = again->GetPackage().Bytes("word/_rels/document.xml.rels");
        for (const std::string& name : again->GetPackage().Names()) {
            const bool headerOrFooter = QRegularExpression(QStringLiteral("^word/(header|footer)\\d*\\.xml$"))
                                            .match(QString::fromStdString(name)).hasMatch();
            if (headerOrFooter) {
                // Dropping the five characters of "word/" turns "word/header2.xml" into
                // "header2.xml", the form a target has relative to the main part. The quotes make
                // it match a whole attribute value.
                EXPECT_NE(relationships.find("\"" + name.substr(5) + "\""), std::string::npos) << name;
            }
        }
        // The opposite direction: group 1 is the whole file name, group 2 just the kind.
        const QRegularExpression target(QStringLiteral("Target=\"((header|footer)\\d*\\.xml)\""));
        for (const auto& match : target.globalMatch(QString::fromStdString(relationships)))
            EXPECT_TRUE(again->GetPackage().Has("word/" + match.captured(1).toStdString())) << match.captured(1).toStdString();
    }
}

// Contents of a real document whose headings are numbered through their styles: each entry
// leads with its heading's number, then a tab, as the word processor writes its own.
TEST(StructureCorpus, ContentsEntriesLeadWithTheHeadingsNumbers)
{
    if (!test::HasCorpus())
        GTEST_SKIP() << test::NoCorpus();
    const QString path = test::Corpus().filePath(QStringLiteral("c22_srs_word2016.docx"));
    const auto document = model::Document::Open(path);
    model::AddTableOfContents(*document, 0, 0, 1, 3);
    const std::vector<model::TocEntry> entries = model::TocEntries(*document, model::TablesOfContents(*document).at(0));
    // Stops the test here when there are fewer entries, since the loop below indexes the first
    // six.
    ASSERT_GE(entries.size(), 6u);
    std::vector<QString> first;
    for (size_t i = 0; i < 6; ++i)
        first.push_back(entries[i].text);
    EXPECT_EQ(first, (std::vector<QString>{"1.\t引言", "1.1\t目的", "1.2\t定义", "1.3\t参考资料", "2.\t软件总体概述",
                                           "2.1\t软件标识"}));
}
