#pragma once

// The services of the layers below, shown with Qt widgets: message boxes
// with the captions, icons and default buttons asked for, the progress
// window, and the file dialogs. The program makes one, tells it its main
// window and installs it with InstallServices.

#include "foundation/Services.h"

#include <QPointer>

class QWidget;

namespace praxel {

class TWidgetServices : public TServices {
public:
    // The window that owns application boxes and that progress windows
    // disable while they exist; null: the active window owns the boxes.
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }

    void ShowMessage(const TMessage& message) override;
    bool AskYesNo(const TMessage& message) override;
    TAnswer AskYesNoCancel(const TMessage& message) override;
    std::unique_ptr<TProgressWindow> CreateProgressWindow() override;
    std::optional<QString> AskSaveFileName(const TFileRequest& request) override;
    std::optional<QString> AskOpenFileName(const TFileRequest& request) override;

private:
    QWidget* Owner(TMessageOwner owner) const;

    QPointer<QWidget> mainWindow_;
};

}  // namespace praxel
