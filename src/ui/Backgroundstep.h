#pragma once

// Long engine work (a document appended, the contents' page numbers, a PDF written) run
// away from the window's thread, so that the windows go on painting and a stop button
// answers while it runs.

#include <functional>

class QWidget;

namespace praxel {

// Disables a window (with a busy cursor) for as long as it lives and puts it back as it was
// whatever ends the work it was disabled for: what disables what must not be used while
// background work runs.
class TDisabledWindow {
public:
    explicit TDisabledWindow(QWidget& window);
    ~TDisabledWindow();
    TDisabledWindow(const TDisabledWindow&) = delete;
    TDisabledWindow& operator=(const TDisabledWindow&) = delete;

private:
    QWidget& window_;
    bool wasEnabled_;
};

// Runs step on a thread of its own and returns when it is done, raising what it raised.
// This thread's event loop runs meanwhile: the caller disables what must not be used in
// the meantime. Messages and questions the step puts through the services are shown on
// this thread while the step waits for the answer. The step must not touch a widget, nor
// anything this thread may touch while it runs.
void RunInBackground(const std::function<void()>& step);

}  // namespace praxel
