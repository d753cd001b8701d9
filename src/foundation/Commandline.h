#pragma once
// What every program of the project answers to --help.

#include <cstdio>
#include <cstring>

namespace praxel {

// True, once "Usage: " and the usage are on the standard output, when an argument is
// --help or -h; the program then ends with 0 and does nothing else.
inline bool AnswerHelp(int argc, char** argv, const char* usage)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: %s\n", usage);
            return true;
        }
    }
    return false;
}

}  // namespace praxel
