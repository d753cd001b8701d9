#pragma once

// A forked child process for tests of locks between processes.

#include <functional>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace praxel::test {

// Runs work in a child process, which then holds what it opened until
// Release(); the child's failures come back as its exit status.
class Child {
public:
    explicit Child(const std::function<bool()>& work)
    {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            const char ok = work() ? 1 : 0;
            (void)!write(ready[1], &ok, 1);
            char done;
            (void)!read(release[0], &done, 1);
            _exit(ok ? 0 : 1);
        }
        close(ready[1]);
        close(release[0]);
        char ok = 0;
        workDone_ = read(ready[0], &ok, 1) == 1 && ok == 1;
        close(ready[0]);
        release_ = release[1];
    }
    ~Child() { Release(); }
    bool WorkDone() const { return workDone_; }
    void Release()
    {
        if (pid_ <= 0)
            return;
        close(release_);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool workDone_ = false;
};

}  // namespace praxel::test
