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
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\""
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

// What a painted drawing shows at a point (drawing points): f its fill (green), d its
// line, w nothing.
struct Probe {
    int x, y;
    char shows;
};

void ExpectShows(const QImage& image, const std::vector<Probe>& probes)
{
    for (const Probe& probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.x << "," << probe.y << " " << probe.shows);
        const QColor seen(image.pixel(kMargin + probe.x, kMargin + probe.y));
        if (probe.shows == 'f')
            EXPECT_EQ(seen, QColor(0x00, 0xC0, 0x00));
        else if (probe.shows == 'w')
            EXPECT_EQ(seen, QColor(Qt::white));
        else
            EXPECT_TRUE(IsDark(image, kMargin + probe.x, kMargin + probe.y));
    }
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

// A drawing read from its element's text.
std::optional<Drawing> ReadXml(const std::string& element)
{
    static pugi::xml_document document;
    document.load_string(element.c_str());
    return ReadDrawing(document.first_child());
}

// A VML drawing read from its w:pict.
std::optional<Drawing> ReadVml(const std::string& shape)
{
    return ReadXml("<w:pict" + kNamespaces + ">" + shape + "</w:pict>");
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

TEST_F(ViewShapesTest, VmlFreeFormsAreDrawnByTheirPaths)
{
    // Each drawn alone, 100 by 50 points.
    struct Case {
        std::string shape;
        std::vector<Probe> probes;
    };
    const std::string box = "style=\"position:absolute;width:100pt;height:50pt\" fillcolor=\"#00c000\" ";
    const Case cases[] = {
        // A triangle over the box's top left, its coordinates stretched over the box from their origin.
        {"<v:shape " + box + "coordorigin=\"100,100\" coordsize=\"100,100\" stroked=\"f\""
         " path=\"m100,100l200,100,100,200xe\"/>",
         {{10, 10, 'f'}, {90, 40, 'w'}}},
        // The default coordinates (1000 each way), relative lines and a curve.
        {"<v:shape " + box + "stroked=\"f\" path=\"m0,0r1000,0,0,500c500,1000,0,1000,0,500xe\"/>",
         {{50, 10, 'f'}, {5, 45, 'w'}, {95, 45, 'w'}}},
        // A whole ellipse by an arc from and to the same point; quarter ellipses alike.
        {"<v:shape " + box + "coordsize=\"100,100\" stroked=\"f\" path=\"ar0,0,100,100,100,50,100,50e\"/>",
         {{50, 25, 'f'}, {2, 2, 'w'}, {98, 48, 'w'}}},
        {"<v:shape " + box + "coordsize=\"100,100\" stroked=\"f\" path=\"m0,50qy50,0qx100,50qy50,100qx0,50xe\"/>",
         {{50, 25, 'f'}, {3, 3, 'w'}, {97, 47, 'w'}}},
        // nf: drawn, not filled.
        {"<v:shape " + box + "coordsize=\"100,100\" strokeweight=\"2pt\" path=\"m0,0l100,0,100,100,0,100xnfe\"/>",
         {{50, 25, 'w'}, {50, 0, 'd'}}},
        // A disk as its shape type draws it: quarter ellipses, its rim's front stroked, not filled.
        {"<v:shape " + box + "coordsize=\"21600,21600\" path=\"m10800,qx,3391l,18209qy10800,21600,21600,18209l21600,3391"
         "qy10800,xem,3391nfqy10800,6782,21600,3391e\"/>",
         {{1, 1, 'w'}, {99, 49, 'w'}, {50, 35, 'f'}, {50, 16, 'd'}, {50, 8, 'f'}}},
        // A polyline's points and a curve's ends and controls, unfilled.
        {"<v:polyline points=\"0,0,100pt,0,100pt,50pt\" filled=\"f\" strokeweight=\"2pt\" style=\"position:absolute\"/>",
         {{50, 0, 'd'}, {100, 25, 'd'}, {40, 30, 'w'}}},
        {"<v:curve from=\"0,0\" control1=\"0,66.67pt\" control2=\"100pt,66.67pt\" to=\"100pt,0\" filled=\"f\""
         " strokeweight=\"2pt\" style=\"position:absolute\"/>",
         {{50, 49, 'd'}, {50, 20, 'w'}}},
        // A path of its shape type's formulas is left to the type: a rectangle here.
        {"<v:shape " + box + "stroked=\"f\" path=\"m@0,0l@1,1000e\"/>", {{95, 45, 'f'}}},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.shape);
        const std::optional<Drawing> drawing = ReadVml(tried.shape);
        ASSERT_TRUE(drawing.has_value());
        EXPECT_NEAR(drawing->size.width(), 100, 0.5);
        EXPECT_NEAR(drawing->size.height(), 50, 0.5);
        ExpectShows(Painted(*drawing), tried.probes);
    }
}

