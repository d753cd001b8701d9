#pragma once
// Stands in for the user at the next modal dialog: once it is up, the user function acts on
// it (fills fields found by object name, closes it with accept() or reject()). A dialog the
// user left open (an OK it refused) is cancelled, so no test waits on it.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace praxel::test {

class DialogDriver {
public:
    using User = std::function<void(QDialog&)>;

    explicit DialogDriver(User user) : timer_(std::make_unique<QTimer>())
    {
        timer_->setInterval(5);
        QObject::connect(timer_.get(), &QTimer::timeout, [this, user = std::move(user)]() {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer_->stop();
            title_ = dialog->windowTitle();
            ++shown_;
            try {
                user(*dialog);
            } catch (const std::exception& error) {
                // Nothing may be thrown through Qt's event loop.
                ADD_FAILURE() << error.what();
            }
            if (dialog->isVisible())
                dialog->reject();
        });
        timer_->start();
    }

    // How many dialogs came up, and the title of the last.
    int Shown() const { return shown_; }
    const QString& Title() const { return title_; }

private:
    std::unique_ptr<QTimer> timer_;
    int shown_ = 0;
    QString title_;
};

// Types text into a field (a line or an editable list) or picks an entry by its text (a
// fixed list).
inline void Enter(QDialog& dialog, const char* field, const QString& text)
{
    if (auto* line = dialog.findChild<QLineEdit*>(QString::fromLatin1(field))) {
        line->setText(text);
        return;
    }
    auto* box = dialog.findChild<QComboBox*>(QString::fromLatin1(field));
    if (!box)
        throw std::runtime_error(std::string("no field ") + field);
    if (box->isEditable())
        box->setEditText(text);
    else
        box->setCurrentIndex(box->findText(text));
}

inline void Tick(QDialog& dialog, const char* field, bool on)
{
    auto* box = dialog.findChild<QAbstractButton*>(QString::fromLatin1(field));
    if (!box)
        throw std::runtime_error(std::string("no field ") + field);
    if (auto* check = qobject_cast<QCheckBox*>(box))
        check->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    else
        box->setChecked(on);
}

inline QString Shown(QDialog& dialog, const char* field)
{
    if (auto* line = dialog.findChild<QLineEdit*>(QString::fromLatin1(field)))
        return line->text();
    auto* box = dialog.findChild<QComboBox*>(QString::fromLatin1(field));
    return box ? box->currentText() : QStringLiteral("<no field>");
}

}  // namespace praxel::test
