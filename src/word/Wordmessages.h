#pragma once
// The message boxes of the command layer. The program shows them as application-owned
// boxes; tests install a sink of their own to read them without a modal box.

#include <QString>

#include <functional>

namespace praxel::word {

struct TWordMessage {
    QString text;
    QString caption;
};

using TWordMessageSink = std::function<void(const TWordMessage&)>;

// Installs the sink (empty: a warning box owned by the application window). Returns the
// previous one.
TWordMessageSink SetWordMessageSink(TWordMessageSink sink);
// A warning with an OK button.
void ShowWordWarning(const QString& text, const QString& caption);

}  // namespace praxel::word
