#pragma once

// The small window shown while a bid document is generated: a busy animation and the
// button that stops the run between two nodes, after the user confirmed it.

#include <QWidget>

class QPushButton;
class QTimer;

namespace praxel {

// An animation of indeterminate progress, drawn here: a band of blocks moving along a
// track, for as long as it is shown.
class TBusyAnimation : public QWidget {
    Q_OBJECT

public:
    explicit TBusyAnimation(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    int Frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* timer_ = nullptr;
    int frame_ = 0;
};

class TfmStopMakebook : public QWidget {
    Q_OBJECT

public:
    // stopped: the flag the generation tests between two nodes; set when the user confirms.
    explicit TfmStopMakebook(bool* stopped);

    QPushButton* btnStop() const { return btnStop_; }
    TBusyAnimation* aniStopbook() const { return aniStopbook_; }

protected:
    // The window has no close button: only the stop button, with its question, ends the run.
    void closeEvent(QCloseEvent* event) override;

private:
    void btnStopClick();

    bool* stopped_;
    TBusyAnimation* aniStopbook_ = nullptr;
    QPushButton* btnStop_ = nullptr;
};

}  // namespace praxel
