// Document protection with the word processor's password hash, and ranges everyone may edit.

#include "support/DocxFixture.h"
#include "wordproc/automation/StructureObjects.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Protection.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;
namespace constants = praxel::wordproc::automation::constants;

namespace {

// Gives each test its own folder and opens documents from real files there. Tests drive documents
// through the automation objects and then look at the package's XML through the model, so both
// what a caller sees and what is stored can be checked.
class ProtectionTest : public ::testing::Test {
protected:
    // The counter gives each file a new name, so a test that opens several documents does not
    // write over one that is still open.
    AutomationValue Open(const test::ZipEntries& entries)
    {
        return automation::OpenDocument(
            test::WriteDocx(folder_.path(), "doc" + std::to_string(++counter_) + ".docx", entries));
    }
    AutomationValue Open(const std::string& body) { return Open(test::DocxEntries(body)); }
    // Returns a new document read from the saved file, so checks on it see what was written and
    // not what the first one holds in memory. Callers that go on testing assign the result back to
    // their variable.
    AutomationValue SaveAndReopen(const AutomationValue& document)
    {
        // Shares the counter with Open; a new path each time keeps saving from touching the file
        // the document came from.
        const QString path = folder_.filePath(QStringLiteral("saved%1.docx").arg(++counter_));
        document.CallWith("SaveAs", path);
        return automation::OpenDocument(path);
    }
    // The raw XML of the settings part, for searching with find; the tests use it once a document
    // has such a part.
    static std::string Settings(const AutomationValue& document)
    {
        return automation::ModelOf(document)->GetPackage().Bytes("word/settings.xml");
    }
    // A package whose settings part carries documentProtection with these attributes.
    static test::ZipEntries WithProtection(const std::string& attributes)
    {
        test::ZipEntries entries = test::DocxEntries(test::Para("text"));
        // The first entry must be the content types. If the closing tag were not found, insert
        // would throw at npos, so a changed fixture shows up here.
        entries[0].second.insert(entries[0].second.find("</Types>"),
                                 "<Override PartName=\"/word/settings.xml\" ContentType=\"application/vnd."
                                 "openxmlformats-officedocument.wordprocessingml.settings+xml\"/>");
        // A settings part is reached through the main part's relationships, so the override alone
        // would not be enough for it to be found.
        entries.emplace_back("word/_rels/document.xml.rels",
                             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                             "relationships/settings\" Target=\"settings.xml\"/></Relationships>");
        // The zoom before and the tab stop after are there to test order: a protection element
        // written anew has to land between them.
        entries.emplace_back("word/settings.xml",
                             "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                             "<w:zoom w:percent=\"100\"/><w:documentProtection " + attributes +
                                 "/><w:defaultTabStop w:val=\"420\"/></w:settings>");
        return entries;
    }

    // Deletes the folder and its files when the fixture goes, after each test.
    QTemporaryDir folder_;
    int counter_ = 0;
};

}  // namespace

TEST(ProtectionHash, MatchesTheWordProcessorsOwnHashes)
{
    // The legacy verifier of the file format's standard example, and one with a leading zero.
    EXPECT_EQ(model::LegacyPasswordKey(QStringLiteral("Example")), 0x64CEED7Eu);
    // The key is compared as a number, so the leading zeros of 0x0005CB00 must not shift its other
    // bytes.
    EXPECT_EQ(model::LegacyPasswordKey(QStringLiteral("34579")), 0x0005CB00u);
    // An empty password gives zero and not the key of some starting value.
    EXPECT_EQ(model::LegacyPasswordKey(QString()), 0u);
    // The hash a document saved by the word processor carries for the password "Example".
    const QByteArray salt = QByteArray::fromBase64("2Z+i7o/0EZyUNakVeWzU/w==");
    // The password, salt, count of 100000 and expected hash come back as attributes in the last
    // case of the table of protections below, where "Example" has to unprotect the document.
    EXPECT_EQ(model::ProtectionHash(QStringLiteral("Example"), salt, 100000, QCryptographicHash::Sha1).toBase64(),
              QByteArray("MUHbcmpC9AnlLsd9v3lW0j30y6E="));
}

