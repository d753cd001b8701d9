// A whole generation, headless, over a folder of .docx files: lays out a temporary program
// home with the chosen style document and a library holding the files (in name order), one
// bid file whose outline puts a title before each document (levels cycling 1, 2, 3; the
// heading text is the file name) and a replacement-item file with a value for every
// replacement bookmark the documents carry. Then it generates with the default settings,
// saves the result (and a PDF when asked) and prints the time of each phase. Exits with 1
// and a message on any failure. LibreOffice is started before the generation and its start
// timed apart.
//
// --repeat N takes the folder's documents N times over (a long bid from a small folder).
// --floor then has LibreOffice alone load the saved .docx and export its PDF (beside the
// --pdf file, as FILE.floor.pdf): no generation that lays its pages out with LibreOffice can
// take less than that, so its time is printed beside ours.
//
//   generate_bench --docs DIR --style N --out FILE.docx [--pdf FILE.pdf] [--repeat N] [--floor]

#include "foundation/Commandline.h"
#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxfilecb.h"
#include "foundation/Kxinifile.h"
#include "generation/Bookstyle.h"
#include "generation/Makebook.h"
#include "office/LayoutBridge.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Benchclock.h"
#include "support/Benchoutline.h"
#include "support/Home.h"
#include "support/Library.h"
#include "word/Olecontainer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

using namespace praxel;

namespace {

struct Options {
    QString docs;
    int style = 1;
    QString out;
    QString pdf;
    int repeat = 1;
    bool floor = false;
};

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

constexpr const char* kUsage =
    "generate_bench --docs DIR --style N --out FILE.docx [--pdf FILE.pdf] [--repeat N] [--floor]";

// Read before the application is made, which would take --style for its own.
Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        if (name == QLatin1String("--floor")) {
            options.floor = true;
            continue;
        }
        if (i + 1 >= argc)
            Fail(QStringLiteral("%1 needs a value").arg(name));
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (name == QLatin1String("--docs"))
            options.docs = value;
        else if (name == QLatin1String("--style"))
            options.style = value.toInt();
        else if (name == QLatin1String("--out"))
            options.out = value;
        else if (name == QLatin1String("--pdf"))
            options.pdf = value;
        else if (name == QLatin1String("--repeat"))
            options.repeat = value.toInt();
        else
            Fail(QStringLiteral("unknown option %1").arg(name));
    }
    if (options.docs.isEmpty() || options.out.isEmpty() || options.style < 1 || options.style > 4 ||
        options.repeat < 1)
        Fail(QStringLiteral("usage: ") + QLatin1String(kUsage));
    return options;
}

// Prints the time since the last mark under name.
class PhaseTimes {
public:
    double Mark(const char* name)
    {
        const double seconds = sinceLast_.Seconds();
        sinceLast_.Restart();
        std::printf("%-14s %8.3f s\n", name, seconds);
        std::fflush(stdout);
        return seconds;
    }
    void Restart() { sinceLast_.Restart(); }

private:
    bench::Stopwatch sinceLast_;
};

// The temporary home, library and outline of the run.
class BenchLibrary {
public:
    BenchLibrary(const Options& options)
    {
        const QString styleName = QStringLiteral("style%1.docx").arg(options.style);
        const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/style/") + styleName;
        QDir(home_.Dir()).mkpath(QStringLiteral("style"));
        if (!QFile::copy(shipped, GetStyleFilePath(styleName)))
            Fail(QStringLiteral("the style document %1 cannot be copied").arg(shipped));
        OpenLibrary();
        for (int round = 0; round < options.repeat; ++round)
            AddDocuments(options.docs);
    }

    // The tree outlives the library, which empties it when it closes.
    TTreeNodes tree;
    TWordDocumentDbc library;
    TTreeNode* bid = nullptr;
    int documents = 0;

private:
    void OpenLibrary()
    {
        library.Attach(test::MakeLibrary(home_.Dir() + QStringLiteral("library/"), QStringLiteral("book")), &tree);
        QDir().mkpath(library.DataSource.GetDocumentFolder());
        TTreeNode* top = tree.Add(QStringLiteral("编辑"));
        top->SetImages(OutlineRootImage, OutlineRootImage);
        bid = tree.AddChild(top, QStringLiteral("投标文件"));
        bid->SetImages(BidFileImage, BidFileSelected);
        auto data = std::make_shared<TIdBiaoshu>();
        data->MarcoNo = 1;
        bid->SetData(data);
    }

