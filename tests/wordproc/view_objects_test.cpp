// The editing view's drawings, text boxes, tables and comments: what it shows where, over
// small fixtures and over the shared corpus's real documents.

#include "support/Corpus.h"
#include "support/DocxFixture.h"
#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentEditor.h"
#include "wordproc/view/Drawings.h"
#include "wordproc/view/PageView.h"
#include "wordproc/view/TextBoxEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextTable>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace praxel::wordproc::view {
namespace {

const std::string kDrawingNamespaces =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";

std::string TextRun(const std::string& text)
{
    return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

std::string TextBoxContent(const std::string& text)
{
    return "<w:txbxContent><w:p>" + TextRun(text) + "</w:p></w:txbxContent>";
}

// A DrawingML anchor of cx x cy EMU with its wrap element and graphic data.
std::string Anchor(const std::string& wrap, const std::string& graphic, long cx = 2540000, long cy = 1270000,
                   bool behind = false, const std::string& from = "column")
{
    return "<w:drawing><wp:anchor behindDoc=\"" + std::string(behind ? "1" : "0") +
           "\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\" locked=\"0\""
           " layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"" + from + "\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"" + (from == "page" ? from : "paragraph") +
           "\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
           "<wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/>" + wrap +
           "<wp:docPr id=\"1\" name=\"d\"/><a:graphic><a:graphicData>" + graphic +
           "</a:graphicData></a:graphic></wp:anchor></w:drawing>";
}

std::string TextBoxShape(const std::string& text)
{
    return "<wps:wsp><wps:spPr><a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill>"
           "<a:ln><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln></wps:spPr>"
           "<wps:txbx>" + TextBoxContent(text) + "</wps:txbx><wps:bodyPr/></wps:wsp>";
}

std::string FilledRectangle()
{
    return "<wps:wsp><wps:spPr><a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>"
           "</wps:spPr><wps:bodyPr/></wps:wsp>";
}

std::string Paragraph(const std::string& inner)
{
    return "<w:p" + kDrawingNamespaces + ">" + inner + "</w:p>";
}

// A text box saved twice, as DrawingML with its VML fallback, as Word saves them.
std::string AlternateTextBox(const std::string& text)
{
    return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">" +
           Anchor("<wp:wrapTopAndBottom/>", TextBoxShape(text)) +
           "</mc:Choice><mc:Fallback><w:pict><v:shape style=\"position:absolute;width:200pt;height:100pt\">"
           "<v:textbox>" + TextBoxContent(text) + "</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

class ViewObjectsTest : public ::testing::Test {
protected:
    DocumentEditor& Open(const std::string& body, const std::string& styles = {})
    {
        path_ = test::WriteDocx(folder_.path(), "in.docx", test::DocxEntries(body, styles));
        return OpenFile(path_);
    }

    DocumentEditor& OpenFile(const QString& path)
    {
        editor_.reset();
        document_ = model::Document::Open(path);
        editor_ = std::make_unique<DocumentEditor>(document_);
        editor_->resize(900, 700);
        editor_->show();
        editor_->FinishBuild();  // the whole document, not only its first screen
        QCoreApplication::processEvents();
        editor_->document()->pageCount();  // lays it all out
        return *editor_;
    }

    QTemporaryDir folder_;
    QString path_;
    std::shared_ptr<model::Document> document_;
    std::unique_ptr<DocumentEditor> editor_;
};

struct DrawingInView {
    const Drawing* drawing = nullptr;
    QTextBlock block;
    int position = 0;  // in the block
};

// Every drawing object of the view's main text, with where it stands.
std::vector<DrawingInView> Drawings(QTextDocument& text)
{
    std::vector<DrawingInView> found;
    const DrawingStore* store = DrawingStore::Find(&text);
    for (QTextBlock block = text.begin(); block.isValid() && store; block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().objectType() == kDrawingObject)
                found.push_back({store->At(fragment.fragment().charFormat().property(kDrawingIndexProperty).toInt()),
                                 block, fragment.fragment().position() - block.position()});
    return found;
}

// Whether a block drawing's line holds any other visible character.
bool SharesItsLine(const DrawingInView& drawing)
{
    const QTextLine line = drawing.block.layout()->lineForTextPosition(drawing.position);
    const QString text = drawing.block.text().mid(line.textStart(), line.textLength());
    for (qsizetype i = 0; i < text.size(); ++i)
        if (line.textStart() + i != drawing.position && !text[i].isSpace() && text[i] != QChar::ObjectReplacementCharacter)
            return true;
    return false;
}

TEST_F(ViewObjectsTest, TextBoxesOfEveryKindShowTheirParagraphs)
{
    const std::string group =
        "<wpg:wgp><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2540000\" cy=\"1270000\"/>"
        "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"100\" cy=\"100\"/></a:xfrm></wpg:grpSpPr>"
        "<wps:wsp><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"50\" cy=\"100\"/></a:xfrm></wps:spPr>"
        "<wps:txbx>" + TextBoxContent("组内左") + "</wps:txbx><wps:bodyPr/></wps:wsp>"
        "<wps:wsp><wps:spPr><a:xfrm><a:off x=\"50\" y=\"0\"/><a:ext cx=\"50\" cy=\"100\"/></a:xfrm></wps:spPr>"
        "<wps:txbx>" + TextBoxContent("组内右") + "</wps:txbx><wps:bodyPr/></wps:wsp></wpg:wgp>";
    const std::string body =
        Paragraph(AlternateTextBox("图表 1 系统结构") + TextRun("正文")) +
        Paragraph("<w:r><w:pict><v:shape style=\"position:absolute;margin-left:10pt;margin-top:5pt;width:120pt;"
                  "height:40pt;z-index:2\" fillcolor=\"#ddeeff\"><v:textbox inset=\"2pt,2pt,2pt,2pt\">" +
                  TextBoxContent("2026年12月") + "</v:textbox><w10:wrap type=\"topAndBottom\"/></v:shape></w:pict></w:r>") +
        Paragraph("<w:r>" + Anchor("<wp:wrapSquare wrapText=\"bothSides\"/>", group) + "</w:r>");
    DocumentEditor& editor = Open(body);
    const std::vector<QString> boxes = editor.TextBoxTexts();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0], QStringLiteral("图表 1 系统结构"));  // the DrawingML choice, not both branches
    EXPECT_EQ(boxes[1], QStringLiteral("2026年12月"));
    EXPECT_EQ(boxes[2], QStringLiteral("组内左"));
    EXPECT_EQ(boxes[3], QStringLiteral("组内右"));
    // The body keeps its own text; the box's text is drawn, not typed into the body.
    const QString shown = editor.document()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("正文")));
    EXPECT_FALSE(shown.contains(QStringLiteral("图表")));

    const std::vector<DrawingInView> drawings = Drawings(*editor.document());
    ASSERT_EQ(drawings.size(), 3u);
    // The group's boxes sit side by side within it, each half of its width.
    const Drawing& grouped = *drawings[2].drawing;
    ASSERT_EQ(grouped.shapes.size(), 2u);
    EXPECT_NEAR(grouped.shapes[1].rect.left(), grouped.size.width() / 2, 0.5);
    EXPECT_NEAR(grouped.shapes[1].rect.width(), grouped.size.width() / 2, 0.5);
    // The VML box keeps its fill and insets.
    EXPECT_EQ(drawings[1].drawing->shapes.front().fill, QColor(0xDD, 0xEE, 0xFF));
    EXPECT_NEAR(drawings[1].drawing->shapes.front().insets.left(), 2, 0.01);
}

