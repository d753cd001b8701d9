#pragma once
// Small .docx packages for tests, written with libzip directly (not with the engine).

#include <QString>

#include <ostream>
#include <set>

#include <string>
#include <utility>
#include <vector>

namespace praxel::test {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// The zip bytes of entries, in the given order, deflated except those named in stored;
// an entry libzip refuses (a name given twice) is left out.
std::string MakeZip(const ZipEntries& entries, const std::set<std::string>& stored = {});
// The zip bytes with the entry named name damaged: its checksum no longer matches its data
// (Checksum), its compressed data cannot be unpacked (Data, for a deflated entry), or the
// directory declares its compressed data far longer than the file (Size, which unpacking
// a deflated entry does not notice).
enum class ZipDamage { Checksum, Data, Size };
std::string DamageZipEntry(std::string zipBytes, const std::string& name, ZipDamage damage);
// The entries of a zip file, in their order.
ZipEntries ReadZip(const QString& path);

// A package whose main part holds body (the inner XML of w:body) and, when styles is not
// empty, a styles part holding it (the inner XML of w:styles).
ZipEntries DocxEntries(const std::string& body, const std::string& styles = {});
// Writes a package into folder and returns its path.
QString WriteDocx(const QString& folder, const std::string& name, const ZipEntries& entries);

// A paragraph with one run of text, and optionally a style id.
std::string Para(const std::string& text, const std::string& styleId = {});
// A table of rows of cells, each cell holding one paragraph of text.
std::string Table(const std::vector<std::vector<std::string>>& rows);
// Styles as Chinese editions write them: Normal is "a", Heading 1 is "1".
std::string ChineseStyles();

}  // namespace praxel::test

// Test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
