#include "store/Storehooks.h"

#include <cstdio>

namespace praxel {

namespace {
TStoreMessages* installedSink = nullptr;
}  // namespace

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
    ShowStoreMessage(message);
    return false;
}

}  // namespace praxel
