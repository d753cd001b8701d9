#pragma once

// Libraries on disk for tests: a temporary folder with a library database
// made from the shipped schema.

#include "store/Bookdatasource.h"

#include <QString>
#include <QTemporaryDir>

namespace praxel::test {

// The database of library name made in folder (ending with '/') from the
// shipped schema, and opened; throws when it cannot be made.
TBookDataSource MakeLibrary(const QString& folder, const QString& name);

// A folder of its own with the database of library "book" (and no tree file).
class TempLibrary {
public:
    TempLibrary();
    // Another library "name" in the same folder.
    TBookDataSource Make(const QString& name) const;
    QString Path(const QString& file) const { return dir_.filePath(file); }
    TBookDataSource source;

private:
    QTemporaryDir dir_;
};

}  // namespace praxel::test