TEST_F(ViewObjectsTest, FloatingDrawingsTakeTheirPlaceByWrap)
{
    const long page = 7560000;  // a drawing of a whole A4 page's width
    const std::string body =
        Paragraph("<w:r>" + Anchor("<wp:wrapNone/>", FilledRectangle(), page, 10692000, true, "page") + "</w:r>" +
                  TextRun("封面标题")) +
        Paragraph(TextRun("前文") + "<w:r>" + Anchor("<wp:wrapTopAndBottom/>", FilledRectangle()) + "</w:r>" +
                  TextRun("后文")) +
        Paragraph(TextRun("浮于文字上方") + "<w:r>" + Anchor("<wp:wrapNone/>", FilledRectangle()) + "</w:r>") +
        Paragraph("<w:r><w:pict><v:shape style=\"position:absolute;margin-left:0;margin-top:0;width:400pt;height:100pt;"
                  "z-index:-251654144;mso-position-horizontal:center;mso-position-horizontal-relative:page;"
                  "mso-position-vertical:center;mso-position-vertical-relative:margin\" fillcolor=\"silver\" "
                  "stroked=\"f\"><v:fill opacity=\".5\"/><v:textpath style=\"font-family:&quot;宋体&quot;\" "
                  "string=\"机密\"/></v:shape></w:pict></w:r>");
    DocumentEditor& editor = Open(body);
    const std::vector<DrawingInView> drawings = Drawings(*editor.document());
    ASSERT_EQ(drawings.size(), 4u);
    EXPECT_EQ(drawings[0].drawing->wrap, Drawing::Wrap::Behind);
    EXPECT_EQ(drawings[1].drawing->wrap, Drawing::Wrap::Block);
    EXPECT_EQ(drawings[2].drawing->wrap, Drawing::Wrap::InFront);
    // A text watermark behind the text, faint, centred on the page.
    const Drawing& watermark = *drawings[3].drawing;
    EXPECT_EQ(watermark.wrap, Drawing::Wrap::Behind);
    ASSERT_EQ(watermark.shapes.size(), 1u);
    EXPECT_EQ(watermark.shapes[0].pathText, QStringLiteral("机密"));
    EXPECT_TRUE(watermark.shapes[0].washout);
    EXPECT_NEAR(watermark.place.x(), (595.3 - 400) / 2 - 90, 0.5);

    // The page-sized background takes up no line: the title's line is a line of text.
    const QTextBlock cover = drawings[0].block;
    EXPECT_LT(cover.layout()->boundingRect().height(), 60);
    // It reaches back to the page's edge, before the text column.
    EXPECT_LT(drawings[0].drawing->place.x(), 0);
    EXPECT_LT(drawings[0].drawing->place.y(), 0);

    // The block drawing stands alone on a line as tall as it, between the texts.
    EXPECT_FALSE(SharesItsLine(drawings[1]));
    const QTextLine line = drawings[1].block.layout()->lineForTextPosition(drawings[1].position);
    const double pixelsPerPoint = DrawingStore::Find(editor.document())->PixelsPerPoint();
    EXPECT_NEAR(line.height(), 100 * pixelsPerPoint, 2);
    EXPECT_GE(drawings[1].block.layout()->lineCount(), 3);
}

// The block of the view's text that holds text.
QTextBlock BlockWith(QTextDocument& document, const QString& text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.text().contains(text))
            return block;
    return {};
}

