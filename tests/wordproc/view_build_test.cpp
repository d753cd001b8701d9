// The editing view of a long document: its start is shown at once and the rest arrives
// while the window takes events; edits, positions and undo hold meanwhile; a very long
// paragraph is shown in several blocks with its positions as they are.

#include "support/DocxFixture.h"
#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentEditor.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace praxel::wordproc::view {
namespace {

using test::Para;

// Where two texts part (-1 when they do not): long texts are compared without printing them.
qsizetype Parting(const QString& one, const QString& other)
{
    const qsizetype common = std::min(one.size(), other.size());
    for (qsizetype i = 0; i < common; ++i)
        if (one[i] != other[i])
            return i;
    return one.size() == other.size() ? -1 : common;
}

QString Numbered(int i)
{
    return QStringLiteral("第%1段：投标文件的技术响应内容。").arg(i, 4, 10, QLatin1Char('0'));
}

// Paragraphs enough for many screens: the view cannot build them all before it shows.
std::string ManyParagraphs(int count)
{
    std::string body;
    for (int i = 0; i < count; ++i)
        body += Para(Numbered(i).toStdString());
    return body;
}

// One paragraph of runs, bold and plain by turns, each of text.
std::string LongParagraph(int runs, const std::string& text)
{
    std::string body = "<w:p>";
    for (int i = 0; i < runs; ++i)
        body += std::string(i % 2 ? "<w:r>" : "<w:r><w:rPr><w:b/></w:rPr>") + "<w:t>" + text + "</w:t></w:r>";
    return body + "</w:p>";
}

class BuildTest : public ::testing::Test {
protected:
    DocumentEditor& Open(const std::string& body)
    {
        const QString path = test::WriteDocx(folder_.path(), "in.docx", test::DocxEntries(body));
        document_ = model::Document::Open(path);
        editor_ = std::make_unique<DocumentEditor>(document_);
        editor_->resize(800, 600);
        return *editor_;
    }

    // Lets the event loop run until the view is built.
    void WaitForTheRest()
    {
        QSignalSpy built(editor_.get(), &DocumentEditor::ViewBuilt);
        if (editor_->Building())
            ASSERT_TRUE(built.wait(60000));
        EXPECT_FALSE(editor_->Building());
    }

    // The view's text as a view built whole at once shows the same document.
    QString WholeViewText()
    {
        DocumentEditor fresh(document_);
        fresh.FinishBuild();
        return fresh.document()->toPlainText();
    }

    QTemporaryDir folder_;
    std::shared_ptr<model::Document> document_;
    std::unique_ptr<DocumentEditor> editor_;
};

TEST_F(BuildTest, TheStartShowsFirstAndTheRestArrives)
{
    constexpr int kParagraphs = 3000;
    DocumentEditor& editor = Open(ManyParagraphs(kParagraphs));
    ASSERT_TRUE(editor.Building());
    const QString first = editor.document()->toPlainText();
    EXPECT_TRUE(first.startsWith(Numbered(0) + QChar('\n') + Numbered(1))) << first.left(80).toStdString();
    EXPECT_FALSE(first.contains(Numbered(kParagraphs - 1)));
    WaitForTheRest();
    const QString whole = editor.document()->toPlainText();
    EXPECT_EQ(Parting(whole, WholeViewText()), -1);
    EXPECT_EQ(whole.count(QChar('\n')) + 1, kParagraphs);
    // Positions of the part that came later are where the engine has them.
    const int last = document_->Main().UnitStart(kParagraphs - 1) + 1;
    editor.Select(last, last);
    EXPECT_EQ(editor.document()->characterAt(editor.textCursor().position()), Numbered(kParagraphs - 1).at(1));
    EXPECT_EQ(editor.Caret(), last);
}

TEST_F(BuildTest, EditsWhileTheRestIsBuiltLandWhereTheyShould)
{
    constexpr int kParagraphs = 3000;
    DocumentEditor& editor = Open(ManyParagraphs(kParagraphs));
    ASSERT_TRUE(editor.Building());
    // Typing and a new paragraph at the start: the rest comes after them, in order.
    editor.Select(1, 1);
    ASSERT_TRUE(editor.TypeText(QStringLiteral("加")));
    editor.Select(0, 0);
    ASSERT_TRUE(editor.Enter());
    EXPECT_TRUE(editor.Building());
    WaitForTheRest();
    EXPECT_EQ(Parting(editor.document()->toPlainText(), WholeViewText()), -1);
    EXPECT_EQ(document_->Main().UnitCount(), static_cast<size_t>(kParagraphs + 1));
    // A selection further on than the build has come is built through first.
    Open(ManyParagraphs(kParagraphs));
    const int far = document_->Main().UnitStart(kParagraphs - 2);
    editor_->Select(far, far);
    EXPECT_EQ(editor_->Caret(), far);
    ASSERT_TRUE(editor_->TypeText(QStringLiteral("远")));
    EXPECT_TRUE(document_->Main().Text(far, far + 1) == QStringLiteral("远"));
    // Undo reaches all the document: it is all shown first.
    ASSERT_TRUE(editor_->UndoStep());
    EXPECT_FALSE(editor_->Building());
    EXPECT_EQ(Parting(editor_->document()->toPlainText(), WholeViewText()), -1);
}

TEST_F(BuildTest, AVeryLongParagraphShowsInPiecesWithItsPositions)
{
    // 20,000 runs of two characters: 40,000 characters in one paragraph.
    DocumentEditor& editor = Open(LongParagraph(20000, "字a") + Para("后文"));
    WaitForTheRest();
    model::Story& story = document_->Main();
    const QString engine = story.Text(0, story.Length());
    const QString shown = editor.document()->toPlainText();
    EXPECT_GT(editor.document()->blockCount(), 4);  // the long paragraph in pieces
    EXPECT_EQ(Parting(QString(shown).remove(QChar('\n')), QString(engine).remove(QChar('\r'))), -1);
    for (int position : {0, 1, 7999, 8000, 8001, 16000, 23457, 39999}) {
        editor.Select(position, position);
        EXPECT_EQ(editor.document()->characterAt(editor.textCursor().position()), engine.at(position)) << position;
        EXPECT_EQ(editor.Caret(), position);
    }
    // An edit in a later piece reaches the engine there, and the view shows it as a fresh one does.
    ASSERT_TRUE(editor.TypeText(QStringLiteral("改")));
    EXPECT_EQ(story.Text(39999, 40001), QStringLiteral("改") + engine.at(39999));
    const QString edited = editor.document()->toPlainText();
    const QString fresh = WholeViewText();
    EXPECT_EQ(Parting(edited, fresh), -1) << edited.mid(Parting(edited, fresh) - 5, 20).toStdString() << " / "
                                          << fresh.mid(Parting(edited, fresh) - 5, 20).toStdString();
    EXPECT_EQ(editor.document()->toPlainText().count(QStringLiteral("后文")), 1);
}

}  // namespace
}  // namespace praxel::wordproc::view

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
