#pragma once

// The program's message boxes in their three forms: owned by a window, the
// application's box (owned by the main window), and a box without owner on
// top of all windows.

#include <QMessageBox>
#include <QString>

class QWidget;

namespace praxel {

struct TBox {
    enum class Owner { Window, Application, Topmost };

    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Owner owner = Owner::Application;
    QWidget* window = nullptr;  // the owner of an Owner::Window box

    static TBox Topmost(const QString& text, const QString& caption, QMessageBox::Icon icon)
    {
        return {text, caption, icon, QMessageBox::Ok, QMessageBox::NoButton, Owner::Topmost, nullptr};
    }
    static TBox Application(const QString& text, const QString& caption, QMessageBox::Icon icon)
    {
        return {text, caption, icon, QMessageBox::Ok, QMessageBox::NoButton, Owner::Application, nullptr};
    }
    static TBox OwnedBy(QWidget* window, const QString& text, const QString& caption, QMessageBox::Icon icon)
    {
        return {text, caption, icon, QMessageBox::Ok, QMessageBox::NoButton, Owner::Window, window};
    }
    TBox& Buttons(QMessageBox::StandardButtons all, QMessageBox::StandardButton byDefault)
    {
        buttons = all;
        defaultButton = byDefault;
        return *this;
    }
};

// Shows the box modally and returns the button the user chose.
QMessageBox::StandardButton ShowBox(const TBox& box);

// An application box asking text with Yes and No and a question icon; true
// when the user chose Yes.
bool AskYesNo(const QString& text, const QString& caption, QMessageBox::StandardButton byDefault);

// The window application boxes belong to: the main window once it exists.
void SetApplicationWindow(QWidget* window);

}  // namespace praxel
