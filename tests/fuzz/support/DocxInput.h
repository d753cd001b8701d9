#pragma once
// Fuzz input for the .docx readers. An input that starts like a zip is taken
// as it is. Any other input is split at each kPartSeparator into the XML of
// the parts XmlPartNames() lists, in that order, and zipped here with a
// content-types part and relationships for the parts present: mutations then
// reach the XML instead of breaking the zip's checksums. The parts are stored uncompressed
// when the input's length is odd, deflated when it is even. Zip inputs with stored parts
// let mutations reach the XML too, past a checksum that no longer matches.

#include "support/RichDocx.h"
#include "wordproc/model/Document.h"

#include <memory>

#include <string>
#include <string_view>
#include <vector>

namespace praxel::fuzz {

inline constexpr std::string_view kPartSeparator = "\n=====\n";

const std::vector<std::string>& XmlPartNames();

// A small document with a heading style, a bookmark, a note and a list.
test::RichDocx SmallDocument();

// The .docx bytes of a fuzz input.
std::string DocxBytes(std::string_view input);
// The fuzz input opened as a .docx; null when the engine refuses it (an EngineError).
std::shared_ptr<wordproc::model::Document> OpenDocxInput(std::string_view input);
// The parts form of a package for seeds: its parts named by XmlPartNames,
// joined by the separator (a missing part ends the list).
std::string PartsInput(const test::ZipEntries& entries);

}  // namespace praxel::fuzz
