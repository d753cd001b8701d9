#pragma once
// The document container of the program's windows: holds one engine document, keeps the
// container states the command layer tests, and shows the document in the editing view
// while the document is active in place (osUIActive). Hosts nobody sees (the progress
// window's, the format dialog's) use the same widget hidden. The view shows the document's
// built-in dialogs and follows its window state (command bars, zoom, document map).
// Building the view lays out the whole document, so a container that is not on screen
// builds it only when it is shown, asked for, or a built-in dialog is to be shown.

#include "foundation/Kxautomation.h"
#include "word/Wordconstants.h"

#include <QWidget>

#include <memory>

namespace praxel {

namespace wordproc::model {
class Document;
class DocumentPresenter;
}

// A file the engine could not load (missing, damaged, not a word processing document,
// unreadable). Every other failure of CreateObjectFromFile is the engine's own.
class TOleFileError : public AutomationError {
public:
    using AutomationError::AutomationError;
};

class TOleContainer : public QWidget {
    Q_OBJECT
public:
    explicit TOleContainer(QWidget* parent = nullptr);
    ~TOleContainer() override;

    TOleState State() const { return state_; }

    // Loads the file as the container's new document; what it held before is discarded.
    // Raises TOleFileError when the file cannot be loaded, AutomationError when the
    // engine fails. The container then keeps what it held.
    void CreateObjectFromFile(const QString& path, bool iconic);
    // Takes a document the engine made (a comparison's result, say) as the container's new
    // document, loaded and never saved; raises AutomationError when value is no document.
    void CreateObjectFromDocument(const AutomationValue& document);
    // Puts the document into the running state; raises AutomationError when empty.
    void Run();
    // The primary verb activates the document in place and shows it; raises when empty
    // or for any other verb.
    void DoVerb(int32_t verb);
    // Ends the activation: the view goes, the document stays loaded.
    void Close();
    // Discards the document: the container becomes empty.
    void DestroyObject();
    // Brings the view's pending edits into the document (the view hands every edit to the
    // engine as it is made, so there is nothing left to bring).
    void UpdateObject();
    // The container's own visibility. A host without a parent window stays unseen: it is
    // a scratch host, and showing it would open a window of its own.
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }

    // The document as an automation object; raises AutomationError when empty.
    AutomationValue OleObject() const;
    // The engine document, null when empty.
    std::shared_ptr<wordproc::model::Document> Document() const;

    // The widget showing the document while it is active in place (built now if it was
    // not yet), else null. It shows, and enforces, what the document holds: changes made
    // through the engine (content replaced, protection or editable ranges changed) with
    // the caret where the engine's selection is.
    QWidget* View();

signals:
    // Ctrl+S in the view: the program decides where, and whether, the document is saved.
    void SaveRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RequireObject(const char* operation) const;
    void AwaitView();
    void BuildView();
    void DropView();

    TOleState state_ = osEmpty;
    AutomationValue document_;
    QWidget* view_ = nullptr;
    // Installed on the document while it is active in place without a view.
    std::shared_ptr<wordproc::model::DocumentPresenter> pendingPresenter_;
    bool visible_ = false;
};

}  // namespace praxel
