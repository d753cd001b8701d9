// The engine's side of the page layout that needs no office: the contents entries found
// through their page-reference fields and given new numbers, the save formats SaveAs
// accepts, and how a file of the older binary format is recognised.

#include "support/DocxFixture.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/layout/PageLayout.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::test;
using namespace praxel::wordproc;

namespace {

// Builds the start of a complex field: the begin mark and a run with its instruction. The field is
// left open, so the caller has to add kSeparate, the shown result and kEnd, in that order. The
// code goes into the XML unescaped, so it must not hold characters such as & or <.
std::string Begin(const std::string& code)
{
    return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" + code +
           "</w:instrText></w:r>";
}
const std::string kSeparate = "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
const std::string kEnd = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";

// Contents of three entries: the first's number split over two runs (as word processors
// leave it after an edit), the second's empty, the third's code split over two runs;
// then a cross-reference outside the contents.
std::string Body()
{
    // The contents field opens in the first paragraph and its end mark sits alone in the fourth,
    // so the three page references are nested in its result across paragraphs. The third code only
    // reads as PAGEREF once " PAGE" and "REF _Toc3" are joined. The last reference reuses _Toc2,
    // so the bookmark name alone can't tell it from the second entry.
    return "<w:p>" + Begin(" TOC \\o \"1-3\" \\h ") + kSeparate + "<w:r><w:t>概述</w:t></w:r><w:r><w:tab/></w:r>" +
           Begin(" PAGEREF _Toc1 \\h ") + kSeparate + "<w:r><w:t>1</w:t></w:r><w:r><w:t>2</w:t></w:r>" + kEnd + "</w:p>" +
           "<w:p><w:r><w:t>方案</w:t></w:r><w:r><w:tab/></w:r>" + Begin(" PAGEREF _Toc2 \\h ") + kSeparate + kEnd + "</w:p>" +
           "<w:p><w:r><w:t>附录</w:t></w:r><w:r><w:tab/></w:r>" + Begin(" PAGE") + "<w:r><w:instrText>REF _Toc3 \\h </w:instrText></w:r>" +
           kSeparate + "<w:r><w:t>9</w:t></w:r>" + kEnd + "</w:p><w:p>" + kEnd + "</w:p>" +
           "<w:p><w:r><w:t>见第</w:t></w:r>" + Begin(" PAGEREF _Toc2 \\h ") + kSeparate + "<w:r><w:t>7</w:t></w:r>" + kEnd +
           "<w:r><w:t>页</w:t></w:r></w:p>";
}

class LayoutWithoutOffice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp and keeps the test body from running without a
        // document.
        ASSERT_TRUE(folder_.isValid());
        path_ = WriteDocx(folder_.path(), "contents.docx", DocxEntries(Body()));
        document_ = automation::OpenDocument(path_);
    }
    // The result of ModelOf is dereferenced unchecked, so document_ must already hold an opened
    // document, as SetUp leaves it.
    model::Document& Model() { return *automation::ModelOf(document_); }
    QString MainText() { return Model().Main().Text(0, Model().Main().Length()); }

    // Declared before document_ because members are destroyed in reverse order: the document goes
    // first, then the folder with its files.
    QTemporaryDir folder_;
    QString path_;
    AutomationValue document_;
};

TEST_F(LayoutWithoutOffice, ContentsEntriesAreThePageReferencesInsideTheContents)
{
    layout::PageReferenceEntries entries(Model());
    // The position in this list is the zero-based index SetPageNumber takes. Counting the outside
    // reference too would give a second _Toc2 at the end.
    EXPECT_EQ(entries.Bookmarks(), (std::vector<QString>{"_Toc1", "_Toc2", "_Toc3"}));
}

