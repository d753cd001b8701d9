#include "wordproc/package/Package.h"

#include "wordproc/xml/StrictMeasures.h"

#include <QFile>
#include <QSaveFile>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace praxel::wordproc {

namespace {

// No part of a real document comes near these; a larger entry is a damaged or hostile file.
constexpr zip_uint64_t kMaxPartSize = 1ull << 30;
constexpr zip_uint64_t kMaxPackageSize = 4ull << 30;
// Parts of real documents shrink in the zip at most some dozens of times (XML) and pictures
// hardly at all; a package that would unpack to far more than that is a zip bomb. Small
// packages may unpack to the floor whatever their ratio.
constexpr zip_uint64_t kMaxExpansion = 100;
constexpr zip_uint64_t kExpansionFloor = 64ull << 20;
constexpr zip_int64_t kMaxEntries = 100000;
// Real parts nest a few dozen elements deep; far deeper nesting is a hostile file that
// would exhaust the stack of the walks over the tree.
constexpr int kMaxXmlDepth = 256;

class DepthProbe : public pugi::xml_tree_walker {
public:
    bool for_each(pugi::xml_node&) override
    {
        tooDeep = depth() > kMaxXmlDepth;
        return !tooDeep;
    }
    bool tooDeep = false;
};

bool SameNameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

class ZipArchive {
public:
    explicit ZipArchive(zip_t* archive) : archive_(archive) {}
    ~ZipArchive()
    {
        if (archive_)
            zip_discard(archive_);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    zip_t* get() const { return archive_; }
    zip_t* release()
    {
        zip_t* archive = archive_;
        archive_ = nullptr;
        return archive;
    }

private:
    zip_t* archive_;
};

// What reading an entry gave: its bytes when they could be unpacked to the declared size,
// and whether they matched the checksum the archive holds for them.
struct EntryData {
    std::string bytes;
    bool unpacked = false;
    bool checksumMatches = false;
};

EntryData ReadEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t size)
{
    EntryData data;
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        return data;
    data.bytes.assign(size, '\0');
    zip_uint64_t done = 0;
    while (done < size) {
        const zip_int64_t got = zip_fread(file, data.bytes.data() + done, size - done);
        if (got <= 0)
            break;
        done += static_cast<zip_uint64_t>(got);
    }
    // The checksum is compared when the end of the data is read.
    char extra = 0;
    const zip_int64_t past = done == size ? zip_fread(file, &extra, 1) : -1;
    const bool checksumOnly = past < 0 && zip_error_code_zip(zip_file_get_error(file)) == ZIP_ER_CRC;
    zip_fclose(file);
    data.unpacked = done == size && (past == 0 || checksumOnly);
    data.checksumMatches = past == 0;
    if (!data.unpacked)
        data.bytes.clear();
    return data;
}

int DetectEncoding(const std::string& bytes)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return pugi::encoding_utf16_le;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF)
        return pugi::encoding_utf16_be;
    return pugi::encoding_utf8;
}

}  // namespace

struct Package::Source {
    std::string zipBytes;
    zip_t* archive = nullptr;

    ~Source()
    {
        if (archive)
            zip_discard(archive);
    }
};

// What is wrong with a part that is not well-formed XML, in the user's words.
std::string XmlProblem(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_out_of_memory:
        return "读取时内存不足";
    case pugi::status_bad_pi:
    case pugi::status_bad_comment:
    case pugi::status_bad_cdata:
    case pugi::status_bad_doctype:
    case pugi::status_bad_pcdata:
        return "其中有不完整的文字或说明";
    case pugi::status_bad_start_element:
    case pugi::status_bad_attribute:
    case pugi::status_bad_end_element:
    case pugi::status_end_element_mismatch:
        return "其中的标记不完整或不配对";
    case pugi::status_unrecognized_tag:
    case pugi::status_no_document_element:
        return "其中没有可读的 XML 内容";
    default:
        return "不是格式正确的 XML";
    }
}

pugi::xml_parse_result ParsePartXml(pugi::xml_document& document, const std::string& bytes)
{
    const unsigned options = pugi::parse_full | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    if (!result)
        return result;
    // A document type declaration is never expanded, so nothing in the part depends on it;
    // written back, it would carry its entity declarations into every saved copy.
    for (pugi::xml_node node = document.first_child(); node;) {
        const pugi::xml_node next = node.next_sibling();
        if (node.type() == pugi::node_doctype)
            document.remove_child(node);
        node = next;
    }
    xml::NumberStrictMeasures(document);
    return result;
}

