// Real documents (the shared corpus, when present): formats read, a range copied into
// another document, and a document compared with itself, which shows no change.

#include "support/Corpus.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/model/Compare.h"
#include "wordproc/model/Document.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// Hits may overlap, because the search goes on one character after the last one: "aa" in "aaa"
// counts twice. The piece must not be empty, since an empty one would match at each position.
int Count(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

TEST(FormatsCorpus, RealDocumentsReadCopyAndCompare)
{
    if (!test::HasCorpus())
        GTEST_SKIP() << test::NoCorpus();
    const QDir corpus = test::Corpus();
    const QString receiving = corpus.filePath(QStringLiteral("c08_notice_word2007.docx"));
    for (const QString& name : corpus.entryList({QStringLiteral("*.docx")})) {
        SCOPED_TRACE(name.toStdString());
        const AutomationValue document = automation::OpenDocument(corpus.filePath(name));
        const AutomationValue content = document.Get("Content");
        const int length = content.Get("End").ToInt();
        EXPECT_GT(content.Get("Font").Get("Size").ToDouble(), 0);
        EXPECT_GT(content.Get("ParagraphFormat").Get("LineSpacing").ToDouble(), 0);
        EXPECT_GT(document.Get("PageSetup").Get("PageWidth").ToDouble(), 0);
        EXPECT_GE(document.Get("Styles").CallWith("Item", -2).Get("ListLevelNumber").ToInt(), 0);

        const auto model = automation::ModelOf(document);
        // The bytes are taken before the comparison and serve as its baseline. A corpus document
        // can hold tracked changes of its own, so the counts must be equal, not zero. The colon
        // leaves the namespace prefix open, and the blank after the name keeps ":ins " from
        // matching ":instrText" and ":del " from matching ":delText".
        const std::string main = model->GetPackage().Bytes(model->MainPartName());
        const auto same = model::CompareDocuments(*model, *model, {QStringLiteral("a"), QStringLiteral("2026-01-01T00:00:00Z")});
        const std::string compared = same->GetPackage().Bytes(same->MainPartName());
        EXPECT_EQ(Count(compared, ":ins "), Count(main, ":ins "));
        EXPECT_EQ(Count(compared, ":del "), Count(main, ":del "));

        // The middle third of the text, rounded down by integer division: a length of 10 copies
        // positions 3 to 6. The receiving document is opened afresh in each round, so one paste
        // does not build on another.
        document.CallWith("Range", length / 3, 2 * length / 3).Call("Copy");
        const AutomationValue target = automation::OpenDocument(receiving);
        try {
            target.Get("Content").Call("Paste");
        } catch (const AutomationError& error) {
            // A strict-form document is refused by the merge, as InsertFile refuses it.
            EXPECT_TRUE(error.Message().contains(QStringLiteral("严格格式"))) << error.Message().toStdString();
        }
    }
}

}  // namespace
