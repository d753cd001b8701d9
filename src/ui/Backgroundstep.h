#pragma once

// Long engine work (a document appended, the contents' page numbers, a PDF written) run
// away from the window's thread, so that the windows go on painting and a stop button
// answers while it runs.

#include <functional>

namespace praxel {

// Runs step on a thread of its own and returns when it is done, raising what it raised.
// This thread's event loop runs meanwhile: the caller disables what must not be used in
// the meantime. Messages and questions the step puts through the services are shown on
// this thread while the step waits for the answer. The step must not touch a widget, nor
// anything this thread may touch while it runs.
void RunInBackground(const std::function<void()>& step);

}  // namespace praxel
