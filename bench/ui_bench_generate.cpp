// ui_bench's generation case: the whole generation through the window's commands on a dozen
// long corpus documents ("生成标书", then "保存" as .docx and as PDF), with the same style,
// outline and replacement items as generate_bench builds from the same folder, beside
// generate_bench's own whole run on it, in alternating pairs. Also the longest time the
// window's thread went without handling its events during a run and during each save: the
// stop button's answer can take no longer. Skipped when the shared corpus is not there.

#include "foundation/Services.h"
#include "generation/Bookstyle.h"
#include "office/LayoutBridge.h"
#include "store/Idbiaoshu.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Benchclock.h"
#include "support/Benchoutline.h"
#include "support/Corpus.h"
#include "ui_bench_stall.h"
#include "ui/dfmPraxelmain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

using namespace praxel;

namespace {

const char* const kDozen[] = {"c01_design_detail_nuaa", "c02_dev_manual_nuaa", "c11_srs_leave_system",
                              "c15_thesis_mathtype_ole", "c17_db_design_wps", "c18_arch_design_wps",
                              "c19_detail_design_wps", "c20_srs_wps", "c22_srs_word2016",
                              "c23_detail_design_word2016", "e01_docx4j_getting_started", "e02_docx4j_russian"};

// Answers the save dialog with the next file; the rest as nobody is there.
class BenchServices : public TDefaultServices {
public:
    std::optional<QString> AskSaveFileName(const TFileRequest&) override { return file; }
    QString file;
};

// Clicks the default button of every message box, and notes the texts.
class BoxAnswers {
public:
    BoxAnswers()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this]() {
            QWidget* modal = QApplication::activeModalWidget();
            // The format settings before the run: OK, as they are.
            if (auto* ok = modal ? modal->findChild<QPushButton*>(QStringLiteral("okbut")) : nullptr) {
                ok->click();
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            if (QPushButton* button = box->defaultButton())
                button->click();
            else
                box->accept();
        });
        timer_.start(5);
    }
    QStringList texts;

private:
    QTimer timer_;
};

// The dozen in a folder of their own, in name order as generate_bench takes them.
bool CopyDozen(const QDir& corpus, const QString& folder)
{
    QDir().mkpath(folder);
    for (const char* name : kDozen) {
        const QString file = QString::fromLatin1(name) + QStringLiteral(".docx");
        if (!QFile::copy(corpus.filePath(file), folder + QLatin1Char('/') + file))
            return false;
    }
    return true;
}

// generate_bench's outline in the window's personal library; null when it cannot be made.
TTreeNode* AddBid(TPraxelmainfm& window, const QString& folder)
{
    TTreeNodes& tree = window.BookNodes();
    TTreeNode* bid = tree.AddChild(tree.GetFirstNode(), QStringLiteral("长文档投标文件"));
    bid->SetImages(BidFileImage, BidFileSelected);
    auto data = std::make_shared<TIdBiaoshu>();
    data->MarcoNo = 7001;
    bid->SetData(data);
    int documents = 0;
    try {
        bench::AddFolderToOutline(*window.BookDbc, tree, bid, folder, documents);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return nullptr;
    }
    return bid;
}

// generate_bench's whole run on the folder (generation, save, PDF), in seconds; -1 on failure.
double GenerateBenchRun(const QString& folder, const QString& out)
{
    QProcess bench;
    bench.start(QCoreApplication::applicationDirPath() + QStringLiteral("/generate_bench"),
                {QStringLiteral("--docs"), folder, QStringLiteral("--style"), QStringLiteral("1"), QStringLiteral("--out"),
                 out + QStringLiteral("/alone.docx"), QStringLiteral("--pdf"), out + QStringLiteral("/alone.pdf")});
    if (!bench.waitForFinished(-1) || bench.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch whole =
        QRegularExpression(QStringLiteral("whole run\\s+([0-9.]+) s")).match(QString::fromUtf8(bench.readAllStandardOutput()));
    return whole.hasMatch() ? whole.captured(1).toDouble() : -1;
}

struct WindowRun {
    double seconds = -1;
    double longestStallMs = 0;
    QString stallAfter;  // the last phase done before the longest stall
    double shownStallMs = 0;          // while the finished document is first shown
    double saveStallMs[2] = {0, 0};  // while saving as .docx and as PDF
};

// Handles the window's events for half a second: what a finished step left to do is done.
void Settle()
{
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 500)
        QApplication::processEvents();
}

const char* const kSavedAs[] = {"/window.docx", "/window.pdf"};

