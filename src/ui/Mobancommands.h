#pragma once

// The library tree's menu commands that open the library dialogs: the
// library manager and the rights of the shown library.

#include <QObject>

namespace praxel {

class TPraxelmainfm;

class TMobanCommands : public QObject {
public:
    // Attaches the commands to the window, which owns this object.
    explicit TMobanCommands(TPraxelmainfm& window);
};

}  // namespace praxel
