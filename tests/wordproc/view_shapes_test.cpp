// The shapes of the view's drawings: outlines by preset (a can is no rectangle), borders on
// all four sides, lines and connectors with their arrowheads, in both saved forms, and
// where a paragraph holding only floating shapes leaves the next paragraph's shapes.

#include "support/Application.h"
#include "support/DocxFixture.h"
#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentEditor.h"
#include "wordproc/view/Drawings.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace praxel::wordproc::view {
namespace {

const std::string kNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// A floating (in front of the text) DrawingML shape of cx x cy EMU at its paragraph's top
// left, with its text's body properties.
std::string FloatingShape(const std::string& shape, long cx, long cy, const std::string& body = "<wps:bodyPr/>")
{
    return "<w:r><w:drawing><wp:anchor behindDoc=\"0\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\""
           " relativeHeight=\"1\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
           "<wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/><wp:wrapNone/>"
           "<wp:docPr id=\"1\" name=\"s\"/><a:graphic><a:graphicData><wps:wsp>" + shape + body +
           "</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}

std::string Properties(const std::string& preset, long cx, long cy, const std::string& inside)
{
    return "<wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" +
           std::to_string(cy) + "\"/></a:xfrm><a:prstGeom prst=\"" + preset + "\"><a:avLst/></a:prstGeom>" + inside +
           "</wps:spPr>";
}

const std::string kGreenFill = "<a:solidFill><a:srgbClr val=\"00C000\"/></a:solidFill>";
const std::string kBlackLine = "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>";

// 200 x 100 points: a can, a text box with a border, a flat connector with an arrowhead at
// its end only, a diamond and a shape of a preset not drawn here.
const long kWide = 2540000;
const long kTall = 1270000;

std::string Can()
{
    return Properties("can", kWide, kTall, kGreenFill + kBlackLine + "</a:ln>");
}

std::string BorderedTextBox()
{
    return Properties("rect", kWide, kTall, "<a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill>" + kBlackLine +
                                                "</a:ln>") +
           "<wps:txbx><w:txbxContent><w:p><w:r><w:t>框</w:t></w:r></w:p></w:txbxContent></wps:txbx>";
}

std::string ArrowConnector()
{
    return "<wps:cNvCnPr/>" + Properties("straightConnector1", kWide, 0, kBlackLine + "<a:tailEnd type=\"triangle\"/></a:ln>");
}

std::string Paragraph(const std::string& inner)
{
    return "<w:p" + kNamespaces + ">" + inner + "</w:p>";
}

class ViewShapesTest : public ::testing::Test {
protected:
    void SetUp() override { test::TestApplication(); }

    DocumentEditor& Open(const std::string& body)
    {
        const QString path = test::WriteDocx(folder_.path(), "shapes.docx", test::DocxEntries(body));
        document_ = model::Document::Open(path);
        editor_ = std::make_unique<DocumentEditor>(document_);
        editor_->resize(900, 700);
        editor_->show();
        QCoreApplication::processEvents();
        editor_->document()->pageCount();
        return *editor_;
    }

    // Every drawing of the view's text, in document order.
    std::vector<const Drawing*> Drawings()
    {
        std::vector<const Drawing*> found;
        QTextDocument& text = *editor_->document();
        const DrawingStore* store = DrawingStore::Find(&text);
        for (QTextBlock block = text.begin(); block.isValid() && store; block = block.next())
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
                if (fragment.fragment().charFormat().objectType() == kDrawingObject)
                    found.push_back(store->At(fragment.fragment().charFormat().property(kDrawingIndexProperty).toInt()));
        return found;
    }

    QTemporaryDir folder_;
    std::shared_ptr<model::Document> document_;
    std::unique_ptr<DocumentEditor> editor_;
};

// The drawing painted alone on white, 1 pixel to the point, with a margin of kMargin.
constexpr int kMargin = 20;
QImage Painted(const Drawing& drawing)
{
    QImage image(static_cast<int>(drawing.size.width()) + 2 * kMargin,
                 static_cast<int>(drawing.size.height()) + 2 * kMargin, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintDrawing(painter, drawing, QPointF(kMargin, kMargin), 1.0, nullptr);
    return image;
}

// Painted over: a line's antialiased edge counts.
bool IsDark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 200;
}

// The share of points along a straight run from one point to another (drawing points,
// across or down) with a dark pixel within a pixel of it.
double DarkShare(const QImage& image, QPoint from, QPoint to)
{
    const QPoint step = from.y() == to.y() ? QPoint(1, 0) : QPoint(0, 1);
    const QPoint beside(step.y(), step.x());
    int dark = 0;
    int count = 0;
    for (QPoint at = from; at != to; at += step, ++count) {
        const QPoint pixel = at + QPoint(kMargin, kMargin);
        dark += IsDark(image, pixel.x(), pixel.y()) || IsDark(image, (pixel - beside).x(), (pixel - beside).y()) ||
                IsDark(image, (pixel + beside).x(), (pixel + beside).y());
    }
    return count ? static_cast<double>(dark) / count : 0;
}

TEST_F(ViewShapesTest, ShapesArePaintedByTheirPresetsWithFullBordersAndArrowheads)
{
    const std::string body = Paragraph(FloatingShape(Can(), kWide, kTall)) +
                             Paragraph(FloatingShape(BorderedTextBox(), kWide, kTall)) +
                             Paragraph(FloatingShape(ArrowConnector(), kWide, 0)) +
                             Paragraph(FloatingShape(Properties("cloudCallout", kWide, kTall, kBlackLine + "</a:ln>"), kWide, kTall)) +
                             Paragraph(FloatingShape(BorderedTextBox(), kWide, kTall, "<wps:bodyPr anchor=\"ctr\"/>"));
    Open(body);
    const std::vector<const Drawing*> drawings = Drawings();
    // The flat connector is a drawing too, not a picture nobody can read.
    ASSERT_EQ(drawings.size(), 5u);

    {
        SCOPED_TRACE("a can: round at its corners, its rim's front drawn across it");
        const Drawing& can = *drawings[0];
        ASSERT_EQ(can.shapes.size(), 1u);
        EXPECT_EQ(can.shapes[0].geometry, Preset::Can);
        const QImage image = Painted(can);
        const QColor green(0x00, 0xC0, 0x00);
        EXPECT_EQ(QColor(image.pixel(kMargin + 2, kMargin + 2)), QColor(Qt::white));  // a rectangle would fill it
        EXPECT_EQ(QColor(image.pixel(kMargin + 198, kMargin + 98)), QColor(Qt::white));
        EXPECT_EQ(QColor(image.pixel(kMargin + 100, kMargin + 70)), green);
        // The rim is 50 points tall (a quarter of the shorter side each way): its front at 50.
        EXPECT_TRUE(IsDark(image, kMargin + 100, kMargin + 50) || IsDark(image, kMargin + 100, kMargin + 49));
    }
    {
        SCOPED_TRACE("a text box: its border on all four sides");
        const QImage image = Painted(*drawings[1]);
        EXPECT_GT(DarkShare(image, {5, 0}, {195, 0}), 0.98);
        EXPECT_GT(DarkShare(image, {5, 100}, {195, 100}), 0.98);
        EXPECT_GT(DarkShare(image, {0, 5}, {0, 95}), 0.98);
        EXPECT_GT(DarkShare(image, {200, 5}, {200, 95}), 0.98);
    }
    {
        SCOPED_TRACE("a connector: its line, and a filled arrowhead at its end only");
        const Drawing& connector = *drawings[2];
        ASSERT_EQ(connector.shapes.size(), 1u);
        EXPECT_EQ(connector.shapes[0].geometry, Preset::Line);
        const QImage image = Painted(connector);
        EXPECT_GT(DarkShare(image, {0, 0}, {200, 0}), 0.98);
        // Beside the line, 2 points off it: dark just before the end (the head), white
        // just after the start (no mark there).
        EXPECT_TRUE(IsDark(image, kMargin + 195, kMargin + 2) && IsDark(image, kMargin + 195, kMargin - 2));
        EXPECT_FALSE(IsDark(image, kMargin + 3, kMargin + 2) || IsDark(image, kMargin + 3, kMargin - 2));
    }
    {
        SCOPED_TRACE("a preset not drawn here: its outline as a rectangle, no placeholder");
        const Drawing& unknown = *drawings[3];
        ASSERT_EQ(unknown.shapes.size(), 1u);
        EXPECT_EQ(unknown.shapes[0].geometry, Preset::Rectangle);
        EXPECT_FALSE(unknown.shapes[0].fill.has_value());
        const QImage image = Painted(unknown);
        EXPECT_GT(DarkShare(image, {5, 0}, {195, 0}), 0.98);
        EXPECT_EQ(QColor(image.pixel(kMargin + 100, kMargin + 50)), QColor(Qt::white));
    }
    {
        SCOPED_TRACE("text anchored in the box's middle: its line halfway down, not at the top");
        const QImage top = Painted(*drawings[1]);
        const QImage middle = Painted(*drawings[4]);
        auto inked = [](const QImage& image, int from, int to) {
            return DarkShare(image, {10, from}, {10, to}) > 0 || DarkShare(image, {14, from}, {14, to}) > 0 ||
                   DarkShare(image, {18, from}, {18, to}) > 0;
        };
        EXPECT_TRUE(inked(top, 5, 25));
        EXPECT_FALSE(inked(middle, 5, 35));
        EXPECT_TRUE(inked(middle, 35, 65));
    }
}

TEST_F(ViewShapesTest, AParagraphOfFloatingShapesOnlyKeepsItsLine)
{
    // A diagram as Word saves it: the boxes anchored in one paragraph, the text boxes over
    // them anchored in the next, counting from there.
    const std::string body = Paragraph("") + Paragraph(FloatingShape(Can(), kWide, kTall)) +
                             Paragraph(FloatingShape(BorderedTextBox(), kWide, kTall));
    DocumentEditor& editor = Open(body);
    const QTextBlock empty = editor.document()->begin();
    const QTextBlock shapesOnly = empty.next();
    ASSERT_TRUE(shapesOnly.isValid());
    EXPECT_NEAR(shapesOnly.layout()->boundingRect().height(), empty.layout()->boundingRect().height(), 1.5);
}

// A VML drawing read from its w:pict.
std::optional<Drawing> ReadVml(const std::string& shape)
{
    static pugi::xml_document document;
    const std::string text = "<w:pict" + kNamespaces + ">" + shape + "</w:pict>";
    document.load_string(text.c_str());
    return ReadDrawing(document.first_child());
}

TEST_F(ViewShapesTest, VmlShapesLinesAndArrowsAreReadAsTheirShapes)
{
    struct Case {
        const char* shape;
        Preset geometry;
        bool flipV;
        LineEnd::Kind tail;
    };
    const Case cases[] = {
        // A connector as Word's fallback saves it: flat, with its type's number and an arrow.
        {"<v:shape type=\"#_x0000_t32\" style=\"position:absolute;width:28.85pt;height:0\" strokeweight=\".5pt\">"
         "<v:stroke endarrow=\"block\"/></v:shape>",
         Preset::Line, false, LineEnd::Kind::Triangle},
        // A line from its from to its to, upward.
        {"<v:line from=\"0,40pt\" to=\"100pt,0\" style=\"position:absolute\"><v:stroke endarrow=\"open\"/></v:line>",
         Preset::Line, true, LineEnd::Kind::Arrow},
        {"<v:shape type=\"#_x0000_t132\" style=\"position:absolute;width:100pt;height:40pt\"/>", Preset::Disk, false,
         LineEnd::Kind::None},
        {"<v:shape o:spt=\"110\" style=\"position:absolute;width:100pt;height:40pt\"/>", Preset::Decision, false,
         LineEnd::Kind::None},
        {"<v:roundrect style=\"position:absolute;width:100pt;height:40pt\"/>", Preset::RoundedRectangle, false,
         LineEnd::Kind::None},
        {"<v:oval style=\"position:absolute;width:100pt;height:40pt\"/>", Preset::Ellipse, false, LineEnd::Kind::None},
        {"<v:shape type=\"#_x0000_t999\" style=\"position:absolute;width:100pt;height:40pt\"/>", Preset::Rectangle,
         false, LineEnd::Kind::None},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.shape);
        const std::optional<Drawing> drawing = ReadVml(tried.shape);
        ASSERT_TRUE(drawing.has_value());
        ASSERT_EQ(drawing->shapes.size(), 1u);
        const DrawingShape& shape = drawing->shapes[0];
        EXPECT_EQ(shape.geometry, tried.geometry);
        EXPECT_EQ(shape.flipV, tried.flipV);
        EXPECT_EQ(shape.tail.kind, tried.tail);
        EXPECT_EQ(shape.head.kind, LineEnd::Kind::None);
    }
    // The upward line stands where its ends are: 100 by 40 points.
    const std::optional<Drawing> line = ReadVml(cases[1].shape);
    EXPECT_NEAR(line->size.width(), 100, 0.01);
    EXPECT_NEAR(line->size.height(), 40, 0.01);
}

}  // namespace
}  // namespace praxel::wordproc::view
