#pragma once

// The dialogs that change style documents run each engine step through here:
// a step that fails (a style document that is missing or damaged, an engine
// error) is told to the user in the application's error box and changes
// nothing more, so the dialog stays usable.

#include <functional>

namespace praxel {

// True when step ran through.
bool RunStyleDocumentStep(const std::function<void()>& step);

}  // namespace praxel
