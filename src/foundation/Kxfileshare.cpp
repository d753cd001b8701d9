#include "foundation/Kxfileshare.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace praxel {

// How share modes are held: open-file-description locks.
//
// Every handle records what it does and what it denies as shared (read) locks
// on four marker bytes far beyond any data (files stay below 2 GB):
//
//   kMarkerBase + 0   holds read access       kMarkerBase + 2   denies reading
//   kMarkerBase + 1   holds write access      kMarkerBase + 3   denies writing
//
// Shared locks never conflict with one another, so markers only record. A
// handle that wants access X tests the "denies X" marker, and one that denies
// Y tests the "holds Y" marker: F_OFD_GETLK asks whether an exclusive lock
// could be put there, which fails exactly when another open file description,
// of this process or of any other, holds its shared marker. Open-file-
// description locks are needed: classic POSIX record locks belong to the
// process, so they neither conflict between two handles of one process nor
// survive the closing of any other descriptor of the same file.
//
// Check and take: a handle first takes its own markers, then tests the others'.
// When two handles open at the same moment, each test runs after that handle
// took its markers, so at least the later test sees the other's markers: two
// incompatible handles can never both succeed. Both may fail instead; such a
// contention is tried again after a short pause, a real conflict fails every
// time. Closing the descriptor drops its markers, also when the process dies.

namespace {

constexpr off_t kMarkerBase = off_t{1} << 62;
constexpr off_t kHoldsMarker[] = {kMarkerBase + 0, kMarkerBase + 1};
constexpr off_t kDeniesMarker[] = {kMarkerBase + 2, kMarkerBase + 3};
constexpr off_t kMarkerCount = 4;
constexpr int kAttempts = 4;

// Index 0 stands for reading, 1 for writing.
bool Has(unsigned set, int index) { return (set & (1u << index)) != 0; }

struct flock LockRecord(short type, off_t start, off_t length)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    lock.l_pid = 0; // required by the open-file-description calls
    return lock;
}

bool TakeMarker(int fd, off_t marker)
{
    struct flock lock = LockRecord(F_RDLCK, marker, 1);
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when another open file description holds the marker.
bool MarkerHeldByOthers(int fd, off_t marker, bool& failed)
{
    struct flock lock = LockRecord(F_WRLCK, marker, 1);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0) {
        failed = true;
        return true;
    }
    return lock.l_type != F_UNLCK;
}

void ReleaseMarkers(int fd)
{
    struct flock lock = LockRecord(F_UNLCK, kMarkerBase, kMarkerCount);
    fcntl(fd, F_OFD_SETLK, &lock);
}

bool TakeOwnMarkers(int fd, const FileShareMode& mode)
{
    for (int i = 0; i < 2; ++i) {
        if (Has(mode.access, i) && !TakeMarker(fd, kHoldsMarker[i]))
            return false;
        if (Has(mode.denied, i) && !TakeMarker(fd, kDeniesMarker[i]))
            return false;
    }
    return true;
}

bool OthersConflict(int fd, const FileShareMode& mode, bool& failed)
{
    for (int i = 0; i < 2; ++i) {
        if (Has(mode.access, i) && MarkerHeldByOthers(fd, kDeniesMarker[i], failed))
            return true;
        if (Has(mode.denied, i) && MarkerHeldByOthers(fd, kHoldsMarker[i], failed))
            return true;
    }
    return false;
}

} // namespace

std::optional<FileShareMode> DecodeFileOpenMode(std::int32_t mode)
{
    static const unsigned accessOf[] = {kShareRead, kShareWrite, kShareRead | kShareWrite};
    static const unsigned deniedOf[] = {kShareRead | kShareWrite, kShareRead | kShareWrite,
                                        kShareWrite, kShareRead, 0};
    const unsigned access = static_cast<unsigned>(mode) & 3u;
    const unsigned sharing = (static_cast<unsigned>(mode) >> 4) & 15u;
    if (access == 3 || sharing > 4)
        return std::nullopt;
    return FileShareMode{accessOf[access], deniedOf[sharing]};
}

bool FileShareModesCompatible(const FileShareMode& a, const FileShareMode& b)
{
    return (a.access & b.denied) == 0 && (b.access & a.denied) == 0;
}

bool AcquireFileShareMode(int fd, const FileShareMode& mode)
{
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // Shared markers never conflict, so a refusal here or in a test means
        // the file system cannot lock: fail rather than open unprotected.
        if (!TakeOwnMarkers(fd, mode)) {
            ReleaseMarkers(fd);
            return false;
        }
        bool failed = false;
        if (!OthersConflict(fd, mode, failed))
            return true;
        ReleaseMarkers(fd);
        if (failed)
            return false;
        if (attempt < kAttempts)
            std::this_thread::sleep_for(std::chrono::milliseconds(attempt + (getpid() % 3)));
    }
    return false;
}

bool FileSystemKeepsLocks(int fd)
{
    // Shared markers never conflict, so taking one fails only where the file
    // system cannot lock.
    if (!TakeMarker(fd, kHoldsMarker[0]))
        return false;
    ReleaseMarkers(fd);
    return true;
}

} // namespace praxel
