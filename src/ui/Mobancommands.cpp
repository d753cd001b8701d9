/*
 * Binds two menu actions to the main window's MainCtr, which shows the library manager and the
 * rights dialog.
 */
#include "ui/Mobancommands.h"

#include "ui/dfmPraxelmain.h"

namespace praxel {

TMobanCommands::TMobanCommands(TPraxelmainfm& window) : QObject(&window)
{
    window.OnTriggered(QStringLiteral("mniMobanManage"), [&window]() { window.MainCtr.ShowMobanManage(window); });
    window.OnTriggered(QStringLiteral("popSetPopeDom"), [&window]() { window.MainCtr.ShowPopeDom(); });
}

}  // namespace praxel
