#pragma once
// The word processor's built-in dialogs, shown by number (model::dialog): font and
// paragraph over the document's selection, page setup over the sections the selection
// touches, zoom over the window showing the document. Each works through the engine's own
// automation objects (Selection.Font, Selection.ParagraphFormat, Selection.PageSetup,
// Window.View.Zoom), so the formatting rules live in one place.

#include "wordproc/model/Document.h"

#include <memory>

class QWidget;

namespace praxel::wordproc::dialogs {

// Shows the dialog modally over parent and answers model::dialog::kOk when the user
// confirmed (the values are then on the document) or kCancel. Raises AutomationError for a
// number that names no built-in dialog.
int ShowBuiltinDialog(int dialogId, const std::shared_ptr<model::Document>& document, QWidget* parent);

}  // namespace praxel::wordproc::dialogs