TEST_F(ProtectionTest, ProtectWithPasswordStoresOnlyItsHashAndUnprotectsOnlyWithIt)
{
    // A document without a settings part gets one.
    AutomationValue document = Open(test::Para("text"));
    // -1 means no protection. The other types seen here are 0 tracked changes, 1 comments, 2 forms
    // and 3 read-only.
    EXPECT_EQ(document.Get("ProtectionType").ToInt(), -1);
    // The password mixes Chinese and Latin letters, so the path from text to hash is tried beyond
    // ASCII.
    document.CallWith("Protect", 3, false, QStringLiteral("秘密pass"));
    EXPECT_EQ(document.Get("ProtectionType").ToInt(), 3);
    // A protected document must be unprotected before it can be protected again, even with another
    // type and no password; otherwise anyone could replace the password with an empty one.
    EXPECT_THROW(document.CallWith("Protect", 2, false, QString()), AutomationError);

    // From here on the document is the reopened one, so unprotecting works from the stored hash
    // and salt alone.
    document = SaveAndReopen(document);
    const std::string settings = Settings(document);
    EXPECT_NE(settings.find("w:edit=\"readOnly\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("w:cryptAlgorithmSid=\"4\""), std::string::npos) << settings;
    // The file must not hold the password in plain text.
    EXPECT_EQ(settings.find("秘密pass"), std::string::npos) << settings;
    EXPECT_EQ(document.Get("ProtectionType").ToInt(), 3);

    // A wrong or missing password raises and leaves the protection.
    EXPECT_THROW(document.CallWith("Unprotect", QStringLiteral("wrong")), AutomationError);
    EXPECT_THROW(document.Call("Unprotect"), AutomationError);
    EXPECT_EQ(document.Get("ProtectionType").ToInt(), 3);
    document.CallWith("Unprotect", QStringLiteral("秘密pass"));
    EXPECT_EQ(document.Get("ProtectionType").ToInt(), -1);
    // Without protection no password is asked for, and the call returns without raising.
    document.Call("Unprotect");  // nothing to remove

    // Two protections with one password carry different salts.
    document.CallWith("Protect", 2, false, QStringLiteral("p"));
    const std::string first = Settings(document);
    document.CallWith("Unprotect", QStringLiteral("p"));
    document.CallWith("Protect", 2, false, QStringLiteral("p"));
    // Type and password are the same both times, so a difference in the settings can only come
    // from a new salt and the hash made with it.
    EXPECT_NE(Settings(document), first);
}

