// Comparing two documents into one with tracked changes: word by word in Latin and Chinese
// text, paragraphs inserted and deleted, tables cell by cell, formatting left alone.

#include "support/DocxFixture.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/model/Compare.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Inline.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

const model::RevisionMark kMark{QStringLiteral("审阅人"), QStringLiteral("2026-01-31T09:30:00Z")};

// The result's body as text, tracked changes shown as [+inserted+] and [-deleted-], each
// paragraph mark as ¶ (¶+ inserted, ¶- deleted), cells ending in |.
class Revisions {
public:
    explicit Revisions(model::Document& document) : names_(document.Main().Names())
    {
        Blocks(document.Main().Root());
    }
    QString text;

private:
    void Blocks(pugi::xml_node container)
    {
        for (pugi::xml_node block : container.children()) {
            if (names_.Is(block, "p"))
                Paragraph(block);
            else if (names_.Is(block, "tbl") || names_.Is(block, "tr"))
                Blocks(block);
            else if (names_.Is(block, "tc")) {
                Blocks(block);
                text += '|';
            }
        }
    }
    void Paragraph(pugi::xml_node paragraph)
    {
        QString kind;
        model::ForEachInline(names_, paragraph, [&](const model::InlineItem& item) {
            if (item.kind != model::InlineItem::Kind::Text)
                return true;
            const pugi::xml_node container = item.node.parent().parent();
            const QString now = names_.Is(container, "ins") ? "+" : names_.Is(container, "del") ? "-" : "";
            if (now != kind) {
                if (!kind.isEmpty())
                    text += kind + "]";
                if (!now.isEmpty())
                    text += "[" + now;
                kind = now;
            }
            text += model::ItemText(item.node);
            return true;
        });
        if (!kind.isEmpty())
            text += kind + "]";
        const pugi::xml_node mark = names_.Child(names_.Child(paragraph, "pPr"), "rPr");
        text += names_.Child(mark, "ins") ? "¶+" : names_.Child(mark, "del") ? "¶-" : "¶";
    }
    const xml::WordXml& names_;
};

class CompareTest : public ::testing::Test {
protected:
    std::shared_ptr<model::Document> Open(const std::string& body)
    {
        return model::Document::Open(
            test::WriteDocx(folder_.path(), "doc" + std::to_string(++counter_) + ".docx", test::DocxEntries(body)));
    }
    QString Compare(const std::string& original, const std::string& revised)
    {
        auto result = model::CompareDocuments(*Open(original), *Open(revised), kMark);
        xml_ = result->GetPackage().Bytes(result->MainPartName());
        return Revisions(*result).text;
    }

    QTemporaryDir folder_;
    int counter_ = 0;
    std::string xml_;
};

TEST_F(CompareTest, ChangedParagraphsAreComparedWordByWord)
{
    const struct {
        const char* original;
        const char* revised;
        const char* expected;
    } cases[] = {
        {"The quick brown fox", "The slow brown fox jumps", "The [-quick-][+slow+] brown fox[+ jumps+]¶"},
        {"我们今天去北京开会", "我们明天去上海开会", "我们[-今天-][+明天+]去[-北京-][+上海+]开会¶"},
        {"Keep all of this", "Keep this", "Keep [-all of -]this¶"},
        {"Case matters", "case matters", "[-Case-][+case+] matters¶"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Compare(test::Para(test.original), test::Para(test.revised)), QString::fromUtf8(test.expected))
            << test.expected;
    EXPECT_NE(xml_.find("<w:del w:id=\""), std::string::npos);
    EXPECT_NE(xml_.find("w:author=\"审阅人\" w:date=\"2026-01-31T09:30:00Z\""), std::string::npos);
}

TEST_F(CompareTest, ParagraphsInsertedDeletedAndRestyled)
{
    const std::string original = test::Para("Title") + test::Para("Gone for good") + test::Para("Stays");
    const std::string revised = test::Para("Title") +
                                "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Stays</w:t></w:r></w:p>" + test::Para("Brand new");
    EXPECT_EQ(Compare(original, revised), QStringLiteral("Title¶[-Gone for good-]¶-Stays¶[+Brand new+]¶+"));
    EXPECT_NE(xml_.find("<w:delText xml:space=\"preserve\">Gone for good</w:delText>"), std::string::npos) << xml_;
    EXPECT_EQ(xml_.find("rPrChange"), std::string::npos);  // the new bold is no change

    // A changed paragraph is paired with the one it resembles, not with the one in its place.
    EXPECT_EQ(Compare(test::Para("This paragraph goes") + test::Para("The end"), test::Para("The end, really")),
              QStringLiteral("[-This paragraph goes-]¶-The end[+, really+]¶"));
}

TEST_F(CompareTest, TablesAreComparedCellByCell)
{
    const std::string original = test::Table({{"name", "old value"}, {"kept", "row"}, {"last", "row"}});
    const std::string revised = test::Table({{"name", "new value"}, {"kept", "row"}}) + test::Para("after");
    EXPECT_EQ(Compare(original + test::Para("after"), revised),
              QStringLiteral("name¶|[-old-][+new+] value¶|kept¶|row¶|[-last-]¶-|[-row-]¶-|after¶"));
    EXPECT_NE(xml_.find("<w:trPr><w:del "), std::string::npos) << xml_;

    EXPECT_EQ(Compare(test::Table({{"a"}}) + test::Para(""), test::Table({{"a"}, {"b"}}) + test::Para("")),
              QStringLiteral("a¶|[+b+]¶+|¶"));
    EXPECT_NE(xml_.find("<w:trPr><w:ins "), std::string::npos) << xml_;
}

TEST_F(CompareTest, AutomationMakesANewDocumentAndLeavesBothAlone)
{
    const QString first = test::WriteDocx(folder_.path(), "first.docx", test::DocxEntries(test::Para("one two")));
    const QString second = test::WriteDocx(folder_.path(), "second.docx", test::DocxEntries(test::Para("one three")));
    const AutomationValue original = automation::OpenDocument(first);
    const AutomationValue revised = automation::OpenDocument(second);
    const AutomationValue application = revised.Get("Application");
    AutomationArgs args{original, revised, 2, 1};
    for (int i = 0; i < 9; ++i)
        args.push_back(i != 7);
    const AutomationValue result = application.Call("CompareDocuments", args);
    EXPECT_EQ(result.Get("Content").Get("Text").ToText(), QStringLiteral("one twothree\r"));  // deleted text counts
    EXPECT_EQ(original.Get("Content").Get("Text").ToText(), QStringLiteral("one two\r"));
    EXPECT_EQ(revised.Get("Content").Get("Text").ToText(), QStringLiteral("one three\r"));
    EXPECT_FALSE(result.Get("Saved").ToBool());
    EXPECT_THROW(application.CallWith("CompareDocuments", original, 1), AutomationError);
}

}  // namespace
