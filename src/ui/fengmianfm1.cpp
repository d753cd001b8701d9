/*
 * Shows a borderless window of 800 by 535 in the middle of the primary screen for a short time.
 * The constructor picks what to show and starts the timer; paintEvent stretches the loaded picture
 * over the window or, without one, draws a gradient, sheets of paper and the title.
 */
#include "ui/fengmianfm1.h"

#include "foundation/Bookfunction.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace praxel {

Tfengmianfm::Tfengmianfm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fengmianfm"));
    // close() also deletes the window, so it has to be created with new, and a plain pointer kept
    // to it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(800, 535);
    title_ = GetProductTitle();
    // An installation's own picture replaces the built-in one and its title.
    const QString own = ExeDir() + QStringLiteral("KxStart.jpg");
    // A file that cannot be read leaves picture_ null, and paintEvent then draws the built-in
    // picture.
    if (QFileInfo::exists(own))
        picture_.load(own);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QTimer::singleShot(kShowMs, this, &QWidget::close);
}

void Tfengmianfm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!picture_.isNull()) {
        painter.drawPixmap(rect(), picture_);
        return;
    }
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x1d, 0x3c, 0x6e));
    sky.setColorAt(1, QColor(0x6d, 0x9c, 0xd4));
    painter.fillRect(rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pages of a bid fanned out, drawn in the upper half.
    for (int i = 0; i < 4; ++i) {
        painter.save();
        painter.translate(400, 200);
        // The four sheets turn to -18, -6, 6 and 18 degrees.
        painter.rotate(-18 + i * 12);
        painter.setPen(QColor(0x50, 0x60, 0x80));
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawRect(-60, -110, 120, 160);
        painter.restore();
    }
    QFont font = painter.font();
    font.setPixelSize(44);
    font.setBold(true);
    font.setUnderline(true);
    painter.setFont(font);
    painter.setPen(QColor(0xe0, 0x20, 0x20));
    painter.drawText(QRect(0, height() / 2, width(), height() / 4), Qt::AlignCenter, title_);
}

}  // namespace praxel
