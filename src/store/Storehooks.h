#pragma once

// What the library store needs from the layers above it, reached through
// hooks those layers install: message boxes and the progress window.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace praxel {

enum class TMessageIcon { Information, Warning, Error, Question, None };

// How a box is shown: owned by the application window, or without owner on
// top of all windows.
enum class TMessageOwner { Application, Topmost };

struct TStoreMessage {
    QString text;
    QString caption;
    TMessageIcon icon = TMessageIcon::Warning;
    TMessageOwner owner = TMessageOwner::Application;
};

class TStoreMessages {
public:
    virtual ~TStoreMessages() = default;
    virtual void Show(const TStoreMessage& message) = 0;
    // A yes/no question; true for yes.
    virtual bool Ask(const TStoreMessage& message) = 0;
};

// Installs the message boxes (null: messages go to the standard error output
// and questions are answered no). Returns the previous sink.
TStoreMessages* SetStoreMessages(TStoreMessages* sink);
void ShowStoreMessage(const TStoreMessage& message);
bool AskStoreQuestion(const TStoreMessage& message);

// The progress window of long store operations, as the node reader and
// writer use it.
class TStoreProgress {
public:
    virtual ~TStoreProgress() = default;
    virtual void StepBy(int count) = 0;
    // Lets the application process pending messages; true when the user
    // asked to cancel.
    virtual bool ProcessMessagesAndCancelled() = 0;
};

class TDocumentHost;

// The progress window a long operation on subtrees (paste, deletion, export)
// makes for itself: the main window stays disabled while it exists.
class TStoreProgressWindow : public TStoreProgress {
public:
    // Number of steps; 0 shows an empty bar.
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetCancelVisible(bool visible) = 0;
    virtual void SetBarVisible(bool visible) = 0;
    virtual void SetHint(const QString& hint) = 0;
    virtual void Show() = 0;
    // A document host nobody sees, for turning stored documents into files.
    virtual TDocumentHost* ScratchHost() = 0;
};

using TStoreProgressFactory = std::function<std::unique_ptr<TStoreProgressWindow>()>;

// Installs what makes the progress windows (empty: operations run without a
// window and cannot be cancelled). Returns the previous factory.
TStoreProgressFactory SetStoreProgressFactory(TStoreProgressFactory factory);
// Never null.
std::unique_ptr<TStoreProgressWindow> CreateStoreProgressWindow();

// A save dialog owned by the application, which asks before an existing
// file is replaced.
struct TSaveFileRequest {
    QString defaultExtension;  // without the dot
    QString filter;            // in Qt's form, "qnrz (*.qnrz)"
    QString proposedName;
};

// The chosen path; nothing when the user cancelled.
using TSaveFileDialog = std::function<std::optional<QString>(const TSaveFileRequest&)>;

// Installs the save dialog (empty: every request is cancelled). Returns the
// previous one.
TSaveFileDialog SetStoreSaveFileDialog(TSaveFileDialog dialog);
std::optional<QString> AskStoreSaveFileName(const TSaveFileRequest& request);

}  // namespace praxel
