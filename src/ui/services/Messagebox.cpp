/*
 * Turns a TBox into a QMessageBox, runs it and returns the button chosen. The application window
 * is held in one shared pointer that SetApplicationWindow sets and OwnerOf reads each time a box
 * is shown, so a box made earlier still gets the current window.
 */
#include "ui/services/Messagebox.h"

#include <QAbstractButton>
#include <QPointer>

namespace praxel {

namespace {

// The QPointer turns null when the window is destroyed, so a later application box simply has no
// owner.
QPointer<QWidget>& ApplicationWindow()
{
    static QPointer<QWidget> window;
    return window;
}

QWidget* OwnerOf(const TBox& box)
{
    switch (box.owner) {
    case TBox::Owner::Window:
        return box.window;
    case TBox::Owner::Application:
        return ApplicationWindow().data();
    case TBox::Owner::Topmost:
        return nullptr;
    }
    return nullptr;
}

}  // namespace

void SetApplicationWindow(QWidget* window)
{
    ApplicationWindow() = window;
}

QMessageBox::StandardButton ShowBox(const TBox& box)
{
    QMessageBox message(box.icon, box.caption, box.text, box.buttons, OwnerOf(box));
    // The buttons speak the program's language whatever the system's is.
    for (const auto& [button, text] : {std::pair{QMessageBox::Ok, "确定"}, {QMessageBox::Yes, "是"},
                                       {QMessageBox::No, "否"}, {QMessageBox::Cancel, "取消"}})
        if (QAbstractButton* shown = message.button(button))
            shown->setText(QString::fromUtf8(text));
    // NoButton leaves the choice of default button to QMessageBox.
    if (box.defaultButton != QMessageBox::NoButton)
        message.setDefaultButton(box.defaultButton);
    if (box.owner == TBox::Owner::Topmost)
        message.setWindowFlag(Qt::WindowStaysOnTopHint);
    return static_cast<QMessageBox::StandardButton>(message.exec());
}

// Escape counts as No, since Qt takes the only button with the No role as the escape button; the
// result is then false.
bool AskYesNo(const QString& text, const QString& caption, QMessageBox::StandardButton byDefault)
{
    const TBox box = TBox::Application(text, caption, QMessageBox::Question)
                         .Buttons(QMessageBox::Yes | QMessageBox::No, byDefault);
    return ShowBox(box) == QMessageBox::Yes;
}

}  // namespace praxel
