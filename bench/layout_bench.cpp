// Lays out a generated document of CHAPTERS chapters (about 1.5 pages each) through the
// layout bridge and times each phase: the office's start (its first call, on a one-line
// document), the contents' page-number update and the PDF export. Then LibreOffice alone
// does its own contents update and PDF export of the same document over UNO, in the same
// run, and the two are compared. Exits with 1 and a message when a phase fails.
//
//   layout_bench [CHAPTERS]      (default 200, about 300 pages)

#include "foundation/Commandline.h"
#include "foundation/Kxautomation.h"
#include "office/LayoutBridge.h"
#include "support/Benchclock.h"
#include "wordproc/automation/Constants.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/layout/PageLayout.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace praxel;

namespace {

// Runs a helper script; its standard output, or raises with its standard error.
QString RunScript(const QString& interpreter, const QString& script, const QStringList& arguments)
{
    QProcess process;
    process.start(interpreter, QStringList{script} + arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(script.toStdString() + " failed: " + process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

double Phase(const QString& report, const char* name)
{
    const QRegularExpression line(QStringLiteral("^%1\\s+([0-9.]+) s$").arg(QLatin1String(name)),
                                  QRegularExpression::MultilineOption);
    return line.match(report).captured(1).toDouble();
}

int PdfPages(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(-1);
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    return pages.match(QString::fromUtf8(process.readAllStandardOutput())).captured(1).toInt();
}

}  // namespace

int main(int argc, char** argv)
{
    if (praxel::AnswerHelp(argc, argv, "layout_bench [CHAPTERS]\nLays out a generated document of CHAPTERS chapters (200) through the layout bridge and through LibreOffice alone."))
        return 0;
    const QString chapters = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("200");
    QTemporaryDir folder;
    try {
        RunScript(QStringLiteral("python3"), QStringLiteral(PRAXEL_BENCH_DIR "/gen_layout.py"), {folder.path(), chapters});
        const QString docx = folder.filePath(QStringLiteral("layout.docx"));
        const QString pdf = folder.filePath(QStringLiteral("engine.pdf"));

        office::LayoutBridge& bridge = office::LayoutBridge::Instance();
        const double start = bench::SecondsOf([&] { bridge.PageNumbersAtMarks(folder.filePath(QStringLiteral("tiny.docx")), {}, {}).Wait(); });
        AutomationValue document = wordproc::automation::OpenDocument(docx);
        wordproc::model::Document& model = *wordproc::automation::ModelOf(document);
        wordproc::layout::PageReferenceEntries entries(model);
        const double update = bench::SecondsOf([&] { wordproc::layout::UpdatePageNumbers(model, entries); });
        const double export_ = bench::SecondsOf([&] {
            document.Call(QStringLiteral("SaveAs"), {pdf, wordproc::automation::constants::kFormatPdf, false, "", false, "", false, false, false, false, false});
        });
        bridge.Shutdown();
        std::printf("== engine through the layout bridge: %d chapters, %zu contents entries, %d pages\n",
                    chapters.toInt(), entries.Bookmarks().size(), PdfPages(pdf));
        std::printf("office start  %.3f s\nupdate        %.3f s\npdf           %.3f s\n", start, update, export_);

        const QString office = RunScript(QStringLiteral("/usr/bin/python3"), QStringLiteral(PRAXEL_BENCH_DIR "/lo_layout.py"),
                                         {docx, folder.filePath(QStringLiteral("office.pdf"))});
        const double officeTotal = Phase(office, "update") + Phase(office, "pdf") + Phase(office, "load");
        std::printf("== LibreOffice alone (its own contents update, %d pages)\n%s", PdfPages(folder.filePath(QStringLiteral("office.pdf"))),
                    office.toUtf8().constData());
        std::printf("== update + PDF: engine %.3f s, LibreOffice %.3f s (load + update + pdf), ratio %.2f\n", update + export_,
                    officeTotal, (update + export_) / officeTotal);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "layout_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
