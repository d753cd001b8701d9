// Comparing two documents into one with tracked changes: word by word in Latin and Chinese
// text, paragraphs inserted and deleted, tables cell by cell, formatting left alone.

#include "support/DocxFixture.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/model/Compare.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Inline.h"

#include <QTemporaryDir>

#include <functional>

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

// Accepting (accept) or rejecting every change of a result written as Revisions writes it:
// the other side's text and paragraph marks go, and a paragraph whose mark goes joins the
// next. The last mark of a cell or of the body cannot go: it stays where it is.
QString Resolve(const QString& text, bool accept)
{
    const QChar dropped = accept ? u'-' : u'+';
    QString resolved;
    for (qsizetype i = 0; i < text.size();) {
        const QChar kind = i + 1 < text.size() ? text[i + 1] : QChar();
        const bool changed = kind == u'+' || kind == u'-';
        if (text[i] == u'[' && changed) {
            const qsizetype end = text.indexOf(QString(kind) + u']', i + 2);
            if (kind != dropped)
                resolved += text.mid(i + 2, end - i - 2);
            i = end + 2;
        } else if (text[i] == u'¶' && changed) {
            const bool last = i + 2 == text.size() || text[i + 2] == u'|';
            if (kind != dropped || last)
                resolved += u'¶';
            i += 2;
        } else {
            resolved += text[i++];
        }
    }
    return resolved;
}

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
    // A document's body written as Revisions writes it.
    QString Shown(const std::string& body) { return Revisions(*Open(body)).text; }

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
    EXPECT_EQ(Compare(original, revised), QStringLiteral("Title¶[-Gone for good-]¶-Stays¶+[+Brand new+]¶"));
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

// Text replaced, added or taken away up to the end of a cell or of the body: the last mark
// there stays unmarked, so that rejecting every change gives the original back and
// accepting every change the revised, without an extra empty paragraph.
TEST_F(CompareTest, ChangesAtTheEndOfACellOrTheBodyKeepItsLastMark)
{
    using Paragraphs = std::vector<std::string>;
    const auto body = [](const Paragraphs& paragraphs) {
        std::string xml;
        for (const std::string& text : paragraphs)
            xml += test::Para(text);
        return xml;
    };
    const auto cell = [&](const Paragraphs& paragraphs) {
        return "<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:tcPr/>" + body(paragraphs) + "</w:tc></w:tr></w:tbl>" +
               test::Para("后文");
    };
    const struct {
        Paragraphs original, revised;
        const char* inCell;
    } cases[] = {
        {{"合同"}, {"附件"}, "[-合同-][+附件+]¶|后文¶"},
        {{""}, {"附件"}, "[+附件+]¶|后文¶"},
        {{"合同"}, {"合同", "附件"}, "合同¶+[+附件+]¶|后文¶"},
        {{"合同", "附件"}, {"合同"}, "合同¶-[-附件-]¶|后文¶"},
        {{"合同", "附件"}, {"报价"}, "[-合同-]¶-[-附件-][+报价+]¶|后文¶"},
        {{"合同"}, {"附件", "报价"}, "[-合同-][+附件+]¶+[+报价+]¶|后文¶"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(Compare(cell(test.original), cell(test.revised)), QString::fromUtf8(test.inCell));
        for (const auto& wrap : {std::function<std::string(const Paragraphs&)>(cell), std::function(body)}) {
            const QString compared = Compare(wrap(test.original), wrap(test.revised));
            EXPECT_EQ(Resolve(compared, false), Shown(wrap(test.original))) << compared.toStdString();
            EXPECT_EQ(Resolve(compared, true), Shown(wrap(test.revised))) << compared.toStdString();
        }
    }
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
