/*
 * Parses and builds little-endian records in memory. Reads end up in Take, which checks the count
 * against Remaining, lets Fill bring more bytes from the source when the buffer is short, and
 * hands out a pointer into that buffer. A failed check there goes through MarkDamaged, after which
 * every later read fails.
 */
#include "foundation/Kxrecord.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace praxel {

namespace {

// Read-ahead doubles from call to call up to this, so that many small reads
// cost few calls to the file system and one small read costs a small piece.
constexpr int64_t MaxReadAhead = 1 << 20;

}  // namespace

int64_t TRecordReader::Remaining() const
{
    const auto buffered = static_cast<int64_t>(bytes_.size() - pos_);
    return damaged_ || !source_ ? buffered : buffered + source_->Left();
}

bool TRecordReader::Take(int64_t count, const char*& at)
{
    if (damaged_ || count < 0 || count > Remaining()) {
        MarkDamaged();
        return false;
    }
    if (count > static_cast<int64_t>(bytes_.size() - pos_) && !Fill(count)) {
        MarkDamaged();
        return false;
    }
    // The pointer holds only until the next Fill, which shifts or moves the buffer, so callers
    // copy the bytes out before taking more.
    at = bytes_.data() + pos_;
    pos_ += static_cast<size_t>(count);
    return true;
}

// Drops what was read (keeping a few bytes to step back over) and appends
// at least count bytes past the position from the source.
bool TRecordReader::Fill(int64_t count)
{
    const size_t keep = std::min<size_t>(pos_, StepBackReach);
    // dropped_ grows by exactly what is erased, so Position() does not change: with pos_ at 300,
    // 236 bytes go, dropped_ gains 236 and pos_ becomes 64.
    buffer_.erase(0, pos_ - keep);
    dropped_ += static_cast<int64_t>(pos_ - keep);
    pos_ = keep;
    const auto buffered = static_cast<int64_t>(buffer_.size() - pos_);
    const int64_t want = std::min(source_->Left(), std::max(count - buffered, readAhead_));
    readAhead_ = std::min(readAhead_ * 2, MaxReadAhead);
    const bool read = source_->Append(buffer_, want);
    // Erasing and appending can move the buffer, so the view must be renewed before its size or
    // data is used.
    bytes_ = buffer_;
    return read && static_cast<int64_t>(bytes_.size() - pos_) >= count;
}

void TRecordReader::MarkDamaged()
{
    // Damaged data reads as ending here, wherever it came from.
    if (!damaged_ && source_)
        dropped_ += source_->Left();
    // Position() now gives the end of the data and Remaining() gives 0; the unread source bytes
    // are added on the first call only.
    damaged_ = true;
    pos_ = bytes_.size();
}

bool TRecordReader::ReadInt32(int32_t& value)
{
    const char* at = nullptr;
    if (!Take(4, at))
        return false;
    value = qFromLittleEndian<qint32>(at);
    return true;
}

bool TRecordReader::SkipBytes(int64_t count)
{
    const char* at = nullptr;
    return Take(count, at);
}

int32_t TRecordReader::ReadCount(int64_t minSize)
{
    int32_t count = 0;
    ReadInt32(count);
    // A failed read leaves count at 0, which passes this test. Dividing avoids an overflowing
    // product: with 10 bytes left and minSize 4, at most 2 records fit. minSize must not be 0.
    if (count < 0 || count > Remaining() / minSize) {
        MarkDamaged();
        return 0;
    }
    return count;
}

bool TRecordReader::ReadWideText(QString& text)
{
    text.clear();
    int32_t length = 0;
    if (!ReadInt32(length))
        return false;
    if (length == 0)
        return true;
    const char* at = nullptr;
    // Widened to 64 bits before the arithmetic so that a huge length cannot overflow; length 3
    // takes 8 bytes, terminator included.
    if (length < 0 || !Take((static_cast<int64_t>(length) + 1) * 2, at))
        return false;
    text.resize(length);
    char16_t* units = reinterpret_cast<char16_t*>(text.data());
    qFromLittleEndian<char16_t>(at, length, units);
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    if (zero >= 0)
        text.truncate(zero);
    return true;
}

bool TRecordReader::ReadNarrowText(std::string& text)
{
    text.clear();
    int32_t length = 0;
    if (!ReadInt32(length))
        return false;
    const char* at = nullptr;
    if (!Take(length, at))
        return false;
    text.assign(at, static_cast<size_t>(length));
    return true;
}

// A step beyond the bytes still buffered is ignored and leaves the position unchanged.
void TRecordReader::StepBack(int64_t count)
{
    if (!damaged_ && count > 0 && static_cast<size_t>(count) <= pos_)
        pos_ -= static_cast<size_t>(count);
}

void TRecordWriter::WriteInt32(int32_t value)
{
    char at[4];
    qToLittleEndian<qint32>(value, at);
    bytes_.append(at, 4);
}

void TRecordWriter::WriteWideText(const QString& text)
{
    const auto length = static_cast<int32_t>(text.size());
    WriteInt32(length);
    if (length == 0)
        return;
    const size_t start = bytes_.size();
    bytes_.resize(start + (static_cast<size_t>(length) + 1) * 2);
    qToLittleEndian<char16_t>(text.utf16(), length, bytes_.data() + start);
    bytes_[bytes_.size() - 2] = 0;
    bytes_[bytes_.size() - 1] = 0;
}

}  // namespace praxel
