/*
 * Sends each warning to one process-wide callback while one is installed, and otherwise shows a
 * modal box over the active window and waits for its OK.
 */
#include "word/Wordmessages.h"

#include <QApplication>
#include <QMessageBox>

namespace praxel::word {

namespace {
TWordMessageSink& Sink()
{
    static TWordMessageSink sink;
    return sink;
}
}  // namespace

TWordMessageSink SetWordMessageSink(TWordMessageSink sink)
{
    std::swap(Sink(), sink);
    return sink;
}

void ShowWordWarning(const QString& text, const QString& caption)
{
    if (Sink()) {
        Sink()({text, caption});
        return;
    }
    QMessageBox::warning(QApplication::activeWindow(), caption, text, QMessageBox::Ok);
}

}  // namespace praxel::word