TEST_F(ProtectionTest, TypesAndTheProtectionsOfOtherWriters)
{
    // A fixed salt, used both for computing the hash and in the attributes, so the two belong
    // together. The count of 1000 must likewise match w:spinCount below.
    const QByteArray salt = QByteArray::fromBase64("AAECAwQFBgcICQoLDA0ODw==");
    // Computed with the model's own function, so this case tries how the newer attributes, the
    // base64 and the spin count are read. The expected hash of the case after it is a fixed text.
    const std::string sha512 =
        model::ProtectionHash(QStringLiteral("abc"), salt, 1000, QCryptographicHash::Sha512).toBase64().toStdString();
    // "1", "true" and "on" all switch the protection on. With "0" the type is -1 whatever w:edit
    // says, so a leftover edit kind does not protect the document.
    const struct {
        std::string attributes;
        int type;
        const char* password;  // that unprotects; null: any
    } cases[] = {
        {"w:edit=\"trackedChanges\" w:enforcement=\"1\"", 0, nullptr},
        {"w:edit=\"comments\" w:enforcement=\"true\"", 1, nullptr},
        {"w:edit=\"forms\" w:enforcement=\"on\"", 2, nullptr},
        {"w:edit=\"readOnly\" w:enforcement=\"0\"", -1, nullptr},  // as other writers leave it off
        {"w:enforcement=\"0\"", -1, nullptr},
        // The newer attributes of later word processor versions, with SHA-512.
        {"w:edit=\"readOnly\" w:enforcement=\"1\" w:algorithmName=\"SHA-512\" w:hashValue=\"" + sha512 +
             "\" w:saltValue=\"" + salt.toBase64().toStdString() + "\" w:spinCount=\"1000\"",
         3, "abc"},
        {"w:edit=\"readOnly\" w:enforcement=\"1\" w:cryptProviderType=\"rsaFull\" w:cryptAlgorithmClass=\"hash\" "
         "w:cryptAlgorithmType=\"typeAny\" w:cryptAlgorithmSid=\"4\" w:cryptSpinCount=\"100000\" "
         "w:hash=\"MUHbcmpC9AnlLsd9v3lW0j30y6E=\" w:salt=\"2Z+i7o/0EZyUNakVeWzU/w==\"",
         3, "Example"},
    };
    for (const auto& item : cases) {
        const AutomationValue document = Open(WithProtection(item.attributes));
        EXPECT_EQ(document.Get("ProtectionType").ToInt(), item.type) << item.attributes;
        if (item.password) {
            // "ab" is the beginning of the right password and must still be refused.
            EXPECT_THROW(document.CallWith("Unprotect", QStringLiteral("ab")), AutomationError) << item.attributes;
            document.CallWith("Unprotect", QString::fromUtf8(item.password));
        } else {
            // Without a stored hash there is nothing to compare with, so a password that was never
            // set does no harm; the same goes for the cases that are not protected at all.
            document.CallWith("Unprotect", QStringLiteral("anything"));
        }
        EXPECT_EQ(document.Get("ProtectionType").ToInt(), -1) << item.attributes;
        // Protecting again replaces what was there, in the place the schema gives it.
        document.CallWith("Protect", 1, false, QString());
        const std::string settings = Settings(document);
        // A missing element would give npos, the largest value, and pass this comparison; the next
        // one then fails, so together they also show that the element is there.
        EXPECT_LT(settings.find("w:zoom"), settings.find("w:documentProtection")) << settings;
        EXPECT_LT(settings.find("w:documentProtection"), settings.find("w:defaultTabStop")) << settings;
        // Finding it from both ends at one place means the old element was replaced and not joined
        // by a second.
        EXPECT_EQ(settings.find("w:documentProtection"), settings.rfind("w:documentProtection")) << settings;
    }
    // A spin count no writer uses is refused at once, not hashed for minutes.
    const AutomationValue endless = Open(WithProtection(
        "w:edit=\"forms\" w:enforcement=\"1\" w:cryptAlgorithmSid=\"4\" w:cryptSpinCount=\"2000000000\" "
        "w:hash=\"MUHbcmpC9AnlLsd9v3lW0j30y6E=\" w:salt=\"2Z+i7o/0EZyUNakVeWzU/w==\""));
    // This is the password that matches the hash at 100000 rounds, so what is refused is the
    // count. Raising keeps the document protected, as the next line checks.
    EXPECT_THROW(endless.CallWith("Unprotect", QStringLiteral("Example")), AutomationError);
    EXPECT_EQ(endless.Get("ProtectionType").ToInt(), 2);

    const AutomationValue document = Open(test::Para("text"));
    document.CallWith("Protect", -1, false, QString());  // no protection: nothing happens
    EXPECT_EQ(document.Get("ProtectionType").ToInt(), -1);
    // The types run from 0 to 3; a number beyond them raises instead of being stored as an unknown
    // kind.
    EXPECT_THROW(document.CallWith("Protect", 4, false, QString()), AutomationError);
}