TEST_F(ViewObjectsTest, SquareWrappedDrawingsHaveTheTextBesideThem)
{
    const QString beside = QStringLiteral("环绕文字").repeated(60);
    auto square = [](const std::string& sides) {
        return "<w:r>" + Anchor("<wp:wrapSquare wrapText=\"" + sides + "\"/>", FilledRectangle()) + "</w:r>";
    };
    const std::string body = Paragraph(TextRun("前文")) + Paragraph(square("bothSides") + TextRun(beside.toStdString())) +
                             Paragraph(square("left") + TextRun("左侧无处可排"));
    DocumentEditor& editor = Open(body);
    const double px = DrawingStore::Find(editor.document())->PixelsPerPoint();
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        editor.document()->pageCount();
        std::vector<DrawingInView> drawings = Drawings(*editor.document());
        ASSERT_EQ(drawings.size(), 2u);
        // Text left of a drawing at the column's left is not possible: a block of its own.
        EXPECT_EQ(drawings[1].drawing->wrap, Drawing::Wrap::Block);
        // The other floats left, and the paragraph's first lines stand right of it.
        ASSERT_EQ(drawings[0].drawing->wrap, Drawing::Wrap::Square);
        QAbstractTextDocumentLayout* layout = editor.document()->documentLayout();
        const QRectF drawing = layout->blockBoundingRect(drawings[0].block);
        const QTextBlock text = BlockWith(*editor.document(), QStringLiteral("环绕文字"));
        ASSERT_TRUE(text.isValid());
        const QRectF paragraph = layout->blockBoundingRect(text);
        const QTextLine first = text.layout()->lineAt(0);
        EXPECT_GE(paragraph.left() + first.x(), drawing.left() + 200 * px - 0.5);
        EXPECT_LT(paragraph.top() + first.y(), drawing.top() + 100 * px);
        // Lines below the drawing take the whole column again.
        const QTextLine last = text.layout()->lineAt(text.layout()->lineCount() - 1);
        EXPECT_GT(paragraph.top() + last.y(), drawing.top() + 100 * px);
        EXPECT_LT(last.x(), 10);
        EXPECT_TRUE(BlockWith(*editor.document(), QStringLiteral("前文")).isValid());
    };
    check("as opened");
    editor.Select(3, 3);
    ASSERT_TRUE(editor.TypeText(QStringLiteral("新")));
    check("after an edit of its paragraph");
    EXPECT_TRUE(BlockWith(*editor.document(), QStringLiteral("新环绕")).isValid());
    ASSERT_TRUE(editor.UndoStep());
    check("after its undo");
    EXPECT_FALSE(BlockWith(*editor.document(), QStringLiteral("新环绕")).isValid());
}

const std::string kTableStyles =
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/></w:style>"
    // A grid style on a base that loops back to it.
    "<w:style w:type=\"table\" w:styleId=\"Base\"><w:name w:val=\"Base\"/><w:basedOn w:val=\"Banded\"/>"
    "<w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"8\" w:color=\"000000\"/>"
    "<w:bottom w:val=\"single\" w:sz=\"8\" w:color=\"000000\"/></w:tblBorders></w:tblPr></w:style>"
    "<w:style w:type=\"table\" w:styleId=\"Banded\"><w:name w:val=\"Banded\"/><w:basedOn w:val=\"Base\"/>"
    "<w:tblPr><w:tblStyleRowBandSize w:val=\"1\"/></w:tblPr>"
    "<w:tblStylePr w:type=\"firstRow\"><w:tcPr><w:tcBorders><w:bottom w:val=\"single\" w:sz=\"12\" "
    "w:color=\"FF0000\"/></w:tcBorders><w:shd w:val=\"clear\" w:fill=\"4472C4\"/></w:tcPr>"
    "<w:rPr><w:b/><w:color w:val=\"FFFFFF\"/></w:rPr></w:tblStylePr>"
    "<w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:shd w:val=\"clear\" w:fill=\"D9E2F3\"/></w:tcPr></w:tblStylePr>"
    "<w:tblStylePr w:type=\"firstCol\"><w:tcPr><w:shd w:val=\"clear\" w:fill=\"FFFF00\"/></w:tcPr></w:tblStylePr>"
    "</w:style>";

std::string StyledTable(const std::string& look)
{
    std::string rows;
    for (int r = 0; r < 4; ++r) {
        rows += "<w:tr>";
        for (int c = 0; c < 3; ++c)
            rows += "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>" +
                    test::Para(std::to_string(r) + "," + std::to_string(c)) + "</w:tc>";
        rows += "</w:tr>";
    }
    return "<w:tbl><w:tblPr><w:tblStyle w:val=\"Banded\"/>" + look +
           "</w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/>"
           "</w:tblGrid>" + rows + "</w:tbl>";
}

QTextTable* FirstTable(QTextDocument& text)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next())
        if (QTextTable* table = QTextCursor(block).currentTable())
            return table;
    return nullptr;
}

QColor Fill(QTextTable& table, int row, int column)
{
    const QBrush brush = table.cellAt(row, column).format().background();
    return brush.style() == Qt::NoBrush ? QColor() : brush.color();
}

// What a form sets left of the margin or wider than the text (a table indented by a negative
// amount, a drawing placed left of the column) stands where scrolling reaches it, and the
// text keeps its own width.
TEST_F(ViewObjectsTest, ScrollingReachesTablesAndDrawingsOutsideTheTextArea)
{
    const std::string wide = "<w:tbl><w:tblPr><w:tblInd w:w=\"-539\" w:type=\"dxa\"/></w:tblPr><w:tblGrid>"
                             "<w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"9500\"/></w:tblGrid><w:tr><w:tc>" +
                             test::Para("序号") + "</w:tc><w:tc>" + test::Para("2022") + "</w:tc></w:tr></w:tbl>";
    const std::string leftOfColumn =
        "<w:r>" + Anchor("<wp:wrapNone/>", FilledRectangle(), 914400, 254000, true) + "</w:r>";
    std::string drawing = Paragraph(leftOfColumn);
    drawing.replace(drawing.find("<wp:posOffset>0"), 15, "<wp:posOffset>-1270000");
    const std::string body = test::Para(std::string(60, 'x') + " " + std::string(60, 'x')) + wide + drawing;
    DocumentEditor& editor = Open(body);
    QTextDocument& text = *editor.document();
    QTextTable* table = FirstTable(text);
    ASSERT_NE(table, nullptr);
    QAbstractTextDocumentLayout* layout = text.documentLayout();
    const QRectF tableBox = layout->frameBoundingRect(table);
    const std::vector<PlacedDrawing> placed = PlacedDrawings(text, QRectF(0, 0, 2000, 2000));
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_GE(tableBox.left(), 0);
    EXPECT_GE(placed.front().origin.x(), 0);
    const double reach = editor.horizontalScrollBar()->maximum() + editor.viewport()->width();
    EXPECT_GE(reach, tableBox.right());
    // The text column is as wide as the page's text: the first paragraph wraps as printed.
    const QRectF first = layout->blockBoundingRect(text.begin());
    EXPECT_NEAR(first.width(), editor.logicalDpiX() * 8306 / 1440.0, 2);
}

