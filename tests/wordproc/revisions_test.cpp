// The tracked changes of a comparison, accepted or rejected: all of them give the revised
// or the original text; one at a time changes only its own stretch; the list names each
// with its type, text and author; each step can be undone.

#include "support/DocxFixture.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/model/Compare.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Revisions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// Stamped on the changes that every comparison in this file makes; the one-at-a-time test reads
// the author back through ListRevisions.
const model::RevisionMark kMark{QStringLiteral("审阅人"), QStringLiteral("2026-01-31T09:30:00Z")};

// Blocks inside a content control, as a table of contents stands.
std::string Control(const std::string& blocks)
{
    // The blocks go in unescaped, so they must be complete block-level XML such as Para or Table
    // returns.
    return "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/></w:docPartObj></w:sdtPr>"
           "<w:sdtContent>" + blocks + "</w:sdtContent></w:sdt>";
}

class RevisionsTest : public ::testing::Test {
protected:
    // The counter gives each file a name of its own. Without it the second file of a comparison
    // would be written over the first in the shared folder.
    std::shared_ptr<model::Document> Open(const std::string& body)
    {
        return model::Document::Open(
            test::WriteDocx(folder_.path(), "doc" + std::to_string(++counter_) + ".docx", test::DocxEntries(body)));
    }
    std::shared_ptr<model::Document> Compare(const std::string& original, const std::string& revised)
    {
        return model::CompareDocuments(*Open(original), *Open(revised), kMark);
    }
    // The range reaches the story's end, so the final paragraph mark is included and a lost or
    // extra mark shows up as a difference.
    static QString Text(model::Document& document) { return document.Main().Text(0, document.Main().Length()); }

private:
    QTemporaryDir folder_;
    int counter_ = 0;
};

TEST_F(RevisionsTest, AllAcceptedGiveTheRevisedTextAllRejectedTheOriginal)
{
    using test::Para;
    using test::Table;
    struct Case {
        const char* what;
        std::string original;
        std::string revised;
    };
    const Case cases[] = {
        {"a word", Para("甲方负责施工。"), Para("甲方负责设计。")},
        {"a paragraph inserted", Para("一。") + Para("三。"), Para("一。") + Para("二是新的。") + Para("三。")},
        {"a paragraph deleted", Para("一。") + Para("二是旧的。") + Para("三。"), Para("一。") + Para("三。")},
        {"the last paragraph deleted", Para("一。") + Para("完全不同的结尾"), Para("一。")},
        {"a paragraph replaced", Para("alpha beta"), Para("gamma delta")},
        {"a cell", Table({{"a", "b c"}}), Table({{"a", "b d"}})},
        {"a row added", Table({{"a", "b"}}), Table({{"a", "b"}, {"c", "d"}})},
        {"a row removed", Table({{"a", "b"}, {"c", "d"}}), Table({{"a", "b"}})},
        {"text before a table", Para("标题") + Table({{"x"}}), Para("新标题") + Table({{"x"}})},
        {"a content control", Para("前") + Control(Para("目录") + Para("第一章 1")),
         Para("前") + Control(Para("目录") + Para("第一章 2") + Para("第二章 3"))},
        {"a content control removed", Para("前") + Control(Para("目录")) + Para("后"), Para("前") + Para("后")},
    };
    for (const Case& c : cases) {
        // The expected texts come from the inputs themselves, so cell marks and text inside
        // content controls are counted by the same rules as in the result.
        const QString originalText = Text(*Open(c.original));
        const QString revisedText = Text(*Open(c.revised));
        std::shared_ptr<model::Document> accepted = Compare(c.original, c.revised);
        // With no change listed, the accepting half would also pass for a plain copy of the
        // revised document.
        ASSERT_FALSE(model::ListRevisions(*accepted).empty()) << c.what;
        model::AcceptAllRevisions(*accepted);
        EXPECT_TRUE(model::ListRevisions(*accepted).empty()) << c.what;
        EXPECT_EQ(Text(*accepted), revisedText) << c.what;

        // Accepting emptied the list of the first result, so rejecting needs a second comparison
        // of the same pair.
        std::shared_ptr<model::Document> rejected = Compare(c.original, c.revised);
        model::RejectAllRevisions(*rejected);
        EXPECT_TRUE(model::ListRevisions(*rejected).empty()) << c.what;
        EXPECT_EQ(Text(*rejected), originalText) << c.what;
    }
}

TEST_F(RevisionsTest, OneAtATimeThroughTheDocumentObject)
{
    std::shared_ptr<model::Document> result =
        Compare(test::Para("工期九十天，质量合格。"), test::Para("工期一百天，质量优良。"));
    // The object is fetched once, before any edit, and reused below: Count and Item have to follow
    // the document's current list, not the four changes present here.
    const AutomationValue revisions = automation::DocumentObjectOf(result).Get(QStringLiteral("Revisions"));
    const std::vector<model::RevisionInfo> listed = model::ListRevisions(*result);
    ASSERT_EQ(listed.size(), 4u);
    // Two words were replaced, and for each the deletion is listed before the insertion. Even
    // indexes are therefore deletions and odd ones insertions; the shared text between them is not
    // listed.
    const QString expected[] = {"九十", "一百", "合格", "优良"};
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].text, expected[i]);
        EXPECT_EQ(listed[i].type, i % 2 == 0 ? model::RevisionType::Delete : model::RevisionType::Insert);
        EXPECT_EQ(listed[i].author, kMark.author);
    }
    // Item counts from 1, so Item 2 is listed[1], the insertion of "一百", and the automation type 1
    // stands for an insertion.
    EXPECT_EQ(revisions.CallWith(QStringLiteral("Item"), 2).Get(QStringLiteral("Type")).ToInt(), 1);
    EXPECT_EQ(revisions.CallWith(QStringLiteral("Item"), 1).Get(QStringLiteral("Text")).ToText(), "九十");

    // Rejecting the first deletion and accepting the next insertion keep "九十" and "一百".
    revisions.CallWith(QStringLiteral("Item"), 1).Call(QStringLiteral("Reject"));
    // Item 1 again, because the rejected deletion has left the list and the insertion moved up
    // from place 2.
    revisions.CallWith(QStringLiteral("Item"), 1).Call(QStringLiteral("Accept"));
    EXPECT_EQ(revisions.Get(QStringLiteral("Count")).ToInt(), 2);
    // The two changes still pending both show in the text: the deleted "合格" is counted until its
    // deletion is accepted, next to the inserted "优良".
    EXPECT_EQ(Text(*result), "工期九十一百天，质量合格优良。\r");

    // Each call is one step back.
    automation::DocumentObjectOf(result).Call(QStringLiteral("Undo"));
    // Undo takes back the Accept alone, so the count goes from 2 to 3 and the earlier Reject
    // stands. Item 4 is then one past the end.
    EXPECT_EQ(revisions.Get(QStringLiteral("Count")).ToInt(), 3);
    EXPECT_THROW(revisions.CallWith(QStringLiteral("Item"), 4), AutomationError);
}

}  // namespace