TEST_F(ProtectionTest, EditableRangesForEveryone)
{
    // The text is "first part\rsecond part\r": the first paragraph takes 0 to 10 with its mark at
    // 10, and the second starts at 11.
    AutomationValue document = Open(test::Para("first part") + test::Para("second part"));
    // 6 to 14 covers "part", the paragraph mark and "sec", so this range starts in one paragraph
    // and ends in the next. 18 to 22 is the second "part".
    document.CallWith("Range", 6, 14).Get("Editors").CallWith("Add", constants::kEditorEveryone);
    document.CallWith("Range", 18, 22).Get("Editors").CallWith("Add", constants::kEditorEveryone);
    // Editors are accepted only as the constant for everyone; a name raises.
    EXPECT_THROW(document.CallWith("Range", 0, 2).Get("Editors").CallWith("Add", QStringLiteral("someone")), AutomationError);
    document.CallWith("Protect", 3, false, QString());
    // The marks of a range take no position in the text, so offsets computed before adding one
    // still hold.
    EXPECT_EQ(document.Get("Content").Get("Text").ToText(), QStringLiteral("first part\rsecond part\r"));

    document = SaveAndReopen(document);
    const std::string xml = automation::ModelOf(document)->GetPackage().Bytes("word/document.xml");
    EXPECT_NE(xml.find("w:edGrp=\"everyone\""), std::string::npos) << xml;
    const AutomationValue selection = document.Get("Application").Get("Selection");
    // An editor is counted when the whole selection lies in one range, ends included: 14 to 14
    // sits on the end of 6 to 14 and counts, while 5 to 8 starts one position before it and does
    // not.
    const struct {
        int start, end, count;
    } cases[] = {{8, 8, 1}, {6, 14, 1}, {14, 14, 1}, {5, 8, 0}, {2, 2, 0}, {20, 21, 1}};
    for (const auto& item : cases) {
        selection.Put("End", AutomationValue(item.end));
        selection.Put("Start", AutomationValue(item.start));
        EXPECT_EQ(selection.Get("Editors").Get("Count").ToInt(), item.count) << item.start << "-" << item.end;
    }
    // Deleting the editor at the selection removes that range only; its text stays.
    selection.Put("Start", AutomationValue(8));
    selection.Put("End", AutomationValue(8));
    // Items count from 1. The deletion goes through although the document is protected.
    selection.Get("Editors").CallWith("Item", 1).Call("Delete");
    EXPECT_EQ(selection.Get("Editors").Get("Count").ToInt(), 0);
    EXPECT_EQ(document.CallWith("Range", 20, 20).Get("Editors").Get("Count").ToInt(), 1);
    // The collection is empty now, so even item 1 raises instead of returning an empty object.
    EXPECT_THROW(selection.Get("Editors").CallWith("Item", 1), AutomationError);

    document.CallWith("DeleteAllEditableRanges", constants::kEditorEveryone);
    EXPECT_EQ(document.CallWith("Range", 20, 20).Get("Editors").Get("Count").ToInt(), 0);
    EXPECT_EQ(document.Get("Content").Get("Text").ToText(), QStringLiteral("first part\rsecond part\r"));
    // Removing the ranges leaves the protection on, so afterwards nothing is open to editing.
    EXPECT_EQ(document.Get("ProtectionType").ToInt(), 3);
    const std::string after = automation::ModelOf(SaveAndReopen(document))->GetPackage().Bytes("word/document.xml");
    // The short search text covers both the start and the end marks, so a mark left without its
    // partner would be found too.
    EXPECT_EQ(after.find("perm"), std::string::npos) << after;
}

TEST_F(ProtectionTest, EditableRangesMarkedBetweenBlocksAsOtherWritersPutThem)
{
    // The marks stand directly in the body, before the table and after the paragraph, and not
    // inside a paragraph as a range within text would have them. The range therefore spans two
    // blocks.
    const AutomationValue document =
        Open("<w:permStart w:id=\"3\" w:edGrp=\"everyone\"/>" + test::Table({{"in table"}}) + test::Para("after") +
             "<w:permEnd w:id=\"3\"/>");
    // Position 2 is inside the cell's text, so the range reaches into the table.
    EXPECT_EQ(document.CallWith("Range", 2, 2).Get("Editors").Get("Count").ToInt(), 1);
    // "in table" takes 8 positions, the cell mark and the row mark one each, so "after" starts at
    // 10 and 12 to 14 lies within it.
    EXPECT_EQ(document.CallWith("Range", 12, 14).Get("Editors").Get("Count").ToInt(), 1);
    document.CallWith("DeleteAllEditableRanges", constants::kEditorEveryone);
    const std::string xml = automation::ModelOf(SaveAndReopen(document))->GetPackage().Bytes("word/document.xml");
    EXPECT_EQ(xml.find("perm"), std::string::npos) << xml;
}