TEST_F(LayoutWithoutOffice, NumbersReplaceWhatEachEntryShowedAndOnlyChangesCount)
{
    layout::PageReferenceEntries entries(Model());
    // Sets a known starting state, so the checks of Saved below measure SetPageNumber alone.
    Model().SetSaved(true);
    // The third entry already shows 9, so the call reports no change and must leave the saved flag
    // alone.
    EXPECT_FALSE(entries.SetPageNumber(2, QStringLiteral("9")));
    EXPECT_TRUE(Model().Saved());

    EXPECT_TRUE(entries.SetPageNumber(0, QStringLiteral("3")));
    // This entry has no run between its separate and end marks, so there is no old text to
    // overwrite and the number has to be inserted.
    EXPECT_TRUE(entries.SetPageNumber(1, QStringLiteral("iv")));
    EXPECT_TRUE(entries.SetPageNumber(2, QStringLiteral("10")));
    EXPECT_FALSE(Model().Saved());
    const QString text = MainText();
    EXPECT_TRUE(text.contains(QStringLiteral("概述\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("3")));
    EXPECT_FALSE(text.contains(QStringLiteral("12")));
    EXPECT_TRUE(text.contains(QStringLiteral("iv")));
    EXPECT_TRUE(text.contains(QStringLiteral("10")));
    // The 7 belongs to a reference to _Toc2, the bookmark whose contents entry has just become iv.
    EXPECT_TRUE(text.contains(QStringLiteral("7"))) << "a reference outside the contents changed";

    // Read again from the saved file: the same entries, showing the new numbers.
    document_.Call(QStringLiteral("SaveAs"), {folder_.filePath(QStringLiteral("saved.docx"))});
    const AutomationValue saved = automation::OpenDocument(folder_.filePath(QStringLiteral("saved.docx")));
    layout::PageReferenceEntries again(*automation::ModelOf(saved));
    // SetPageNumber serves as an exact comparison here, as false means the entry already shows
    // that text. A "2" left over from the split 12 would read as 32 and return true.
    EXPECT_FALSE(again.SetPageNumber(0, QStringLiteral("3")));
    EXPECT_FALSE(again.SetPageNumber(1, QStringLiteral("iv")));
    EXPECT_FALSE(again.SetPageNumber(2, QStringLiteral("10")));
}

TEST_F(LayoutWithoutOffice, SaveAsRefusesPasswordsAndUnknownFormatsAndWritesNothing)
{
    const QString target = folder_.filePath(QStringLiteral("out.docx"));
    // Arguments are positional. The first two cases differ only in whether the fourth or the sixth
    // one carries the password; the third keeps to two arguments and changes the format number.
    const struct {
        AutomationArgs args;
    } cases[] = {
        {{target, 16, false, "secret", false, "", false, false, false, false, false}},
        {{target, 16, false, "", false, "secret", false, false, false, false, false}},
        {{target, 99}},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(document_.Call(QStringLiteral("SaveAs"), c.args), AutomationError);
        EXPECT_FALSE(QFile::exists(target));
    }
    // The same argument count and the same format 16 succeed here, so neither of them explains the
    // first two refusals.
    document_.Call(QStringLiteral("SaveAs"), {target, 16, false, "", false, "", false, false, false, false, false});
    EXPECT_TRUE(QFile::exists(target));
}

TEST_F(LayoutWithoutOffice, BinaryWordFilesAreKnownByTheirSignature)
{
    QFile binary(folder_.filePath(QStringLiteral("old.doc")));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The explicit length takes exactly eight signature bytes; with 504 zeros the file is 512
    // bytes long. Nothing after the signature marks it as a Word document.
    binary.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
    // Closing flushes QFile's buffer, so the bytes are on disk before the file is read by name.
    binary.close();
    EXPECT_TRUE(layout::IsBinaryWordFile(binary.fileName()));
    EXPECT_FALSE(layout::IsBinaryWordFile(path_)) << "a .docx";
    // A file that can't be found gives false, not an exception.
    EXPECT_FALSE(layout::IsBinaryWordFile(folder_.filePath(QStringLiteral("missing.doc"))));
}

}  // namespace
