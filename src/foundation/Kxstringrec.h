#pragma once
// Text records inside the store's binary files, read and written through the
// file primitive table (FileCallbackTable); the bytes themselves are built and
// parsed by the record codec (Kxrecord.h).
//
// Wide text record: int32 length L in UTF-16 units (little-endian); when L is
// not 0, the L units and one terminating zero unit follow, little-endian.
// Narrow text record (older files, read only): int32 byte count N, then N
// bytes in the legacy code page, no terminator.
//
// Damaged records: a length that cannot be read, a negative length, or one
// longer than what is left of the file yields the empty text; the position is
// then left at the end of the file, so everything read after it fails as well,
// and ok (when given) is set to false. A record cut off by the end of the file
// is treated the same. Nothing is ever read or written outside a buffer.

#include "foundation/Kxfile.h"

#include <QString>

#include <cstdint>
#include <string>

namespace praxel {

// Little-endian 32-bit numbers, the only multi-byte numbers of the formats.
bool WriteInt32Rec(FileHandle handle, std::int32_t value);
bool ReadInt32Rec(FileHandle handle, std::int32_t& value);

// Writes a wide text record. False when a write fell short (full disk ...):
// the file is then incomplete and must not count as saved.
bool WriteStringRec(FileHandle handle, const QString& text);

// Reads a wide text record and returns its text up to the first zero unit.
QString ReadStringRec(FileHandle handle, bool* ok = nullptr);

// Reads a narrow text record: exactly N bytes. Widen with StringToWString.
std::string ReadStdString(FileHandle handle, bool* ok = nullptr);

} // namespace praxel
