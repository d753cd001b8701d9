#pragma once
// File, folder and temporary-file helpers. Every call stands alone and keeps
// no state. Paths are native (UTF-8 on disk) and use '/' as separator;
// folder arguments and results end with '/'.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace praxel {

// The three times of an existing file as local date-times (day count since
// 1899-12-30, time of day as the fraction). Linux keeps no creation time on
// every file system: the birth time is used where it is recorded, else the
// time of the last status change. False, outputs untouched, when the file
// is missing or cannot be opened for reading.
bool GetFileTimes(const QString& path, double& creation, double& lastAccess, double& lastWrite);

// year * 10000 + month * 100 + day of the file's last write in local time;
// -1 when the times cannot be read.
int GetFileDateNumber(const QString& path);

// Splits a date-time value into its calendar date and time of day, as
// TKxTime::DecodeDateTime does.
void DecodeDateTimeParts(double value, std::uint16_t& year, std::uint16_t& month,
    std::uint16_t& day, std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
    std::uint16_t& millisecond);

// What WalkDirectory does besides listing.
enum WalkMode { WalkListOnly = 0, WalkDeleteFiles = 1, WalkDeleteAll = 2 };

// Recursive walk of folder (which should end with '/'; one is added when
// missing). An empty folder names nothing: nothing is listed or deleted. Every file is appended to files as folder + name, every
// sub-folder to folders as folder + name + '/'. A symbolic link is listed
// and deleted as a file: the walk never descends through it, so nothing
// outside the walked folder is touched. In WalkDeleteAll the emptied
// sub-folders and the walked folder itself are removed. Pending events of
// the application are processed between entries. Errors end the walk
// quietly; single failed deletions are ignored.
void WalkDirectory(const QString& folder, int mode, QStringList& files, QStringList& folders);

// Deletes folder with everything below it. A folder that is itself a
// symbolic link loses only the link. An empty path, the root folder and the
// user's home folder itself are refused (a slip there would wipe a disk):
// false, nothing deleted, and error (when given) says why. True otherwise,
// also when single entries could not be deleted.
bool DeleteDirectoryTree(const QString& folder, QString* error = nullptr);

// Copies source over destination (created or replaced). False, nothing
// done, when the source does not exist; false as well when the source
// cannot be read or the destination cannot be written in full, and then a
// destination that existed before is left as it was.
bool CopyFileByStream(const QString& source, const QString& destination);

// Flushes a file, or a folder's list of entries, to the disk: what was
// written, created or renamed in it survives a crash from then on. False
// when it cannot be opened or the flush failed.
bool SyncToDisk(const QString& path);

// Turns path into base + n + extension for the first n = 1, 2, 3 ... whose
// file does not exist (base: the absolute path without its extension; the
// extension with its dot, empty when none) and returns n. Creates nothing.
int MakeUniqueFileName(QString& path);

// The version text of a program file. Linux program files carry no version
// resource; for an executable or shared library (an ELF file) the text is
// its last-write date in local time as "yyyy.mm.dd", the same date the
// update check compares. Any other file leaves text unchanged.
void GetFileVersionString(const QString& file, QString& text);

// The user's temporary folder, ending with '/'.
QString GetTempDirectory();

// Creates the work folder temporary folder + prefix + local time as
// "yyyy-MM-dd-HH-mm-ss-zzz" + '/' and returns its path. An empty folder of
// that name left from before is removed and created anew. Nothing when the
// folder could not be created (it holds something, or a file or link of
// that name exists): a work folder is never shared with whoever made it.
std::optional<QString> MakeStampedTempDir(const QString& prefix);

// Creates a new, empty file in the temporary folder named from the first
// three characters of prefix, a unique part and extension (with its dot),
// and returns its path. The file is created exclusively, so an existing
// file is never handed out. Nothing when no file could be created.
std::optional<QString> MakeTempFileWithExt(const QString& prefix, const QString& extension);

} // namespace praxel