std::string WritePartXml(const pugi::xml_document& document, int encoding)
{
    std::ostringstream out;
    unsigned flags = pugi::format_raw;
    if (encoding != pugi::encoding_utf8)
        flags |= pugi::format_write_bom;
    document.save(out, "", flags, static_cast<pugi::xml_encoding>(encoding));
    return out.str();
}

Package Package::FromBytes(const std::string& bytes)
{
    auto kept = std::make_shared<Source>();
    kept->zipBytes = bytes;
    const std::string& zipBytes = kept->zipBytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
    if (!source)
        throw PackageError("读取文档包时内存不足。");
    ZipArchive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive.get()) {
        zip_source_free(source);
        zip_error_fini(&error);
        throw PackageError("这个文件不是 docx 文档（不是能读的 zip 压缩包）。");
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || count > kMaxEntries)
        throw PackageError("文档包中的条目数不合常理，文件已损坏。");

    // The sizes the directory declares are all checked before anything is unpacked.
    std::vector<zip_stat_t> stats(static_cast<size_t>(count));
    const zip_uint64_t allowed = std::min(kMaxPackageSize, std::max(kExpansionFloor, kMaxExpansion * zipBytes.size()));
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t& stat = stats[static_cast<size_t>(i)];
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            throw PackageError("文档包的目录已损坏。");
        if (stat.size > kMaxPartSize)
            throw PackageError(std::string("文档包中的条目 ") + stat.name + " 太大。");
        total += stat.size;
        if (total > allowed)
            throw PackageError("文档包解压后远远大于任何文档（文件已损坏或被人恶意构造）。");
    }

    Package package;
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_stat_t& stat = stats[static_cast<size_t>(i)];
        const std::string name = stat.name;
        // A folder entry holds nothing: the package is its parts.
        if (!name.empty() && name.back() == '/')
            continue;
        if (package.FindEntry(name) || package.FindDamaged(name))
            throw PackageError("文档包中的条目 " + name + " 出现了两次。");
        EntryData data = ReadEntry(archive.get(), static_cast<zip_uint64_t>(i), stat.size);
        if (!data.unpacked) {
            package.damaged_.push_back({name, false});
            continue;
        }
        Entry entry;
        entry.name = name;
        entry.compression = (stat.valid & ZIP_STAT_COMP_METHOD) ? stat.comp_method : ZIP_CM_DEFLATE;
        entry.bytes = std::move(data.bytes);
        // Data that does not match its checksum is kept as read and written anew, with its
        // own checksum: copying it as it is would pass the damage on.
        if (data.checksumMatches)
            entry.sourceIndex = i;
        else
            package.damaged_.push_back({name, true});
        package.entries_.push_back(std::move(entry));
    }
    if (!package.Has(kContentTypesName))
        throw package.MissingPart(kContentTypesName);
    kept->archive = archive.release();
    package.source_ = std::move(kept);
    return package;
}

Package Package::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PackageError("文件 " + path.toStdString() + " 不能打开：" + file.errorString().toStdString());
    if (static_cast<zip_uint64_t>(file.size()) > kMaxPackageSize)
        throw PackageError("文件 " + path.toStdString() + " 太大。");
    const QByteArray data = file.readAll();
    if (data.size() != file.size())
        throw PackageError("文件 " + path.toStdString() + " 不能完整读出。");
    return FromBytes(std::string(data.constData(), static_cast<size_t>(data.size())));
}

std::string Package::Serialize(const Entry& entry)
{
    return entry.xml ? WritePartXml(*entry.xml, entry.xmlEncoding) : entry.bytes;
}

