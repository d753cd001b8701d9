// The relationships and content types of a package, namespace prefixes and the small
// readings of names and numbers that every layer uses.

#include "support/DocxFixture.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Styles.h"
#include "wordproc/package/Package.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Prefixes.h"
#include "wordproc/xml/Text.h"

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// Part names carry no leading slash here, while the content types write the same part as
// "/word/document.xml".
constexpr const char* kMain = "word/document.xml";

// A document whose main part's relationships skip ids and whose content types name the
// main part in capitals.
Package PackageWithGaps()
{
    // The body is one empty paragraph: the tests that start from this package look at its parts,
    // not at its text.
    test::ZipEntries entries = test::DocxEntries("<w:p/>");
    // The ids jump from rId2 to rId7, so a free number found by counting entries (3) differs from
    // one found after the highest (8). The second entry is external: its target is an address, not
    // a part.
    entries.emplace_back("word/_rels/document.xml.rels",
                         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"") +
                             xml::kPackageRelationshipsNs + "\"><Relationship Id=\"rId2\" Type=\"" + reltype::kTheme +
                             "\" Target=\"theme/theme1.xml\"/><Relationship Id=\"rId7\" Type=\"urn:link\" "
                             "Target=\"http://example.com/\" TargetMode=\"External\"/></Relationships>");
    // The first entry has to be the content types part. The reference is taken after emplace_back,
    // because adding an entry may move the others and leave an earlier reference dangling.
    std::string& types = entries.front().second;
    const std::string main = "PartName=\"/word/document.xml\"";
    // If the fixture ever writes the part name differently, find gives npos and replace throws
    // std::out_of_range, so the setup fails here instead of quietly testing the usual spelling.
    types.replace(types.find(main), main.size(), "PartName=\"/WORD/Document.xml\"");
    return Package::FromBytes(test::MakeZip(entries));
}

}  // namespace

TEST(PartApi, TargetsAreWrittenRelativeToTheSourceFolderAndResolveBack)
{
    // Targets count from the folder of the source part, not from the part itself. From
    // word/glossary/document.xml the folder is word/glossary, so word/media/a.png takes one step
    // up, to word, and then media/a.png: "../media/a.png". An empty source stands for the package
    // itself, whose targets start at the root.
    const struct {
        const char* from;
        const char* to;
        const char* target;
    } cases[] = {
        {"word/document.xml", "word/styles.xml", "styles.xml"},
        {"word/document.xml", "word/media/a.png", "media/a.png"},
        {"word/document.xml", "customXml/item1.xml", "../customXml/item1.xml"},
        {"word/glossary/document.xml", "word/media/a.png", "../media/a.png"},
        {"", "word/document.xml", "word/document.xml"},
    };
    // Both directions run on the same row, so a target that is written must also be read back to
    // the part it came from.
    for (const auto& item : cases) {
        EXPECT_EQ(Relationships::TargetFor(item.from, item.to), item.target) << item.to;
        EXPECT_EQ(Relationships::ResolveTarget(item.from, item.target), item.to) << item.to;
    }
}

// The package starts with rId2 and rId7, and the same Relationships object is asked before and
// after adding, so its answers have to keep up with its own changes.
TEST(PartApi, NewIdsFollowTheHighestAndLookupsSeeWhatWasAdded)
{
    Package package = PackageWithGaps();
    Relationships relationships(package, kMain);
    // Highest number plus one: 7 + 1 = 8. Filling the gap with rId3 would fail here.
    EXPECT_EQ(relationships.NextNumber(), 8);
    // One call stores the part, its relationship and its content type, and returns the new id; the
    // checks below look at each of the three.
    const std::string id = relationships.AddPart(reltype::kSettings, "word/settings.xml",
                                                 xml::EmptyWordPart("settings"), contenttype::kSettings);
    EXPECT_EQ(id, "rId8");
    EXPECT_EQ(relationships.PartOf(id), "word/settings.xml");
    EXPECT_EQ(relationships.TargetPartOfType(reltype::kSettings), "word/settings.xml");
    // This ContentTypes is made after the call and reads the package itself, so the type must
    // already be written there and not merely be held by the relationships object.
    EXPECT_EQ(ContentTypes(package).Of("word/settings.xml"), contenttype::kSettings);

    // An external relationship reaches no part; an unknown id reaches nothing.
    ASSERT_TRUE(relationships.FindById("rId7"));
    // The ASSERT before this line stops the test when the id is missing; without it the arrow
    // would dereference an empty result.
    EXPECT_TRUE(relationships.FindById("rId7")->external);
    EXPECT_FALSE(relationships.PartOf("rId7"));
    EXPECT_FALSE(relationships.PartOf("rId99"));

    // A fresh reader of the saved package sees the same.
    Package reread = Package::FromBytes(package.ToBytes());
    // The id has to survive writing and reading the zip, because the document's XML refers to
    // parts by it.
    EXPECT_EQ(Relationships(reread, kMain).PartOf(id), "word/settings.xml");
}

