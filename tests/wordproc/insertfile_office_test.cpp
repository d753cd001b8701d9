// Documents merged by InsertFile open in LibreOffice with everything of their parts, in
// order: converted to text there, the merged document shows every part's headings,
// paragraphs, list items (each list counting from its own start), table cells and note
// references (numbered through the whole document; the text export leaves notes out).

#include "support/Office.h"
#include "support/RichDocx.h"
#include "wordproc/merge/InsertDocument.h"
#include "wordproc/model/Document.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// Converts a .docx to UTF-8 text with LibreOffice; answers the text, or an empty string
// with a failure.
QString ConvertToText(const QString& docx, const QString& folder)
{
    QFile text(test::ConvertWithOffice(docx, folder, "txt:Text (encoded):UTF8"));
    if (!text.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(text.readAll());
}

std::string NumberedPara(const std::string& text)
{
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
           "<w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// A part as the libraries hold them: a heading, text, a numbered list, a table, a picture
// and a footnote, with the same style, list and relationship ids in every part.
test::RichDocx Part(int number)
{
    const std::string n = std::to_string(number);
    test::RichDocx part;
    part.styles = test::ChineseStyles();
    part.numbering = "<w:abstractNum w:abstractNumId=\"0\"><w:nsid w:val=\"0BADF00D\"/><w:lvl w:ilvl=\"0\">"
                     "<w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1)\"/></w:lvl>"
                     "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    part.footnotes = "<w:footnote w:id=\"1\"><w:p><w:r><w:t>Note of part " + n + "</w:t></w:r></w:p></w:footnote>";
    part.body = test::Para("第" + n + "章 Chapter " + n, "1") +
                "<w:p><w:r><w:t>Text of part " + n + " 正文</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>" +
                NumberedPara("first item of part " + n) + NumberedPara("second item of part " + n) +
                test::Table({{"cell A" + n, "cell B" + n}}) + "<w:p>" + test::InlinePicture("rIdPic", 1) + "</w:p>";
    part.relationships = {{"rIdPic", "image", "media/image1.png"}};
    part.parts = {{"word/media/image1.png", test::TinyPng(), ""}};
    return part;
}

TEST(InsertFileOffice, MergedDocumentShowsEveryPartInOrder)
{
    QTemporaryDir folder;
    test::RichDocx base;
    base.styles = test::ChineseStyles();
    base.body = test::Para("Base document");
    auto document = model::Document::Open(base.Write(folder.path(), "base.docx"));
    constexpr int kParts = 3;
    for (int number = 1; number <= kParts; ++number) {
        const QString path = Part(number).Write(folder.path(), "part" + std::to_string(number) + ".docx");
        merge::InsertDocument(*document, document->Main().Length(), path);
    }
    const QString merged = QDir(folder.path()).filePath("merged.docx");
    document->SaveAs(merged);

    const QString text = ConvertToText(merged, folder.path());
    ASSERT_FALSE(text.isEmpty());
    QStringList expected = {"Base document"};
    for (int number = 1; number <= kParts; ++number) {
        const QString n = QString::number(number);
        expected << "第" + n + "章 Chapter " + n << "Text of part " + n + " 正文" + n
                 << "1) first item of part " + n << "2) second item of part " + n
                 << "cell A" + n << "cell B" + n;
    }
    qsizetype from = 0;
    for (const QString& piece : expected) {
        const qsizetype at = text.indexOf(piece, from);
        ASSERT_GE(at, 0) << "missing or out of order: " << piece.toStdString() << "\nin:\n" << text.toStdString();
        from = at + piece.size();
    }
}

}  // namespace
