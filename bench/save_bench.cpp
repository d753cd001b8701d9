// Opens FILE, types one character into its main text, and saves it ROUNDS times (5 unless
// given), printing the time of each save: the cost of saving an edited document.
//
//   save_bench FILE OUT [ROUNDS]

#include "foundation/Commandline.h"
#include "support/Benchclock.h"
#include "wordproc/layout/PageLayout.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Editing.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

using namespace praxel::wordproc;

int main(int argc, char** argv)
{
    constexpr const char* usage = "save_bench FILE OUT [ROUNDS]";
    if (praxel::AnswerHelp(argc, argv, usage))
        return 0;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    layout::AddBinaryWordReader();
    try {
        const auto document = model::Document::Open(QString::fromLocal8Bit(argv[1]));
        model::InsertText(document->Main(), 0, QStringLiteral("x"));
        for (int round = 0; round < rounds; ++round) {
            const double seconds = praxel::bench::SecondsOf([&] { document->SaveAs(QString::fromLocal8Bit(argv[2])); });
            std::printf("save %d  %.1f ms\n", round + 1, seconds * 1000);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "save_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
