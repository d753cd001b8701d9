#pragma once
// What the fuzz targets share: checks that end the run, a scratch folder for
// readers that take a path, and silence for the store's messages.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace praxel::fuzz {

inline std::string_view Input(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Ends the run with what did not hold, so that libFuzzer keeps the input and
// the replay fails.
void Require(bool condition, const char* what);

// A folder of this process (ending in '/'), removed when the process ends,
// and a path in it.
QString ScratchFolder();
QString ScratchPath(const QString& name);
// Removes everything in the scratch folder.
void ClearScratch();
// Writes bytes to path, replacing it; a run that cannot write tests nothing,
// so a failure ends it.
void WriteFile(const QString& path, std::string_view bytes);

// Damaged input is meant to be reported; the reports are dropped here.
void SilenceStoreMessages();

}  // namespace praxel::fuzz
