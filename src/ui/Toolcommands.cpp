/*
 * Connects the main window's tool buttons and About item to handlers that open each tool on
 * demand.
 */
#include "ui/Toolcommands.h"

#include "ui/dfmAbout.h"
#include "ui/dfmCompdoc.h"
#include "ui/dfmJSGongqi.h"
#include "ui/dfmPraxelmain.h"

namespace praxel {

TToolCommands::TToolCommands(TPraxelmainfm& window) : QObject(&window)
{
    window.OnClicked(QStringLiteral("btnMarco"), [&window]() { window.MainCtr.ShowMarcoSet(window); });
    window.OnClicked(QStringLiteral("btnJsgongqi"), [&window]() {
        // show() returns at once, so the calculator lives on the heap, owned by the window.
        auto* calculator = new TfmJSGongqi(&window);
        calculator->show();
    });
    window.OnTriggered(QStringLiteral("menuAbout"), [&window]() { TAboutBox(&window).exec(); });
    window.OnClicked(QStringLiteral("btnComp"), []() { TfmCompdoc().exec(); });
}

}  // namespace praxel
