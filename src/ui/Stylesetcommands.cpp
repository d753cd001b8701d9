#include "ui/Stylesetcommands.h"

#include "ui/Stylesetfm1.h"
#include "ui/dfmPraxelmain.h"

#include <QToolButton>

namespace praxel {

bool ShowFormatSettings(TPraxelmainfm& window)
{
    return Tstylesetfm::Execute(window.MakeStyle, &window);
}

TStyleSetCommands::TStyleSetCommands(TPraxelmainfm& window) : QObject(&window)
{
    // Settings changed under a running generation, or under a generated
    // document still open, would not be the ones it was made with.
    window.OnClicked(QStringLiteral("stylesetbut"), [&window]() {
        if (window.BookMaker.IsIdle())
            ShowFormatSettings(window);
    });
    window.OnTriggered(QStringLiteral("menustyleset"), [&window]() { window.Button(QStringLiteral("stylesetbut"))->click(); });
}

}  // namespace praxel
