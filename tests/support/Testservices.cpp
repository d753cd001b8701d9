/*
 * Stands in for the user in tests: questions and file requests are logged, then answered at once
 * from preset fields. Progress windows write into the log held by the services object, so their
 * counts outlive them.
 */
#include "support/Testservices.h"

namespace praxel::test {

namespace {

class RecordingProgressWindow : public TProgressWindow {
public:
    explicit RecordingProgressWindow(ProgressLog& log) : log_(log)
    {
        ++log_.windows;
        log_.open = true;
    }
    ~RecordingProgressWindow() override { log_.open = false; }
    void StepBy(int count) override { log_.steps += count; }
    bool ProcessMessagesAndCancelled() override
    {
        ++log_.polls;
        // Cancellation is sticky: with cancelAtPoll 3, polls 1 and 2 return false, the third and
        // later ones true. Polls add up across windows until the log is reset.
        return log_.cancelAtPoll > 0 && log_.polls >= log_.cancelAtPoll;
    }
    void SetMaximum(int maximum) override { log_.maximum = maximum; }
    void SetCancelVisible(bool visible) override { log_.cancelVisible = visible; }
    void SetBarVisible(bool) override {}
    void SetHint(const QString&) override {}
    void Show() override { log_.shown = true; }
    TDocumentHost* ScratchHost() override { return nullptr; }

private:
    ProgressLog& log_;
};

}  // namespace

bool TTestServices::AskYesNo(const TMessage& message)
{
    messages.push_back(message);
    return answer;
}

TAnswer TTestServices::AskYesNoCancel(const TMessage& message)
{
    messages.push_back(message);
    return threeWayAnswer;
}

std::unique_ptr<TProgressWindow> TTestServices::CreateProgressWindow()
{
    // An empty std::function tests false, so the recording window is the default.
    if (progressWindows)
        return progressWindows();
    return std::make_unique<RecordingProgressWindow>(progress);
}

std::optional<QString> TTestServices::AskSaveFileName(const TFileRequest& request)
{
    fileRequests.push_back(request);
    return chosenFile;
}

std::optional<QString> TTestServices::AskOpenFileName(const TFileRequest& request)
{
    fileRequests.push_back(request);
    return chosenFile;
}

QStringList TTestServices::Texts() const
{
    QStringList texts;
    for (const TMessage& message : messages)
        texts << message.text;
    return texts;
}

TTestServices& TestServices()
{
    // One object for the whole run; Reset assigns into it, so pointers and references to it stay
    // valid.
    static TTestServices services;
    return services;
}

}  // namespace praxel::test
