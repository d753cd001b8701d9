/*
 * Measures how long the thread's event loop stood still during a step, and answers the message
 * boxes the step opens. A timer tick comes only while the loop runs, so each tick, and the final
 * Stop, closes one gap and opens the next; the longest counted gap is the stall. The boxes are
 * answered from a timer too, since a modal box runs an event loop of its own.
 */
#include "ui_bench_stall.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace praxel::bench {

StallProbe::StallProbe(std::function<bool()> counts) : counts_(std::move(counts))
{
    QObject::connect(&ticks_, &QTimer::timeout, [this]() { Gap(); });
    sinceTick_.start();
    ticks_.start(5);
}

StallProbe::~StallProbe()
{
    Stop();
}

void StallProbe::Stop()
{
    // A later call, such as the destructor's, must not count the time since the first Stop.
    if (!ticks_.isActive())
        return;
    ticks_.stop();
    Gap();
}

void StallProbe::Gap()
{
    const double sinceLast = double(sinceTick_.nsecsElapsed()) / 1e6;
    if ((!counts_ || counts_()) && sinceLast > longestMs_) {
        longestMs_ = sinceLast;
        // The phase as of the last tick: one set during this gap came after it began.
        longestAfter_ = phaseAtTick_;
    }
    phaseAtTick_ = phase_;
    sinceTick_.restart();
}

double StallOf(const std::function<void()>& step)
{
    StallProbe probe;
    step();
    probe.Stop();
    return probe.LongestMs();
}

void ReportStall(const char* step, double ms)
{
    std::printf("longest stall: %-44s %9.1f ms   (target under %.0f ms)%s\n", step, ms, kStallTargetMs,
                ms < kStallTargetMs ? "" : "  MISSED");
}

ProgramServices::ProgramServices(QWidget& mainWindow) : previous_(InstallServices(this))
{
    SetMainWindow(&mainWindow);
    QObject::connect(&answer_, &QTimer::timeout, [this]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxTexts << box->text();
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        QAbstractButton* byDefault = box->defaultButton();
        if (QAbstractButton* button = yes ? yes : byDefault ? byDefault : box->buttons().value(0))
            button->click();
        else
            box->accept();
    });
    answer_.start(5);
}

ProgramServices::~ProgramServices()
{
    InstallServices(previous_);
}

}  // namespace praxel::bench
