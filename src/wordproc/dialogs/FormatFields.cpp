/*
 * Turns member values into what the widgets show, and the user's input back into member values.
 * Show fills the widget and remembers what it displayed; Edited compares the widget with that
 * memory and answers a value only when the two differ. The comparison is made on what is displayed
 * (text, list position or tick state), not on the member's value, so Show has to run first.
 */
#include "wordproc/dialogs/FormatFields.h"

#include "wordproc/model/FormatMembers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace praxel::wordproc::dialogs {

namespace {

// Text is undefined when empty; anything else is when it holds no value or equals kUndefined.
// IsEmpty is asked first, so that an empty value is not converted to a number.
bool Undefined(const AutomationValue& value)
{
    if (value.kind() == AutomationValue::Kind::Text)
        return value.ToText().isEmpty();
    return value.IsEmpty() || value.ToDouble() == model::kUndefined;
}

QComboBox* MakeBox(const QString& member, bool editable, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(member);
    box->setEditable(editable);
    box->setMinimumContentsLength(8);
    return box;
}

}  // namespace

// ---- numbers

NumberField::NumberField(QString member, QString label, NumberRange range, double scale, bool integer,
                         std::vector<NamedValue> names, QWidget* parent)
    : FormatField(std::move(member), std::move(label)),
      range_(range),
      scale_(scale),
      integer_(integer),
      names_(std::move(names))
{
    if (names_.empty()) {
        line_ = new QLineEdit(parent);
        line_->setObjectName(Member());
        return;
    }
    box_ = MakeBox(Member(), true, parent);
    for (const NamedValue& name : names_)
        box_->addItem(name.first);
    // Adding to an empty combo box selects its first item; clearing the index keeps that name from
    // appearing before Show runs.
    box_->setCurrentIndex(-1);
}

QWidget* NumberField::Widget() const
{
    return box_ ? static_cast<QWidget*>(box_) : line_;
}

QString NumberField::Typed() const
{
    return (box_ ? box_->currentText() : line_->text()).trimmed();
}

QString NumberField::Text(double shown) const
{
    // The tolerance absorbs rounding from the division by scale_, so a named value is still
    // recognised.
    for (const NamedValue& name : names_)
        if (std::abs(name.second - shown) < 1e-6)
            return name.first;
    // At most two decimals, without trailing zeros.
    return QString::number(std::round(shown * 100) / 100, 'g', 10);
}

void NumberField::Show(const AutomationValue& value)
{
    shownText_ = Undefined(value) ? QString() : Text(value.ToDouble() / scale_);
    if (box_)
        box_->setEditText(shownText_);
    else
        line_->setText(shownText_);
}

std::optional<AutomationValue> NumberField::Edited() const
{
    const QString text = Typed();
    // Comparing text keeps display rounding from becoming an edit: at scale 28.35, 72 points show
    // as 2.54, and writing that back would give 72.009.
    if (text.isEmpty() || text == shownText_)
        return std::nullopt;
    std::optional<double> shown;
    for (const NamedValue& name : names_)
        if (name.first == text)
            shown = name.second;
    if (!shown) {
        bool ok = false;
        // The C locale reads a point as the decimal sign whatever the system's settings, which
        // matches what Text writes.
        const double number = QLocale::c().toDouble(text, &ok);
        if (!ok)
            throw FieldError(QStringLiteral("“%1”不是数字：%2").arg(Label(), text));
        shown = number;
    }
    // The limits are in shown units, before scaling, and both ends are allowed; a picked name is
    // checked as well.
    if (*shown < range_.lowest || *shown > range_.highest)
        throw FieldError(QStringLiteral("“%1”应在 %2 到 %3 之间。").arg(Label(), Text(range_.lowest), Text(range_.highest)));
    const double value = *shown * scale_;
    // Halves round away from zero, so 10.5 at scale 1 is written as 11.
    if (integer_)
        return AutomationValue(static_cast<int32_t>(std::lround(value)));
    return AutomationValue(value);
}

// ---- choices

ChoiceField::ChoiceField(QString member, QString label, std::vector<std::pair<QString, int>> choices, QWidget* parent)
    : FormatField(std::move(member), std::move(label)), box_(MakeBox(Member(), false, parent))
{
    for (const auto& [text, value] : choices)
        box_->addItem(text, value);
    box_->setCurrentIndex(-1);
}

QWidget* ChoiceField::Widget() const
{
    return box_;
}

void ChoiceField::Show(const AutomationValue& value)
{
    shownIndex_ = Undefined(value) ? -1 : box_->findData(value.ToInt());
    // A value the list does not name (a colour of its own) is shown as such and kept.
    if (!Undefined(value) && shownIndex_ < 0) {
        // With three choices and a value none of them has, the added item gets index 3 and becomes
        // the shown one, so Edited answers nothing until another is picked. Showing the same value
        // again finds this item instead of adding a second.
        box_->addItem(QStringLiteral("其他"), value.ToInt());
        shownIndex_ = box_->count() - 1;
    }
    box_->setCurrentIndex(shownIndex_);
}

std::optional<AutomationValue> ChoiceField::Edited() const
{
    const int index = box_->currentIndex();
    if (index < 0 || index == shownIndex_)
        return std::nullopt;
    return AutomationValue(static_cast<int32_t>(box_->itemData(index).toInt()));
}

// ---- on/off

SwitchField::SwitchField(QString member, QString label, QWidget* parent)
    : FormatField(std::move(member), label), box_(new QCheckBox(label, parent))
{
    box_->setObjectName(Member());
}

QWidget* SwitchField::Widget() const
{
    return box_;
}

void SwitchField::Show(const AutomationValue& value)
{
    // A number other than 0 and -1 counts as mixed too, 1 included.
    const bool mixed = Undefined(value) || (value.ToInt() != 0 && value.ToInt() != -1);
    // Half ticked only while the selection is mixed: a click then settles it.
    box_->setTristate(mixed);
    shownState_ = mixed ? Qt::PartiallyChecked : value.ToInt() != 0 ? Qt::Checked : Qt::Unchecked;
    box_->setCheckState(static_cast<Qt::CheckState>(shownState_));
}

std::optional<AutomationValue> SwitchField::Edited() const
{
    const Qt::CheckState state = box_->checkState();
    // A mixed box can be clicked round to half ticked again, which leaves the member alone.
    if (state == Qt::PartiallyChecked || state == shownState_)
        return std::nullopt;
    return AutomationValue(static_cast<int32_t>(state == Qt::Checked ? -1 : 0));
}

// ---- font names

FontNameField::FontNameField(QString member, QString label, const QStringList& fonts, QWidget* parent)
    : FormatField(std::move(member), std::move(label)), box_(MakeBox(Member(), true, parent))
{
    box_->addItems(fonts);
    box_->setCurrentIndex(-1);
}

QWidget* FontNameField::Widget() const
{
    return box_;
}

void FontNameField::Show(const AutomationValue& value)
{
    // Empty text, the undefined reading of a name, shows as blank without a test of its own.
    shownText_ = value.ToText();
    box_->setEditText(shownText_);
}

std::optional<AutomationValue> FontNameField::Edited() const
{
    const QString text = box_->currentText().trimmed();
    // A name outside the list is taken as typed.
    if (text.isEmpty() || text == shownText_)
        return std::nullopt;
    return AutomationValue(text);
}

}  // namespace praxel::wordproc::dialogs
