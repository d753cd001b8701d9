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

// The documents of the style folder an installation ships: the style
// documents, then the start document.
extern const char* const ShippedStyleDocuments[5];

// Makes what the home lacks and never replaces an existing file. A settings
// file that is there already is kept, and its settings are used; so are the
// style documents, which users change in place. The shipped style documents
// are copied from styleSource. made lists what was created; errorText says
// what failed.
THomeLayout LayOutProgramHome(const QString& styleSource, QStringList& made, QString& errorText);

}  // namespace praxel
