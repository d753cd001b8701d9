// A comparison made by the engine opens in LibreOffice with its tracked changes: converted
// to OpenDocument there, the document lists the insertions and deletions with their author.

#include "support/DocxFixture.h"
#include "wordproc/model/Compare.h"
#include "wordproc/model/Document.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// The content.xml of the OpenDocument text LibreOffice makes of a .docx; empty with a failure.
std::string ConvertToOdt(const QString& docx, const QString& folder)
{
    const QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty()) {
        ADD_FAILURE() << "LibreOffice (soffice) is not installed; scripts/setup installs it";
        return {};
    }
    QProcess process;
    // The profile goes into the test's own folder, so the run neither reads the user's LibreOffice
    // settings nor hands the job to an instance that is already open.
    process.start(office, {"-env:UserInstallation=" + QUrl::fromLocalFile(folder + "/profile").toString(), "--headless",
                           "--norestore", "--convert-to", "odt", "--outdir", folder, docx});
    // The limit is in milliseconds, three minutes in all. waitForFinished also returns false when
    // the process could not start, and the exit code is read only once it has ended.
    if (!process.waitForFinished(180000) || process.exitCode() != 0) {
        ADD_FAILURE() << "soffice failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    // soffice takes the output name from the input, so compared.docx becomes compared.odt in the
    // same folder.
    const QString odt = folder + "/" + QFileInfo(docx).completeBaseName() + ".odt";
    for (const auto& [name, bytes] : test::ReadZip(odt))
        if (name == "content.xml")
            return bytes;
    ADD_FAILURE() << "the OpenDocument file holds no content.xml";
    return {};
}

// Counts occurrences that do not overlap: each search resumes behind the last hit, so piece must
// not be empty.
int Count(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

TEST(CompareOffice, TrackedChangesShowAsInsertionsAndDeletions)
{
    QTemporaryDir folder;
    // The revised text lacks the middle paragraph, so the comparison has to pair "The end" with
    // "The end, really" across different positions.
    const auto original = model::Document::Open(test::WriteDocx(
        folder.path(), "original.docx",
        test::DocxEntries(test::Para("我们今天去北京开会") + test::Para("This paragraph goes") + test::Para("The end"))));
    const auto revised = model::Document::Open(test::WriteDocx(
        folder.path(), "revised.docx", test::DocxEntries(test::Para("我们明天去北京开会") + test::Para("The end, really"))));
    const auto result = model::CompareDocuments(*original, *revised, {"Reviewer", "2026-01-31T09:30:00Z"});
    const QString path = QDir(folder.path()).filePath("compared.docx");
    result->SaveAs(path);

    const std::string content = ConvertToOdt(path, folder.path());
    // An empty string means ConvertToOdt has already recorded its failure; stopping here keeps the
    // checks below from adding misleading ones.
    ASSERT_FALSE(content.empty());
    EXPECT_NE(content.find("<text:tracked-changes"), std::string::npos) << content;
    // 今天 and the whole second paragraph deleted; 明天 and ", really" inserted.
    EXPECT_EQ(Count(content, "<text:deletion>"), 2) << content;
    EXPECT_EQ(Count(content, "<text:insertion>"), 2) << content;
    EXPECT_NE(content.find("<dc:creator>Reviewer</dc:creator>"), std::string::npos);
    // Neither text occurs in the revised document, so finding them shows that the conversion kept
    // the deleted content rather than dropping it.
    EXPECT_NE(content.find("今天"), std::string::npos);
    EXPECT_NE(content.find("This paragraph goes"), std::string::npos);
}

}  // namespace
