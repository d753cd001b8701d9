#pragma once
// One headless office process: started with a private pipe name and a profile folder of
// its own, and killed with everything it started. It dies with the program too, also when
// the program crashes: the kernel kills it when the thread that started it ends.

#include <QString>

#include <sys/types.h>

namespace praxel::office {

class OfficeProcess {
public:
    OfficeProcess() = default;
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;
    ~OfficeProcess() { Kill(); }

    // Starts program listening on pipeName, with its profile in profileFolder and the fonts
    // of fontConfigFile. Raises OfficeError (with what the caller was doing) when it
    // cannot be started.
    void Start(const QString& program, const QString& pipeName, const QString& profileFolder,
               const QString& fontConfigFile, const QString& task);
    // True while the process started last has not ended.
    bool Running();
    // The exit code of a process that ended by itself; -1 while running or when killed.
    int ExitCode();
    // Kills the process and whatever it started, and waits for it.
    void Kill();
    pid_t Pid() const { return pid_; }

private:
    void Reap(int status);

    pid_t pid_ = -1;
    int exitCode_ = -1;
};

}  // namespace praxel::office
