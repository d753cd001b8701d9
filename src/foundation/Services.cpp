#include "foundation/Services.h"

#include <cstdio>
#include <utility>

namespace praxel {

namespace {

// Stands in for the window where the application shows none.
class TSilentProgress : public TProgressWindow {
public:
    void StepBy(int) override {}
    bool ProcessMessagesAndCancelled() override { return false; }
    void SetMaximum(int) override {}
    void SetCancelVisible(bool) override {}
    void SetBarVisible(bool) override {}
    void SetHint(const QString&) override {}
    void Show() override {}
    TDocumentHost* ScratchHost() override { return nullptr; }
};

TServices* installed = nullptr;

}  // namespace

void TDefaultServices::ShowMessage(const TMessage& message)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(message.caption), qUtf8Printable(message.text));
}

// The question still reaches the log, so that a run without a window shows
// what it declined.
bool TDefaultServices::AskYesNo(const TMessage& message)
{
    ShowMessage(message);
    return false;
}

TAnswer TDefaultServices::AskYesNoCancel(const TMessage& message)
{
    ShowMessage(message);
    return TAnswer::Cancel;
}

std::unique_ptr<TProgressWindow> TDefaultServices::CreateProgressWindow()
{
    return std::make_unique<TSilentProgress>();
}

std::optional<QString> TDefaultServices::AskSaveFileName(const TFileRequest&)
{
    return std::nullopt;
}

std::optional<QString> TDefaultServices::AskOpenFileName(const TFileRequest&)
{
    return std::nullopt;
}

TServices& Services()
{
    static TDefaultServices defaults;
    return installed ? *installed : defaults;
}

TServices* InstallServices(TServices* services)
{
    return std::exchange(installed, services);
}

}  // namespace praxel