TEST_F(ViewObjectsTest, TableStylesShadeAndBorderTheCellsTheirConditionsName)
{
    // The look switches on the header row and row bands, not the first column.
    DocumentEditor& editor = Open(StyledTable("<w:tblLook w:val=\"0420\" w:firstRow=\"1\" w:lastRow=\"0\" "
                                              "w:firstColumn=\"0\" w:lastColumn=\"0\" w:noHBand=\"0\" w:noVBand=\"1\"/>") +
                                  test::Para("后"),
                                  kTableStyles);
    QTextTable* table = FirstTable(*editor.document());
    ASSERT_NE(table, nullptr);
    const struct {
        int row;
        QColor fill;
    } cases[] = {{0, QColor(0x44, 0x72, 0xC4)}, {1, QColor(0xD9, 0xE2, 0xF3)}, {2, QColor()}, {3, QColor(0xD9, 0xE2, 0xF3)}};
    for (const auto& expected : cases)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(Fill(*table, expected.row, column), expected.fill) << expected.row << "," << column;

    // The header row's letters are the style's bold white; the other rows' stay as they are.
    auto letters = [&](int row) {
        QTextCursor cursor = table->cellAt(row, 1).firstCursorPosition();
        cursor.movePosition(QTextCursor::NextCharacter);
        return cursor.charFormat();
    };
    EXPECT_EQ(letters(0).fontWeight(), QFont::Bold);
    EXPECT_EQ(letters(0).foreground().color(), QColor(Qt::white));
    EXPECT_NE(letters(1).fontWeight(), QFont::Bold);
    const QTextTableCellFormat header = table->cellAt(0, 1).format().toTableCellFormat();
    EXPECT_GT(header.bottomBorder(), 0);
    EXPECT_EQ(header.bottomBorderBrush().color(), QColor(Qt::red));
    EXPECT_GT(header.topBorder(), 0);  // the table's outer border, from the style's base
    EXPECT_EQ(header.leftBorderStyle(), QTextFrameFormat::BorderStyle_None);  // no inside or side borders
    const QTextTableCellFormat middle = table->cellAt(2, 1).format().toTableCellFormat();
    EXPECT_EQ(middle.bottomBorderStyle(), QTextFrameFormat::BorderStyle_None);
    EXPECT_GT(table->cellAt(3, 1).format().toTableCellFormat().bottomBorder(), 0);
}

TEST_F(ViewObjectsTest, CellBordersRowHeightsAndAlignment)
{
    // A cover's fill-in line: a cell with only its bottom border, in a row at least 1 inch tall.
    const std::string body =
        test::Para("前") + "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"3000\"/></w:tblGrid><w:tr><w:trPr><w:trHeight w:val=\"1440\" "
        "w:hRule=\"atLeast\"/></w:trPr><w:tc><w:tcPr><w:tcBorders><w:bottom w:val=\"single\" w:sz=\"4\"/>"
        "</w:tcBorders><w:vAlign w:val=\"bottom\"/></w:tcPr>" + test::Para("填写") + "</w:tc></w:tr>"
        // Pattern shading: 5 % black over white.
        "<w:tr><w:tc><w:tcPr><w:shd w:val=\"pct5\" w:color=\"auto\" w:fill=\"auto\"/></w:tcPr>" + test::Para("灰") +
        "</w:tc></w:tr></w:tbl>" +
        test::Para("后");
    DocumentEditor& editor = Open(body);
    QTextTable* table = FirstTable(*editor.document());
    ASSERT_NE(table, nullptr);
    const QTextTableCell cell = table->cellAt(0, 0);
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    EXPECT_GT(format.bottomBorder(), 0);
    EXPECT_EQ(format.topBorderStyle(), QTextFrameFormat::BorderStyle_None);
    EXPECT_EQ(format.verticalAlignment(), QTextCharFormat::AlignBottom);
    EXPECT_EQ(Fill(*table, 1, 0), QColor(242, 242, 242));
    // The row is an inch tall and the text sits at its bottom.
    QAbstractTextDocumentLayout* layout = editor.document()->documentLayout();
    const QRectF text = layout->blockBoundingRect(cell.firstCursorPosition().block());
    const QRectF after = layout->blockBoundingRect(editor.document()->lastBlock());
    const double pixelsPerInch = editor.logicalDpiY();
    const double tableTop = layout->blockBoundingRect(editor.document()->begin()).bottom();
    EXPECT_GT(after.top() - tableTop, pixelsPerInch * 0.95);
    EXPECT_GT(text.top() - tableTop, pixelsPerInch * 0.5);
}

// A row at least an inch tall whose text wraps to a few lines in its narrow cell: the row
// keeps its inch, not an inch more for the lines the text wraps to.
TEST_F(ViewObjectsTest, WrappedTextLeavesItsRowAtItsHeight)
{
    const std::string body =
        test::Para("前") + "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:trPr><w:trHeight "
        "w:val=\"1440\"/></w:trPr><w:tc><w:tcPr><w:vAlign w:val=\"center\"/></w:tcPr>" +
        test::Para("甲乙丙丁戊己庚辛壬癸甲乙丙丁戊己庚辛壬癸") + "</w:tc></w:tr></w:tbl>" + test::Para("后");
    DocumentEditor& editor = Open(body);
    QTextTable* table = FirstTable(*editor.document());
    ASSERT_NE(table, nullptr);
    QAbstractTextDocumentLayout* layout = editor.document()->documentLayout();
    const QTextBlock text = table->cellAt(0, 0).firstCursorPosition().block();
    ASSERT_GT(text.layout()->lineCount(), 1);
    const double tableTop = layout->blockBoundingRect(editor.document()->begin()).bottom();
    const double rowHeight = layout->blockBoundingRect(editor.document()->lastBlock()).top() - tableTop;
    const double pixelsPerInch = editor.logicalDpiY();
    EXPECT_GT(rowHeight, pixelsPerInch * 0.95);
    EXPECT_LT(rowHeight, pixelsPerInch * 1.1);
}

