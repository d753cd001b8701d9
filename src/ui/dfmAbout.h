#pragma once

// "关于": the product title, the program's version, the telephone text and
// the maker's home page, which opens in the user's browser.

#include <QDialog>

class QLabel;
class QPushButton;

namespace praxel {

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* owner = nullptr);

private:
    void FormShow();
    void ShowVersion();
    void btnWebClick();

    QLabel* softname = nullptr;
    QLabel* lbbanbenhao = nullptr;
    QLabel* lbTEL = nullptr;
    QPushButton* btnWeb = nullptr;
};

}  // namespace praxel
