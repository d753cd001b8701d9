#pragma once
// The longest the window's thread went without handling its events while a long step ran
// through the main window, and the program's own services for such a step.
//
// A timer ticks every 5 ms whenever the thread's event loop runs (a progress window pumping
// its events included): the longest gap between two ticks, or between the start, a tick
// and the end, is the longest the window could neither repaint nor answer a click.

#include "ui/services/Widgetservices.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

namespace praxel::bench {

// The target every long step is held to.
inline constexpr double kStallTargetMs = 200;

class StallProbe {
public:
    // counts: whether a gap ending now is counted (every gap when empty). Starts at once.
    explicit StallProbe(std::function<bool()> counts = {});
    ~StallProbe();
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;

    // Names what the step has just done: the longest stall is told with the phase done
    // before it began.
    void SetPhase(const QString& phase) { phase_ = phase; }
    // Ends the probe, the gap up to now counted.
    void Stop();

    double LongestMs() const { return longestMs_; }
    const QString& LongestAfter() const { return longestAfter_; }

private:
    void Gap();

    std::function<bool()> counts_;
    QElapsedTimer sinceTick_;
    QTimer ticks_;
    QString phase_ = QStringLiteral("start");
    QString phaseAtTick_ = phase_;
    double longestMs_ = 0;
    QString longestAfter_;
};

// Runs step under a probe; its longest stall in ms.
double StallOf(const std::function<void()>& step);
// "longest stall: <step>  <ms>  (target under 200 ms)", MISSED when over.
void ReportStall(const char* step, double ms);

// The services the program installs (progress windows, message boxes, file dialogs over the
// main window), for as long as it lives, so that a long step pumps its events through its
// progress window as it does for a user. Every message box is answered with its default
// button (Yes where it has one) and its text noted; a file dialog answers file.
class ProgramServices : public TWidgetServices {
public:
    explicit ProgramServices(QWidget& mainWindow);
    ~ProgramServices() override;
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

    std::optional<QString> AskSaveFileName(const TFileRequest&) override { return file; }
    std::optional<QString> AskOpenFileName(const TFileRequest&) override { return file; }

    QString file;
    QStringList boxTexts;

private:
    TServices* previous_;
    QTimer answer_;
};

}  // namespace praxel::bench
