// An office that never answers: it listens on the pipe it is told to accept on, takes
// every connection and then says nothing, as a hung office would.

#include "foundation/Commandline.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (praxel::AnswerHelp(argc, argv, "fake_office --accept=pipe,name=NAME;...\nA stand-in for an office that takes the connection and never answers."))
        return 0;
    std::string pipe;
    const std::string option = "--accept=pipe,name=";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with(option))
            pipe = argument.substr(option.size(), argument.find(';') - option.size());
    }
    if (pipe.empty())
        return 2;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + pipe;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    unlink(path.c_str());
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0)
        return 3;
    for (;;) {
        if (accept(listener, nullptr, nullptr) < 0)
            pause();
    }
}
