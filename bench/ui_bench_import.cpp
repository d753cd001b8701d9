// The import by headings of a long real document, through the outline's
// command on a new bid file of the personal library: the time from the file
// chosen to the outline copied back and the tree file written, the titles and
// documents made, and the longest the window went without answering; then the
// same for the real document in the older binary format, which the office
// converts first. The longest real document of the corpus with
// headings (about 46 pages as LibreOffice lays it out) is put together seven
// times over into one document of about 320 pages first; lo_import.py does
// the same split through LibreOffice's API on the same file, as the peer.

#include "ui_bench_cases.h"
#include "ui_bench_stall.h"

#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "support/Benchclock.h"
#include "support/Corpus.h"
#include "ui/Filetreecommands.h"
#include "ui/Outlinecommands.h"
#include "ui/Wordimport.h"
#include "ui/dfmPraxelmain.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

using namespace praxel;

namespace {

const char* const kSourceName = "e01_docx4j_getting_started.docx";
constexpr int kCopies = 7;

// The longest real document, in the corpus the tests read.
QString CorpusFile()
{
    return test::Corpus().filePath(QLatin1String(kSourceName));
}

// The document copies times over, saved as path; false when it could not be made.
bool MakeLongDocument(const QString& document, int copies, const QString& path)
{
    TOleWordCommand command;
    TOleContainer container;
    if (command.OpenDocument(document, container) == -1)
        return false;
    try {
        const AutomationValue content = container.OleObject().Get(QStringLiteral("Content"));
        for (int i = 1; i < copies; ++i) {
            const AutomationValue end = container.OleObject().Get(QStringLiteral("Content"));
            end.CallWith(QStringLiteral("Collapse"), 0);  // to its end
            end.CallWith(QStringLiteral("InsertFile"), document);
        }
    } catch (const AutomationError& error) {
        std::fprintf(stderr, "the long document could not be put together: %s\n", qPrintable(error.Message()));
        return false;
    }
    return command.SaveDocumentAs(container, path);
}

int CountKind(TTreeNode* node, bool documents)
{
    int count = 0;
    for (int i = 0; i < node->Count(); ++i)
        count += (IsDocNode(node->Item(i)) == documents ? 1 : 0) + CountKind(node->Item(i), documents);
    return count;
}

void RunPeer(const QString& path)
{
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString script = QStringLiteral(PRAXEL_SOURCE_DIR "/bench/lo_import.py");
    peer.start(script, {path});  // its own interpreter, the one with the office's API
    if (!peer.waitForFinished(30 * 60 * 1000) || peer.exitCode() != 0)
        std::fputs("the LibreOffice peer did not finish\n", stderr);
}

// The document in the older binary format, written by LibreOffice into folder; empty when
// it could not be made.
QString BinaryCopy(const QString& document, const QString& folder)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        return {};
    QProcess process;
    process.start(office, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(folder + "/profile").toString(),
                           QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                           QStringLiteral("doc"), QStringLiteral("--outdir"), folder, document});
    const QString converted = QDir(folder).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".doc"));
    return process.waitForFinished(5 * 60 * 1000) && process.exitCode() == 0 && QFileInfo::exists(converted) ? converted
                                                                                                               : QString();
}

struct TImportRun {
    double seconds = 0;
    double stallMs = 0;
    int titles = 0;
    int documents = 0;
};

// "按标题导入" on a new bid file of the personal library opened as the outline, the file
// chosen being path: from the command to the outline copied back, the tree file written
// and the user told.
TImportRun ImportThroughOutline(TPraxelmainfm& window, const QString& path)
{
    TTreeNode* top = window.BookNodes().GetFirstNode();
    window.SelectNode(window.treebook(), top);
    TTreeNode* book = window.FileTreeCommands().AddNewBookNode(top);
    window.OpenBookInEditTree(book);
    TTreeNode* outlineBook = window.OutlineCommands().OutlineBook();
    window.SelectNode(window.treebookedit(), outlineBook);
    auto* commands = window.findChild<TWordImportCommands*>();
    commands->SetFileChooser([path](bool) { return QStringList{path}; });
    bench::ProgramServices services(window);
    TImportRun run;
    bench::StallProbe probe;
    run.seconds = bench::SecondsOf([&] {
        window.Action(QStringLiteral("popminputwordbookedit"))->trigger();
        QApplication::processEvents();
    });
    probe.Stop();
    run.stallMs = probe.LongestMs();
    if (services.boxTexts.value(0) != QStringLiteral("文档导入完成！"))
        std::fprintf(stderr, "the import did not end well: %s\n", qPrintable(services.boxTexts.join(u'\n')));
    run.titles = CountKind(outlineBook, false);
    run.documents = CountKind(outlineBook, true);
    return run;
}

}  // namespace

void TimeWordImport(TPraxelmainfm& window, bool withPeer)
{
    const QString corpus = CorpusFile();
    if (!QFileInfo::exists(corpus)) {
        std::printf("import by headings: skipped, %s is not there\n", qPrintable(corpus));
        return;
    }
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("long.docx"));
    if (!MakeLongDocument(corpus, kCopies, source))
        return;
    const TImportRun run = ImportThroughOutline(window, source);
    std::printf("import by headings of %s x%d (about %d pages)   %8.1f s   %d titles, %d documents\n", kSourceName,
                kCopies, 46 * kCopies, run.seconds, run.titles, run.documents);
    bench::ReportStall("import by headings of about 320 pages", run.stallMs);
    if (withPeer)
        RunPeer(source);

    const QString binary = BinaryCopy(corpus, folder.path());
    if (binary.isEmpty()) {
        std::puts("import by headings of a .doc: skipped, LibreOffice could not write one");
        return;
    }
    const TImportRun doc = ImportThroughOutline(window, binary);
    std::printf("import by headings of %s as .doc (about 46 pages)   %8.1f s   %d titles, %d documents\n", kSourceName,
                doc.seconds, doc.titles, doc.documents);
    bench::ReportStall("import by headings of a .doc of about 46 pages", doc.stallMs);
}
