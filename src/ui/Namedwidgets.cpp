/*
 * Creates child controls that already carry an object name, so that callers can find them by it
 * later. The parent passed in owns the control, as usual in Qt.
 */
#include "ui/Namedwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace praxel {

QPushButton* NamedButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Buttons inside a QDialog are auto-default unless told otherwise, and Enter would then press
    // the one that has the focus.
    button->setAutoDefault(false);
    return button;
}

QComboBox* NamedList(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    return list;
}

QCheckBox* NamedCheck(QWidget* parent, const QString& name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QLineEdit* NamedEdit(QWidget* parent, const QString& name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QStringList NumberedNames(const QString& prefix, int count)
{
    QStringList names;
    // Numbering starts at 1; a count of zero or less gives an empty list.
    for (int number = 1; number <= count; ++number)
        names << prefix + QString::number(number);
    return names;
}

}  // namespace praxel
