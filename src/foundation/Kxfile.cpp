/*
 * Moves bytes between memory and files through a replaceable table of six function pointers, which
 * at first holds primitives over std::fstream. The read and write helpers go through the table
 * alone, so they work with whichever set is installed, and they split large transfers to fit the
 * 32-bit counts. A handle must stay with the set that opened it, since the stream primitives cast
 * it back without a check.
 */
#include "foundation/Kxfile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

namespace praxel {

// Filled by position, so the order must match the members of FileCallbackSet.
FileCallbackSet FileCallbackTable = {
    StreamFileCreate, StreamFileOpen, StreamFileClose,
    StreamFileSeek, StreamFileRead, StreamFileWrite,
};

namespace {

// The most one call of a primitive can move.
constexpr std::int32_t kMaxPiece = std::numeric_limits<std::int32_t>::max();

std::fstream* Stream(FileHandle handle) { return static_cast<std::fstream*>(handle); }

// Binary mode keeps line ends untranslated, so positions count real bytes. The handle owns the
// stream until StreamFileClose deletes it.
FileHandle OpenStream(const std::string& path, std::ios::openmode flags)
{
    auto* stream = new std::fstream(path, flags | std::ios::binary);
    if (!stream->is_open()) {
        delete stream;
        return nullptr;
    }
    return stream;
}

} // namespace

FileHandle StreamFileCreate(const std::string& path)
{
    return OpenStream(path, std::ios::out | std::ios::trunc);
}

FileHandle StreamFileOpen(const std::string& path, std::int32_t mode)
{
    // Only the access bits mean anything to a stream; out alone would
    // truncate, so write access keeps in as well.
    switch (mode & 3) {
    case 0: return OpenStream(path, std::ios::in);
    case 1:
    case 2: return OpenStream(path, std::ios::in | std::ios::out);
    default: return nullptr;
    }
}

void StreamFileClose(FileHandle handle)
{
    delete Stream(handle);
}

std::int32_t StreamFileSeek(FileHandle handle, std::int32_t offset, std::int32_t origin)
{
    static const std::ios::seekdir directions[] = {std::ios::beg, std::ios::cur, std::ios::end};
    if (!handle || origin < 0 || origin > 2)
        return -1;
    std::fstream& stream = *Stream(handle);
    // A stream still in a failed state would ignore the seek.
    stream.clear();
    stream.seekg(offset, directions[origin]);
    stream.seekp(stream.tellg());
    const std::streamoff position = stream.tellg();
    if (!stream || position < 0 || position > std::numeric_limits<std::int32_t>::max())
        return -1;
    return static_cast<std::int32_t>(position);
}

std::int32_t StreamFileRead(FileHandle handle, void* buffer, std::int32_t count)
{
    if (!handle || count < 0)
        return -1;
    std::fstream& stream = *Stream(handle);
    stream.read(static_cast<char*>(buffer), count);
    // Asking for 100 bytes with 30 left sets the end and fail bits but not bad, so 30 is returned
    // and the next call gives 0.
    if (stream.bad())
        return -1;
    const auto got = static_cast<std::int32_t>(stream.gcount());
    stream.clear(); // a short read at the end is not a failure
    return got;
}

std::int32_t StreamFileWrite(FileHandle handle, const void* buffer, std::int32_t count)
{
    if (!handle || count < 0)
        return -1;
    std::fstream& stream = *Stream(handle);
    stream.write(static_cast<const char*>(buffer), count);
    return stream ? count : -1;
}

std::int64_t FileBytesLeft(FileHandle handle)
{
    const FileCallbackSet& table = FileCallbackTable;
    const std::int32_t current = table.seek(handle, 0, 1);
    const std::int32_t end = table.seek(handle, 0, 2);
    // The third seek restores the position: at 40 in a file of 100 bytes the result is 60 and the
    // handle is back at 40.
    if (current < 0 || end < current || table.seek(handle, current, 0) != current)
        return -1;
    return std::int64_t{end} - current;
}

std::int64_t FileReadFully(FileHandle handle, void* buffer, std::int64_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < size) {
        // 3000000000 bytes take at least two calls, with 2147483647 asked for first and 852516353
        // left if that one is filled.
        const auto piece = static_cast<std::int32_t>(std::min<std::int64_t>(size - done, kMaxPiece));
        const std::int32_t read = FileCallbackTable.read(handle, bytes + done, piece);
        if (read <= 0)
            break;
        done += read;
    }
    return done;
}

std::string FileReadRest(FileHandle handle)
{
    const std::int64_t left = FileBytesLeft(handle);
    if (left <= 0)
        return {};
    std::string bytes(static_cast<size_t>(left), '\0');
    bytes.resize(static_cast<size_t>(FileReadFully(handle, bytes.data(), left)));
    return bytes;
}

bool FileWriteAll(FileHandle handle, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const auto piece = static_cast<std::int32_t>(std::min<size_t>(bytes.size() - done, kMaxPiece));
        const std::int32_t written = FileCallbackTable.write(handle, bytes.data() + done, piece);
        // Without this a write that moves nothing would loop forever. Pieces written earlier stay
        // in the file.
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

bool TKxFile::FileExists(const std::string& name)
{
    // A folder opens as a stream here but is no file to read.
    std::error_code error;
    // The error_code overload does not throw; a missing name answers false here and then fails to
    // open below.
    if (std::filesystem::is_directory(name, error))
        return false;
    std::ifstream stream(name);
    return stream.is_open();
}

} // namespace praxel
