#pragma once

// The main window's way into the format settings: the tool strip's and the
// menu's "格式设置", and the question a generation asks before it starts.

#include <QObject>

namespace praxel {

class TPraxelmainfm;

// The format settings dialog on the window's style settings, modal; true
// only when the user confirmed them with "确定".
bool ShowFormatSettings(TPraxelmainfm& window);

class TStyleSetCommands : public QObject {
public:
    // Attaches the commands to the window, which owns this object.
    explicit TStyleSetCommands(TPraxelmainfm& window);
};

}  // namespace praxel