std::string Package::ToBytes(Compression compression) const
{
    // The zip bytes, copying the compressed data of the entries that stay as they were read,
    // or writing every entry anew from its bytes.
    const auto pack = [this, compression](bool copyCompressed) {
        // Word expects the content types first; the other entries keep their order.
        std::vector<const Entry*> order;
        for (const Entry& entry : entries_)
            if (entry.name == kContentTypesName)
                order.push_back(&entry);
        for (const Entry& entry : entries_)
            if (entry.name != kContentTypesName)
                order.push_back(&entry);

        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (!target)
            throw PackageError("写文档包时内存不足。");
        zip_source_keep(target);
        ZipArchive archive(zip_open_from_source(target, ZIP_TRUNCATE, &error));
        zip_error_fini(&error);
        if (!archive.get()) {
            zip_source_free(target);
            throw PackageError("文档包不能写出。");
        }

        // Buffers must stay alive until the archive is closed.
        std::vector<std::string> contents;
        contents.reserve(order.size());
        bool failed = false;
        for (const Entry* entry : order) {
            const bool asRead = copyCompressed && entry->sourceIndex >= 0 && !entry->xml && source_;
            zip_source_t* source = nullptr;
            if (asRead) {
                // The whole entry read compressed is written as it is, not compressed again.
                source = zip_source_zip(archive.get(), source_->archive, static_cast<zip_uint64_t>(entry->sourceIndex),
                                        ZIP_FL_COMPRESSED, 0, -1);
            } else {
                contents.push_back(Serialize(*entry));
                const std::string& bytes = contents.back();
                source = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), 0);
            }
            const zip_int64_t index = source ? zip_file_add(archive.get(), entry->name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
            if (index < 0) {
                if (source)
                    zip_source_free(source);
                failed = true;
                break;
            }
            // Compressed data copied as it is takes its own method; stored data counts as data
            // still to compress unless told to stay stored.
            if (!asRead || entry->compression == ZIP_CM_STORE) {
                const bool stored = entry->compression == ZIP_CM_STORE || compression == Compression::Store;
                const int method = stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
                failed |= zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), method, 0) != 0;
            }
        }
        if (failed || zip_close(archive.get()) != 0) {
            zip_source_free(target);
            throw PackageError("文档包不能写出。");
        }
        archive.release();

        std::string result;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_source_stat(target, &stat) == 0 && zip_source_open(target) == 0) {
            result.resize(stat.size);
            const zip_int64_t got = zip_source_read(target, result.data(), stat.size);
            zip_source_close(target);
            if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size)
                result.clear();
        }
        zip_source_free(target);
        if (result.empty())
            throw PackageError("文档包不能写出。");
        return result;
    };
    try {
        return pack(true);
    } catch (const PackageError&) {
        // Compressed data copied as it is fails when the file read declares it wrongly
        // (a size past its end); every part's bytes are at hand and can be written anew.
        if (!source_)
            throw;
        return pack(false);
    }
}

void Package::Save(const QString& path, Compression compression) const
{
    const std::string bytes = ToBytes(compression);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw PackageError("文件 " + path.toStdString() + " 不能写入：" + file.errorString().toStdString());
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) || !file.commit())
        throw PackageError("文件 " + path.toStdString() + " 不能写入：" + file.errorString().toStdString());
}

Package::Entry* Package::FindEntry(const std::string& name)
{
    return const_cast<Entry*>(static_cast<const Package*>(this)->FindEntry(name));
}

const Package::Entry* Package::FindEntry(const std::string& name) const
{
    for (const Entry& entry : entries_)
        if (entry.name == name)
            return &entry;
    // Part names in a package compare without regard to case.
    for (const Entry& entry : entries_)
        if (SameNameNoCase(entry.name, name))
            return &entry;
    return nullptr;
}

const Package::DamagedPart* Package::FindDamaged(const std::string& name) const
{
    const auto found = std::find_if(damaged_.begin(), damaged_.end(),
                                    [&](const DamagedPart& part) { return SameNameNoCase(part.name, name); });
    return found == damaged_.end() ? nullptr : &*found;
}

PackageError Package::MissingPart(const std::string& name) const
{
    if (FindDamaged(name))
        return PackageError("部件 " + name + " 已损坏，不能读取。");
    if (name == kContentTypesName)
        return PackageError("这个文件不是 docx 文档（缺少 [Content_Types].xml）。");
    return PackageError("文档包中没有部件 " + name + "。");
}

bool Package::Has(const std::string& name) const
{
    return FindEntry(name) != nullptr;
}

std::vector<std::string> Package::Names() const
{
    std::vector<std::string> names;
    for (const Entry& entry : entries_)
        names.push_back(entry.name);
    return names;
}

std::string Package::Bytes(const std::string& name) const
{
    const Entry* entry = FindEntry(name);
    if (!entry)
        throw MissingPart(name);
    return Serialize(*entry);
}

