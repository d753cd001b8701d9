// Lays out a document with its contents through the layout bridge and times each phase:
// the office's start, the contents' page-number update and the PDF export. Then LibreOffice
// alone does its own contents update and PDF export of the same document over UNO, in the
// same run; the two are compared, the time and each entry's number. The document is one
// of CHAPTERS generated chapters (about 1.5 pages each), or a .docx given (a real tender
// with contents of its own; it is read, never written). Exits with 1 and a message when a
// phase fails.
//
//   layout_bench [CHAPTERS | FILE.docx]      (default 200 chapters, about 300 pages)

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

// The numbers LibreOffice's own update put into the contents, in the order of its entries.
QStringList OfficeNumbers(const QString& report)
{
    QStringList numbers;
    const QRegularExpression line(QStringLiteral("^entry\\t(.*)$"), QRegularExpression::MultilineOption);
    for (QRegularExpressionMatchIterator it = line.globalMatch(report); it.hasNext();)
        numbers.append(it.next().captured(1));
    return numbers;
}

// The entries' numbers as the update sets them, kept for the comparison.
class RecordedNumbers : public wordproc::layout::ContentsPageNumbers {
public:
    explicit RecordedNumbers(wordproc::model::Document& document) : entries_(document) {}
    std::vector<QString> Bookmarks() override
    {
        std::vector<QString> bookmarks = entries_.Bookmarks();
        numbers_.resize(bookmarks.size());
        return bookmarks;
    }
    bool SetPageNumber(size_t entry, const QString& text) override
    {
        numbers_[entry] = text;
        return entries_.SetPageNumber(entry, text);
    }
    const std::vector<QString>& Numbers() const { return numbers_; }

private:
    wordproc::layout::PageReferenceEntries entries_;
    std::vector<QString> numbers_;
};

// Prints each entry numbered otherwise by the two updates (the same entries, in the same
// order); how many are numbered alike.
int Agreeing(const std::vector<QString>& ours, const QStringList& office)
{
    int same = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const QString& theirs = office[static_cast<qsizetype>(i)];
        if (ours[i] == theirs)
            ++same;
        else
            std::printf("entry %zu: engine %s, LibreOffice %s\n", i + 1, qPrintable(ours[i]), qPrintable(theirs));
    }
    return same;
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
    if (praxel::AnswerHelp(argc, argv, "layout_bench [CHAPTERS | FILE.docx]\nLays out a generated document of CHAPTERS chapters (200), or FILE.docx, through the layout bridge and through LibreOffice alone."))
        return 0;
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("200");
    const bool given = argument.endsWith(QLatin1String(".docx"), Qt::CaseInsensitive);
    QTemporaryDir folder;
    try {
        QString docx = argument;
        if (!given) {
            RunScript(QStringLiteral("python3"), QStringLiteral(PRAXEL_BENCH_DIR "/gen_layout.py"), {folder.path(), argument});
            docx = folder.filePath(QStringLiteral("layout.docx"));
        }
        const QString pdf = folder.filePath(QStringLiteral("engine.pdf"));

        office::LayoutBridge& bridge = office::LayoutBridge::Instance();
        const double start = bench::SecondsOf([&] { bridge.StartInBackground().Wait(); });
        AutomationValue document = wordproc::automation::OpenDocument(docx);
        wordproc::model::Document& model = *wordproc::automation::ModelOf(document);
        RecordedNumbers entries(model);
        const double update = bench::SecondsOf([&] { wordproc::layout::UpdatePageNumbers(model, entries); });
        const double export_ = bench::SecondsOf([&] {
            document.Call(QStringLiteral("SaveAs"), {pdf, wordproc::automation::constants::kFormatPdf, false, "", false, "", false, false, false, false, false});
        });
        bridge.Shutdown();
        std::printf("== engine through the layout bridge: %s, %zu contents entries, %d pages\n",
                    given ? qPrintable(argument) : qPrintable(argument + QStringLiteral(" chapters")), entries.Numbers().size(),
                    PdfPages(pdf));
        std::printf("office start  %.3f s\nupdate        %.3f s\npdf           %.3f s\n", start, update, export_);

        const QString office = RunScript(QStringLiteral("/usr/bin/python3"), QStringLiteral(PRAXEL_BENCH_DIR "/lo_layout.py"),
                                         {docx, folder.filePath(QStringLiteral("office.pdf"))});
        const double officeTotal = Phase(office, "update") + Phase(office, "pdf") + Phase(office, "load");
        const QStringList officeNumbers = OfficeNumbers(office);
        std::printf("== LibreOffice alone (its own contents update, %d pages)\n", PdfPages(folder.filePath(QStringLiteral("office.pdf"))));
        for (const char* phase : {"load", "update", "pdf", "total"})
            std::printf("%-7s %.3f s\n", phase, Phase(office, phase));
        // The engine's update has the office load the document; LibreOffice's own has it loaded.
        const double officeUpdate = Phase(office, "load") + Phase(office, "update");
        std::printf("== update: engine %.3f s, LibreOffice's own %.3f s (load + update), ratio %.2f\n", update, officeUpdate,
                    update / officeUpdate);
        std::printf("== update + PDF: engine %.3f s, LibreOffice %.3f s (load + update + pdf), ratio %.2f\n", update + export_,
                    officeTotal, (update + export_) / officeTotal);
        if (entries.Numbers().size() != static_cast<size_t>(officeNumbers.size())) {
            std::printf("== entries not compared: the engine's contents list %zu, LibreOffice's update %lld\n",
                        entries.Numbers().size(), static_cast<long long>(officeNumbers.size()));
        } else {
            const int alike = Agreeing(entries.Numbers(), officeNumbers);
            std::printf("== entries numbered alike: %d of %zu\n", alike, entries.Numbers().size());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "layout_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
