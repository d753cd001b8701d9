#pragma once

// Laying out a fresh program home (ExeDir): the settings file, the template
// of library databases booktmp/book.mdb, the style folder, the personal
// library userfile/ and the registry database with its first
// administrator, whose name and password are settings.

#include <QString>
#include <QStringList>

namespace praxel {

enum class THomeLayout {
    Made,        // the home was laid out
    HasRegistry, // the home has a registry database already: nothing changed
    Failed,      // something could not be made: see the error text
};

// Makes what the home lacks and never replaces an existing file. A settings
// file that is there already is kept, and its settings are used. made lists
// what was created; errorText says what failed.
THomeLayout LayOutProgramHome(QStringList& made, QString& errorText);

}  // namespace praxel
