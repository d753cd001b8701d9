#include "foundation/Kxfilecb.h"

#include "foundation/Kxfileshare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace praxel {

namespace {

struct OpenFile {
    int fd;
    unsigned access;
};

OpenFile* FileOf(FileHandle handle) { return static_cast<OpenFile*>(handle); }

// Share-mode markers are shared locks, which need a descriptor open for
// reading, so a write-only handle still opens the file for both.
int OpenFlagsFor(unsigned access)
{
    return access == kShareRead ? O_RDONLY : O_RDWR;
}

bool IsRegularFile(int fd)
{
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Whether path still names the file open at fd.
bool StillNamedBy(int fd, const std::string& path)
{
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// A file saved safely is replaced by a new one renamed over it, and its holder
// lets go of the old one only then. An open that reached the old file first
// would get its share mode on a file nobody uses any more, so the name is
// checked again once the share mode is held, and the new file opened instead.
constexpr int kReopenAttempts = 3;

FileHandle OpenLocked(const std::string& path, int extraFlags, const FileShareMode& mode)
{
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
        const int fd = ::open(path.c_str(), OpenFlagsFor(mode.access) | O_CLOEXEC | extraFlags, 0666);
        if (fd < 0)
            return nullptr;
        if (!IsRegularFile(fd) || !AcquireFileShareMode(fd, mode)) {
            ::close(fd);
            return nullptr;
        }
        if (StillNamedBy(fd, path))
            return new OpenFile{fd, mode.access};
        ::close(fd);
    }
    return nullptr;
}

} // namespace

void InstallFileCallbacks()
{
    FileCallbackTable = {
        HandleFileCreate, HandleFileOpen, HandleFileClose,
        HandleFileSeek, HandleFileRead, HandleFileWrite,
    };
}

FileHandle HandleFileCreate(const std::string& path)
{
    // Truncate only once the exclusive share mode is held, so a file that
    // another handle holds keeps its content; the same inode is kept so that
    // other processes' locks stay meaningful.
    const FileShareMode exclusive{kShareRead | kShareWrite, kShareRead | kShareWrite};
    FileHandle handle = OpenLocked(path, O_CREAT, exclusive);
    if (handle && ftruncate(FileOf(handle)->fd, 0) != 0) {
        HandleFileClose(handle);
        return nullptr;
    }
    return handle;
}

FileHandle HandleFileOpen(const std::string& path, std::int32_t mode)
{
    const std::optional<FileShareMode> shareMode = DecodeFileOpenMode(mode);
    if (!shareMode)
        return nullptr;
    return OpenLocked(path, 0, *shareMode);
}

bool FileSystemCanLock(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool keeps = FileSystemKeepsLocks(fd);
    ::close(fd);
    return keeps;
}

void HandleFileClose(FileHandle handle)
{
    if (!handle)
        return;
    ::close(FileOf(handle)->fd);
    delete FileOf(handle);
}

std::int32_t HandleFileSeek(FileHandle handle, std::int32_t offset, std::int32_t origin)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!handle || origin < 0 || origin > 2)
        return -1;
    const int fd = FileOf(handle)->fd;
    const off_t current = lseek(fd, 0, SEEK_CUR);
    const off_t position = lseek(fd, offset, whence[origin]);
    if (position < 0)
        return -1;
    if (position > std::numeric_limits<std::int32_t>::max()) {
        lseek(fd, current, SEEK_SET); // beyond what a position can say
        return -1;
    }
    return static_cast<std::int32_t>(position);
}

std::int32_t HandleFileRead(FileHandle handle, void* buffer, std::int32_t count)
{
    if (!handle || count < 0 || !(FileOf(handle)->access & kShareRead))
        return -1;
    auto* bytes = static_cast<char*>(buffer);
    std::int32_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(FileOf(handle)->fd, bytes + done, static_cast<size_t>(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::int32_t>(got);
    }
    return done;
}

std::int32_t HandleFileWrite(FileHandle handle, const void* buffer, std::int32_t count)
{
    if (!handle || count < 0 || !(FileOf(handle)->access & kShareWrite))
        return -1;
    const auto* bytes = static_cast<const char*>(buffer);
    std::int32_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(FileOf(handle)->fd, bytes + done, static_cast<size_t>(count - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return -1;
        done += static_cast<std::int32_t>(put);
    }
    return done;
}

} // namespace praxel
