// Subtree packages built here around the input, so that mutations reach the tree file, the
// entry names and the database instead of breaking the zip's checksums. The input is split
// at each kPartSeparator: the tree file (book.ls), the database (book.mdb), then entries,
// each its name, a line break and its bytes. The same entries are packed as a zip package
// and as a record package, and each is imported under the root of a library (see
// PackageImport.h).

#include "foundation/Kxcodepage.h"
#include "support/DocxFixture.h"
#include "support/DocxInput.h"
#include "support/FuzzSupport.h"
#include "support/PackageImport.h"

#include <cstdint>

using namespace praxel;

namespace {

// More entries reach nothing new: the importer treats every document file alike.
constexpr size_t kMaxEntries = 16;

test::ZipEntries Entries(std::string_view input)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        const size_t at = input.find(fuzz::kPartSeparator);
        if (at == std::string_view::npos || pieces.size() == kMaxEntries + 1) {
            pieces.push_back(input);
            break;
        }
        pieces.push_back(input.substr(0, at));
        input.remove_prefix(at + fuzz::kPartSeparator.size());
    }
    test::ZipEntries entries = {{"book.ls", std::string(pieces[0])}};
    if (pieces.size() > 1)
        entries.emplace_back("book.mdb", std::string(pieces[1]));
    for (size_t i = 2; i < pieces.size(); ++i) {
        const size_t lineEnd = std::min(pieces[i].find('\n'), pieces[i].size());
        entries.emplace_back(std::string(pieces[i].substr(0, lineEnd)),
                             std::string(pieces[i].substr(std::min(lineEnd + 1, pieces[i].size()))));
    }
    return entries;
}

void AppendInt32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Records: name length, the name in the legacy code page, data length, data.
std::string RecordPackage(const test::ZipEntries& entries)
{
    std::string out;
    for (const auto& [name, bytes] : entries) {
        const std::string legacy = EncodeLegacyText(QString::fromStdString(name));
        AppendInt32(out, static_cast<std::uint32_t>(legacy.size()));
        out += legacy;
        AppendInt32(out, static_cast<std::uint32_t>(bytes.size()));
        out += bytes;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const test::ZipEntries entries = Entries(fuzz::Input(data, size));
    fuzz::ImportPackages({{QStringLiteral("package.qnrz"), test::MakeZip(entries)},
                          {QStringLiteral("package.qnrx"), RecordPackage(entries)}});
    return 0;
}
