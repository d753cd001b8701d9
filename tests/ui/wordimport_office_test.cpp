// The Word import of a file in the older binary format, read through the
// office: split by its headings like a .docx, each document holding the text
// of its stretch; the window's events run while the office converts it, and
// the progress window's cancel stops the conversion.

#include "support/Office.h"
#include "support/Testservices.h"
#include "support/Wordimporttest.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include <optional>

namespace praxel {
namespace {

using test::ReadRuns;
using test::WordImport;

// The text of each stretch, formatting left aside: the office's round trip
// writes the runs' formatting in its own way.
std::vector<std::string> Texts(const std::vector<std::string>& runs)
{
    std::vector<std::string> texts;
    for (const std::string& run : runs)
        texts.push_back(run.substr(run.find('|') + 1));
    std::string joined;
    for (const std::string& text : texts)
        joined += text;
    return {joined};
}

TEST_F(WordImport, ADocFileIsSplitByItsHeadings)
{
    TTreeNode* book = OpenNewBook();
    const QString docx = Write(test::ThreeLevels(), "来源.docx");
    const QString doc = test::ConvertWithOffice(docx, home.Path(), QStringLiteral("doc"));
    ASSERT_FALSE(doc.isEmpty());
    chosen = {doc};
    window->Action("popminputwordbookedit")->trigger();
    EXPECT_EQ(answers.texts, QStringList({"文档导入完成！"}));
    EXPECT_EQ(Titles(window->EditNodes()),
              "编辑 1(来源 4(D 8,第一章 总则 13(D 8,1.1 范围 14(D 8,1.1.1 细则 15(D 8))),第二章 技术 13(2.1 方案 14(D 8))))");
    const test::Runs source = ReadRuns(docx, true);
    const std::vector<TTreeNode*> documents = Documents(book);
    ASSERT_EQ(documents.size(), 5u);
    const std::vector<size_t> stretchOf = {0, 1, 2, 3, 5};
    for (size_t i = 0; i < documents.size(); ++i)
        EXPECT_EQ(Texts(ReadRuns(DocumentFile(documents[i]), false).stretches[0]), Texts(source.stretches[stretchOf[i]]))
            << "document " << i;
}

TEST_F(WordImport, ACancelWhileTheOfficeConvertsADocFileImportsNothing)
{
    TTreeNode* book = OpenNewBook();
    const QString doc = test::ConvertWithOffice(Write(test::ThreeLevels(), "来源.docx"), home.Path(), QStringLiteral("doc"));
    ASSERT_FALSE(doc.isEmpty());
    chosen = {doc};
    // The progress window's first poll comes while the office converts the
    // file; a timer tells that the window's events run meanwhile, with the
    // main window disabled, so that no other command can start.
    test::TestServices().progress.cancelAtPoll = 1;
    bool importing = true;
    std::optional<bool> enabledWhileImporting;
    QTimer::singleShot(0, window.get(), [&]() {
        if (importing)
            enabledWhileImporting = window->isEnabled();
    });
    window->Action("popminputwordbookedit")->trigger();
    importing = false;
    EXPECT_EQ(enabledWhileImporting, std::optional<bool>(false));
    EXPECT_TRUE(window->isEnabled());
    // Nothing was read: nothing is said to be kept.
    EXPECT_EQ(answers.texts, QStringList({"文档导入已取消！"}));
    EXPECT_EQ(test::TestServices().progress.steps, 0);
    // Not read at all: the bid file keeps its name and has nothing under it.
    EXPECT_EQ(book->Count(), 0);
    EXPECT_NE(book->Text(), QStringLiteral("来源"));
}

}  // namespace
}  // namespace praxel
