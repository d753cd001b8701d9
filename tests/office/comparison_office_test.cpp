// Two real documents compared into one whose tracked changes LibreOffice reads: accepting
// them all there gives the second document's text, rejecting them all the first's. The
// engine's own accepting and rejecting give the same.

#include "support/Corpus.h"
#include "support/Office.h"
#include "wordproc/automation/Objects.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// A file that cannot be opened gives an empty string, not a failure, so a caller has to check for
// empty text itself.
QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The main text without white space and without the marks of pictures and objects, which
// deleted material does not carry (their parts belong to the original).
QString EngineText(const AutomationValue& document)
{
    // Both sides of a comparison must pass through here: a text that kept its white space or its
    // object marks would differ even where the words agree.
    QString text = test::Squeezed(document.Get(QStringLiteral("Content")).Get(QStringLiteral("Text")).ToText());
    text.remove(QChar(1));
    return text;
}

TEST(ComparisonOffice, TrackedChangesReadByLibreOffice)
{
    // No corpus at all skips the test, while a corpus without these two files fails it below.
    if (!test::HasCorpus())
        GTEST_SKIP() << test::NoCorpus();
    const QDir corpus = test::Corpus();
    const QString original = corpus.filePath(QStringLiteral("c01_design_detail_nuaa.docx"));
    const QString revised = corpus.filePath(QStringLiteral("c02_dev_manual_nuaa.docx"));
    ASSERT_TRUE(QFile::exists(original) && QFile::exists(revised)) << "the corpus lacks its design documents";
    QTemporaryDir dir;

    const AutomationValue first = automation::OpenDocument(original);
    const AutomationValue second = automation::OpenDocument(revised);
    // The order of the two documents matters: the first is what rejecting must give back, the
    // second what accepting must give.
    const AutomationValue compared = first.Get(QStringLiteral("Application"))
                                         .CallWith(QStringLiteral("CompareDocuments"), first, second, 2, 1, true, true,
                                                   true, true, true, true, true, false, true);
    const QString result = dir.filePath(QStringLiteral("compared.docx"));
    // Saved to disk because LibreOffice and the engine's second reading below both start from this
    // file.
    compared.CallWith(QStringLiteral("SaveAs"), result);
    const int revisions = compared.Get(QStringLiteral("Revisions")).Get(QStringLiteral("Count")).ToInt();
    ASSERT_GT(revisions, 0);

    QStringList jobs;
    // Each job is mode=document=output, for example accept=<dir>/compared.docx=<dir>/accepted.txt.
    // The two source documents are read by LibreOffice as well, so that its text is compared only
    // with its own.
    for (const auto& [mode, document, output] :
         {std::tuple{"read", original, "original.txt"}, std::tuple{"read", revised, "revised.txt"},
          std::tuple{"accept", result, "accepted.txt"}, std::tuple{"reject", result, "rejected.txt"}})
        jobs << QStringLiteral("%1=%2=%3").arg(QLatin1String(mode), document, dir.filePath(QLatin1String(output)));
    QProcess office;
    office.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QDir::cleanPath(QStringLiteral(PRAXEL_FIXTURES "/../support/tracked_text.py")),
                             dir.filePath("profile")} +
                     jobs);
    // The limit is in milliseconds, ten minutes for all four jobs together. The wait also gives
    // false when python3 could not be started.
    ASSERT_TRUE(office.waitForFinished(600000)) << "LibreOffice did not finish";
    ASSERT_EQ(office.exitCode(), 0) << office.readAllStandardError().toStdString();

    const QString originalText = test::Squeezed(ReadText(dir.filePath("original.txt")));
    const QString revisedText = test::Squeezed(ReadText(dir.filePath("revised.txt")));
    // Missing outputs read as empty and would equal each other, so the comparisons below mean
    // something only once this holds.
    ASSERT_FALSE(originalText.isEmpty());
    // With equal texts, accepting and rejecting could be swapped unnoticed.
    ASSERT_NE(originalText, revisedText);
    EXPECT_EQ(test::Squeezed(ReadText(dir.filePath("accepted.txt"))), revisedText);
    EXPECT_EQ(test::Squeezed(ReadText(dir.filePath("rejected.txt"))), originalText);

    // The engine reads the saved comparison the same way.
    const AutomationValue reread = automation::OpenDocument(result);
    EXPECT_EQ(reread.Get(QStringLiteral("Revisions")).Get(QStringLiteral("Count")).ToInt(), revisions);
    reread.Get(QStringLiteral("Revisions")).Call(QStringLiteral("AcceptAll"));
    EXPECT_EQ(EngineText(reread), EngineText(automation::OpenDocument(revised)));
    // Opened anew because AcceptAll has already settled the changes in the other copy; the saved
    // file still holds them.
    const AutomationValue again = automation::OpenDocument(result);
    again.Get(QStringLiteral("Revisions")).Call(QStringLiteral("RejectAll"));
    EXPECT_EQ(EngineText(again), EngineText(automation::OpenDocument(original)));
}

}  // namespace
