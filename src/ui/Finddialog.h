#pragma once

// The find dialog shared by the three trees: a text and "查找下一个"; it
// stays open between finds and is closed when nothing more is found.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace praxel {

class TFindDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFindDialog(QWidget* parent = nullptr);
    QString Text() const;
    void SetText(const QString& text);

signals:
    void Find(const QString& text);

private:
    QLineEdit* edit_ = nullptr;
    QPushButton* findButton_ = nullptr;
};

}  // namespace praxel