// The content types name the main part "/WORD/Document.xml", while the tests ask with other
// spellings; both must mean one part.
TEST(PartApi, ContentTypesCompareNamesWithoutCase)
{
    Package package = PackageWithGaps();
    ContentTypes types(package);
    EXPECT_EQ(types.Of(kMain), "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    // No override is set up for the relationships part, so its type comes from the default for its
    // extension, asked for here in capitals. The "none" turns a missing default into a mismatch
    // instead of an access to an empty optional.
    EXPECT_EQ(types.Of("word/_rels/document.xml.rels"), types.DefaultOf("RELS").value_or("none"));
    // The existing override is spelled in capitals, so finding it without regard to case is what
    // makes this a change and not a second entry for the same part.
    types.SetOverride(kMain, "text/x-test");
    EXPECT_EQ(ContentTypes(package).Of("word/DOCUMENT.xml"), "text/x-test");
    // One override per part: the one there was changed, none added.
    const std::string text = package.Bytes(Package::kContentTypesName);
    // find and rfind agree when the text occurs no more than once. That the override is there at
    // all is shown by the lookup before.
    EXPECT_EQ(text.find("/WORD/Document.xml"), text.rfind("/WORD/Document.xml"));
    EXPECT_EQ(text.find("text/x-test"), text.rfind("text/x-test"));
    // The extension comes back in lower case and without its dot, ready to compare with the
    // defaults.
    EXPECT_EQ(ContentTypes::Extension("word/media/A.PNG"), "png");
    // Only a dot in the last segment counts: the one in the folder "word.d" does not make "d/part"
    // an extension.
    EXPECT_EQ(ContentTypes::Extension("word.d/part"), "");
}

// Two headers share one picture. Removing the first header must take along what belongs to it
// alone and leave the picture; the picture goes when the second header lets go of it.
TEST(PartApi, UnrelatingRemovesAPartOnlyWhenNothingElseReachesIt)
{
    Package package = PackageWithGaps();
    Relationships main(package, kMain);
    const std::string first = main.AddPart(reltype::kHeader, "word/header1.xml", xml::EmptyWordPart("hdr"),
                                           contenttype::kHeader);
    // The target is relative to the header's folder, so it reaches word/media/image1.png. The
    // object is a temporary, gone at the end of the statement, so the relationship has to be in
    // the package by then.
    Relationships(package, "word/header1.xml").Add("urn:picture", "media/image1.png");
    package.SetBytes("word/media/image1.png", "png");
    // A second header shows the same picture.
    main.AddPart(reltype::kHeader, "word/header2.xml", xml::EmptyWordPart("hdr"), contenttype::kHeader);
    Relationships(package, "word/header2.xml").Add("urn:picture", "media/image1.png");

    // Unrelate takes the name of the part, not the relationship's id, and returns true here, where
    // the part is removed.
    EXPECT_TRUE(main.Unrelate("word/header1.xml"));
    // The object that removed the relationship no longer finds its id either.
    EXPECT_FALSE(main.FindById(first));
    EXPECT_FALSE(package.Has("word/header1.xml"));
    // The header's own relationships must go with it. Left behind, they would still point at the
    // picture and belong to no part.
    EXPECT_FALSE(package.Has("word/_rels/header1.xml.rels"));
    // The override goes too, so the content types name no part that is absent from the package.
    EXPECT_EQ(package.Bytes(Package::kContentTypesName).find("/word/header1.xml"), std::string::npos);

    // The picture is still reached from the second header: unrelating it from the first
    // header's (gone) relationships keeps it.
    EXPECT_FALSE(Relationships(package, "word/header1.xml").Unrelate("word/media/image1.png"));
    EXPECT_TRUE(package.Has("word/media/image1.png"));
    // This was the last relationship to the picture, so now its bytes are removed as well.
    EXPECT_TRUE(Relationships(package, "word/header2.xml").Unrelate("word/media/image1.png"));
    EXPECT_FALSE(package.Has("word/media/image1.png"));
}

// Questions about styles must leave the package as it is, so that merely looking does not change a
// document; the part is made by the first call that needs a style to exist.
TEST(PartApi, LookingUpStylesCreatesNoStylesPart)
{
    auto document = model::Document::FromPackage(Package::FromBytes(test::MakeZip(test::DocxEntries("<w:p/>"))));
    model::Styles& styles = document->GetStyles();
    // Without a styles part the lookups answer with nothing instead of failing or creating one.
    EXPECT_FALSE(styles.IdOfName(QStringLiteral("heading 1")));
    EXPECT_FALSE(styles.HasId("Normal"));
    EXPECT_FALSE(styles.DefaultParagraphStyle());
    // Names are still given without a part to learn a prefix from: the usual "w" is used.
    EXPECT_EQ(styles.Names().Name("p"), "w:p");
    // Both are checked, since a relationship without its part, or a part without its relationship,
    // would be a half-made styles part.
    EXPECT_FALSE(Relationships(document->GetPackage(), kMain).TargetPartOfType(reltype::kStyles));
    EXPECT_FALSE(document->GetPackage().Has("word/styles.xml"));

    // Ensuring a style makes the part and its relationship first, then returns the id under which
    // the style is stored. Use that id later instead of assuming one.
    const std::string id = styles.EnsureBuiltin(model::builtin_style::kHeading1);
    EXPECT_EQ(Relationships(document->GetPackage(), kMain).TargetPartOfType(reltype::kStyles), "word/styles.xml");
    EXPECT_TRUE(styles.HasId(id));
    // With the part in place this returns its name; it is the same one the relationship gave
    // above.
    EXPECT_EQ(styles.EnsurePart(), "word/styles.xml");
}

// The root declares "x" and "r", the latter for another namespace than the one usually meant by
// it, and "y" is declared deeper down, so reading a prefix, adding one and renaming each meet a
// case where the usual name does not fit.
TEST(PartApi, PrefixesAreLearnedDeclaredAndRenamed)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<x:root xmlns:x=\"urn:x\" xmlns:r=\"urn:other\">"
                                     "<x:a x:val=\"1\" plain=\"2\"><y:b xmlns:y=\"urn:y\"/></x:a></x:root>"));
    pugi::xml_node root = document.document_element();
    EXPECT_EQ(xml::PrefixOf(root, "urn:x"), "x");
    EXPECT_FALSE(xml::PrefixOf(root, "urn:y"));  // declared below the root only
    // The first namespace in the list is not declared, so the search goes on to the second.
    EXPECT_EQ(xml::PrefixOfAny(root, {"urn:none", "urn:other"}), "r");

    // "r" is taken by another namespace: the relationships one gets "rr", once.
    EXPECT_EQ(xml::EnsurePrefix(root, xml::kRelationshipsNs, "r"), "rr");
    // The second call finds the declaration of the first and returns it; otherwise each call would
    // add another prefix for one namespace.
    EXPECT_EQ(xml::EnsurePrefix(root, xml::kRelationshipsNs, "r"), "rr");
    // The map goes from prefix to namespace, the other way round from PrefixOf.
    EXPECT_EQ(xml::Declarations(root).at("rr"), xml::kRelationshipsNs);

    // Only names from this element down change. Mapping "y" to an empty string drops the prefix
    // and its colon, so y:b becomes b.
    xml::RenamePrefixes(root.first_child(), {{"x", "w"}, {"y", ""}});
    pugi::xml_node a = root.first_child();
    EXPECT_STREQ(a.name(), "w:a");
    // Attribute names are renamed along with element names, while one without a prefix stays as it
    // is.
    EXPECT_TRUE(a.attribute("w:val"));
    EXPECT_TRUE(a.attribute("plain"));
    EXPECT_STREQ(a.first_child().name(), "b");
    EXPECT_TRUE(a.first_child().attribute("xmlns:y"));  // declarations stay as written
    EXPECT_STREQ(root.name(), "x:root");                 // outside the renamed subtree
}

