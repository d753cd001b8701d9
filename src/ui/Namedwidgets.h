#pragma once

// Controls made with their object name, as the dialogs that change style
// documents build them (tests and the command code find them by name).

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace praxel {

// A push button that is never the default through focus alone.
QPushButton* NamedButton(QWidget* parent, const QString& name, const QString& text);
// A drop-down list of items, at its first item.
QComboBox* NamedList(QWidget* parent, const QString& name, const QStringList& items);
QCheckBox* NamedCheck(QWidget* parent, const QString& name, const QString& text);
QLineEdit* NamedEdit(QWidget* parent, const QString& name, const QString& text = {});
// prefix + 1 … prefix + count ("级别 1" …).
QStringList NumberedNames(const QString& prefix, int count);

}  // namespace praxel
