/*
 * Keeps two dates and a day count in step within one dialog. A change of either date goes to
 * CalcGongqi, which rewrites the count; a typed count goes to edtGongqiChange, which moves the end
 * date and leaves the start alone. Both paths share two free functions that convert between dates
 * and days, and followingTyped_ keeps the second path from setting off the first.
 */
#include "ui/dfmJSGongqi.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace praxel {

namespace {

// The dates the pickers start with.
const QDate kFirstShown(2010, 7, 8);
// Periods up to five digits: beyond that the end date leaves the calendar.
const QString kPeriodPattern = QStringLiteral("\\d{0,5}");

QDateEdit* NewDatePicker(QWidget* parent, const QString& name)
{
    auto* picker = new QDateEdit(kFirstShown, parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    // The weekday in the format below is written in the picker's locale, so the first date reads
    // 2010年7月8日 星期四 on any system.
    picker->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    picker->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日' dddd"));
    return picker;
}

}  // namespace

std::optional<int> GongqiDays(QDate start, QDate end)
{
    if (!start.isValid() || !end.isValid() || end < start)
        return std::nullopt;
    // daysTo counts the steps between the dates, so one is added for the first day: 8 to 10 July
    // is 2 steps and 3 days, and equal dates give 1.
    return static_cast<int>(start.daysTo(end)) + 1;
}

QDate GongqiEndDate(QDate start, int days)
{
    // The inverse of GongqiDays: 3 days from 8 July end on 10 July, and 1 day ends on the start
    // itself.
    return start.addDays(days - 1);
}

TfmJSGongqi::TfmJSGongqi(QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fmJSGongqi"));
    setWindowTitle(QStringLiteral("工期日历计算工具"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QGridLayout(this);
    dtpStart_ = NewDatePicker(this, QStringLiteral("dtpStart"));
    dtpEnd_ = NewDatePicker(this, QStringLiteral("dtpEnd"));
    edtGongqi_ = new QLineEdit(this);
    edtGongqi_->setObjectName(QStringLiteral("edtGongqi"));
    // Only digits come in: a typed or pasted text that is no number is refused.
    edtGongqi_->setValidator(new QRegularExpressionValidator(QRegularExpression(kPeriodPattern), edtGongqi_));
    lblHint_ = new QLabel(this);
    lblHint_->setObjectName(QStringLiteral("lblHint"));
    lblHint_->setStyleSheet(QStringLiteral("color: red;"));
    auto* btnOk = new QPushButton(QStringLiteral("退出"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    layout->addWidget(new QLabel(QStringLiteral("开始时间："), this), 0, 0);
    layout->addWidget(dtpStart_, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("结束时间："), this), 1, 0);
    layout->addWidget(dtpEnd_, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("工期天数："), this), 2, 0);
    layout->addWidget(edtGongqi_, 2, 1);
    layout->addWidget(lblHint_, 3, 0, 1, 2);
    layout->addWidget(btnOk, 4, 1, Qt::AlignRight);
    connect(dtpStart_, &QDateEdit::dateChanged, this, &TfmJSGongqi::CalcGongqi);
    connect(dtpEnd_, &QDateEdit::dateChanged, this, &TfmJSGongqi::CalcGongqi);
    // textEdited fires for the user's typing but not for setText, so the count CalcGongqi writes
    // does not come back here as input.
    connect(edtGongqi_, &QLineEdit::textEdited, this, &TfmJSGongqi::edtGongqiChange);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::close);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Fills in the count for the initial dates, which are equal and so give 1.
    CalcGongqi();
}

void TfmJSGongqi::CalcGongqi()
{
    if (followingTyped_)
        return;
    const std::optional<int> days = GongqiDays(dtpStart_->date(), dtpEnd_->date());
    // An end before the start empties the box and shows the hint; a valid pair clears the hint
    // again.
    edtGongqi_->setText(days ? QString::number(*days) : QString());
    lblHint_->setText(days ? QString() : QStringLiteral("结束时间不能早于开始时间！"));
}

// A period of at least one day moves the end date; anything else leaves it.
void TfmJSGongqi::edtGongqiChange(const QString& text)
{
    bool number = false;
    const int days = text.trimmed().toInt(&number);
    // Also covers a box emptied while typing, which is not a number, and a plain 0.
    if (!number || days < 1)
        return;
    const QDate end = GongqiEndDate(dtpStart_->date(), days);
    if (!end.isValid() || end > dtpEnd_->maximumDate())
        return;
    // setDate emits dateChanged at once, within the call, so the flag needs to be up only around
    // this line.
    followingTyped_ = true;
    dtpEnd_->setDate(end);
    followingTyped_ = false;
    // CalcGongqi was held back and could not clear an earlier warning, though the dates are now in
    // order.
    lblHint_->clear();
}

}  // namespace praxel