// A group of 100 by 50 points holding a shape of 50 by 25 at its top left, each with its
// own turn (a:xfrm attributes).
std::string DrawingMLGroup(const std::string& groupTurn, const std::string& childTurn)
{
    return "<w:drawing" + kNamespaces + "><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><a:graphic><a:graphicData>"
           "<wpg:wgp><wpg:grpSpPr><a:xfrm " + groupTurn + "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/>"
           "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1270000\" cy=\"635000\"/></a:xfrm></wpg:grpSpPr>"
           "<wps:wsp><wps:spPr><a:xfrm " + childTurn + "><a:off x=\"0\" y=\"0\"/>"
           "<a:ext cx=\"635000\" cy=\"317500\"/></a:xfrm><a:prstGeom prst=\"rect\"/></wps:spPr><wps:bodyPr/></wps:wsp>"
           "</wpg:wgp></a:graphicData></a:graphic></wp:inline></w:drawing>";
}

// The same group in VML, its turns in the styles.
std::string VmlGroup(const std::string& groupTurn, const std::string& childTurn)
{
    return "<w:pict" + kNamespaces + "><v:group style=\"position:absolute;width:100pt;height:50pt;" + groupTurn +
           "\" coordsize=\"1000,500\"><v:rect style=\"position:absolute;left:0;top:0;width:500;height:250;" + childTurn +
           "\"/></v:group></w:pict>";
}

TEST_F(ViewShapesTest, AGroupsTurnAndMirrorTakeItsShapesAlong)
{
    struct Case {
        std::string drawing;
        QPointF centre;  // the shape's, points
        double rotation;
        bool flipH, flipV;
    };
    const Case cases[] = {
        {DrawingMLGroup("", "rot=\"1800000\""), {25, 12.5}, 30, false, false},
        // Mirrored: the shape goes to the other side, mirrored too, or straight again.
        {DrawingMLGroup("flipH=\"1\"", ""), {75, 12.5}, 0, true, false},
        {DrawingMLGroup("flipV=\"1\"", "flipV=\"1\""), {25, 37.5}, 0, false, false},
        // Turned a quarter clockwise about the group's centre, the shape's own turn added.
        {DrawingMLGroup("rot=\"5400000\"", "rot=\"1800000\""), {62.5, 0}, 120, false, false},
        // A mirror turns the shape's own turn the other way.
        {DrawingMLGroup("rot=\"5400000\" flipH=\"1\"", "rot=\"1800000\""), {62.5, 50}, 60, true, false},
        {VmlGroup("flip:x", ""), {75, 12.5}, 0, true, false},
        {VmlGroup("rotation:90", "rotation:30"), {62.5, 0}, 120, false, false},
        {VmlGroup("rotation:5898240fd;flip:y", "flip:y"), {37.5, 0}, 90, false, false},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.drawing);
        const std::optional<Drawing> drawing = ReadXml(tried.drawing);
        ASSERT_TRUE(drawing.has_value());
        ASSERT_EQ(drawing->shapes.size(), 1u);
        const DrawingShape& shape = drawing->shapes[0];
        EXPECT_NEAR(shape.rect.center().x(), tried.centre.x(), 0.01);
        EXPECT_NEAR(shape.rect.center().y(), tried.centre.y(), 0.01);
        EXPECT_NEAR(shape.rect.width(), 50, 0.01);
        EXPECT_NEAR(shape.rect.height(), 25, 0.01);
        EXPECT_NEAR(shape.rotation, tried.rotation, 0.01);
        EXPECT_EQ(shape.flipH, tried.flipH);
        EXPECT_EQ(shape.flipV, tried.flipV);
    }
}

TEST_F(ViewShapesTest, PresetsTakeAllTheirAdjustments)
{
    // 200 by 100 points, green, unlined; avLst's guides.
    struct Case {
        const char* preset;
        std::string guides;
        std::vector<Probe> probes;
    };
    auto guide = [](const char* name, int value) {
        return "<a:gd name=\"" + std::string(name) + "\" fmla=\"val " + std::to_string(value) + "\"/>";
    };
    const Case cases[] = {
        // A right arrow's shaft half as tall as it, its head 50 points long.
        {"rightArrow", "", {{165, 22, 'f'}, {190, 30, 'w'}, {100, 15, 'w'}, {100, 30, 'f'}}},
        // A wider shaft (adj1), a shorter head (adj2), either alone.
        {"rightArrow", guide("adj1", 80000) + guide("adj2", 20000), {{190, 30, 'f'}, {100, 15, 'f'}}},
        {"rightArrow", guide("adj2", 20000), {{165, 22, 'w'}, {190, 30, 'f'}, {100, 15, 'w'}, {100, 30, 'f'}}},
        {"leftRightArrow", "", {{35, 22, 'f'}, {165, 22, 'f'}, {100, 15, 'w'}}},
        {"leftRightArrow", guide("adj1", 20000) + guide("adj2", 30000), {{35, 22, 'w'}, {25, 30, 'f'}, {100, 35, 'w'}}},
        // A callout's point below left of the box by default, at the right where adj1 and adj2 put it.
        {"wedgeRectCallout", "", {{58, 105, 'f'}, {150, 105, 'w'}, {100, 50, 'f'}}},
        {"wedgeRectCallout", guide("adj1", 60000) + guide("adj2", -10000),
         {{58, 105, 'w'}, {210, 36, 'f'}, {210, 20, 'w'}}},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(std::string(tried.preset) + " " + tried.guides);
        const std::string shape = "<wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
                                  "<a:ext cx=\"2540000\" cy=\"1270000\"/></a:xfrm>"
                                  "<a:prstGeom prst=\"" + std::string(tried.preset) + "\"><a:avLst>" + tried.guides +
                                  "</a:avLst></a:prstGeom>" + kGreenFill + "<a:ln><a:noFill/></a:ln></wps:spPr>";
        const std::optional<Drawing> drawing =
            ReadXml("<w:drawing" + kNamespaces + "><wp:inline><wp:extent cx=\"2540000\" cy=\"1270000\"/><a:graphic>"
                    "<a:graphicData><wps:wsp>" + shape + "<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:inline>"
                    "</w:drawing>");
        ASSERT_TRUE(drawing.has_value());
        ExpectShows(Painted(*drawing), tried.probes);
    }
}

