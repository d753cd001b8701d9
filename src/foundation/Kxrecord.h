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
//
// A reader may also take its bytes from a source piece by piece, so that one
// record read from a long file costs the record and not the rest of the file.

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace praxel {

// Bytes a reader takes as it needs them (a file from its current position).
class TRecordSource {
public:
    virtual ~TRecordSource() = default;
    // Bytes the source has not handed out yet.
    virtual int64_t Left() const = 0;
    // Appends exactly count bytes to out; false when they could not be read.
    virtual bool Append(std::string& out, int64_t count) = 0;
};

class TRecordReader {
public:
    explicit TRecordReader(std::string_view bytes) : bytes_(bytes) {}
    // Reads from source as far as the records go; a little more is read ahead.
    explicit TRecordReader(TRecordSource& source) : source_(&source) {}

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
    // Steps back over bytes just read (the old bid-file record needs it; from
    // a source, at most the last StepBackReach bytes).
    void StepBack(int64_t count);
    static constexpr int64_t StepBackReach = 64;

    int64_t Position() const { return dropped_ + static_cast<int64_t>(pos_); }
    int64_t Remaining() const;
    bool AtEnd() const { return Remaining() == 0; }
    bool Damaged() const { return damaged_; }
    // A reader that finds impossible values (a count larger than what is left)
    // stops here.
    void MarkDamaged();

private:
    bool Take(int64_t count, const char*& at);
    bool Fill(int64_t count);

    std::string_view bytes_;
    size_t pos_ = 0;
    bool damaged_ = false;
    // Reading from a source: bytes_ views buffer_, which starts dropped_
    // bytes after the source's start.
    TRecordSource* source_ = nullptr;
    std::string buffer_;
    int64_t dropped_ = 0;
    int64_t readAhead_ = 256;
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