// Attribute values come from many writers, so reading is lenient about what surrounds a number and
// falls back when there is none or it does not fit.
TEST(PartApi, NumbersAndNamesReadAsPartsWriteThem)
{
    // Leading blanks and a plus sign are accepted and text after the digits is ignored, so "12pt"
    // gives 12. The fallback is returned for empty text, for text without a number, and for
    // 99999999999, which exceeds the int maximum of 2147483647 and must not be cut down to some
    // other number. In base 16 "1A2B" is 6699.
    const struct {
        const char* text;
        int fallback;
        int base;
        int expected;
    } cases[] = {
        {"42", 0, 10, 42},   {" +7", 0, 10, 7},      {"-3", 0, 10, -3},     {"12pt", 0, 10, 12},
        {"", -1, 10, -1},    {"auto", -1, 10, -1},   {"99999999999", -1, 10, -1},
        {"1A2B", 0, 16, 0x1A2B},
    };
    for (const auto& item : cases)
        EXPECT_EQ(xml::Number(item.text, item.fallback, item.base), item.expected) << item.text;
    // The same digits fit the wider type, so here the value itself comes back and not the
    // fallback.
    EXPECT_EQ(xml::Number<long long>("99999999999"), 99999999999LL);

    EXPECT_EQ(xml::LocalName("w:p"), "p");
    EXPECT_EQ(xml::LocalName("p"), "p");
    EXPECT_EQ(xml::Lower("Word/Media/A.PNG"), "word/media/a.png");
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<a:r xmlns:a=\"urn:a\" a:embed=\"rId1\"><!--c--><a:blip/></a:r>"));
    // Looking up by local name ignores the prefix, so the lookup works whatever prefix a writer
    // chose for the namespace.
    EXPECT_STREQ(xml::AttributeByLocal(document.document_element(), "embed").value(), "rId1");
    EXPECT_STREQ(xml::ChildByLocal(document.document_element(), "blip").name(), "a:blip");
}
