#pragma once
// Reader of the older record package: nothing but records, one after the
// other up to the end of the file. One record is an int32 name length, the
// name in the legacy code page, an int32 data length and the data (both
// lengths little-endian). There is no header, count or checksum.
//
// Every length is checked against what is left of the package. A damaged
// package (a negative length, one running past the end, a name that is no
// file name) or a file that cannot be written makes the call fail; files
// written before stay, a file being written when the failure came is
// removed.

#include <QString>

namespace praxel {

// Writes the first two records into folder, each under the bare file name
// it carries (any drive, folder part or ".." dropped), and gives their
// paths: the first is the tree file, the second the database.
bool UnpackLibraryHead(
    const QString& package, const QString& folder, QString& treePath, QString& databasePath);

// Writes the records from the start of the package into folder, each under
// its bare file name (an existing file of that name replaced), until the
// end of the package or until count records are written; -1 means all.
bool UnpackFiles(const QString& package, const QString& folder, int count);

} // namespace praxel
