#pragma once
// The file primitive table through which every binary file of the library
// store is created, opened, read and written, and the default primitives it
// holds until start-up installs the handle primitives (Kxfilecb.h).

#include <cstdint>
#include <string>
#include <string_view>

namespace praxel {

// Opaque handle of an open file; null always means failure.
using FileHandle = void*;

// Six replaceable primitives, always in this order. Paths are narrow UTF-8
// strings (see WStringToString). Offsets, positions and counts are signed
// 32-bit, so files are limited to 2 GB. The primitives never throw: null
// (create, open) and -1 (seek, read, write) are the only failure signals.
struct FileCallbackSet {
    // Creates the file for reading and writing, no sharing, replacing an
    // existing file.
    FileHandle (*create)(const std::string& path);
    // Opens an existing file with the access and sharing given by mode (see
    // FileOpenMode in Kxfilecb.h); never creates.
    FileHandle (*open)(const std::string& path, std::int32_t mode);
    void (*close)(FileHandle handle);
    // origin 0 = from the start, 1 = from the current position, 2 = from the
    // end; returns the new position.
    std::int32_t (*seek)(FileHandle handle, std::int32_t offset, std::int32_t origin);
    // Reads up to count bytes; returns the number read (0 at the end).
    std::int32_t (*read)(FileHandle handle, void* buffer, std::int32_t count);
    // Writes count bytes; returns the number written.
    std::int32_t (*write)(FileHandle handle, const void* buffer, std::int32_t count);
};

// The process-wide table. It starts with the stream primitives below; start-up
// replaces them once with InstallFileCallbacks before any store file is opened
// and only reads it afterwards.
extern FileCallbackSet FileCallbackTable;

// Default primitives over standard buffered file streams. They enforce no
// sharing; nothing relies on them once the handle set is installed.
FileHandle StreamFileCreate(const std::string& path);
FileHandle StreamFileOpen(const std::string& path, std::int32_t mode);
void StreamFileClose(FileHandle handle);
std::int32_t StreamFileSeek(FileHandle handle, std::int32_t offset, std::int32_t origin);
std::int32_t StreamFileRead(FileHandle handle, void* buffer, std::int32_t count);
std::int32_t StreamFileWrite(FileHandle handle, const void* buffer, std::int32_t count);

// Helpers over the table for reading and writing many bytes at once. Reads
// and writes are repeated until all is done, as a primitive may do less than
// asked in one call.

// Bytes between the handle's position and the end of the file; the position
// stays where it was. -1 when the primitives cannot tell.
std::int64_t FileBytesLeft(FileHandle handle);
// Reads size bytes into buffer, fewer when the file ends or a read fails;
// returns how many were read.
std::int64_t FileReadFully(FileHandle handle, void* buffer, std::int64_t size);
// The rest of the file from the handle's position, which ends after what was
// read. Empty when the size of the file cannot be told.
std::string FileReadRest(FileHandle handle);
// Writes all bytes; false when a write fails or writes nothing (full disk).
bool FileWriteAll(FileHandle handle, std::string_view bytes);

class TKxFile {
public:
    // True when an input file stream can open the named file for reading.
    // A relative name is resolved against the current folder of the process.
    static bool FileExists(const std::string& name);
};

} // namespace praxel
