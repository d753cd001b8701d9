#pragma once
// A .docx package: the zip's entries in their order (folder entries, which hold nothing,
// left out), each kept as its bytes, and the XML parts that someone reads kept parsed. Saving writes parsed parts back from their trees
// and copies every other entry byte for byte, with [Content_Types].xml first; entries that
// stayed as they were read keep their compressed data (pictures and embedded fonts are
// not compressed again).

#include "wordproc/EngineError.h"

#include <pugixml.hpp>

#include <QString>

#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace praxel::wordproc {

// A package that cannot be read or written: not a zip, damaged, too large, disk full.
class PackageError : public EngineError {
public:
    using EngineError::EngineError;
};

// Part names are zip entry names, without a leading slash ("word/document.xml").
class Package {
public:
    static constexpr const char* kContentTypesName = "[Content_Types].xml";

    Package() = default;
    Package(Package&&) noexcept = default;
    Package& operator=(Package&&) noexcept = default;

    static Package FromBytes(const std::string& zipBytes);
    static Package Load(const QString& path);

    // Entries of the file read whose data was damaged: unpacked whole but not matching
    // their checksum (kept as read, and written anew with a checksum of their own), or not
    // to be unpacked at all (left out). Such a package still opens, so that the user can
    // keep the rest; the reader tells the user which parts these are.
    struct DamagedPart {
        std::string name;
        bool kept = false;
    };
    const std::vector<DamagedPart>& DamagedParts() const { return damaged_; }

    // How parts written anew are stored: deflated, or as they are (quicker to write and to
    // read, for a copy that never leaves the machine).
    enum class Compression { Deflate, Store };

    std::string ToBytes(Compression compression = Compression::Deflate) const;
    // Writes a new file beside path and renames it over path: a failure leaves the old file.
    void Save(const QString& path, Compression compression = Compression::Deflate) const;

    bool Has(const std::string& name) const;
    std::vector<std::string> Names() const;
    // The bytes of a part as they would be saved now.
    std::string Bytes(const std::string& name) const;
    void SetBytes(const std::string& name, std::string bytes);
    void Remove(const std::string& name);

    // The parsed XML of a part, parsed on first use; raises PackageError when the part is
    // missing or not well-formed. Changes to the tree are saved with the package.
    pugi::xml_document& Xml(const std::string& name);
    // The same tree, for reading only: a part already parsed is not noted for undo, so
    // looking through many parts inside an edit writes none of them out.
    const pugi::xml_document& ReadXml(const std::string& name);
    // A new XML part (replacing any part of that name) holding the given text.
    pugi::xml_document& CreateXml(const std::string& name, const std::string& text);

    // A part's bytes as they would be saved now; nothing when the package lacks it.
    std::optional<std::string> State(const std::string& name) const;
    // Gives the part those bytes, or removes it for nothing.
    void RestoreState(const std::string& name, const std::optional<std::string>& bytes);

    // While a journal is kept the package notes, for undo, the state of each part before its
    // first change: a part is noted when it is first read (Xml), written (SetBytes,
    // CreateXml) or removed during the journal; parts named in `except` are left out.
    // Small parts are noted as their bytes (State); a large parsed part as the children of
    // its root and the root's attributes, as changes to such parts (styles, lists,
    // relationships of a long document) add children at the root. Journals do not nest:
    // Journaling tells whether one is kept.
    using PartStates = std::map<std::string, std::optional<std::string>>;
    struct Journal {
        struct Tree {
            std::vector<pugi::xml_node> children;
            std::vector<std::pair<std::string, std::string>> attributes;
        };
        std::set<std::string> except;
        PartStates before;
        std::map<std::string, Tree> trees;
    };
    void BeginJournal(const std::set<std::string>& except);
    std::unique_ptr<Journal> EndJournal();
    bool Journaling() const { return journal_ != nullptr; }
    // Whether the journal kept now notes the part's changes (it is not one of its except).
    bool Journals(const std::string& name) const { return journal_ && !journal_->except.contains(name); }

private:
    struct Entry {
        std::string name;
        std::string bytes;          // the stored bytes, unless `xml` holds the part
        int compression = 0;        // libzip compression method of the entry
        std::unique_ptr<pugi::xml_document> xml;
        int xmlEncoding = 0;        // pugi::xml_encoding the part was written in
        // The entry's place in the archive the package was read from while its bytes are
        // still those; saving then copies its compressed data as it is.
        std::int64_t sourceIndex = -1;
    };
    // The archive the package was read from, kept open for the compressed data of the
    // entries that stay as they were.
    struct Source;

    const DamagedPart* FindDamaged(const std::string& name) const;
    // The error for a part the package lacks, saying when it was there but damaged.
    PackageError MissingPart(const std::string& name) const;
    Entry* FindEntry(const std::string& name);
    const Entry* FindEntry(const std::string& name) const;
    Entry& ExistingEntry(const std::string& name);  // raises MissingPart
    pugi::xml_document& Parsed(Entry& entry);        // parsed on first use, noted for undo
    static std::string Serialize(const Entry& entry);

    // Notes a part's state before its first change, unless the journal holds it already.
    void Note(const std::string& name, const std::optional<std::string>& state);
    void NoteParsed(const Entry& entry);

    std::vector<Entry> entries_;
    std::vector<DamagedPart> damaged_;
    std::shared_ptr<Source> source_;
    std::unique_ptr<Journal> journal_;
};

// The options every XML part of a package is parsed and written with: whitespace, the
// declaration, comments and processing instructions are kept, and nothing is indented.
pugi::xml_parse_result ParsePartXml(pugi::xml_document& document, const std::string& bytes);
std::string WritePartXml(const pugi::xml_document& document, int encoding = pugi::encoding_utf8);

}  // namespace praxel::wordproc
