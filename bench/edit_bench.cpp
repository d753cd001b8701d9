// Edits spread through a generated document, each followed by a position read, timed one
// by one: 1,000 single-character inserts and 1,000 paragraph inserts, on a document of 300
// pages and on one of 30, so that the figures show whether an edit's cost grows with the
// document. Edits go through the model's editing functions, undo recording included. For
// comparison it also times a full rebuild of the position index.
//
// Each edit is timed by the wall clock and by the thread's processor time: on a busy
// machine a wall-clock outlier of a few milliseconds is mostly time the thread spent
// waiting for a processor, which the processor time leaves out.
//
//   edit_bench

#include "foundation/Commandline.h"
#include "support/Benchclock.h"
#include "support/Benchpackage.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Editing.h"

#include <ctime>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace praxel::wordproc;

namespace {

constexpr int kEdits = 1000;
constexpr int kParagraphsPerPage = 12;
constexpr int kPagesPerTable = 5;

const char* const kText =
    "投标文件应当对招标文件提出的实质性要求和条件作出响应，技术方案须完整清晰。"
    "The bidder shall describe the delivery schedule and warranty terms.";

std::string Paragraph(const std::string& style = {})
{
    const std::string properties = style.empty() ? "" : "<w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr>";
    return "<w:p>" + properties + "<w:r><w:rPr><w:rFonts w:eastAsia=\"宋体\"/></w:rPr><w:t>" + kText +
           "</w:t></w:r></w:p>";
}

std::string Table()
{
    std::string rows;
    for (int row = 0; row < 3; ++row) {
        rows += "<w:tr>";
        for (int cell = 0; cell < 3; ++cell)
            rows += "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>" + Paragraph() + "</w:tc>";
        rows += "</w:tr>";
    }
    return "<w:tbl><w:tblPr><w:tblW w:w=\"9000\" w:type=\"dxa\"/></w:tblPr>" + rows + "</w:tbl>";
}

std::shared_ptr<model::Document> Generate(int pages)
{
    std::string body;
    for (int page = 0; page < pages; ++page) {
        if (page % 10 == 0)
            body += Paragraph("1");
        for (int i = 0; i < kParagraphsPerPage; ++i)
            body += Paragraph();
        if (page % kPagesPerTable == 0)
            body += Table();
    }
    return model::Document::FromPackage(praxel::bench::PackageWithBody(body));
}

struct Timing {
    double wall = 0;  // microseconds
    double processor = 0;
};

double ThreadProcessorMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

Timing Measure(const std::function<void()>& work)
{
    const double processorStart = ThreadProcessorMicroseconds();
    const praxel::bench::Stopwatch watch;
    work();
    Timing timing;
    timing.wall = watch.Microseconds();
    timing.processor = ThreadProcessorMicroseconds() - processorStart;
    return timing;
}

void Report(const char* what, int pages, const std::vector<Timing>& timings)
{
    std::vector<double> wall, processor;
    for (const Timing& timing : timings) {
        wall.push_back(timing.wall);
        processor.push_back(timing.processor);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(processor.begin(), processor.end());
    std::printf("%-22s %4d pages  median %8.1f us  99%% %8.1f us  worst %8.1f us  (processor: median %6.1f  worst %8.1f us)\n",
                what, pages, wall[wall.size() / 2], wall[wall.size() * 99 / 100], wall.back(),
                processor[processor.size() / 2], processor.back());
}

void Run(int pages)
{
    const auto document = Generate(pages);
    model::Story& story = document->Main();
    (void)story.Length();  // the index is built once, on first use
    std::mt19937 random(pages);
    std::vector<Timing> times;
    const auto spread = [&] { return static_cast<int>(random() % static_cast<unsigned>(story.Length())); };

    for (int i = 0; i < kEdits; ++i) {
        const int position = spread();
        times.push_back(Measure([&] {
            model::InsertText(story, position, QStringLiteral("字"));
            (void)story.Locate(position).unit;
        }));
    }
    Report("character inserts", pages, times);

    times.clear();
    for (int i = 0; i < kEdits; ++i) {
        const int position = spread();
        times.push_back(Measure([&] {
            model::InsertParagraphMark(story, position);
            (void)story.Locate(position).unit;
        }));
    }
    Report("paragraph inserts", pages, times);

    times.clear();
    for (int i = 0; i < 30; ++i)
        times.push_back(Measure([&] {
            story.Reindex();
            (void)story.Length();
        }));
    Report("full index rebuild", pages, times);
    std::printf("%-22s %4d pages  %zu units, %d characters\n", "document", pages, story.UnitCount(), story.Length());
}

}  // namespace

int main(int argc, char** argv)
{
    if (praxel::AnswerHelp(argc, argv, "edit_bench\nTimes single edits through generated documents of 300 and 30 pages."))
        return 0;
    for (int pages : {300, 30})
        Run(pages);
    return 0;
}
