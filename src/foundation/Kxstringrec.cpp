#include "foundation/Kxstringrec.h"

#include "foundation/Kxrecord.h"

#include <limits>

namespace praxel {

namespace {

constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

void SetOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

// Reads one record whole into record: its int32 length, then the body of the
// size bodySize gives for that length (negative: no such record). A body
// that cannot be there fails leaving the position at the end of the file.
bool ReadRecord(FileHandle handle, std::int64_t (*bodySize)(std::int32_t), std::string& record)
{
    std::int32_t length = 0;
    if (!ReadInt32Rec(handle, length))
        return false;
    const std::int64_t size = bodySize(length);
    const std::int64_t left = FileBytesLeft(handle);
    if (size < 0 || size > kMaxCount || (left >= 0 && size > left)) {
        FileCallbackTable.seek(handle, 0, 2);
        return false;
    }
    TRecordWriter head; // the record as the codec reads it: length, then body
    head.WriteInt32(length);
    record = head.Bytes();
    record.resize(4 + static_cast<size_t>(size));
    return FileReadFully(handle, record.data() + 4, size) == size;
}

std::int64_t WideBodySize(std::int32_t length)
{
    if (length < 0)
        return -1;
    return length == 0 ? 0 : (std::int64_t{length} + 1) * 2;
}

std::int64_t NarrowBodySize(std::int32_t count)
{
    return count;
}

} // namespace

bool WriteInt32Rec(FileHandle handle, std::int32_t value)
{
    TRecordWriter out;
    out.WriteInt32(value);
    return FileWriteAll(handle, out.Bytes());
}

bool ReadInt32Rec(FileHandle handle, std::int32_t& value)
{
    char bytes[4];
    return FileReadFully(handle, bytes, 4) == 4 &&
           TRecordReader(std::string_view(bytes, 4)).ReadInt32(value);
}

bool WriteStringRec(FileHandle handle, const QString& text)
{
    if (text.size() >= kMaxCount / 2)
        return false;
    TRecordWriter out;
    out.WriteWideText(text);
    // The length, then the units and their terminator; each write is checked.
    const std::string_view record = out.Bytes();
    return FileWriteAll(handle, record.substr(0, 4)) && FileWriteAll(handle, record.substr(4));
}

QString ReadStringRec(FileHandle handle, bool* ok)
{
    std::string record;
    QString text;
    const bool read = ReadRecord(handle, WideBodySize, record) && TRecordReader(record).ReadWideText(text);
    SetOk(ok, read);
    return read ? text : QString();
}

std::string ReadStdString(FileHandle handle, bool* ok)
{
    std::string record;
    std::string text;
    const bool read = ReadRecord(handle, NarrowBodySize, record) && TRecordReader(record).ReadNarrowText(text);
    SetOk(ok, read);
    return read ? text : std::string();
}

} // namespace praxel
