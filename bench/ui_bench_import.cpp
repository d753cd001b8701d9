// The import by headings of a long real document, through the outline's
// command on a new bid file of the personal library: the time from the file
// chosen to the outline copied back and the tree file written, and the
// titles and documents made. The longest real document of the corpus with
// headings (about 46 pages as LibreOffice lays it out) is put together seven
// times over into one document of about 320 pages first; lo_import.py does
// the same split through LibreOffice's API on the same file, as the peer.

#include "ui_bench_import.h"

#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "support/Benchclock.h"
#include "ui/Filetreecommands.h"
#include "ui/Outlinecommands.h"
#include "ui/Wordimport.h"
#include "ui/dfmPraxelmain.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace praxel;

namespace {

const char* const kSourceName = "e01_docx4j_getting_started.docx";
constexpr int kCopies = 7;

// The corpus beside the checkout, as the tests find it.
QString CorpusFile()
{
    return QDir::cleanPath(QStringLiteral(PRAXEL_SOURCE_DIR "/../shared/corpus/") + QLatin1String(kSourceName));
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

}  // namespace

void TimeWordImport(TPraxelmainfm& window)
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

    TTreeNode* top = window.BookNodes().GetFirstNode();
    window.SelectNode(window.treebook(), top);
    TTreeNode* book = window.FileTreeCommands().AddNewBookNode(top);
    window.OpenBookInEditTree(book);
    TTreeNode* outlineBook = window.OutlineCommands().OutlineBook();
    auto* commands = window.findChild<TWordImportCommands*>();
    TImportResult result;
    const double seconds = bench::SecondsOf([&] {
        result = commands->ImportWordByBiaoti(window.treebookedit(), outlineBook, source);
        window.OutlineCommands().CopyOutlineBack();
        QApplication::processEvents();
    });
    if (result.outcome != TImportResult::TOutcome::Done)
        std::fprintf(stderr, "the import did not end well: %s\n", qPrintable(ImportMessage({result})));
    std::printf("import by headings of %s x%d (about %d pages)   %8.1f s   %d titles, %d documents\n", kSourceName,
                kCopies, 46 * kCopies, seconds, CountKind(outlineBook, false), CountKind(outlineBook, true));
    RunPeer(source);
}
