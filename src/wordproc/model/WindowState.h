#pragma once
// What the window showing a document shows, kept with the document: the zoom, the
// document map beside the text, and the command bars (which the host disables while a
// document is only being viewed).

#include <QString>

#include <vector>

namespace praxel::wordproc::model {

struct WindowState {
    // Page fit: none, the full page, or the page width (best fit).
    static constexpr int kPageFitNone = 0;
    static constexpr int kPageFitFullPage = 1;
    static constexpr int kPageFitBestFit = 2;
    static constexpr int kSmallestZoom = 10;
    static constexpr int kLargestZoom = 500;

    struct CommandBar {
        QString name;
        bool enabled = true;
    };

    int zoomPercentage = 100;
    int pageFit = kPageFitNone;
    bool documentMap = false;
    std::vector<CommandBar> commandBars = {{QStringLiteral("Menu Bar")}, {QStringLiteral("Standard")},
                                           {QStringLiteral("Formatting")}};
};

}  // namespace praxel::wordproc::model
