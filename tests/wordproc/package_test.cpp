// Loading and saving packages: every part kept, XML unchanged, damaged files refused.

#include "support/DocxFixture.h"
#include "wordproc/model/Document.h"
#include "wordproc/package/Package.h"
#include "wordproc/package/Relationships.h"

#include <QTemporaryDir>

#include <zip.h>

#include <gtest/gtest.h>

#include <map>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// The main part as Word writes it, with things the engine does not understand: extra
// namespaces, mc:Ignorable, an unknown element and attribute, whitespace kept in text.
const std::string kRichDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:document xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" mc:Ignorable=\"w14 wp14\">"
    "<w:body><w:p w14:paraId=\"1A2B3C4D\" w14:textId=\"77777777\"><w:pPr><w14:unknown w14:val=\"x\"/></w:pPr>"
    "<w:r><w:t xml:space=\"preserve\">  two spaces  </w:t></w:r><!-- a comment -->\n"
    "  <w:r><w:t>甲乙&amp;&lt;</w:t></w:r></w:p>\n"
    "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";

test::ZipEntries RichEntries()
{
    test::ZipEntries entries = test::DocxEntries("");
    entries[2].second = kRichDocument;
    entries.emplace_back("customXml/item1.xml", "<a:b xmlns:a=\"urn:x\">  <a:c/>\n</a:b>");
    entries.emplace_back("word/media/image1.png", std::string("\x89PNG\r\n\x1a\n\0\0binary", 16));
    // Content types not first, as some writers leave them.
    std::rotate(entries.begin(), entries.begin() + 1, entries.end());
    return entries;
}

std::string Canonical(const std::string& xmlText)
{
    pugi::xml_document document;
    EXPECT_TRUE(ParsePartXml(document, xmlText));
    return WritePartXml(document);
}

}  // namespace

TEST(PackageTest, SavingWithoutChangeKeepsEveryPartAndItsXml)
{
    QTemporaryDir folder;
    const test::ZipEntries original = RichEntries();
    const QString path = test::WriteDocx(folder.path(), "rich.docx", original);

    auto document = model::Document::Open(path);
    EXPECT_GT(document->Main().Length(), 0);  // the main part has been parsed
    const QString copy = folder.filePath("copy.docx");
    document->SaveAs(copy);

    const test::ZipEntries saved = test::ReadZip(copy);
    ASSERT_EQ(saved.size(), original.size());
    EXPECT_EQ(saved.front().first, "[Content_Types].xml");
    for (const auto& entry : original) {
        const std::string& name = entry.first;
        const std::string& bytes = entry.second;
        const auto found = std::find_if(saved.begin(), saved.end(), [&](const auto& e) { return e.first == name; });
        ASSERT_NE(found, saved.end()) << name;
        if (name.ends_with(".xml") || name.ends_with(".rels"))
            EXPECT_EQ(Canonical(found->second), Canonical(bytes)) << name;
        else
            EXPECT_EQ(found->second, bytes) << name;
    }
    // The parsed main part comes back with its declaration, namespaces and whitespace.
    const auto main = std::find_if(saved.begin(), saved.end(), [](const auto& e) { return e.first == "word/document.xml"; });
    EXPECT_NE(main->second.find("standalone=\"yes\""), std::string::npos);
    EXPECT_NE(main->second.find("mc:Ignorable=\"w14 wp14\""), std::string::npos);
    EXPECT_NE(main->second.find("<w14:unknown w14:val=\"x\""), std::string::npos);
    EXPECT_NE(main->second.find(">  two spaces  <"), std::string::npos);
    EXPECT_NE(main->second.find("<!-- a comment -->\n  <w:r>"), std::string::npos);
}

