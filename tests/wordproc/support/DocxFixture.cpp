/*
 * Builds small zip packages in memory, reads them back, and breaks single entries on purpose.
 * DocxEntries wraps body and style XML in the parts a word-processing package needs, and WriteDocx
 * passes such a list through MakeZip and puts the bytes on disk. DamageZipEntry works on finished
 * zip bytes by patching header fields at fixed offsets, so it relies on the layout of the zip
 * format. Text and XML fragments are pasted in as they come, so callers escape special characters
 * themselves.
 */
#include "support/DocxFixture.h"

#include <QDir>
#include <QFile>

#include <zip.h>

#include <cstdint>
#include <stdexcept>

namespace praxel::test {

namespace {

const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

}  // namespace

// The archive is written into a growing memory buffer, which is read back as a string once libzip
// has closed the archive.
std::string MakeZip(const ZipEntries& entries, const std::set<std::string>& stored)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The archive takes over one reference to the buffer and drops it on closing; this extra one
    // keeps the buffer alive for the reading below.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes] : entries) {
        // The last argument, 0, leaves the bytes owned by entries. libzip reads them only in
        // zip_close, so entries must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {  // a name libzip refuses (twice the same): left out
            // libzip takes over the source only when the add succeeds, so a refused one is
            // released here.
            zip_source_free(source);
            continue;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 stored.contains(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // Compression and writing happen here, so the buffer has no size to ask for before this call.
    if (zip_close(archive) != 0)
        throw std::runtime_error("zip_close failed");
    zip_stat_t stat;
    zip_source_stat(target, &stat);
    std::string result(stat.size, '\0');
    zip_source_open(target);
    zip_source_read(target, result.data(), stat.size);
    zip_source_close(target);
    zip_source_free(target);
    return result;
}

namespace {

// Reads size bytes from the highest down, as zip stores numbers with the low byte first: 34 12
// (hex) gives 0x12, then 0x1234. A position past the end throws std::out_of_range through at().
std::uint32_t Little(const std::string& bytes, size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<size_t>(i)));
    return value;
}

}  // namespace

std::string DamageZipEntry(std::string zipBytes, const std::string& name, ZipDamage damage)
{
    // The central directory's record of the entry names it and where its local header is.
    const std::string central("PK\x01\x02", 4);
    // Each central record starts with this signature. A record of another name is passed over by
    // searching on from just behind its signature.
    for (size_t at = zipBytes.find(central); at != std::string::npos; at = zipBytes.find(central, at + 4)) {
        // A central record keeps the name's length at offset 28 and the name itself at 46, behind
        // the fixed fields.
        const std::uint32_t nameLength = Little(zipBytes, at + 28, 2);
        if (zipBytes.compare(at + 46, nameLength, name) != 0 || nameLength != name.size())
            continue;
        // Offset 42 holds the position of the local header. The entry's data starts 30 bytes after
        // that, plus the lengths of the name and the extra field, which the local header gives at
        // 26 and 28.
        const size_t local = Little(zipBytes, at + 42, 4);
        if (damage == ZipDamage::Checksum) {
            // The checksum is stored in both headers. Flipping the same bit in each keeps them
            // equal, so only a comparison with the unpacked data shows the damage.
            zipBytes[at + 16] ^= 1;
            zipBytes[local + 14] ^= 1;
        } else if (damage == ZipDamage::Size) {
            // Byte 23 is the top byte of the four-byte compressed size at offset 20, so 0x10 there
            // adds 0x10000000, about 268 million bytes, to a small entry.
            zipBytes[at + 23] = '\x10';
        } else {
            // A deflate block of the reserved type.
            zipBytes[local + 30 + Little(zipBytes, local + 26, 2) + Little(zipBytes, local + 28, 2)] = '\xFF';
        }
        return zipBytes;
    }
    throw std::runtime_error("no entry " + name);
}

ZipEntries ReadZip(const QString& path)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        throw std::runtime_error("not a zip");
    ZipEntries entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        // stat.name points into the archive's own memory; the pair copies it into a string before
        // the archive is discarded.
        entries.emplace_back(stat.name, bytes);
    }
    zip_discard(archive);
    return entries;
}

// A styles part takes three matching pieces: its content type, a relationship from the main part,
// and the part itself. All three depend on styles being non-empty, so the package stays consistent
// either way.
ZipEntries DocxEntries(const std::string& body, const std::string& styles)
{
    ZipEntries entries;
    entries.emplace_back("[Content_Types].xml",
                         std::string(kHead) +
                             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                             "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>" +
                             (styles.empty() ? "" : "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>") +
                             "</Types>");
    // Readers find the main part through this relationship, not by its file name.
    entries.emplace_back("_rels/.rels", std::string(kHead) +
                                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                                            "</Relationships>");
    entries.emplace_back("word/document.xml",
                         std::string(kHead) +
                             "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                             "<w:body>" + body + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>");
    if (!styles.empty()) {
        entries.emplace_back("word/_rels/document.xml.rels",
                             std::string(kHead) +
                                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                 "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                                 "</Relationships>");
        entries.emplace_back("word/styles.xml", std::string(kHead) +
                                                    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
                                                    styles + "</w:styles>");
    }
    return entries;
}

// An existing file of that name is overwritten. The file is closed when the function returns, so
// the path can be opened by the caller at once.
QString WriteDocx(const QString& folder, const std::string& name, const ZipEntries& entries)
{
    const QString path = QDir(folder).filePath(QString::fromStdString(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write fixture");
    const std::string bytes = MakeZip(entries);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

std::string Para(const std::string& text, const std::string& styleId)
{
    const std::string properties = styleId.empty() ? "" : "<w:pPr><w:pStyle w:val=\"" + styleId + "\"/></w:pPr>";
    // Without xml:space="preserve", spaces at the ends of the text could be dropped. Empty text
    // gives a paragraph with no run at all.
    const std::string run = text.empty() ? "" : "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
    return "<w:p>" + properties + run + "</w:p>";
}

// Each cell goes through Para even when its text is empty, because a cell must hold at least one
// paragraph.
std::string Table(const std::vector<std::vector<std::string>>& rows)
{
    std::string xml = "<w:tbl><w:tblPr/><w:tblGrid/>";
    for (const auto& row : rows) {
        xml += "<w:tr>";
        for (const std::string& cell : row)
            xml += "<w:tc><w:tcPr/>" + Para(cell) + "</w:tc>";
        xml += "</w:tr>";
    }
    return xml + "</w:tbl>";
}

// The ids say nothing about the level here; the style's name and outline level 0 mark the heading.
std::string ChineseStyles()
{
    return "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/></w:style>"
           "<w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"a\"/>"
           "<w:next w:val=\"a\"/><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>";
}

}  // namespace praxel::test