// A form's label written down its merged cell shows a character to a line, whatever line
// spacing its paragraph has, not two to a line because the cell is a little wider.
TEST_F(ViewObjectsTest, TextWrittenDownItsCellShowsACharacterToALine)
{
    const std::string body =
        "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"1100\"/><w:gridCol w:w=\"93\"/><w:gridCol w:w=\"4000\"/></w:tblGrid>"
        "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1193\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/>"
        "<w:textDirection w:val=\"tbRlV\"/></w:tcPr><w:p><w:pPr><w:spacing w:line=\"720\" w:lineRule=\"auto\"/>"
        "<w:ind w:left=\"113\" w:right=\"113\" w:firstLineChars=\"100\" w:firstLine=\"210\"/></w:pPr>"
        "<w:r><w:t>项目限制</w:t></w:r></w:p></w:tc><w:tc>" + test::Para("完成时间") + "</w:tc></w:tr>"
        "<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/><w:vMerge/></w:tcPr><w:p/></w:tc><w:tc>" + test::Para("资金") +
        "</w:tc></w:tr></w:tbl>" + test::Para("后") +
        // In a section with a line grid: the characters stand one to a line, not one to three
        // grid lines as the paragraph's triple spacing would have its lines across.
        "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:docGrid w:type=\"lines\" "
        "w:linePitch=\"312\"/></w:sectPr></w:pPr></w:p>";
    DocumentEditor& editor = Open(body);
    QTextTable* table = FirstTable(*editor.document());
    ASSERT_NE(table, nullptr);
    const QTextBlock label = table->cellAt(0, 0).firstCursorPosition().block();
    ASSERT_EQ(label.text(), QStringLiteral("项目限制"));
    ASSERT_EQ(label.layout()->lineCount(), 4);
    const double gridLine = 312 * editor.logicalDpiY() / 1440.0;
    EXPECT_LT(label.layout()->lineAt(1).y() - label.layout()->lineAt(0).y(), 1.5 * gridLine);
}

// A document with a heading that holds a comment (by 张工) on its first word, and an empty
// heading paragraph after it.
QString CommentedDocument(const QString& folder)
{
    const std::string body =
        "<w:p><w:pPr><w:pStyle w:val=\"1\"/></w:pPr><w:commentRangeStart w:id=\"7\"/>" + TextRun("第一章") +
        "<w:commentRangeEnd w:id=\"7\"/><w:r><w:commentReference w:id=\"7\"/></w:r>"
        "<w:bookmarkStart w:id=\"1\" w:name=\"_Toc1\"/>" + TextRun(" 总则") + "<w:bookmarkEnd w:id=\"1\"/></w:p>" +
        test::Para("", "1") + test::Para("正文");
    test::ZipEntries entries = test::DocxEntries(body, test::ChineseStyles());
    for (auto& [name, bytes] : entries)
        if (name == "word/_rels/document.xml.rels")
            bytes.insert(bytes.rfind("</Relationships>"),
                         "<Relationship Id=\"rIdComments\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                         "2006/relationships/comments\" Target=\"comments.xml\"/>");
    entries.emplace_back("word/comments.xml",
                         "<w:comments xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                         "<w:comment w:id=\"7\" w:author=\"张工\"><w:p>" + TextRun("请核对章名") + "</w:p></w:comment></w:comments>");
    return test::WriteDocx(folder, "comments.docx", entries);
}

TEST_F(ViewObjectsTest, CommentsShowOnTheirRangeAndTheMapShowsHeadingWordsOnly)
{
    path_ = CommentedDocument(folder_.path());
    DocumentEditor& editor = OpenFile(path_);

    const QTextBlock heading = editor.document()->begin();
    const int commented = heading.text().indexOf(QStringLiteral("第一章"));
    ASSERT_GE(commented, 0);
    QTextCursor cursor(heading);
    cursor.setPosition(heading.position() + commented + 1);
    EXPECT_EQ(cursor.charFormat().toolTip(), QStringLiteral("张工：请核对章名"));
    EXPECT_NE(cursor.charFormat().background().style(), Qt::NoBrush);
    cursor.setPosition(heading.position() + heading.text().indexOf(QStringLiteral("总则")) + 1);
    EXPECT_TRUE(cursor.charFormat().toolTip().isEmpty());  // after the range

    const std::vector<Heading> headings = editor.Headings();
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(headings[0].text, QStringLiteral("第一章 总则"));
}

