#pragma once

// The main window's small tools: the replacement items of the bid file being
// edited, the construction-period calculator, the About box and the document
// comparison.

#include <QObject>

namespace praxel {

class TPraxelmainfm;

class TToolCommands : public QObject {
public:
    // Attaches the commands to the window, which owns this object.
    explicit TToolCommands(TPraxelmainfm& window);
};

}  // namespace praxel
