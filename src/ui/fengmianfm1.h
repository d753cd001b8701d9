#pragma once

// The splash window: the program's picture with its title, on top of all
// windows, closed when the main window is ready or after 3 seconds, and
// freed once either way.

#include <QWidget>

namespace praxel {

class Tfengmianfm : public QWidget {
    Q_OBJECT

public:
    explicit Tfengmianfm(QWidget* parent = nullptr);
    static constexpr int kShowMs = 3000;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QString title_;
};

}  // namespace praxel
