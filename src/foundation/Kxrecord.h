#pragma once
// The binary records of the store's files, parsed from and built in memory:
// little-endian int32 numbers and text records (layout in Kxstringrec.h).
// A file is read whole through the file primitives (FileReadRest) and parsed
// here, or built here and written at once (FileWriteAll), so a tree of many
// nodes costs a few calls to the file system rather than several per node.
//
// Every read checks what is left: a record cut off by the end of the data, or
// a length that does not fit into what is left, reads as nothing and marks
// the stream damaged, and every later read fails too.

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace praxel {

class TRecordReader {
public:
    explicit TRecordReader(std::string_view bytes) : bytes_(bytes) {}

    // False, leaving value as it was, when four bytes are not left.
    bool ReadInt32(int32_t& value);
    bool SkipBytes(int64_t count);
    // A count of records that follow, each at least minSize bytes: 0, and the
    // stream damaged, when that many cannot fit into what is left.
    int32_t ReadCount(int64_t minSize);
    // A WideTextRecord: int32 length in UTF-16 units, then the units and a
    // zero unit when the length is not 0. The text ends at its first zero unit.
    bool ReadWideText(QString& text);
    // The older narrow record: int32 byte count, then the bytes.
    bool ReadNarrowText(std::string& text);
    // A narrow record taken as text: decoded from the legacy code page and,
    // like a wide text, ending at its first zero byte.
    bool ReadLegacyText(QString& text);
    // Steps back over bytes just read (the old bid-file record needs it).
    void StepBack(int64_t count);

    int64_t Position() const { return static_cast<int64_t>(pos_); }
    int64_t Remaining() const { return static_cast<int64_t>(bytes_.size() - pos_); }
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    bool Damaged() const { return damaged_; }
    // A reader that finds impossible values (a count larger than what is left)
    // stops here.
    void MarkDamaged();

private:
    bool Take(int64_t count, const char*& at);

    std::string_view bytes_;
    size_t pos_ = 0;
    bool damaged_ = false;
};

class TRecordWriter {
public:
    void WriteInt32(int32_t value);
    void WriteWideText(const QString& text);
    const std::string& Bytes() const { return bytes_; }
    void Reserve(size_t size) { bytes_.reserve(size); }

private:
    std::string bytes_;
};

}  // namespace praxel
