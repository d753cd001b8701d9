/*
 * Lays out a search box whose button hands the typed text to whoever is connected to Find; the
 * searching itself is left to the receiver.
 */
#include "ui/Finddialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace praxel {

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("finddlg"));
    setWindowTitle(QStringLiteral("查找"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("findText"));
    findButton_ = new QPushButton(QStringLiteral("查找下一个"), this);
    findButton_->setObjectName(QStringLiteral("findNext"));
    // Enter in the text field presses this button, so a search can be repeated from the keyboard.
    findButton_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    // Otherwise Enter would close the dialog while this button has the focus.
    cancel->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("查找内容："), this));
    row->addWidget(edit_, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findButton_);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addLayout(buttons);
    // The text is read at each click and sent untrimmed, even when empty, so receivers must cope
    // with that.
    connect(findButton_, &QPushButton::clicked, this, [this]() { emit Find(edit_->text()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

QString TFindDialog::Text() const
{
    return edit_->text();
}

void TFindDialog::SetText(const QString& text)
{
    edit_->setText(text);
}

}  // namespace praxel
