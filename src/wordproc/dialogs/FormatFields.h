#pragma once
// The fields of the formatting dialogs. Each field shows one member of a Font,
// ParagraphFormat or PageSetup object and answers what the user changed. A value that
// differs across the selection (the undefined reading, 9999999 or "") shows as blank, and a
// field left blank or unchanged writes nothing, so applying a dialog never turns what the
// user did not touch into direct formatting.

#include "foundation/Kxautomation.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace praxel::wordproc::dialogs {

// What the user typed cannot be taken; the message says which field and why.
class FieldError : public std::runtime_error {
public:
    explicit FieldError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};

class FormatField {
public:
    FormatField(QString member, QString label) : member_(std::move(member)), label_(std::move(label)) {}
    virtual ~FormatField() = default;

    // The member of the format object, also the widget's object name.
    const QString& Member() const { return member_; }
    const QString& Label() const { return label_; }
    virtual QWidget* Widget() const = 0;
    // Shows the value read from the format object.
    virtual void Show(const AutomationValue& value) = 0;
    // The value to write: none when the field is blank or as it was shown. Raises
    // FieldError for input that is not a value of the member.
    virtual std::optional<AutomationValue> Edited() const = 0;

private:
    QString member_;
    QString label_;
};

// A named choice of a number field ("小四" for 12 points).
using NamedValue = std::pair<QString, double>;

struct NumberRange {
    double lowest = 0;
    double highest = 0;
};

// A number typed (or picked from its named values), shown in a unit of its own (scale:
// member units per shown unit, e.g. 28.35 points per centimetre). Integer members are
// written as whole numbers.
class NumberField : public FormatField {
public:
    NumberField(QString member, QString label, NumberRange range, double scale = 1, bool integer = false,
                std::vector<NamedValue> names = {}, QWidget* parent = nullptr);
    QWidget* Widget() const override;
    void Show(const AutomationValue& value) override;
    std::optional<AutomationValue> Edited() const override;

private:
    QString Text(double shown) const;
    QString Typed() const;

    // A list when the field has named values, else a plain line.
    QComboBox* box_ = nullptr;
    QLineEdit* line_ = nullptr;
    NumberRange range_;
    double scale_;
    bool integer_;
    std::vector<NamedValue> names_;
    QString shownText_;
};

// One of the member's numbered choices.
class ChoiceField : public FormatField {
public:
    ChoiceField(QString member, QString label, std::vector<std::pair<QString, int>> choices, QWidget* parent = nullptr);
    QWidget* Widget() const override;
    void Show(const AutomationValue& value) override;
    std::optional<AutomationValue> Edited() const override;

private:
    QComboBox* box_;
    int shownIndex_ = -1;
};

// An on/off member (-1 on, 0 off); a mixed reading shows the box half ticked.
class SwitchField : public FormatField {
public:
    SwitchField(QString member, QString label, QWidget* parent = nullptr);
    QWidget* Widget() const override;
    void Show(const AutomationValue& value) override;
    std::optional<AutomationValue> Edited() const override;

private:
    QCheckBox* box_;
    int shownState_ = 0;
};

// A font name, typed or picked.
class FontNameField : public FormatField {
public:
    FontNameField(QString member, QString label, const QStringList& fonts, QWidget* parent = nullptr);
    QWidget* Widget() const override;
    void Show(const AutomationValue& value) override;
    std::optional<AutomationValue> Edited() const override;

private:
    QComboBox* box_;
    QString shownText_;
};

}  // namespace praxel::wordproc::dialogs
