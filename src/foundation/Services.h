#pragma once

// What the layers below the user interface ask of it: message boxes,
// questions, the progress windows of long operations and file dialogs. The
// program installs one implementation at start-up (tests install theirs
// once); until then the defaults below answer, so that code run without a
// window never blocks on a dialog nobody can see.

#include <QString>

#include <memory>
#include <optional>

namespace praxel {

// The document host a progress window keeps for scratch conversions
// (store/Documenthost.h); opaque here.
class TDocumentHost;

enum class TMessageIcon { Information, Warning, Error, Question, None };

// How a box is shown: owned by the application window, or without owner on
// top of all windows.
enum class TMessageOwner { Application, Topmost };

enum class TAnswer { Yes, No, Cancel };

struct TMessage {
    QString text;
    QString caption;
    TMessageIcon icon = TMessageIcon::Warning;
    TMessageOwner owner = TMessageOwner::Application;
    // The button a question's box starts on (Enter answers it).
    TAnswer defaultAnswer = TAnswer::Yes;
};

// Progress as the node reader and writer report it.
class TProgress {
public:
    virtual ~TProgress() = default;
    virtual void StepBy(int count) = 0;
    // Lets the application process pending events; true when the user asked
    // to cancel.
    virtual bool ProcessMessagesAndCancelled() = 0;
};

// The window a long operation (paste, deletion, export, generation) makes
// for itself: the main window stays disabled while it exists.
class TProgressWindow : public TProgress {
public:
    // Number of steps; 0 shows an empty bar.
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetCancelVisible(bool visible) = 0;
    virtual void SetBarVisible(bool visible) = 0;
    virtual void SetHint(const QString& hint) = 0;
    virtual void Show() = 0;
    // A document host nobody sees, for turning stored documents into files;
    // null where there is none.
    virtual TDocumentHost* ScratchHost() = 0;
};

// A file dialog owned by the application window. A save dialog asks before
// an existing file is replaced.
struct TFileRequest {
    QString defaultExtension;  // without the dot
    QString filter;            // in Qt's form, "qnrz (*.qnrz)"
    QString proposedName;      // a file name or a path
    QString caption;           // empty: the dialog's usual title
};

class TServices {
public:
    virtual ~TServices() = default;

    virtual void ShowMessage(const TMessage& message) = 0;
    // true for Yes.
    virtual bool AskYesNo(const TMessage& message) = 0;
    virtual TAnswer AskYesNoCancel(const TMessage& message) = 0;
    // Never null.
    virtual std::unique_ptr<TProgressWindow> CreateProgressWindow() = 0;
    // The chosen path; nothing when the user cancelled.
    virtual std::optional<QString> AskSaveFileName(const TFileRequest& request) = 0;
    virtual std::optional<QString> AskOpenFileName(const TFileRequest& request) = 0;
};

// What answers while nothing is installed: messages go to the standard error
// output, questions answer No, Yes/No/Cancel questions answer Cancel, file
// dialogs are cancelled, and progress windows show nothing and are never
// cancelled.
class TDefaultServices : public TServices {
public:
    void ShowMessage(const TMessage& message) override;
    bool AskYesNo(const TMessage& message) override;
    TAnswer AskYesNoCancel(const TMessage& message) override;
    std::unique_ptr<TProgressWindow> CreateProgressWindow() override;
    std::optional<QString> AskSaveFileName(const TFileRequest& request) override;
    std::optional<QString> AskOpenFileName(const TFileRequest& request) override;
};

// The installed services, or the defaults.
TServices& Services();

// Installs the services for the whole program (null: the defaults again) and
// returns what was installed before. The services must outlive their use.
TServices* InstallServices(TServices* services);

}  // namespace praxel
