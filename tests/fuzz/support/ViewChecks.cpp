#include "support/ViewChecks.h"

#include "support/FuzzSupport.h"

#include <QApplication>

#include <algorithm>

namespace praxel::fuzz {

void EnsureWidgetApplication()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the view's fonts and the widgets live until the process ends.
    new QApplication(argc, argv);
}

void CheckViewMatchesFreshBuild(wordproc::view::DocumentEditor& editor,
                                const std::shared_ptr<wordproc::model::Document>& document)
{
    wordproc::model::Story& story = editor.EngineDocument().Main();
    const int length = story.Length();
    // Long documents are sampled: a few hundred positions find what all would.
    const int step = std::max(1, length / 400);
    for (int position = 0; position < length; position += step) {
        editor.Select(position, position);
        const auto [start, end] = editor.Selection();
        Require(start >= 0 && end <= length && start == end, "a caret put at a position stays in the story");
    }
    wordproc::view::DocumentEditor fresh(document);
    Require(fresh.document()->toPlainText() == editor.document()->toPlainText(),
            "the view after an edit shows what a fresh view shows");
}

}  // namespace praxel::fuzz