    void AddDocuments(const QString& folder) { bench::AddFolderToOutline(library, tree, bid, folder, documents); }

    test::TempHome home_{test::TempHome::Databases::None};
};

void SavePdf(TOleContainer& container, const QString& path)
{
    container.OleObject().Call(QStringLiteral("SaveAs"), {path, 17, false, "", false, "", false, false, false, false, false});
}

// LibreOffice alone loading the finished bid and exporting its PDF.
void PrintFloor(const Options& options, double ours)
{
    const QFileInfo out(options.out);
    const QString pdf = out.absolutePath() + QLatin1Char('/') + out.completeBaseName() + QStringLiteral(".floor.pdf");
    const double floor = bench::SecondsOf([&] { office::LayoutBridge::Instance().SavePdf(out.absoluteFilePath(), pdf).Wait(); });
    std::printf("floor          %8.3f s  (LibreOffice loads the .docx and exports its PDF; ours %.2f times that)\n",
                floor, ours / floor);
    std::fflush(stdout);
}

int Run(const Options& options)
{
    PhaseTimes times;
    InstallFileCallbacks();
    BenchLibrary bench(options);
    TBookStyle style;
    style.SelectStyleFile(options.style - 1);
    std::printf("documents      %8d\n", bench.documents);
    // A busy machine may take longer over a long bid than a user's time limit allows: the
    // bench measures, it does not give up.
    office::OfficeSettings settings = office::OfficeSettings::Load();
    settings.timeLimit = std::chrono::hours(1);
    office::LayoutBridge::Instance().SetSettings(settings);
    times.Mark("setup");
    // The program starts LibreOffice once, on first need; started here, its start is not
    // counted in the generation (nor is it in LibreOffice's own figures).
    const QString warm = QFileInfo(options.out).absolutePath() + QStringLiteral("/.generate_bench_start.docx");
    office::LayoutBridge::Instance().ConvertToDocx(GetStyleFilePath(style.StyleFile), warm).Wait();
    QFile::remove(warm);
    times.Mark("office start");

    TOleContainer container;
    TMakeBook maker;
    const bench::Stopwatch sinceStart;
    double pageNumbers = 0;
    maker.OnPhaseDone = [&](const char* phase) {
        const double seconds = times.Mark(phase);
        if (QLatin1String(phase) == QLatin1String("page numbers"))
            pageNumbers = seconds;
    };
    times.Restart();
    const TMakeBookReport& report = maker.MakeBook(bench.library, container, bench.bid, style);
    const double generation = sinceStart.Seconds();
    if (!report.Complete())
        Fail(report.Text());

    container.OleObject().CallWith(QStringLiteral("SaveAs"), options.out);
    times.Mark("save");
    if (!options.pdf.isEmpty()) {
        SavePdf(container, options.pdf);
        times.Mark("pdf");
    }
    const double total = sinceStart.Seconds();
    std::printf("generation     %8.3f s  (without the page-number pass %.3f s)\n", generation, generation - pageNumbers);
    std::printf("whole run      %8.3f s  (generation, save%s)\n", total, options.pdf.isEmpty() ? "" : ", pdf");
    std::fflush(stdout);
    if (options.floor)
        PrintFloor(options, total);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (AnswerHelp(argc, argv, kUsage))
        return 0;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    try {
        const Options options = ParseOptions(argc, argv);
        int applicationArgc = 1;
        QApplication application(applicationArgc, argv);
        return Run(options);
    } catch (const AutomationError& error) {
        std::fprintf(stderr, "generate_bench: %s\n", error.Message().toLocal8Bit().constData());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "generate_bench: %s\n", error.what());
    }
    return 1;
}