std::string PageField(const std::string& staleResult)
{
    return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE "
           "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + TextRun(staleResult) +
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// A document of body whose header part (rIdHeader) holds headerParagraphs.
QString WithHeader(const QString& folder, const std::string& body, const std::string& headerParagraphs)
{
    test::ZipEntries entries = test::DocxEntries(body, test::ChineseStyles());
    for (auto& [name, bytes] : entries) {
        if (name == "word/_rels/document.xml.rels")
            bytes.insert(bytes.rfind("</Relationships>"),
                         "<Relationship Id=\"rIdHeader\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                         "2006/relationships/header\" Target=\"header1.xml\"/>");
        if (name == "[Content_Types].xml")
            bytes.insert(bytes.rfind("</Types>"),
                         "<Override PartName=\"/word/header1.xml\" ContentType=\"application/"
                         "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>");
    }
    entries.emplace_back("word/header1.xml", "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
                                                 headerParagraphs + "</w:hdr>");
    return test::WriteDocx(folder, "header.docx", entries);
}

TEST_F(ViewObjectsTest, HeaderBandIsEditedInPlaceAndUndone)
{
    const std::string body = "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>"
                             "<w:pgNumType w:start=\"3\"/></w:sectPr></w:pPr>" + TextRun("正文") + "</w:p>";
    path_ = WithHeader(folder_.path(), body, "<w:p>" + TextRun("标书 第") + PageField("23") + TextRun("页") + "</w:p>");
    DocumentEditor& editor = OpenFile(path_);
    const QString shown = editor.document()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("标书 第3页"))) << shown.toStdString();  // the section's first number
    EXPECT_FALSE(shown.contains(QStringLiteral("23")));

    // Typing in the band edits the header part, and the caret stays in the band.
    editor.SetBandCaret(0, 0);
    ASSERT_TRUE(editor.CaretInBand());
    ASSERT_TRUE(editor.TypeText(QStringLiteral("《")));
    ASSERT_TRUE(editor.CaretInBand());
    ASSERT_TRUE(editor.Backspace());
    ASSERT_TRUE(editor.TypeText(QStringLiteral("某项目")));
    model::Story& header = document_->PartStory("word/header1.xml");
    EXPECT_TRUE(header.Text(0, header.Length()).startsWith(QStringLiteral("某项目标书")));
    EXPECT_EQ(document_->Main().Text(0, document_->Main().Length()).left(2), QStringLiteral("正文"));
    EXPECT_TRUE(editor.document()->toPlainText().contains(QStringLiteral("某项目标书 第3页")));

    const QString saved = folder_.filePath("saved.docx");
    document_->SaveAs(saved);
    std::string headerXml;
    for (const auto& [name, bytes] : test::ReadZip(saved))
        if (name == "word/header1.xml")
            headerXml = bytes;
    EXPECT_NE(headerXml.find("某项目"), std::string::npos);

    ASSERT_TRUE(editor.UndoStep());
    EXPECT_TRUE(header.Text(0, header.Length()).startsWith(QStringLiteral("标书")));
    EXPECT_FALSE(editor.document()->toPlainText().contains(QStringLiteral("某项目")));

    // Other edits are refused while the caret is in the band: nothing reaches the body.
    editor.SetBandCaret(0, 1);
    QMimeData pasted;
    pasted.setText(QStringLiteral("粘贴"));
    EXPECT_FALSE(editor.PasteMimeData(pasted));
    EXPECT_EQ(document_->Main().Text(0, document_->Main().Length()).left(2), QStringLiteral("正文"));
}

// A band's page fields show the section's first page as the section numbers it, and the page
// count the office saved.
TEST_F(ViewObjectsTest, HeaderBandShowsPageNumbersOfItsSection)
{
    const std::string count = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> NUMPAGES </w:instrText>"
                              "</w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + TextRun("12") +
                              "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    const std::string header = "<w:p>" + TextRun("第") + PageField("7") + TextRun("页共") + count + TextRun("页") + "</w:p>";
    const struct {
        std::string numbering;
        QString shown;
    } cases[] = {
        {"", QStringLiteral("第1页共12页")},
        {"<w:pgNumType w:fmt=\"upperRoman\" w:start=\"4\"/>", QStringLiteral("第IV页共12页")},
        {"<w:pgNumType w:fmt=\"chineseCounting\"/>", QStringLiteral("第一页共12页")},
    };
    for (const auto& [numbering, shown] : cases) {
        const std::string body = "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>" +
                                 numbering + "</w:sectPr></w:pPr>" + TextRun("正文") + "</w:p>";
        DocumentEditor& editor = OpenFile(WithHeader(folder_.path(), body, header));
        EXPECT_TRUE(editor.document()->toPlainText().contains(shown)) << editor.document()->toPlainText().toStdString();
    }
}

// The text of every text box (its paragraphs joined by "\r") of the saved document's main
// part, both saved forms of each.
std::vector<QString> SavedTextBoxes(const QString& path)
{
    std::vector<QString> boxes;
    for (const auto& [name, bytes] : test::ReadZip(path)) {
        if (name != "word/document.xml")
            continue;
        pugi::xml_document xml;
        xml.load_buffer(bytes.data(), bytes.size());
        for (pugi::xpath_node box : xml.select_nodes("//*[local-name()='txbxContent']")) {
            QStringList paragraphs;
            for (pugi::xpath_node paragraph : box.node().select_nodes("*[local-name()='p']")) {
                QString text;
                for (pugi::xpath_node t : paragraph.node().select_nodes(".//*[local-name()='t']"))
                    text += QString::fromUtf8(t.node().text().get());
                paragraphs << text;
            }
            boxes.push_back(paragraphs.join(QLatin1Char('\r')));
        }
    }
    return boxes;
}

