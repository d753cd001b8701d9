#pragma once
// A call to the office, answered on the office's own thread. The caller has it at once and
// waits when it needs the answer: blocking (headless callers), or with its thread's event
// loop running, so that a window keeps painting and its stop button keeps working.

#include "office/OfficeError.h"

#include <QEventLoop>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace praxel::office {

// What a call's caller and the office's thread share.
class CallState {
public:
    explicit CallState(QString task) : task_(std::move(task)) {}

    const QString& Task() const { return task_; }

    // The office's side. False when the call was stopped before the office took it up.
    bool Begin();
    void Finish(std::exception_ptr error);
    bool StopAsked() const { return stopAsked_; }
    // The failure of a call that was stopped.
    OfficeError Stopped() const;
    void SetProgress(int percent) { progress_ = percent; }

    // The caller's side.
    bool Finished() const;
    void Wait() const;
    void WaitProcessingEvents(QEventLoop::ProcessEventsFlags flags) const;
    void Stop();
    int Progress() const { return progress_; }

private:
    // Registers what tells a waiting event loop that the call finished; false, with nothing
    // registered, when it already has.
    bool AddWaker(int& id, std::function<void()> waker) const;
    void RemoveWaker(int id) const;
    void FinishLocked(std::exception_ptr error);

    const QString task_;
    mutable std::mutex mutex_;
    mutable std::condition_variable finished_;
    bool started_ = false;
    bool done_ = false;
    std::exception_ptr error_;
    std::atomic<bool> stopAsked_{false};
    std::atomic<int> progress_{-1};
    mutable std::map<int, std::function<void()>> wakers_;
    mutable int nextWaker_ = 0;
};

class [[nodiscard]] OfficeCall {
public:
    explicit OfficeCall(std::shared_ptr<CallState> state) : state_(std::move(state)) {}

    bool Finished() const { return state_->Finished(); }
    // Blocks the calling thread until the call finished; raises its OfficeError.
    void Wait() const { state_->Wait(); }
    // Runs the calling thread's event loop until the call finished (windows repaint, timers
    // fire, queued calls run); raises its OfficeError. Without an application object it
    // waits as Wait does.
    void WaitProcessingEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents) const
    {
        state_->WaitProcessingEvents(flags);
    }
    // Waits as suits the calling thread: on the application's thread with its event loop
    // running but user input held back until the call finished (windows repaint, and no
    // command re-enters the work waiting here); on any other thread blocking. Raises the
    // call's OfficeError. A caller that offers a stop runs its work away from the window's
    // thread and stops the call from there.
    void Await() const;
    // Ends the call from any thread: one still waiting for the office never reaches it, and
    // the office working on it is ended (the next call starts a new one). The call then
    // fails with a sentence saying it was stopped; nothing changes once it finished.
    void Stop() const { state_->Stop(); }
    // How far the office is with the call, 0 to 100; -1 while it tells nothing.
    int Progress() const { return state_->Progress(); }

private:
    std::shared_ptr<CallState> state_;
};

// A call that answers with a value.
template <class Result>
class [[nodiscard]] OfficeResult : public OfficeCall {
public:
    // result: where the call puts its answer before it finishes.
    OfficeResult(OfficeCall call, std::shared_ptr<Result> result) : OfficeCall(std::move(call)), result_(std::move(result))
    {
    }

    // The answer, waited for as Wait does; raises the call's OfficeError.
    Result Get() const
    {
        Wait();
        return *result_;
    }

private:
    std::shared_ptr<Result> result_;
};

}  // namespace praxel::office