// "生成标书", "保存" as .docx and as PDF, then "退出"; the time to the PDF written.
WindowRun WindowGeneration(TPraxelmainfm& window, BenchServices& services, const QString& out)
{
    BoxAnswers answers;
    WindowRun run;
    const bench::Stopwatch watch;
    {
        // While the run is under way: afterwards the stop window is gone, and the view of
        // the finished document is built.
        bench::StallProbe probe([&window]() { return window.BookMaker.State == 0; });
        window.BookMaker.OnPhaseDone = [&](const char* phase) { probe.SetPhase(QString::fromLatin1(phase)); };
        window.Button(QStringLiteral("makebookbut"))->click();
        probe.Stop();
        window.BookMaker.OnPhaseDone = nullptr;
        run.longestStallMs = probe.LongestMs();
        run.stallAfter = probe.LongestAfter();
    }
    if (window.BookMaker.State != 1 || answers.texts.value(0) != QStringLiteral("制作完成！")) {
        std::fprintf(stderr, "the generation did not complete: %s\n", qPrintable(answers.texts.join(u'\n')));
        return run;
    }
    // The view of the finished document is built once the run has ended: a figure of its
    // own, so that each save's figure is the save's alone.
    run.shownStallMs = bench::StallOf(Settle);
    for (int i = 0; i < 2; ++i) {
        services.file = out + QLatin1String(kSavedAs[i]);
        run.saveStallMs[i] = bench::StallOf([&window]() { window.Button(QStringLiteral("booksavebut"))->click(); });
    }
    run.seconds = watch.Seconds();
    if (answers.texts.size() != 1)
        std::fprintf(stderr, "saving said: %s\n", qPrintable(answers.texts.join(u'\n')));
    window.Button(QStringLiteral("bookclosebut"))->click();
    return run;
}

}  // namespace

void TimeGenerationCommand(TPraxelmainfm& window, int pairs)
{
    if (!test::HasCorpus()) {
        std::printf("generation through the window: skipped, %s\n", test::NoCorpus().c_str());
        return;
    }
    const QDir corpus = test::Corpus();
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("dozen"));
    TTreeNode* bid = CopyDozen(corpus, folder) ? AddBid(window, folder) : nullptr;
    if (!bid) {
        std::fputs("the dozen corpus documents could not be put into the library\n", stderr);
        return;
    }
    // generate_bench's settings: the first style document with the default settings.
    TBookStyle style;
    style.SetDefaults();
    style.SelectStyleFile(0);
    style.SaveToIni();
    // Both start the office before they are timed.
    office::LayoutBridge::Instance().ConvertToDocx(GetStyleFilePath(style.StyleFile), work.filePath("start.docx")).Wait();
    window.OpenBookInEditTree(bid);

    BenchServices services;
    TServices* previous = InstallServices(&services);
    std::vector<double> ours;
    std::vector<double> alone;
    WindowRun longestStall;
    double shownStallMs = 0;
    double saveStallMs[2] = {0, 0};
    for (int pair = 0; pair < pairs; ++pair) {
        const WindowRun run = WindowGeneration(window, services, work.path());
        const double bench = GenerateBenchRun(folder, work.path());
        if (run.seconds < 0 || bench < 0) {
            std::fputs("a generation failed\n", stderr);
            break;
        }
        ours.push_back(run.seconds);
        alone.push_back(bench);
        if (run.longestStallMs > longestStall.longestStallMs)
            longestStall = run;
        shownStallMs = std::max(shownStallMs, run.shownStallMs);
        for (int i = 0; i < 2; ++i)
            saveStallMs[i] = std::max(saveStallMs[i], run.saveStallMs[i]);
        std::printf("generation of the dozen corpus documents, pair %d: window %7.2f s, generate_bench %7.2f s (%+.1f %%)\n",
                    pair + 1, run.seconds, bench, 100.0 * (run.seconds / bench - 1));
    }
    InstallServices(previous);
    if (ours.empty())
        return;
    std::sort(ours.begin(), ours.end());
    std::sort(alone.begin(), alone.end());
    const double oursMedian = ours[ours.size() / 2];
    const double aloneMedian = alone[alone.size() / 2];
    std::printf("generation through the window (medians)  %7.2f s   (generate_bench %.2f s: %+.1f %%, allowed +10 %%)\n",
                oursMedian, aloneMedian, 100.0 * (oursMedian / aloneMedian - 1));
    const QByteArray during = QStringLiteral("generation (after \"%1\")").arg(longestStall.stallAfter).toUtf8();
    bench::ReportStall(during.constData(), longestStall.longestStallMs);
    bench::ReportStall("generated bid first shown", shownStallMs);
    bench::ReportStall("generated bid saved as .docx", saveStallMs[0]);
    bench::ReportStall("generated bid saved as PDF", saveStallMs[1]);
}