TEST_F(ViewObjectsTest, TextBoxesAreEditedInPlaceInBothSavedFormsAndUndone)
{
    const std::string body =
        Paragraph(AlternateTextBox("图表 1") + TextRun("正文")) +
        Paragraph("<w:r><w:pict><v:shape style=\"position:absolute;width:120pt;height:40pt\"><v:textbox>" +
                  TextBoxContent("封面日期") + "</v:textbox><w10:wrap type=\"topAndBottom\"/></v:shape></w:pict></w:r>");
    DocumentEditor& editor = Open(body);
    const QString mainText = document_->Main().Text(0, document_->Main().Length());

    // A click on the box puts the caret into it; keys then edit the box's story.
    const QRectF whole(QPointF(0, 0), editor.document()->size());
    std::optional<TextBoxArea> box;
    for (const PlacedDrawing& placed : PlacedDrawings(*editor.document(), whole))
        if (!box && placed.drawing->HasTextBox())
            box = FindTextBox(*editor.document(), placed.drawing->shapes.front().text, whole);
    ASSERT_TRUE(box);
    const QPoint scroll(editor.horizontalScrollBar()->value(), editor.verticalScrollBar()->value());
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, box->inner.topLeft().toPoint() + QPoint(1, 4) - scroll);
    ASSERT_TRUE(editor.CaretInTextBox());
    auto* boxEditor = editor.findChild<TextBoxEditor*>();
    ASSERT_NE(boxEditor, nullptr);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("新"));
    QApplication::sendEvent(boxEditor, &typed);
    model::Story* story = editor.TextBoxStory();
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->Text(0, story->Length()), QStringLiteral("新图表 1\r"));

    // Typing, Enter and deleting at a place of the box's story, as the caret would.
    ASSERT_TRUE(editor.OpenTextBox(0, 4));
    ASSERT_TRUE(editor.Enter());
    ASSERT_TRUE(editor.TypeText(QStringLiteral("系统")));
    ASSERT_TRUE(editor.Backspace());
    story = editor.TextBoxStory();
    EXPECT_EQ(story->Text(0, story->Length()), QStringLiteral("新图表 \r系1\r"));
    EXPECT_EQ(editor.TextBoxTexts()[0], QStringLiteral("新图表 \n系1"));
    EXPECT_EQ(document_->Main().Text(0, document_->Main().Length()), mainText);  // the body is as it was
    ASSERT_TRUE(editor.OpenTextBox(1, 0));
    ASSERT_TRUE(editor.TypeText(QStringLiteral("二〇二六年")));

    // Both saved forms of the first box hold its new text, the VML box its own.
    const QString saved = folder_.filePath("saved.docx");
    document_->SaveAs(saved);
    const std::vector<QString> expected = {QStringLiteral("新图表 \r系1"), QStringLiteral("新图表 \r系1"),
                                           QStringLiteral("二〇二六年封面日期")};
    EXPECT_EQ(SavedTextBoxes(saved), expected);

    // Each edit is one step of the document's undo list.
    for (int step = 0; step < 5; ++step)
        ASSERT_TRUE(editor.UndoStep());
    EXPECT_FALSE(editor.CaretInTextBox());
    EXPECT_EQ(editor.TextBoxTexts()[0], QStringLiteral("图表 1"));
    EXPECT_EQ(editor.TextBoxTexts()[1], QStringLiteral("封面日期"));
    ASSERT_TRUE(editor.RedoStep());
    EXPECT_EQ(editor.TextBoxTexts()[0], QStringLiteral("新图表 1"));

    // Escape takes the caret out of the box.
    ASSERT_TRUE(editor.OpenTextBox(0, 0));
    QTest::keyClick(boxEditor, Qt::Key_Escape);
    EXPECT_FALSE(editor.CaretInTextBox());
}

TEST_F(ViewObjectsTest, DiagramShapesKeepTheirPlacesFromPageAndMargin)
{
    // Three boxes of a diagram anchored in one paragraph, each placed from the margin and
    // the page, and a canvas holding a group.
    auto placedBox = [](long x, long y, const std::string& text) {
        std::string anchor = Anchor("<wp:wrapTopAndBottom/>", TextBoxShape(text), 1270000, 635000, false, "page");
        const std::string offsets = "<wp:posOffset>0</wp:posOffset>";
        anchor.replace(anchor.find(offsets), offsets.size(), "<wp:posOffset>" + std::to_string(x) + "</wp:posOffset>");
        anchor.replace(anchor.find(offsets), offsets.size(), "<wp:posOffset>" + std::to_string(y) + "</wp:posOffset>");
        return "<w:r>" + anchor + "</w:r>";
    };
    const std::string canvas =
        "<wpc:wpc xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\">"
        "<wpg:wgp><wpg:grpSpPr><a:xfrm><a:off x=\"127000\" y=\"127000\"/><a:ext cx=\"1270000\" cy=\"635000\"/>"
        "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1270000\" cy=\"635000\"/></a:xfrm></wpg:grpSpPr>" +
        FilledRectangle() + FilledRectangle() + "</wpg:wgp></wpc:wpc>";
    const std::string body =
        Paragraph(placedBox(2540000, 2540000, "开始") + placedBox(5080000, 3175000, "处理") +
                  placedBox(2540000, 1905000, "输入")) +
        Paragraph("<w:r>" + Anchor("<wp:wrapTopAndBottom/>", canvas) + "</w:r>");
    DocumentEditor& editor = Open(body);
    std::vector<DrawingInView> drawings = Drawings(*editor.document());
    std::erase_if(drawings, [](const DrawingInView& found) { return found.drawing->wrap == Drawing::Wrap::Stacked; });
    ASSERT_EQ(drawings.size(), 2u);
    const Drawing& diagram = *drawings[0].drawing;
    ASSERT_EQ(diagram.shapes.size(), 3u);
    // 1 inch apart and 1.5 inch down from each other as on the page, the highest at the top.
    struct Expected {
        double left;
        double top;
    };
    const Expected expected[] = {{0, 50}, {200, 100}, {0, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(diagram.shapes[i].rect.left(), expected[i].left, 0.5) << i;
        EXPECT_NEAR(diagram.shapes[i].rect.top(), expected[i].top, 0.5) << i;
    }
    EXPECT_NEAR(diagram.size.height(), 150, 0.5);
    EXPECT_FALSE(SharesItsLine(drawings[0]));
    // The canvas's group is read with its shapes, 10 points in from the canvas's corner.
    const Drawing& grouped = *drawings[1].drawing;
    ASSERT_EQ(grouped.shapes.size(), 2u);
    EXPECT_NEAR(grouped.shapes[0].rect.left(), 10, 0.5);
}

TEST_F(ViewObjectsTest, HeaderBandEditsShowInEveryBandOfThePartAndNowhereElse)
{
    // Two sections: the second shows the first one's header in a band of its own.
    const std::string body = "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>"
                             "</w:sectPr></w:pPr>" + TextRun("第一节") + "</w:p>" + test::Para("第二节");
    const std::string header = "<w:p>" + TextRun("甲乙丙") + "</w:p><w:p>" + TextRun("丁戊") + "</w:p>";
    struct Case {
        const char* name;
        int caret;  // in the header's story: 甲乙丙 ¶ 丁戊 ¶
        std::function<bool(DocumentEditor&)> edit;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"type", 1, [](DocumentEditor& e) { return e.TypeText(QStringLiteral("某")); }, QStringLiteral("甲某乙丙\n丁戊")},
        {"enter", 2, [](DocumentEditor& e) { return e.Enter(); }, QStringLiteral("甲乙\n丙\n丁戊")},
        {"join", 4, [](DocumentEditor& e) { return e.Backspace(); }, QStringLiteral("甲乙丙丁戊")},
        {"delete", 0, [](DocumentEditor& e) { return e.DeleteForward(); }, QStringLiteral("乙丙\n丁戊")},
    };
    for (const Case& c : cases) {
        path_ = WithHeader(folder_.path(), body, header);
        DocumentEditor& editor = OpenFile(path_);
        const QTextDocument* built = editor.document();
        const QTextBlock bodyBlock = editor.document()->findBlock(editor.document()->toPlainText().indexOf(QStringLiteral("第二节")));
        editor.SetBandCaret(0, c.caret);
        ASSERT_TRUE(c.edit(editor)) << c.name;
        // Shown where it was made: the view is not built again, the body's blocks stay.
        EXPECT_EQ(editor.document(), built) << c.name;
        EXPECT_TRUE(bodyBlock.isValid() && bodyBlock.text() == QStringLiteral("第二节")) << c.name;
        EXPECT_TRUE(editor.CaretInBand()) << c.name;
        const QString shown = editor.document()->toPlainText();
        // Each band: its caption ("… 第 n 节"), then the header's paragraphs.
        EXPECT_EQ(shown.count(QStringLiteral("节\n") + c.expected + QLatin1Char('\n')), 2) << c.name << ": " << shown.toStdString();
        DocumentEditor fresh(document_);
        EXPECT_EQ(shown, fresh.document()->toPlainText()) << c.name;
    }
}