// A square-wrapped text box of 100 by 120 points at x, y points from its column and
// paragraph, keeping 9 points beside it.
std::string SquareBox(int x, int y, const std::string& text)
{
    auto emu = [](int points) { return std::to_string(points * 12700); };
    return "<w:r><w:drawing><wp:anchor behindDoc=\"0\" distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\""
           " simplePos=\"0\" relativeHeight=\"5\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
           "<wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"column\"><wp:posOffset>" + emu(x) + "</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>" + emu(y) + "</wp:posOffset></wp:positionV>"
           "<wp:extent cx=\"" + emu(100) + "\" cy=\"" + emu(120) + "\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
           "<wp:docPr id=\"2\" name=\"b\"/><a:graphic><a:graphicData><wps:wsp>" +
           Properties("rect", 100 * 12700, 120 * 12700, kBlackLine + "</a:ln>") +
           "<wps:txbx><w:txbxContent><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr/>"
           "</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}

TEST_F(ViewShapesTest, BoxesSideBySideLeaveTheEmptyParagraphsAfterThemBeside)
{
    // Three boxes anchored in one paragraph across the column (415 points), a few points
    // apart in height, too little room beside them for text; empty paragraphs after them,
    // one anchoring a shape below its top; then text.
    const std::string body = Paragraph("<w:r><w:t>前文</w:t></w:r>") +
                             Paragraph(SquareBox(40, 5, "甲") + SquareBox(160, 0, "乙") + SquareBox(280, 10, "丙")) +
                             Paragraph("") + Paragraph("") + Paragraph(FloatingShape(Can(), kWide, kTall)) +
                             Paragraph("<w:r><w:t>后文</w:t></w:r>");
    DocumentEditor& editor = Open(body);
    QTextDocument& text = *editor.document();
    const double px = DrawingStore::Find(&text)->PixelsPerPoint();
    std::optional<PlacedDrawing> boxes;
    std::optional<PlacedDrawing> can;
    for (const PlacedDrawing& placed : PlacedDrawings(text, QRectF(0, 0, 2000, 2000))) {
        if (placed.drawing->wrap == Drawing::Wrap::Square || placed.drawing->wrap == Drawing::Wrap::Block)
            boxes = placed;
        else if (placed.drawing->wrap == Drawing::Wrap::InFront)
            can = placed;
    }
    ASSERT_TRUE(boxes && can);
    // One drawing, each box at its place in it: the highest at its top.
    ASSERT_EQ(boxes->drawing->shapes.size(), 3u);
    EXPECT_NEAR(boxes->drawing->shapes[0].rect.left(), 0, 0.01);
    EXPECT_NEAR(boxes->drawing->shapes[2].rect.left(), 240, 0.01);
    EXPECT_NEAR(boxes->drawing->shapes[0].rect.top(), 5, 0.01);
    EXPECT_NEAR(boxes->drawing->shapes[1].rect.top(), 0, 0.01);
    EXPECT_NEAR(boxes->drawing->size.height(), 130, 0.01);
    const double bottom = boxes->origin.y() + 130 * px;
    // The empty paragraphs stand beside the boxes: the shape anchored in the third is not
    // pushed below them. The text is.
    EXPECT_LT(can->origin.y(), bottom - 40 * px);
    QTextBlock after = text.begin();
    while (after.isValid() && !after.text().contains(QStringLiteral("后文")))
        after = after.next();
    ASSERT_TRUE(after.isValid());
    EXPECT_GE(text.documentLayout()->blockBoundingRect(after).top() + after.layout()->lineAt(0).y(), bottom - 0.5);
}

}  // namespace
}  // namespace praxel::wordproc::view
