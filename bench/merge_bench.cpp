// Opens BASE, appends every PART in order through the automation interface (Content,
// Collapse(0), InsertFile, as the generation does), saves OUT and prints the time of
// each phase. Exits with 1 and a message when a file cannot be read or written.
//
//   merge_bench BASE OUT PART...

#include "foundation/Commandline.h"
#include "foundation/Kxautomation.h"
#include "support/Benchclock.h"
#include "wordproc/automation/Constants.h"
#include "wordproc/automation/Objects.h"

#include <QString>

#include <cstdio>
#include <functional>

using namespace praxel;

int main(int argc, char** argv)
{
    constexpr const char* usage = "merge_bench BASE OUT PART...";
    if (praxel::AnswerHelp(argc, argv, usage))
        return 0;
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    try {
        AutomationValue document;
        const double open = bench::SecondsOf([&] { document = wordproc::automation::OpenDocument(base); });
        const double append = bench::SecondsOf([&] {
            for (int i = 3; i < argc; ++i) {
                AutomationValue content = document.Get("Content");
                content.CallWith("Collapse", wordproc::automation::constants::kCollapseEnd);
                content.CallWith("InsertFile", QString::fromLocal8Bit(argv[i]));
            }
        });
        const double save = bench::SecondsOf([&] { document.CallWith("SaveAs", out); });
        std::printf("parts   %d\nopen    %.3f s\nappend  %.3f s\nsave    %.3f s\n", argc - 3, open, append, save);
    } catch (const AutomationError& error) {
        std::fprintf(stderr, "merge_bench: %s\n", error.Message().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "merge_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