TEST_F(ViewObjectsTest, PageViewHandsTheOfficeTheCopyWithoutCommentAnchors)
{
    path_ = CommentedDocument(folder_.path());
    OpenFile(path_);
    PageView pages;
    std::string laidOut;
    pages.SetPdfMaker([&laidOut](const QString& docx, const QString& pdf) {
        for (const auto& [name, bytes] : test::ReadZip(docx))
            if (name == "word/document.xml")
                laidOut = bytes;
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                writer.newPage();
            painter.drawText(100, 100, QString::number(page));
        }
    });
    QSignalSpy refreshed(&pages, &PageView::Refreshed);
    pages.Refresh(*document_, 1);
    ASSERT_TRUE(refreshed.wait(10000));
    // Its own page navigation and zoom.
    pages.ShowPage(3);
    EXPECT_EQ(pages.CurrentPage(), 3);
    EXPECT_EQ(pages.findChild<QSpinBox*>(QStringLiteral("page"))->value(), 3);
    pages.SetZoom(-1);
    EXPECT_EQ(pages.findChild<QComboBox*>(QStringLiteral("pageZoom"))->currentText(), QStringLiteral("页宽"));
    EXPECT_NE(laidOut.find("第一章"), std::string::npos);
    EXPECT_EQ(laidOut.find("comment"), std::string::npos);
    EXPECT_NE(document_->Main().Root().find_node([](pugi::xml_node node) {
        return std::string_view(node.name()) == "w:commentRangeStart";
    }), pugi::xml_node());  // the document itself keeps them
}

// Text of every paragraph of every text box of a document's main part, as the package has
// it (the view may show list labels between them).
std::vector<QString> TextBoxTextsInPart(model::Story& story)
{
    std::vector<QString> texts;
    for (pugi::xpath_node box : story.Root().select_nodes("//*[local-name()='txbxContent']")) {
        // A box in a fallback branch stands for the same box as its choice.
        bool fallback = false;
        for (pugi::xml_node up = box.node().parent(); up; up = up.parent())
            fallback = fallback || std::string_view(up.name()).ends_with("Fallback");
        if (fallback)
            continue;
        for (pugi::xpath_node paragraph : box.node().select_nodes("*[local-name()='p']")) {
            QString text;
            for (pugi::xpath_node t : paragraph.node().select_nodes(".//*[local-name()='t']"))
                text += QString::fromUtf8(t.node().text().get());
            texts.push_back(text);
        }
    }
    return texts;
}

TEST_F(ViewObjectsTest, CorpusTextBoxesAppearAndBlockDrawingsKeepOffText)
{
    if (!test::HasCorpus())
        GTEST_SKIP() << test::NoCorpus();
    const QDir corpus = test::Corpus();
    int boxes = 0;
    int blocks = 0;
    for (const QString& name : corpus.entryList({QStringLiteral("*.docx")})) {
        SCOPED_TRACE(name.toStdString());
        try {
            OpenFile(corpus.filePath(name));
        } catch (const std::exception&) {
            continue;  // documents the engine refuses are other tests' concern
        }
        QString shown;
        for (const QString& text : editor_->TextBoxTexts())
            shown += text;
        shown.remove(QRegularExpression(QStringLiteral("\\s")));
        for (QString text : TextBoxTextsInPart(document_->Main())) {
            text.remove(QRegularExpression(QStringLiteral("\\s")));
            EXPECT_TRUE(shown.contains(text)) << text.toStdString();
            ++boxes;
        }
        for (const DrawingInView& drawing : Drawings(*editor_->document())) {
            // In a cell a drawing keeps its own width, and text may stand beside it.
            if (drawing.drawing->wrap != Drawing::Wrap::Block || QTextCursor(drawing.block).currentTable())
                continue;
            EXPECT_FALSE(SharesItsLine(drawing)) << drawing.block.text().toStdString();
            ++blocks;
        }
    }
    EXPECT_GT(boxes, 0);
    EXPECT_GT(blocks, 0);
}

}  // namespace
}  // namespace praxel::wordproc::view

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