void Package::SetBytes(const std::string& name, std::string bytes)
{
    Entry* entry = FindEntry(name);
    if (journal_)
        Note(entry ? entry->name : name, entry ? std::optional<std::string>(Serialize(*entry)) : std::nullopt);
    if (!entry) {
        entries_.push_back(Entry{});
        entry = &entries_.back();
        entry->name = name;
        entry->compression = ZIP_CM_DEFLATE;
    }
    entry->bytes = std::move(bytes);
    entry->xml.reset();
    entry->sourceIndex = -1;
}

void Package::Remove(const std::string& name)
{
    // A part that goes is noted as it is then, also one whose edits are recorded elsewhere
    // (a story's): undo must bring it back before it undoes those edits.
    if (const Entry* entry = FindEntry(name); entry && journal_ && !journal_->trees.contains(entry->name))
        journal_->before.emplace(entry->name, Serialize(*entry));
    std::erase_if(entries_, [&](const Entry& entry) { return SameNameNoCase(entry.name, name); });
}

pugi::xml_document& Package::Xml(const std::string& name)
{
    Entry& entry = ExistingEntry(name);
    if (entry.xml && journal_)
        NoteParsed(entry);
    return Parsed(entry);
}

const pugi::xml_document& Package::ReadXml(const std::string& name)
{
    return Parsed(ExistingEntry(name));
}

Package::Entry& Package::ExistingEntry(const std::string& name)
{
    Entry* entry = FindEntry(name);
    if (!entry)
        throw MissingPart(name);
    return *entry;
}

pugi::xml_document& Package::Parsed(Entry& entry)
{
    if (entry.xml)
        return *entry.xml;
    // A parsed part is written differently when saved: undo must know the bytes it had.
    if (journal_)
        Note(entry.name, entry.bytes);
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result = ParsePartXml(*document, entry.bytes);
    if (!result)
        throw PackageError("部件 " + entry.name + " 已损坏：" + XmlProblem(result.status));
    DepthProbe probe;
    document->traverse(probe);
    if (probe.tooDeep)
        throw PackageError("部件 " + entry.name + " 嵌套的层次太深。");
    entry.xmlEncoding = DetectEncoding(entry.bytes);
    entry.xml = std::move(document);
    entry.bytes.clear();
    entry.bytes.shrink_to_fit();
    return *entry.xml;
}

pugi::xml_document& Package::CreateXml(const std::string& name, const std::string& text)
{
    SetBytes(name, text);
    return Xml(name);
}

std::optional<std::string> Package::State(const std::string& name) const
{
    const Entry* entry = FindEntry(name);
    if (!entry)
        return std::nullopt;
    return Serialize(*entry);
}

void Package::RestoreState(const std::string& name, const std::optional<std::string>& bytes)
{
    if (bytes)
        SetBytes(name, *bytes);
    else
        Remove(name);
}

void Package::Note(const std::string& name, const std::optional<std::string>& state)
{
    if (!journal_->except.contains(name) && !journal_->trees.contains(name))
        journal_->before.emplace(name, state);  // the first state noted stays
}

void Package::NoteParsed(const Entry& entry)
{
    if (journal_->except.contains(entry.name) || journal_->before.contains(entry.name) ||
        journal_->trees.contains(entry.name))
        return;
    // Writing out a large part at every step would make long runs of steps (hundreds of
    // documents appended one by one) cost the square of their length.
    constexpr size_t kLargePart = 256;
    const pugi::xml_node root = entry.xml->document_element();
    Journal::Tree tree;
    for (pugi::xml_node child : root.children())
        tree.children.push_back(child);
    if (tree.children.size() <= kLargePart) {
        journal_->before.emplace(entry.name, Serialize(entry));
        return;
    }
    for (pugi::xml_attribute attribute : root.attributes())
        tree.attributes.emplace_back(attribute.name(), attribute.value());
    journal_->trees.emplace(entry.name, std::move(tree));
}

void Package::BeginJournal(const std::set<std::string>& except)
{
    journal_ = std::make_unique<Journal>();
    journal_->except = except;
}

std::unique_ptr<Package::Journal> Package::EndJournal()
{
    std::unique_ptr<Journal> journal = std::move(journal_);
    std::erase_if(journal->before, [&](const auto& noted) { return State(noted.first) == noted.second; });
    return journal;
}

}  // namespace praxel::wordproc
