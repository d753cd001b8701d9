#pragma once

// The files of package libraries: the zip package written on export and
// read on import, and the checks every package passes before anything of it
// is unpacked. A package comes from outside, so every entry must be a plain
// file name that stays inside the folder it is unpacked into, and its sizes
// must fit the disk before the first byte is written.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace praxel {

// One file of a package as its archive or record list declares it.
struct TPackageEntry {
    QString name;            // as stored
    int64_t size = 0;        // bytes once unpacked
    int64_t packedSize = -1; // bytes in the archive; -1 when not packed
    bool link = false;       // the entry is a symbolic link
};

// Limits no package of a real library comes near.
constexpr int MaxPackageEntries = 500000;
constexpr int64_t MaxPackageEntrySize = INT32_MAX;  // the file primitives' limit
// Deflate cannot shrink data by much more than a thousand to one: a larger
// ratio is a lie in the archive's header.
constexpr int64_t MaxPackedRatio = 1100;
// A library's documents are packed already and barely shrink: a package
// that unpacks to more than this many times its packed size, and to more
// than MaxUnpackedFloor, is a zip bomb. No package unpacks to more than
// MaxUnpackedBytes.
constexpr int64_t MaxPackageRatio = 100;
constexpr int64_t MaxUnpackedFloor = 64LL * 1024 * 1024;
constexpr int64_t MaxUnpackedBytes = 8LL * 1024 * 1024 * 1024;

// The bare file name an entry is unpacked under, or nothing when the stored
// name is no plain relative name: empty, absolute, with a drive letter, a
// ".." part, a zero character, or a folder entry.
std::optional<QString> PackageFileName(const QString& storedName);

// Why the entries may not be unpacked into a folder with room bytes free,
// or nothing when they may: an unsafe name, two names that differ only by
// case (or not at all), a link, too many entries, a size beyond the limits
// or the room, an impossible packing ratio of an entry or of the whole
// package. The reason names the entry.
std::optional<QString> CheckPackageEntries(const std::vector<TPackageEntry>& entries, int64_t room);

// The bytes free to this user on the disk of folder; -1 when unknown.
int64_t FreeBytesIn(const QString& folder);

// A zip package opened for reading.
class TZipPackage {
public:
    TZipPackage();
    ~TZipPackage();
    TZipPackage(const TZipPackage&) = delete;
    TZipPackage& operator=(const TZipPackage&) = delete;

    // False when the file is no readable zip archive.
    bool Open(const QString& path);
    const std::vector<TPackageEntry>& Entries() const { return entries_; }
    // Index of the entry stored under exactly name, -1 when there is none.
    int Find(const QString& name) const;
    // Writes entry index as the new file target (a file of that name goes
    // first). No more bytes than the entry declares are written. False, and
    // no file left, when the entry cannot be read whole or the file cannot
    // be written.
    bool Extract(int index, const QString& target) const;

private:
    struct Archive;
    std::unique_ptr<Archive> archive_;
    std::vector<TPackageEntry> entries_;
};

// The work folder of one export or import: a new folder in the temporary
// folder named prefix + time stamp, removed with everything in it when this
// goes. While it exists its process holds a lock on a file in it, which ends
// with the process however it ends: that tells the folders of killed
// commands from those of running ones.
class TPackageWorkFolder {
public:
    explicit TPackageWorkFolder(const QString& prefix);
    ~TPackageWorkFolder();
    TPackageWorkFolder(const TPackageWorkFolder&) = delete;
    TPackageWorkFolder& operator=(const TPackageWorkFolder&) = delete;

    bool Made() const { return folder_.has_value(); }
    // Ends with '/'.
    const QString& Path() const { return *folder_; }

private:
    std::optional<QString> folder_;
    int lock_ = -1;
};

inline constexpr const char* kExportWorkPrefix = "~BakTmp";
inline constexpr const char* kImportWorkPrefix = "~InPutTmp";

// Removes the work folders of exports and imports that were killed (this
// user's, in the temporary folder, held by no running program); the program
// calls it once as it starts. The number of folders removed.
int RemoveStaleWorkFolders();

// Writes files into a new zip package at path, each under its bare file
// name, deflated, in the given order. The archive is made beside path and
// takes its place only when complete: on failure a file that was at path
// stays as it was. error says what failed.
bool WriteZipPackage(const QString& path, const QStringList& files, QString& error);

}  // namespace praxel
