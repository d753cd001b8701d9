#pragma once

// "工期日历计算工具": the construction period between a start and an end
// date in calendar days, both days counted, and the end date of a period of
// so many days. The window is modeless and stays on top.

#include <QDate>
#include <QDialog>

#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;

namespace praxel {

// The days from start to end, both counted; nothing when end lies before start.
std::optional<int> GongqiDays(QDate start, QDate end);
// The last day of a period of days (1 or more) beginning on start.
QDate GongqiEndDate(QDate start, int days);

class TfmJSGongqi : public QDialog {
    Q_OBJECT

public:
    explicit TfmJSGongqi(QWidget* owner = nullptr);

    QDateEdit* dtpStart() const { return dtpStart_; }
    QDateEdit* dtpEnd() const { return dtpEnd_; }
    QLineEdit* edtGongqi() const { return edtGongqi_; }

private:
    void CalcGongqi();
    void edtGongqiChange(const QString& text);

    QDateEdit* dtpStart_ = nullptr;
    QDateEdit* dtpEnd_ = nullptr;
    QLineEdit* edtGongqi_ = nullptr;
    QLabel* lblHint_ = nullptr;
    // Set while the end date follows a typed period, so that the period is
    // not written back into the box being typed in.
    bool followingTyped_ = false;
};

}  // namespace praxel
