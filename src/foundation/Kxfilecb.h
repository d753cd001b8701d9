#pragma once
// The handle primitives of the file primitive table and their installation.

#include "foundation/Kxfile.h"

namespace praxel {

// Open modes the store uses (access in the low two bits, sharing in bits 4-7).
enum FileOpenMode : std::int32_t {
    kOpenReadWriteExclusive = 0x12, // a library's tree file while it is edited
    kOpenReadWriteDenyNone = 0x42,  // a library's tree file while it is used
    kOpenReadDenyWrite = 0x20,      // in-use test, reading subtree files
    kOpenReadExclusive = 0,         // measuring a package file
};

// Stores the six handle primitives into FileCallbackTable. First step of
// start-up, before any file of the store is opened.
void InstallFileCallbacks();

// Creates the file for reading and writing, holding it exclusively, and
// empties it. Null when the platform refuses or another handle holds the file
// (the existing content is then left untouched).
FileHandle HandleFileCreate(const std::string& path);
// Opens an existing file with the access and sharing of mode. Null when the
// file is missing, the mode is invalid or the sharing conflicts with another
// open handle of the file, in any process.
FileHandle HandleFileOpen(const std::string& path, std::int32_t mode);
void HandleFileClose(FileHandle handle);
// Whether the file system holding the file at path keeps the locks that the
// share modes of HandleFileOpen need; true when the file cannot be opened
// at all, which is a failure of another kind.
bool FileSystemCanLock(const std::string& path);
std::int32_t HandleFileSeek(FileHandle handle, std::int32_t offset, std::int32_t origin);
// Reading needs read access and writing write access; else -1.
std::int32_t HandleFileRead(FileHandle handle, void* buffer, std::int32_t count);
std::int32_t HandleFileWrite(FileHandle handle, const void* buffer, std::int32_t count);

} // namespace praxel
