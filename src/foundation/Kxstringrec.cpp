#include "foundation/Kxstringrec.h"

#include <limits>
#include <vector>

namespace praxel {

namespace {

constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

void SetOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

// Bytes between the current position and the end; -1 when unknown.
std::int64_t BytesLeft(FileHandle handle)
{
    const FileCallbackSet& table = FileCallbackTable;
    const std::int32_t current = table.seek(handle, 0, 1);
    const std::int32_t end = table.seek(handle, 0, 2);
    if (current < 0 || end < 0 || table.seek(handle, current, 0) != current)
        return -1;
    return std::int64_t{end} - current;
}

// Reads exactly size bytes of a record body into bytes, or fails leaving the
// position at the end of the file.
bool ReadRecordBody(FileHandle handle, std::int64_t size, std::vector<char>& bytes)
{
    const std::int64_t left = BytesLeft(handle);
    if (size < 0 || size > kMaxCount || (left >= 0 && size > left)) {
        FileCallbackTable.seek(handle, 0, 2);
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    return FileCallbackTable.read(handle, bytes.data(), static_cast<std::int32_t>(size)) == size;
}

} // namespace

bool WriteInt32Rec(FileHandle handle, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return FileCallbackTable.write(handle, bytes, 4) == 4;
}

bool ReadInt32Rec(FileHandle handle, std::int32_t& value)
{
    unsigned char bytes[4];
    if (FileCallbackTable.read(handle, bytes, 4) != 4)
        return false;
    value = static_cast<std::int32_t>(std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                      std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24);
    return true;
}

bool WriteStringRec(FileHandle handle, const QString& text)
{
    if (text.size() >= kMaxCount / 2)
        return false;
    const auto length = static_cast<std::int32_t>(text.size());
    if (!WriteInt32Rec(handle, length))
        return false;
    if (length == 0)
        return true;
    std::vector<unsigned char> bytes(static_cast<size_t>(length + 1) * 2, 0);
    for (std::int32_t i = 0; i < length; ++i) {
        const char16_t unit = text[i].unicode();
        bytes[2 * i] = static_cast<unsigned char>(unit);
        bytes[2 * i + 1] = static_cast<unsigned char>(unit >> 8);
    }
    const auto size = static_cast<std::int32_t>(bytes.size());
    return FileCallbackTable.write(handle, bytes.data(), size) == size;
}

QString ReadStringRec(FileHandle handle, bool* ok)
{
    std::int32_t length = 0;
    if (!ReadInt32Rec(handle, length)) {
        SetOk(ok, false);
        return {};
    }
    // A negative length gives a negative size, which the body read refuses.
    const std::int64_t size = length < 0 ? -1 : (std::int64_t{length} + 1) * 2;
    std::vector<char> bytes;
    if (length != 0 && !ReadRecordBody(handle, size, bytes)) {
        SetOk(ok, false);
        return {};
    }
    QString text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    SetOk(ok, true);
    return text;
}

std::string ReadStdString(FileHandle handle, bool* ok)
{
    std::int32_t count = 0;
    std::vector<char> bytes;
    if (!ReadInt32Rec(handle, count) || !ReadRecordBody(handle, count, bytes)) {
        SetOk(ok, false);
        return {};
    }
    SetOk(ok, true);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace praxel
