/*
 * Keeps the state shared by those who wait for a call and the thread that does it. One mutex
 * guards whether the call has begun, is done and with what error, so a stop and a begin settle on
 * one order. Finishing wakes blocked threads through the condition variable and event loops
 * through their wakers; both kinds of waiter then take the outcome from Wait.
 */
#include "office/OfficeCall.h"

#include <QCoreApplication>
#include <QThread>

namespace praxel::office {

bool CallState::Begin()
{
    std::lock_guard lock(mutex_);
    started_ = !done_;
    return started_;
}

void CallState::Finish(std::exception_ptr error)
{
    std::lock_guard lock(mutex_);
    FinishLocked(std::move(error));
}

OfficeError CallState::Stopped() const
{
    return OfficeError(QStringLiteral("已停止，没有%1。").arg(task_));
}

void CallState::FinishLocked(std::exception_ptr error)
{
    // The first outcome stands; a later one is dropped. Wakers run with mutex_ held, so none may
    // call back into this object.
    if (done_)
        return;
    error_ = std::move(error);
    done_ = true;
    finished_.notify_all();
    for (const auto& [id, waker] : wakers_)
        waker();
}

bool CallState::Finished() const
{
    std::lock_guard lock(mutex_);
    return done_;
}

void CallState::Wait() const
{
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return done_; });
    if (error_)
        std::rethrow_exception(error_);
}

bool CallState::AddWaker(int& id, std::function<void()> waker) const
{
    std::lock_guard lock(mutex_);
    // Checked under the lock that registers the waker, so no finish slips in between unnoticed.
    if (done_)
        return false;
    id = nextWaker_++;
    wakers_.emplace(id, std::move(waker));
    return true;
}

void CallState::RemoveWaker(int id) const
{
    std::lock_guard lock(mutex_);
    wakers_.erase(id);
}

void CallState::WaitProcessingEvents(QEventLoop::ProcessEventsFlags flags) const
{
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        int waker = 0;
        // Queued: the loop quits in its own thread, also when the call finishes before it runs.
        if (AddWaker(waker, [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); })) {
            loop.exec(flags);
            // Taking the lock waits out a running waker, so none touches loop once it is
            // destroyed.
            RemoveWaker(waker);
        }
    }
    // Blocks if something else quit the loop early.
    Wait();
}

void CallState::Stop()
{
    std::lock_guard lock(mutex_);
    if (done_)
        return;
    stopAsked_ = true;
    // A call under way is ended by the office's thread, which sees the stop asked.
    if (!started_)
        FinishLocked(std::make_exception_ptr(Stopped()));
}

void OfficeCall::Await() const
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        WaitProcessingEvents(QEventLoop::ExcludeUserInputEvents);
    else
        Wait();
}

}  // namespace praxel::office
