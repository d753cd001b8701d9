#pragma once
// What a view that shows a document installs on it: the engine keeps the window's state
// (zoom, document map, command bars) and the view follows it; the built-in dialogs are
// shown by the view.

namespace praxel::wordproc::model {

// The word processor's built-in dialogs that callers show by number.
namespace dialog {
inline constexpr int kFont = 174;
inline constexpr int kParagraph = 175;
inline constexpr int kPageSetup = 178;
inline constexpr int kZoom = 577;
// Show's answers: OK, and cancel (or the dialog closed otherwise).
inline constexpr int kOk = -1;
inline constexpr int kCancel = 0;
}  // namespace dialog

class DocumentPresenter {
public:
    static constexpr int kOk = dialog::kOk;
    static constexpr int kCancel = dialog::kCancel;

    virtual ~DocumentPresenter() = default;
    // Shows a built-in dialog modally over the document (its font, paragraph and page setup
    // dialogs act on the document's selection and first section, the zoom dialog on its
    // window state) and answers kOk or kCancel.
    virtual int Show(int dialogId) = 0;
    // The window state changed through the engine (zoom, document map, command bars).
    virtual void WindowStateChanged() {}
    // The document's content changed: its text, its parts (styles, lists, headers), its
    // protection or editable ranges. Told at every change, the view's own edits included,
    // so a view follows changes made through the engine by itself.
    virtual void ContentChanged() {}
};

}  // namespace praxel::wordproc::model
