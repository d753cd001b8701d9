#pragma once
// Share modes of open files, enforced between all handles of a file in this
// and in every other process of the machine.

#include <cstdint>
#include <optional>

namespace praxel {

// What an open handle does with a file and what it denies to every other
// handle of the same file. Bit 0 = reading, bit 1 = writing.
struct FileShareMode {
    unsigned access = 0;
    unsigned denied = 0;
};

inline constexpr unsigned kShareRead = 1;
inline constexpr unsigned kShareWrite = 2;

// Decodes an open mode of the file primitive table: the low two bits give the
// access (0 read, 1 write, 2 read and write, 3 invalid), bits 4 to 7 the
// sharing (0 compatibility and 1 exclusive deny everything, 2 denies writing,
// 3 denies reading, 4 denies nothing, above 4 invalid). Bits 2, 3 and above 7
// are ignored. Empty for an invalid mode.
std::optional<FileShareMode> DecodeFileOpenMode(std::int32_t mode);

// Two handles may be open together when neither uses what the other denies.
bool FileShareModesCompatible(const FileShareMode& a, const FileShareMode& b);

// Takes the share mode for the open file description fd: succeeds only when
// it is compatible with every other handle that holds a share mode on the same
// file. The mode is held until fd is closed. fd must be open for reading.
// False on a conflict, and also when the file system cannot lock.
bool AcquireFileShareMode(int fd, const FileShareMode& mode);

// Whether the file system of fd's file keeps the locks share modes are held
// with; some network shares keep none, and no file there can be shared
// safely. fd must be open for reading and hold no share mode.
bool FileSystemKeepsLocks(int fd);

} // namespace praxel
