/*
 * Shows a moving band during a long run and lets the user ask for the run to stop. A confirmed
 * click sets the flag shared with the creator and hides the window; the flag is not cleared here.
 * The animation's timer runs only between show and hide, so hiding the window also ends the
 * repaints.
 */
#include "ui/dfmStopMakebook.h"

#include "ui/services/Messagebox.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace praxel {

namespace {

// One pass takes 60 frames of 50 ms, 3 seconds, provided the event loop gets to run.
constexpr int kFrames = 60;
constexpr int kFrameMs = 50;
constexpr int kBlocks = 5;

}  // namespace

TBusyAnimation::TBusyAnimation(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("aniStopbook"));
    timer_ = new QTimer(this);
    timer_->setInterval(kFrameMs);
    connect(timer_, &QTimer::timeout, this, [this]() {
        frame_ = (frame_ + 1) % kFrames;
        update();
    });
}

QSize TBusyAnimation::sizeHint() const
{
    return {180, 60};
}

void TBusyAnimation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_->start();
}

void TBusyAnimation::hideEvent(QHideEvent* event)
{
    // frame_ is kept, so the band goes on from the same place when shown again.
    timer_->stop();
    QWidget::hideEvent(event);
}

void TBusyAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is 18 high whatever the widget's height: at 60, 21 is cut from top and bottom.
    const QRectF track = QRectF(rect()).adjusted(8, height() / 2.0 - 9, -8, -(height() / 2.0 - 9));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(track, 4, 4);
    // The band enters at the left, crosses the track and leaves at the right; the blocks
    // fade towards its tail.
    const qreal block = track.height() - 6;
    const qreal gap = 3;
    const qreal band = kBlocks * (block + gap);
    // The band's length is added so that it can leave completely. At 180 by 60 the track is 164
    // and the band 5 * (12 + 3) = 75, so the head covers 239, about 4 a frame.
    const qreal travel = track.width() + band;
    const qreal head = track.left() + travel * frame_ / kFrames;
    const QColor colour = palette().color(QPalette::Highlight);
    painter.setPen(Qt::NoPen);
    painter.setClipRect(track.adjusted(3, 3, -3, -3));
    for (int i = 0; i < kBlocks; ++i) {
        QColor shade = colour;
        // Runs from 1.0 down to 0.32 for the fifth block; with more than six blocks it would fall
        // below 0.
        shade.setAlphaF(1.0 - 0.17 * i);
        const qreal x = head - (i + 1) * (block + gap);
        painter.setBrush(shade);
        painter.drawRoundedRect(QRectF(x, track.top() + 3, block, block), 2, 2);
    }
}

// The window has no parent, so its creator must delete it, and the flag must outlive it.
TfmStopMakebook::TfmStopMakebook(bool* stopped) : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint), stopped_(stopped)
{
    setObjectName(QStringLiteral("fmStopMakebook"));
    setWindowTitle(QStringLiteral("正在生成...."));
    setFixedSize(378, 123);
    auto* row = new QHBoxLayout(this);
    aniStopbook_ = new TBusyAnimation(this);
    row->addWidget(aniStopbook_, 1);
    btnStop_ = new QPushButton(QStringLiteral("停止生成"), this);
    btnStop_->setObjectName(QStringLiteral("btnStop"));
    QFont bold = btnStop_->font();
    bold.setPixelSize(16);
    bold.setBold(true);
    btnStop_->setFont(bold);
    btnStop_->setMinimumSize(120, 44);
    row->addWidget(btnStop_);
    connect(btnStop_, &QPushButton::clicked, this, &TfmStopMakebook::btnStopClick);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfmStopMakebook::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void TfmStopMakebook::btnStopClick()
{
    const TBox question = TBox::OwnedBy(this, QStringLiteral("是否终止生成？"), QStringLiteral("警告"), QMessageBox::Question)
                              .Buttons(QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (ShowBox(question) != QMessageBox::Yes)
        return;
    *stopped_ = true;
    // hide() is needed here, as closeEvent refuses close().
    hide();
}

}  // namespace praxel
