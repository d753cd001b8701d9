#pragma once

// Progress windows for tests: what the store operation set and stepped, and
// a cancel at a chosen poll.

#include "store/Storehooks.h"

#include <memory>

namespace praxel::test {

struct ProgressLog {
    int windows = 0;   // made so far
    bool open = false; // one exists now
    int maximum = -1;
    bool cancelVisible = false;
    bool shown = false;
    int steps = 0;
    int polls = 0;
    int cancelAtPoll = 0;  // 0: never
};

class FakeProgressWindow : public TStoreProgressWindow {
public:
    explicit FakeProgressWindow(ProgressLog& log) : log_(log)
    {
        ++log_.windows;
        log_.open = true;
    }
    ~FakeProgressWindow() override { log_.open = false; }
    void StepBy(int count) override { log_.steps += count; }
    bool ProcessMessagesAndCancelled() override
    {
        ++log_.polls;
        return log_.cancelAtPoll > 0 && log_.polls >= log_.cancelAtPoll;
    }
    void SetMaximum(int maximum) override { log_.maximum = maximum; }
    void SetCancelVisible(bool visible) override { log_.cancelVisible = visible; }
    void SetBarVisible(bool) override {}
    void SetHint(const QString&) override {}
    void Show() override { log_.shown = true; }
    TDocumentHost* ScratchHost() override { return nullptr; }

private:
    ProgressLog& log_;
};

// Installs fake windows for its lifetime.
class FakeProgressWindows {
public:
    FakeProgressWindows()
        : previous_(SetStoreProgressFactory([this] { return std::make_unique<FakeProgressWindow>(log); }))
    {
    }
    ~FakeProgressWindows() { SetStoreProgressFactory(previous_); }
    ProgressLog log;

private:
    TStoreProgressFactory previous_;
};

}  // namespace praxel::test