TEST(PackageTest, SaveReplacesTheTargetWhole)
{
    QTemporaryDir folder;
    const QString path = test::WriteDocx(folder.path(), "a.docx", test::DocxEntries(test::Para("x")));
    auto document = model::Document::Open(path);
    document->SetSaved(false);
    document->SaveAs(path);  // over the file it was loaded from
    EXPECT_TRUE(document->Saved());
    EXPECT_EQ(model::Document::Open(path)->Main().Text(0, 2), QStringLiteral("x\r"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);  // no temporary file left

    // A target that cannot be written leaves an error and no file.
    EXPECT_THROW(document->SaveAs(folder.filePath("missing/folder/b.docx")), EngineError);
}

// The refusal reaches the user as it is: in Chinese, naming the file.
void ExpectRefusedInChinese(const QString& path, const char* name)
{
    try {
        model::Document::Open(path);
        ADD_FAILURE() << name << " opened";
    } catch (const EngineError& error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(std::any_of(message.begin(), message.end(), [](QChar c) { return c.script() == QChar::Script_Han; }))
            << name << ": " << error.what();
        EXPECT_FALSE(message.contains(QStringLiteral("The "))) << name << ": " << error.what();
    }
}

TEST(PackageTest, DamagedFilesAreRefusedWithAnError)
{
    QTemporaryDir folder;
    const std::string good = test::MakeZip(test::DocxEntries(test::Para("x")));
    test::ZipEntries noContentTypes = test::DocxEntries(test::Para("x"));
    noContentTypes.erase(noContentTypes.begin());
    test::ZipEntries badXml = test::DocxEntries(test::Para("x"));
    badXml[2].second = "<w:document><w:body>";
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<w:sdt><w:sdtContent>";
    deep += "<w:p/>";
    for (int i = 0; i < 100000; ++i)
        deep += "</w:sdtContent></w:sdt>";
    test::ZipEntries tooDeep = test::DocxEntries(deep);
    // 80 MB of zeros shrink to some 80 kB: far more than any document's parts expand.
    test::ZipEntries bomb = test::DocxEntries(test::Para("x"));
    bomb.emplace_back("word/media/zeros.bin", std::string(80 << 20, '\0'));
    test::ZipEntries noBody = test::DocxEntries("");
    noBody[2].second = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "this is not a document"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"old binary format", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0')},
        {"no content types", test::MakeZip(noContentTypes)},
        {"main part not well-formed", test::MakeZip(badXml)},
        {"main part without body", test::MakeZip(noBody)},
        {"main part nested too deeply", test::MakeZip(tooDeep)},
        {"zip bomb", test::MakeZip(bomb)},
    };
    for (const auto& item : cases) {
        QFile file(folder.filePath(item.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(item.bytes.data(), static_cast<qint64>(item.bytes.size()));
        file.close();
        ExpectRefusedInChinese(file.fileName(), item.name);
    }
    ExpectRefusedInChinese(folder.filePath("does-not-exist.docx"), "missing");
}

// A document type declaration is never expanded, and a saved copy carries none: its entity
// declarations would otherwise pass to every copy. A reference to one stays the text it reads as.
TEST(PackageTest, DocumentTypeDeclarationsAreNotSaved)
{
    test::ZipEntries entries = test::DocxEntries(test::Para("&e;"));
    const std::string declaration = "<!DOCTYPE w:document [<!ENTITY e \"expanded\">]>";
    entries[2].second.insert(entries[2].second.find("<w:document"), declaration);
    QTemporaryDir folder;
    const auto document = model::Document::Open(test::WriteDocx(folder.path(), "doctype.docx", entries));
    EXPECT_EQ(document->Main().Text(0, 4), QStringLiteral("&e;\r"));
    const QString saved = folder.filePath("saved.docx");
    document->SaveAs(saved);
    const auto main = model::Document::Open(saved)->GetPackage().Bytes("word/document.xml");
    EXPECT_EQ(main.find("DOCTYPE"), std::string::npos) << main;
    EXPECT_EQ(main.find("ENTITY"), std::string::npos) << main;
    EXPECT_EQ(model::Document::Open(saved)->Main().Text(0, 4), QStringLiteral("&e;\r"));
}

TEST(PackageTest, RelationshipTargetsResolveAgainstTheSourceFolder)
{
    const struct {
        const char* source;
        const char* target;
        const char* part;
    } cases[] = {
        {"", "word/document.xml", "word/document.xml"},
        {"word/document.xml", "styles.xml", "word/styles.xml"},
        {"word/document.xml", "../customXml/item1.xml", "customXml/item1.xml"},
        {"word/document.xml", "/word/media/a.png", "word/media/a.png"},
        {"word/document.xml", "./media/../media/b.png", "word/media/b.png"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(Relationships::ResolveTarget(item.source, item.target), item.part) << item.target;
    EXPECT_EQ(Relationships::RelsPartName("word/document.xml"), "word/_rels/document.xml.rels");
    EXPECT_EQ(Relationships::RelsPartName(""), "_rels/.rels");
}

namespace {

// The compressed data of each entry of a zip, by name.
std::map<std::string, std::string> CompressedEntries(const std::string& zipBytes)
{
    std::map<std::string, std::string> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED);
        std::string bytes(stat.comp_size, '\0');
        zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        entries[stat.name] = bytes;
    }
    zip_discard(archive);
    return entries;
}

}  // namespace

// Entries nobody changed keep their compressed data as it was: saving does not compress
// pictures and fonts again. A changed entry is written anew.
TEST(PackageTest, UnchangedEntriesKeepTheirCompressedData)
{
    std::string font;
    for (int i = 0; i < 20000; ++i)
        font += static_cast<char>((i * 7919) % 251) + std::string(i % 5, 'a');
    // Written at the fastest level, which differs from what a new compression gives.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    std::vector<std::pair<std::string, std::string>> entries = test::DocxEntries(test::Para("x"));
    entries.emplace_back("word/fonts/font1.odttf", font);
    entries.emplace_back("word/media/other.bin", font);
    for (const auto& [name, bytes] : entries) {
        const zip_int64_t index =
            zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    ASSERT_EQ(zip_close(archive), 0);
    std::string original;
    zip_stat_t stat;
    zip_source_stat(target, &stat);
    original.resize(stat.size);
    zip_source_open(target);
    zip_source_read(target, original.data(), stat.size);
    zip_source_close(target);
    zip_source_free(target);

    Package package = Package::FromBytes(original);
    package.SetBytes("word/media/other.bin", font + "changed");
    const std::map<std::string, std::string> before = CompressedEntries(original);
    const std::map<std::string, std::string> after = CompressedEntries(package.ToBytes());
    EXPECT_EQ(after.at("word/fonts/font1.odttf"), before.at("word/fonts/font1.odttf"));
    EXPECT_NE(after.at("word/media/other.bin"), before.at("word/media/other.bin"));
    EXPECT_EQ(Package::FromBytes(package.ToBytes()).Bytes("word/fonts/font1.odttf"), font);

    // Written without compression, what is written anew is stored as it is; what was read
    // compressed stays so.
    const std::string stored = package.ToBytes(Package::Compression::Store);
    EXPECT_EQ(CompressedEntries(stored).at("word/media/other.bin"), font + "changed");
    EXPECT_EQ(CompressedEntries(stored).at("word/fonts/font1.odttf"), before.at("word/fonts/font1.odttf"));
    EXPECT_EQ(Package::FromBytes(stored).Bytes("word/media/other.bin"), font + "changed");
}

// A part whose data does not match its checksum (a stored picture, as the file that showed
// this had, or a deflated part) is kept as read; one that cannot be unpacked is left out.
// The document opens either way, says which parts and what saving does, and saves a sound
// file: before, every save failed on the stored picture, and a deflated one was passed on
// with its damage.
TEST(PackageTest, DamagedPartsAreToldAndSavingWritesWhatWasRead)
{
    const std::string picture = std::string("\x89PNG\r\n\x1a\n\0\0", 10) + std::string(64, 'p');
    test::ZipEntries entries = test::DocxEntries(test::Para("x"));
    entries.emplace_back("word/media/stored.png", picture);
    entries.emplace_back("word/media/deflated.png", picture);
    entries.emplace_back("word/media/lost.png", picture);
    std::string zip = test::MakeZip(entries, {"word/media/stored.png"});
    zip = test::DamageZipEntry(zip, "word/media/stored.png", test::ZipDamage::Checksum);
    zip = test::DamageZipEntry(zip, "word/media/deflated.png", test::ZipDamage::Checksum);
    zip = test::DamageZipEntry(zip, "word/media/lost.png", test::ZipDamage::Data);

    QTemporaryDir folder;
    QFile file(folder.filePath("damaged.docx"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(zip.data(), static_cast<qint64>(zip.size()));
    file.close();
    const auto document = model::Document::Open(file.fileName());
    const std::vector<std::string> notices = document->TakeNotices();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_NE(notices[0].find("word/media/stored.png"), std::string::npos);
    EXPECT_NE(notices[0].find("按读到的内容保留"), std::string::npos);
    EXPECT_NE(notices[1].find("word/media/deflated.png"), std::string::npos);
    EXPECT_NE(notices[2].find("word/media/lost.png"), std::string::npos);
    EXPECT_NE(notices[2].find("保存时也不写出它"), std::string::npos);
    EXPECT_TRUE(document->TakeNotices().empty());  // told once

    const QString saved = folder.filePath("saved.docx");
    document->SaveAs(saved);
    const auto again = model::Document::Open(saved);
    EXPECT_TRUE(again->TakeNotices().empty());
    Package& package = again->GetPackage();
    EXPECT_EQ(package.Bytes("word/media/stored.png"), picture);
    EXPECT_EQ(package.Bytes("word/media/deflated.png"), picture);
    EXPECT_FALSE(package.Has("word/media/lost.png"));

    // Compressed data declared longer than the file cannot be copied as it is: it is
    // written anew.
    const Package wrongSize = Package::FromBytes(
        test::DamageZipEntry(test::MakeZip(entries), "word/media/deflated.png", test::ZipDamage::Size));
    EXPECT_TRUE(wrongSize.DamagedParts().empty());
    EXPECT_EQ(Package::FromBytes(wrongSize.ToBytes()).Bytes("word/media/deflated.png"), picture);

    // A main part that cannot be unpacked leaves nothing to show: refused, naming the part.
    try {
        model::Document::FromPackage(
            Package::FromBytes(test::DamageZipEntry(test::MakeZip(entries), "word/document.xml", test::ZipDamage::Data)));
        ADD_FAILURE() << "a document without its main part opened";
    } catch (const EngineError& error) {
        EXPECT_NE(std::string(error.what()).find("word/document.xml 已损坏"), std::string::npos) << error.what();
    }
}

// Folder entries hold nothing: they are no parts, and saving writes none.
TEST(PackageTest, FolderEntriesAreLeftOut)
{
    test::ZipEntries entries = test::DocxEntries(test::Para("x"));
    entries.emplace(entries.begin() + 1, "word/", "");
    Package package = Package::FromBytes(test::MakeZip(entries));
    EXPECT_FALSE(package.Has("word/"));
    const std::vector<std::string> saved = Package::FromBytes(package.ToBytes()).Names();
    EXPECT_EQ(std::count(saved.begin(), saved.end(), "word/"), 0);
    EXPECT_EQ(saved.size(), entries.size() - 1);
}

// A strict document gives lengths with units; the readers see the usual whole numbers.
TEST(PackageTest, StrictMeasuresAreReadAsTwipsAndHalfPoints)
{
    const std::string part =
        "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:body><w:p><w:pPr>"
        "<w:spacing w:line=\"18pt\" w:before=\"0.5in\"/><w:ind w:firstLine=\"-21pt\" w:left=\"1cm\"/></w:pPr>"
        "<w:r><w:rPr><w:sz w:val=\"10.5pt\"/><w:position w:val=\"-3pt\"/></w:rPr><w:t>18pt</w:t></w:r></w:p>"
        "<w:sectPr><w:pgSz w:w=\"595.3pt\" w:h=\"841.9pt\"/><w:cols w:space=\"425\"/></w:sectPr></w:body></w:document>";
    pugi::xml_document document;
    ASSERT_TRUE(ParsePartXml(document, part));
    const pugi::xml_node body = document.child("w:document").child("w:body");
    const pugi::xml_node properties = body.child("w:p").child("w:pPr");
    const pugi::xml_node run = body.child("w:p").child("w:r");
    const std::pair<pugi::xml_attribute, const char*> cases[] = {
        {properties.child("w:spacing").attribute("w:line"), "360"},
        {properties.child("w:spacing").attribute("w:before"), "720"},
        {properties.child("w:ind").attribute("w:firstLine"), "-420"},
        {properties.child("w:ind").attribute("w:left"), "567"},
        {run.child("w:rPr").child("w:sz").attribute("w:val"), "21"},
        {run.child("w:rPr").child("w:position").attribute("w:val"), "-6"},
        {body.child("w:sectPr").child("w:pgSz").attribute("w:w"), "11906"},
        {body.child("w:sectPr").child("w:cols").attribute("w:space"), "425"},
    };
    for (const auto& [attribute, expected] : cases)
        EXPECT_STREQ(attribute.value(), expected) << attribute.name();
    EXPECT_STREQ(run.child("w:t").text().get(), "18pt") << "text is no measure";

    // The usual form's parts are left as they are, units or not.
    pugi::xml_document usual;
    ASSERT_TRUE(ParsePartXml(usual, "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                             "<w:p w:x=\"18pt\"/></w:document>"));
    EXPECT_STREQ(usual.child("w:document").child("w:p").attribute("w:x").value(), "18pt");
}
