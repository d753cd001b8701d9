/*
 * Translates the toolkit-free requests of TServices into Qt boxes and dialogs and their results
 * back again. Messages take their owner from Owner and go through Run to ShowBox; file requests
 * share RunFileDialog, which differs only by accept mode. The main window is read at each call, so
 * it may be set, replaced or destroyed between calls.
 */
#include "ui/services/Widgetservices.h"

#include "ui/services/Jindushowfm.h"
#include "ui/services/Messagebox.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace praxel {

namespace {

QMessageBox::Icon BoxIcon(TMessageIcon icon)
{
    switch (icon) {
    case TMessageIcon::Information: return QMessageBox::Information;
    case TMessageIcon::Warning: return QMessageBox::Warning;
    case TMessageIcon::Error: return QMessageBox::Critical;
    case TMessageIcon::Question: return QMessageBox::Question;
    case TMessageIcon::None: break;
    }
    // Reached for None, and for a value outside the enumeration.
    return QMessageBox::NoIcon;
}

// Gives the default button for an answer. The button returned has to be among those the box shows,
// which AskYesNo ensures before it calls this.
QMessageBox::StandardButton Button(TAnswer answer)
{
    switch (answer) {
    case TAnswer::Yes: return QMessageBox::Yes;
    case TAnswer::No: return QMessageBox::No;
    case TAnswer::Cancel: break;
    }
    return QMessageBox::Cancel;
}

// Runs a modal box; a box without owner stays above every window.
QMessageBox::StandardButton Run(QWidget* owner, const TMessage& message, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    // The form follows from the pointer alone: an application message with neither a main window
    // nor an active one has a null owner and becomes a topmost box.
    TBox box{message.text, message.caption, BoxIcon(message.icon), buttons, defaultButton,
             owner ? TBox::Owner::Window : TBox::Owner::Topmost, owner};
    return ShowBox(box);
}

// Returns the first selected path, or nothing when the user cancels or no file is selected.
std::optional<QString> RunFileDialog(QWidget* owner, const TFileRequest& request, QFileDialog::AcceptMode mode)
{
    // A save dialog asks before it replaces a file (Qt's default).
    QFileDialog dialog(owner, request.caption, QString(), request.filter);
    dialog.setAcceptMode(mode);
    // Saving must accept a name that does not exist yet; opening takes only a file that does.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Added only to a name without a suffix: with "doc", a typed "report" becomes "report.doc" and
    // "report.txt" stays.
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.proposedName.isEmpty())
        dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QWidget* TWidgetServices::Owner(TMessageOwner owner) const
{
    if (owner == TMessageOwner::Topmost)
        return nullptr;
    // The active window stands in while there is no main window; it can be null as well, when no
    // window of the program has the focus.
    return mainWindow_ ? mainWindow_.data() : QApplication::activeWindow();
}

void TWidgetServices::ShowMessage(const TMessage& message)
{
    Run(Owner(message.owner), message, QMessageBox::Ok, QMessageBox::Ok);
}

bool TWidgetServices::AskYesNo(const TMessage& message)
{
    // This box has no Cancel button, so a default of Cancel falls to Yes, as does everything
    // except No.
    const TAnswer start = message.defaultAnswer == TAnswer::No ? TAnswer::No : TAnswer::Yes;
    return Run(Owner(message.owner), message, QMessageBox::Yes | QMessageBox::No, Button(start)) == QMessageBox::Yes;
}

TAnswer TWidgetServices::AskYesNoCancel(const TMessage& message)
{
    switch (Run(Owner(message.owner), message, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                Button(message.defaultAnswer))) {
    case QMessageBox::Yes: return TAnswer::Yes;
    case QMessageBox::No: return TAnswer::No;
    // Covers the Cancel button and Escape, so dismissing the box never counts as Yes or No.
    default: return TAnswer::Cancel;
    }
}

// The window comes back hidden, with the main window already disabled. The caller owns it, and
// closing or destroying it ends its hold on the main window.
std::unique_ptr<TProgressWindow> TWidgetServices::CreateProgressWindow()
{
    return std::make_unique<TfmJindushow>(mainWindow_);
}

std::optional<QString> TWidgetServices::AskSaveFileName(const TFileRequest& request)
{
    return RunFileDialog(Owner(TMessageOwner::Application), request, QFileDialog::AcceptSave);
}

std::optional<QString> TWidgetServices::AskOpenFileName(const TFileRequest& request)
{
    return RunFileDialog(Owner(TMessageOwner::Application), request, QFileDialog::AcceptOpen);
}

}  // namespace praxel
