// Protection, tables of contents, breaks, headers and footers through the command layer.

#include "support/Wordtest.h"

using namespace praxel;
namespace protection = praxel::word::protection;

namespace {

class OleWordProtectionTest : public test::WordTest {
protected:
    void Protect(int32_t type, const QString& password = {})
    {
        Document().CallWith(QStringLiteral("Protect"), type, false, password);
    }
    int32_t Type() const { return Document().Get(QStringLiteral("ProtectionType")).ToInt(); }
    int32_t Count(const char* collection) const
    {
        return Document().Get(QString::fromLatin1(collection)).Get(QStringLiteral("Count")).ToInt();
    }
};

TEST_F(OleWordProtectionTest, UnprotectLiftsTheTypeAskedForOrAny)
{
    Show(test::Para("正文"));
    Protect(protection::kReadOnly);
    command_.UnprotectDocument(*container_, protection::kForms, QString());
    EXPECT_EQ(command_.GetProtectionType(*container_), protection::kReadOnly);
    EXPECT_FALSE(command_.IsFormProtected(*container_));
    command_.UnprotectDocument(*container_, protection::kAny, QString());
    EXPECT_EQ(command_.GetProtectionType(*container_), protection::kNone);

    // Running but not shown: the protection reads as none.
    Protect(protection::kForms);
    container_->Close();
    EXPECT_EQ(command_.GetProtectionType(*container_), protection::kNone);
}

// A document protected with a password is protected anew with that password, where the
// protection would otherwise have to be lifted without one and fail.
TEST_F(OleWordProtectionTest, ReprotectingWithTheKnownPassword)
{
    Show(test::Para("正文"));
    command_.ProtectDocument(*container_, protection::kReadOnly, QStringLiteral("口令"));
    command_.ProtectDocument(*container_, protection::kForms, QStringLiteral("口令"));
    EXPECT_TRUE(command_.IsFormProtected(*container_));

    EXPECT_THROW(command_.ProtectDocument(*container_, protection::kReadOnly, QStringLiteral("别的")), AutomationError);
    EXPECT_EQ(Type(), protection::kForms);
}

TEST_F(OleWordProtectionTest, ClearDocumentEndsProtectedForFormsOnlyWhenItWasProtected)
{
    Show(test::Para("一") + test::Para("二"));
    command_.ClearDocument(*container_);
    EXPECT_EQ(Text(), QStringLiteral("\r"));
    EXPECT_EQ(Type(), protection::kNone);

    command_.InsertDocumentFile(*container_, Write(test::Para("三")));
    Protect(protection::kReadOnly);
    command_.ClearDocument(*container_);
    EXPECT_EQ(Text(), QStringLiteral("\r"));
    EXPECT_EQ(Type(), protection::kForms);
}

// Protection that cannot be read (the settings part is damaged) is not taken for one: the
// document is emptied and its protection left alone, where ending it protected for forms
// would fail on the same unreadable part.
TEST_F(OleWordProtectionTest, ClearDocumentLeavesAProtectionThatCannotBeReadAlone)
{
    test::ZipEntries entries = test::DocxEntries(test::Para("一"), "<w:style w:type=\"paragraph\" w:styleId=\"a\"/>");
    for (auto& [name, bytes] : entries)
        if (name == "word/_rels/document.xml.rels")
            bytes.insert(bytes.rfind("</Relationships>"),
                         "<Relationship Id=\"rIdSettings\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                         "2006/relationships/settings\" Target=\"settings.xml\"/>");
    entries.emplace_back("word/settings.xml", "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                                              "2006/main\"><w:documentProtection w:edit=");
    ShowFile(test::WriteDocx(folder_.path(), "damaged.docx", entries));
    ASSERT_THROW(Document().Get(QStringLiteral("ProtectionType")), AutomationError);

    EXPECT_NO_THROW(command_.ClearDocument(*container_));
    EXPECT_EQ(Text(), QStringLiteral("\r"));
}

TEST_F(OleWordProtectionTest, InsertDocumentFileLiftsTheProtectionFirst)
{
    Show(test::Para("旧"));
    Protect(protection::kReadOnly);
    EXPECT_EQ(command_.InsertDocumentFile(*container_, Write(test::Para("新"))), 1);
    EXPECT_EQ(Text(), QStringLiteral("新\r"));
    EXPECT_EQ(Type(), protection::kNone);
}

TEST_F(OleWordProtectionTest, AllowEditRangeClampsToTheContentAndProtectsTheRest)
{
    Show(test::Para("可以编辑") + test::Para("也可以"));
    command_.AllowEditRange(*container_, -5, 10000);
    EXPECT_EQ(Type(), protection::kReadOnly);
    // Everything up to the last paragraph mark, which no editable range can hold.
    const AutomationValue text = Document().CallWith(QStringLiteral("Range"), 0, static_cast<int32_t>(Text().size()) - 1);
    EXPECT_EQ(text.Get(QStringLiteral("Editors")).Get(QStringLiteral("Count")).ToInt(), 1);
}

TEST_F(OleWordProtectionTest, TableOfContentsWithTitleAndTheBreakBehindIt)
{
    Show(test::Para("第一章", "Heading1") + test::Para("正文"));
    EXPECT_EQ(command_.BreakAfterTableOfContents(*container_, word::kSectionBreakNextPage), 0);
    EXPECT_EQ(Count("Sections"), 1);

    command_.InsertTableOfContents(*container_, QStringLiteral("目  录"));
    ASSERT_EQ(Count("TablesOfContents"), 1);
    TKxVariant paragraphs;
    command_.GetParagraphCount(*container_, paragraphs);
    TKxVariant first;
    command_.GetParagraphOutlineLevel(paragraphs, 1, first);
    EXPECT_EQ(first.Get(QStringLiteral("Text")).ToText(), QStringLiteral("目  录\r"));

    command_.InsertTableOfContents(*container_, QStringLiteral("第二个目录"));
    ASSERT_EQ(Count("TablesOfContents"), 2);
    EXPECT_EQ(command_.BreakAfterTableOfContents(*container_, word::kSectionBreakNextPage), 1);
    EXPECT_EQ(Count("Sections"), 2);
}

TEST_F(OleWordProtectionTest, HeaderAndFooterTexts)
{
    Show(test::Para("正文"));
    const TKxVariant section = TKxVariant(Document()).Get(QStringLiteral("Sections")).Exec(QStringLiteral("Item"), 1);
    command_.SetHeaderText(section, QStringLiteral("某某工程投标文件"), word::style::kHeader);
    command_.SetFooterText(section, QStringLiteral("第页"), word::style::kKeep);
    const auto text = [&](const char* collection) {
        return section.Get(QString::fromLatin1(collection)).Exec(QStringLiteral("Item"), 1).Get(QStringLiteral("Range")).Get(QStringLiteral("Text")).ToText();
    };
    EXPECT_TRUE(text("Headers").startsWith(QStringLiteral("某某工程投标文件")));
    EXPECT_TRUE(text("Footers").startsWith(QStringLiteral("第页")));
}

}  // namespace
