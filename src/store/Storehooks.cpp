/*
 * Keeps the message sink, the progress window factory and the save dialog that upper layers
 * install, and passes the store's requests on to them. Each setter returns the previous hook, so a
 * caller can put it back later. Without a hook the store still runs, using the fallbacks below.
 */
#include "store/Storehooks.h"

#include <cstdio>
#include <utility>

namespace praxel {

namespace {

// Not owned: whoever installs a sink keeps it alive until another one or null replaces it.
TStoreMessages* installedSink = nullptr;
TStoreProgressFactory installedFactory;

// Stands in for the window where the application shows none.
class TSilentProgress : public TStoreProgressWindow {
public:
    void StepBy(int) override {}
    bool ProcessMessagesAndCancelled() override { return false; }
    void SetMaximum(int) override {}
    void SetCancelVisible(bool) override {}
    void SetBarVisible(bool) override {}
    void SetHint(const QString&) override {}
    void Show() override {}
    // Callers must be ready for a null host when no real window is installed.
    TDocumentHost* ScratchHost() override { return nullptr; }
};

}  // namespace

TStoreProgressFactory SetStoreProgressFactory(TStoreProgressFactory factory)
{
    // After the swap the parameter holds the previous factory, which is returned.
    std::swap(installedFactory, factory);
    return factory;
}

std::unique_ptr<TStoreProgressWindow> CreateStoreProgressWindow()
{
    std::unique_ptr<TStoreProgressWindow> window;
    if (installedFactory)
        window = installedFactory();
    // Also covers an installed factory that returns null.
    if (!window)
        window = std::make_unique<TSilentProgress>();
    return window;
}

TStoreMessages* SetStoreMessages(TStoreMessages* sink)
{
    TStoreMessages* previous = installedSink;
    installedSink = sink;
    return previous;
}

void ShowStoreMessage(const TStoreMessage& message)
{
    if (installedSink)
        installedSink->Show(message);
    else
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(message.caption), qUtf8Printable(message.text));
}

bool AskStoreQuestion(const TStoreMessage& message)
{
    if (installedSink)
        return installedSink->Ask(message);
    // The question still reaches the standard error output, though nobody can answer it there.
    ShowStoreMessage(message);
    return false;
}

namespace {

TSaveFileDialog installedSaveDialog;

}  // namespace

TSaveFileDialog SetStoreSaveFileDialog(TSaveFileDialog dialog)
{
    std::swap(installedSaveDialog, dialog);
    return dialog;
}

std::optional<QString> AskStoreSaveFileName(const TSaveFileRequest& request)
{
    // Calling an empty std::function would throw, so a missing dialog counts as a cancelled one.
    if (!installedSaveDialog)
        return std::nullopt;
    return installedSaveDialog(request);
}

}  // namespace praxel
