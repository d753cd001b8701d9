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
}  // namespace dialog

class DocumentPresenter {
public:
    // Dialog answers: OK, and cancel (or the dialog closed otherwise).
    static constexpr int kOk = -1;
    static constexpr int kCancel = 0;

    virtual ~DocumentPresenter() = default;
    // Shows a built-in dialog modally over the document (its font, paragraph and page setup
    // dialogs act on the document's selection and first section, the zoom dialog on its
    // window state) and answers kOk or kCancel.
    virtual int Show(int dialogId) = 0;
    // The window state changed through the engine (zoom, document map, command bars).
    virtual void WindowStateChanged() {}
};

}  // namespace praxel::wordproc::model
