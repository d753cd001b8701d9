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

#include <cstdint>
#include <optional>
#include <vector>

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

// One record of a package as listed: the name as stored (decoded from the
// legacy code page, not reduced) and the length of its data.
struct TPackageRecord {
    QString name;
    std::int64_t size = 0;
};

// The records of a package, read without writing anything, so that their
// names and sizes can be judged before anything is unpacked. Nothing when
// the package is missing or damaged (a length negative or running past its
// end), or holds more than maxRecords records.
std::optional<std::vector<TPackageRecord>> ListRecords(const QString& package, int maxRecords);

} // namespace praxel
