#include "office/OfficeProcess.h"

#include "office/OfficeError.h"

#include <QByteArray>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace praxel::office {

namespace {

std::vector<std::string> Arguments(const QString& program, const QString& pipeName, const QString& profileFolder)
{
    return {
        program.toStdString(),
        "--headless",
        "--invisible",
        "--nologo",
        "--norestore",
        "--nodefault",
        "--nolockcheck",
        "-env:UserInstallation=" + QUrl::fromLocalFile(profileFolder).toString(QUrl::FullyEncoded).toStdString(),
        "--accept=pipe,name=" + pipeName.toStdString() + ";urp;StarOffice.ComponentContext",
    };
}

bool NamesUtf8(const QByteArray& locale)
{
    const QByteArray lower = locale.toLower();
    return lower.contains("utf-8") || lower.contains("utf8");
}

// The locale whose character set the office takes file names in: the first of LC_ALL,
// LC_CTYPE and LANG that is set, as the C library reads them.
QByteArray CharacterLocale()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const QByteArray value = qgetenv(name); !value.isEmpty())
            return value;
    return {};
}

std::vector<std::string> Environment(const QString& fontConfigFile)
{
    // The program hands the office file URLs in UTF-8, as Qt names every file; under a locale
    // of another character set (the C locale of a machine where no language was chosen) the
    // office cannot turn a URL with Chinese in it back into the file's name.
    const bool utf8 = NamesUtf8(CharacterLocale());
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        if (text.starts_with("FONTCONFIG_FILE=") || text.starts_with("SAL_USE_VCLPLUGIN="))
            continue;
        if (!utf8 && (text.starts_with("LC_ALL=") || text.starts_with("LC_CTYPE=")))
            continue;
        environment.push_back(text);
    }
    if (!utf8)
        environment.push_back("LC_CTYPE=C.UTF-8");
    environment.push_back("FONTCONFIG_FILE=" + fontConfigFile.toStdString());
    // No display: the office draws nothing and needs no window system.
    environment.push_back("SAL_USE_VCLPLUGIN=svp");
    return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

void OfficeProcess::Start(const QString& program, const QString& pipeName, const QString& profileFolder,
                          const QString& fontConfigFile, const QString& task)
{
    Kill();
    // Everything the child needs is made before fork: after it, only calls that are safe
    // in a copy of a threaded process are made.
    std::vector<std::string> arguments = Arguments(program, pipeName, profileFolder);
    std::vector<std::string> environment = Environment(fontConfigFile);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    const pid_t parent = getpid();

    const pid_t child = fork();
    if (child < 0) {
        throw OfficeError(QStringLiteral("排版组件 LibreOffice 不能启动（%1），不能%2。")
                              .arg(QString::fromLocal8Bit(std::strerror(errno)), task));
    }
    if (child == 0) {
        // Its own process group, so that a kill reaches whatever the office starts.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);  // the program died before the line above took effect
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    setpgid(child, child);  // also here: whichever of the two runs first
    pid_ = child;
    exitCode_ = -1;
}

void OfficeProcess::Reap(int status)
{
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
}

bool OfficeProcess::Running()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    const pid_t result = waitpid(pid_, &status, WNOHANG);
    if (result == 0)
        return true;
    if (result == pid_)
        Reap(status);
    else
        pid_ = -1;
    return false;
}

int OfficeProcess::ExitCode()
{
    Running();
    return exitCode_;
}

void OfficeProcess::Kill()
{
    if (pid_ <= 0)
        return;
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    exitCode_ = -1;
}

}  // namespace praxel::office