// The object model refuses what the protection keeps, as the editing view does: under
// read-only protection only the ranges everyone may edit change, under forms protection
// only form fields' results, under tracked-changes protection nothing (the engine records
// no changes); unprotected, everything changes again.
TEST_F(ProtectionTest, AutomationEditsKeepToWhatTheProtectionLeavesOpen)
{
    // "first part\rsecond part\r": everyone may edit "part" (6 to 10).
    const auto readOnly = [this] {
        // Each call opens a new document, so the edit of one case cannot affect the next. The
        // editor is added before protecting.
        AutomationValue document = Open(test::Para("first part") + test::Para("second part"));
        document.CallWith("Range", 6, 10).Get("Editors").CallWith("Add", constants::kEditorEveryone);
        document.CallWith("Protect", 3, false, QString());
        return document;
    };
    using Edit = std::function<void(const AutomationValue& document)>;
    // These helpers return the edit without running it. The captures are copies because the edit
    // runs later, when the helper's parameters are gone; captured by reference they would dangle.
    const auto text = [](int start, int end) {
        return Edit([=](const AutomationValue& document) { document.CallWith("Range", start, end).Put("Text", QStringLiteral("新")); });
    };
    const auto bold = [](int start, int end) {
        return Edit([=](const AutomationValue& document) { document.CallWith("Range", start, end).Get("Font").Put("Bold", true); });
    };
    // Copies only the pointer of the member's name, which is fine for the string literals passed
    // below.
    const auto call = [](int start, int end, const char* member) {
        return Edit([=](const AutomationValue& document) { document.CallWith("Range", start, end).Call(member); });
    };
    const auto heading = [](int start, int end) {
        return Edit([=](const AutomationValue& document) { document.CallWith("Range", start, end).Put("Style", -2); });
    };
    // Positions refer to "first part\rsecond part\r" with 6 to 10 open. An edit that is only
    // partly inside, such as 4 to 7, is refused as a whole and not trimmed to the open part. At 10
    // to 10 the deletion would take the paragraph mark that follows, which is outside.
    const struct {
        const char* what;
        Edit edit;
        bool allowed;
    } cases[] = {
        {"text inside the range", text(6, 10), true},
        {"insertion inside the range", text(8, 8), true},
        {"bold inside the range", bold(6, 8), true},
        {"deleting inside the range", call(7, 9, "Delete"), true},
        {"text across the range's start", text(4, 7), false},
        {"text outside", text(0, 5), false},
        {"bold outside", bold(0, 2), false},
        {"deleting outside", call(11, 17, "Delete"), false},
        {"deleting the mark after the range's end", call(10, 10, "Delete"), false},
        {"a paragraph after the range", call(0, 12, "InsertParagraphAfter"), false},
        {"formatting cleared outside", call(0, 3, "ClearFormatting"), false},
        {"a style outside", heading(12, 12), false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const AutomationValue document = readOnly();
        const QString before = document.Get("Content").Get("Text").ToText();
        // The XML is kept next to the text because bold, a style or cleared formatting would
        // change without a trace in the text.
        const std::string xml = automation::ModelOf(document)->GetPackage().Bytes("word/document.xml");
        if (item.allowed) {
            EXPECT_NO_THROW(item.edit(document));
            continue;
        }
        EXPECT_THROW(item.edit(document), AutomationError);
        // A refused edit must be checked before anything is touched: raising after half of the
        // work would show in one of these comparisons.
        EXPECT_EQ(document.Get("Content").Get("Text").ToText(), before);
        EXPECT_EQ(automation::ModelOf(document)->GetPackage().Bytes("word/document.xml"), xml) << "nothing changed";
        // The caller that unprotects first makes the change.
        document.Call("Unprotect");
        // The same edit on the same document now succeeds, which shows that the protection was the
        // reason for the refusal and not a wrong range or argument.
        EXPECT_NO_THROW(item.edit(document));
    }

    // Tracked-changes protection leaves nothing open; forms protection the fields' results.
    const std::string field = "<w:p><w:r><w:t>name: </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData>"
                              "<w:textInput/></w:ffData></w:fldChar></w:r><w:r><w:instrText> FORMTEXT </w:instrText>"
                              "</w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>Zhang</w:t></w:r>"
                              "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
    const AutomationValue tracked = Open(field);
    tracked.CallWith("Protect", 0, false, QString());
    // Even a single character is refused, since no part of the text is left open under this type.
    EXPECT_THROW(text(0, 1)(tracked), AutomationError);
    const AutomationValue forms = Open(field);
    forms.CallWith("Protect", 2, false, QString());
    const QString content = forms.Get("Content").Get("Text").ToText();
    // The place of the result is searched for and not counted by hand, so the test does not depend
    // on how many positions the field's code takes.
    const int result = static_cast<int>(content.indexOf(QStringLiteral("Zhang")));
    // Stops here when the result is missing; otherwise the edits below would run with a start of
    // -1.
    ASSERT_GE(result, 0) << content.toStdString();
    // The result has five letters, so this replaces exactly it; the following line tries the label
    // outside the field.
    EXPECT_NO_THROW(text(result, result + 5)(forms));
    EXPECT_THROW(text(0, 4)(forms), AutomationError);
}
