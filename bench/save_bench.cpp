// Opens FILE, types one character into its main text, and saves it ROUNDS times (5 unless
// given), printing the time of each save: the cost of saving an edited document.
//
//   save_bench FILE OUT [ROUNDS]

#include "wordproc/model/Document.h"
#include "wordproc/model/Editing.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace praxel::wordproc;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: save_bench FILE OUT [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    try {
        const auto document = model::Document::Open(QString::fromLocal8Bit(argv[1]));
        model::InsertText(document->Main(), 0, QStringLiteral("x"));
        for (int round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            document->SaveAs(QString::fromLocal8Bit(argv[2]));
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("save %d  %.1f ms\n", round + 1, seconds * 1000);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "save_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
