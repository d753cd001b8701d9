#pragma once

// The services every test program runs under, installed once by the tests'
// main and emptied before each test: messages are recorded, questions and
// file dialogs answer what the test sets, and progress windows record what
// the operation set and stepped.

#include "foundation/Services.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace praxel::test {

struct ProgressLog {
    int windows = 0;    // made so far
    bool open = false;  // one exists now
    int maximum = -1;
    bool cancelVisible = false;
    bool shown = false;
    int steps = 0;
    int polls = 0;
    int cancelAtPoll = 0;  // 0: never
};

class TTestServices : public TServices {
public:
    void ShowMessage(const TMessage& message) override { messages.push_back(message); }
    bool AskYesNo(const TMessage& message) override;
    TAnswer AskYesNoCancel(const TMessage& message) override;
    std::unique_ptr<TProgressWindow> CreateProgressWindow() override;
    std::optional<QString> AskSaveFileName(const TFileRequest& request) override;
    std::optional<QString> AskOpenFileName(const TFileRequest& request) override;

    // Back to the state every test starts in.
    void Reset() { *this = TTestServices(); }
    // The text of every message and question so far.
    QStringList Texts() const;

    std::vector<TMessage> messages;  // questions included
    bool answer = false;             // to yes/no questions
    TAnswer threeWayAnswer = TAnswer::Cancel;
    std::vector<TFileRequest> fileRequests;
    std::optional<QString> chosenFile;  // what file dialogs answer
    ProgressLog progress;
    // Makes the progress windows instead of the recording ones when set.
    std::function<std::unique_ptr<TProgressWindow>()> progressWindows;
};

// The installed test services.
TTestServices& TestServices();

}  // namespace praxel::test
