#pragma once

// What the library store needs from the layers above it, reached through
// hooks those layers install: message boxes and the progress window.

#include <QString>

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

}  // namespace praxel
