/*
 * Turns DrawingML and VML markup into one common list of shapes, works out where a drawing stands
 * beside the text, and paints it. ReadDrawing picks a reader by element; the reader walks nested
 * groups and appends shapes in points, measured from the drawing's top left, in painting order. A
 * DrawingStore attached to the text document holds the results, and character formats refer to
 * them by index. Drawings in the text's flow are painted by the text object handler, those behind
 * or in front of it by PaintFloatingDrawings, and text box lookup uses the same places. The
 * store's pixels per point turns the stored points into screen distances.
 */
#include "wordproc/view/Drawings.h"

#include "wordproc/view/DocumentBuilder.h"
#include "wordproc/xml/Text.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTransform>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <map>

namespace praxel::wordproc::view {

namespace {

// An inch is 914400 EMU or 72 points, which makes 12700 EMU to the point.
constexpr double kEmuPerPoint = 12700.0;

using xml::LocalName;

// Compares names without their prefix. A missing child gives pugixml's null node, which can be
// searched again without harm, so calls may be nested without a test at each step.
pugi::xml_node Child(pugi::xml_node node, std::string_view local)
{
    for (pugi::xml_node child : node.children())
        if (LocalName(child) == local)
            return child;
    return {};
}

// Returns the first match in document order, at whatever depth; the node itself is not tested.
pugi::xml_node Descendant(pugi::xml_node node, std::string_view local)
{
    return node.find_node([&](pugi::xml_node found) { return LocalName(found) == local; });
}

// Matches without the prefix, as Child does. Callers take an empty answer to mean that nothing was
// stated.
std::string Attribute(pugi::xml_node node, std::string_view local)
{
    return xml::AttributeByLocal(node, local).value();
}

// Reads a plain number, and also serves for angles and percentages in their raw units. Text that
// is missing or not a number counts as 0.
double Emu(pugi::xml_node node, std::string_view local)
{
    return QString::fromStdString(Attribute(node, local)).toDouble();
}

// An empty value is not false, so an attribute left out leaves the feature on.
bool IsFalse(const std::string& value)
{
    return value == "f" || value == "false" || value == "0";
}

// Whether a drawing has room to show: a line may be flat one way, not both.
bool HasExtent(const QSizeF& size)
{
    // A size of 100 by 0 passes as a level line; 0 by 0 and negative sizes do not.
    return size.width() >= 0 && size.height() >= 0 && (size.width() > 0 || size.height() > 0);
}

// ---- DrawingML colours ----

std::optional<QColor> SchemeColour(const std::string& name)
{
    // The default theme's colours: documents rarely change them for shapes.
    static const std::map<std::string, QColor> kScheme = {
        {"tx1", Qt::black},          {"dk1", Qt::black},          {"bg1", Qt::white},
        {"lt1", Qt::white},          {"tx2", QColor(0x44546A)},   {"dk2", QColor(0x44546A)},
        {"bg2", QColor(0xE7E6E6)},   {"lt2", QColor(0xE7E6E6)},   {"accent1", QColor(0x4472C4)},
        {"accent2", QColor(0xED7D31)}, {"accent3", QColor(0xA5A5A5)}, {"accent4", QColor(0xFFC000)},
        {"accent5", QColor(0x5B9BD5)}, {"accent6", QColor(0x70AD47)}, {"hlink", QColor(0x0563C1)}};
    // A name outside the table gives no colour, and what would have used it is then not painted.
    const auto found = kScheme.find(name);
    return found == kScheme.end() ? std::nullopt : std::optional<QColor>(found->second);
}

// The colour element under holder (srgbClr, schemeClr, prstClr, sysClr) with its
// luminance modifiers.
std::optional<QColor> DrawingColour(pugi::xml_node holder)
{
    // The first colour element found decides. Children of other kinds are passed over.
    for (pugi::xml_node element : holder.children()) {
        const std::string_view local = LocalName(element);
        std::optional<QColor> colour;
        if (local == "srgbClr")
            colour = QColor(QStringLiteral("#") + QString::fromStdString(Attribute(element, "val")));
        else if (local == "schemeClr")
            colour = SchemeColour(Attribute(element, "val"));
        else if (local == "sysClr")
            colour = QColor(QStringLiteral("#") + QString::fromStdString(Attribute(element, "lastClr")));
        else if (local == "prstClr")
            colour = QColor::fromString(QString::fromStdString(Attribute(element, "val")));
        else
            continue;
        // An unreadable colour ends the search with no colour, even if another element follows.
        if (!colour || !colour->isValid())
            return std::nullopt;
        // Works on lightness in HSL, scaling before shifting: a lightness of 0.5 with lumMod 40000
        // and lumOff 60000 becomes 0.5 * 0.4 + 0.6 = 0.8. The values are 100000ths.
        float hue = 0, saturation = 0, lightness = 0, alpha = 1;
        colour->getHslF(&hue, &saturation, &lightness, &alpha);
        if (pugi::xml_node mod = Child(element, "lumMod"))
            lightness *= static_cast<float>(Emu(mod, "val") / 100000.0);
        if (pugi::xml_node off = Child(element, "lumOff"))
            lightness += static_cast<float>(Emu(off, "val") / 100000.0);
        if (pugi::xml_node alphaNode = Child(element, "alpha"))
            alpha = static_cast<float>(Emu(alphaNode, "val") / 100000.0);
        // Scaling and shifting can leave the range from 0 to 1 that setHslF accepts, so both
        // values are brought back into it.
        colour->setHslF(hue, saturation, std::clamp(lightness, 0.0f, 1.0f), std::clamp(alpha, 0.0f, 1.0f));
        return colour;
    }
    return std::nullopt;
}

// A fill or line: whether it says one at all, and its colour (none: nothing drawn).
struct Paint {
    bool stated = false;
    std::optional<QColor> colour;
};

// Keeps "stated as none" apart from "not stated". The first forbids a fill, while the second lets
// PaintOf turn to the style. Kinds of fill not tested here count as not stated.
Paint FillOf(pugi::xml_node properties)
{
    for (pugi::xml_node element : properties.children()) {
        const std::string_view local = LocalName(element);
        if (local == "noFill")
            return {true, std::nullopt};
        if (local == "solidFill")
            return {true, DrawingColour(element)};
        // A gradient is reduced to the colour of its first stop in document order.
        if (local == "gradFill")
            return {true, DrawingColour(Descendant(element, "gs"))};
    }
    return {};
}

// A fill or line colour: the one the shape states, else its style's reference (index 0: none).
std::optional<QColor> PaintOf(pugi::xml_node holder, pugi::xml_node reference)
{
    const Paint stated = FillOf(holder);
    if (stated.stated)
        return stated.colour;
    if (reference && Attribute(reference, "idx") != "0")
        return DrawingColour(reference);
    return std::nullopt;
}

// The line's width where the shape states none: its style's reference to the theme's thin,
// medium and thick lines (the default theme's widths), else a hairline of Word's default.
double ReferencedLineWidth(pugi::xml_node reference)
{
    const std::string index = Attribute(reference, "idx");
    return index == "1" ? 0.5 : index == "2" ? 1.0 : index == "3" ? 1.5 : 0.75;
}

// Works with a null line node as well: nothing is stated then, so colour and width come from the
// style's reference.
void ReadLine(pugi::xml_node line, pugi::xml_node reference, DrawingShape& result)
{
    result.line = PaintOf(line, reference);
    // A width of 19050 EMU gives 1.5 points. The test is for the attribute's presence, so a stated
    // width of 0 is kept.
    result.lineWidth = !Attribute(line, "w").empty() ? Emu(line, "w") / kEmuPerPoint : ReferencedLineWidth(reference);
    result.dash = DashNamed(Attribute(Child(line, "prstDash"), "val"));
    auto end = [&](const char* name) {
        pugi::xml_node node = Child(line, name);
        return LineEndNamed(Attribute(node, "type"), Attribute(node, "w"), Attribute(node, "len"));
    };
    result.head = end("headEnd");
    result.tail = end("tailEnd");
}

// How a shape or group is mirrored and turned about its centre (degrees, clockwise).
struct Turn {
    double rotation = 0;
    bool flipH = false;
    bool flipV = false;
};

// A shape's or group's turn from its a:xfrm.
Turn DrawingTurn(pugi::xml_node properties)
{
    pugi::xml_node transform = Child(properties, "xfrm");
    // The rotation counts 60000ths of a degree, so 5400000 is a quarter turn.
    return {Emu(transform, "rot") / 60000.0, Attribute(transform, "flipH") == "1",
            Attribute(transform, "flipV") == "1"};
}

void SetTurn(DrawingShape& shape, const Turn& turn)
{
    shape.rotation = turn.rotation;
    shape.flipH = turn.flipH;
    shape.flipV = turn.flipV;
}

// The mirror and turn about centre: the shape is mirrored, then turned.
QTransform TurnAbout(QPointF centre, const Turn& turn)
{
    // QTransform applies the last call to a point first: the centre goes to the origin, the shape
    // is mirrored there, then turned, then moved back. Swapping the middle two calls would reverse
    // the turn of a shape with a single flip.
    QTransform about;
    about.translate(centre.x(), centre.y());
    about.rotate(turn.rotation);
    about.scale(turn.flipH ? -1 : 1, turn.flipV ? -1 : 1);
    about.translate(-centre.x(), -centre.y());
    return about;
}

// Turns the shapes of a group (those from first on) with it: each one's centre goes where the
// group's turn about its own centre takes it, and its own turn goes within the group's (a
// mirror turns it the other way).
void TurnWithGroup(std::vector<DrawingShape>& shapes, size_t first, const QRectF& group, const Turn& turn)
{
    if (turn.rotation == 0 && !turn.flipH && !turn.flipV)
        return;
    const QTransform about = TurnAbout(group.center(), turn);
    // One flip reverses the direction of turning; two together amount to a half turn and leave it.
    // In a group turned by 30 degrees, a shape's own 10 become 40 without a flip and 20 with one.
    const bool mirrored = turn.flipH != turn.flipV;
    for (size_t i = first; i < shapes.size(); ++i) {
        DrawingShape& shape = shapes[i];
        // The rectangle keeps its size and stays upright. The turn is stored beside it and applied
        // about its centre when painting.
        shape.rect.moveCenter(about.map(shape.rect.center()));
        shape.rotation = turn.rotation + (mirrored ? -shape.rotation : shape.rotation);
        // Two flips along the same axis cancel out, so a flipped shape in a flipped group is drawn
        // the right way round.
        shape.flipH = shape.flipH != turn.flipH;
        shape.flipV = shape.flipV != turn.flipV;
    }
}

// The adjustments a preset's shape changes from their defaults, by name ("adj" is the
// first, as "adj1"), each "val 25000" for a quarter.
Adjustments AdjustmentsOf(pugi::xml_node list)
{
    static const QRegularExpression kName(QStringLiteral("^adj([1-8]?)$"));
    Adjustments adjust;
    for (pugi::xml_node guide : list.children()) {
        const auto name = kName.match(QString::fromStdString(Attribute(guide, "name")));
        const QString formula = QString::fromStdString(Attribute(guide, "fmla"));
        if (!name.hasMatch() || !formula.startsWith(QLatin1String("val ")))
            continue;
        // An "adj3" of "val 50000" sets slot 2 to 0.5. A guide with another name or another kind
        // of formula is skipped, which leaves its slot unset.
        const int number = name.captured(1).isEmpty() ? 1 : name.captured(1).toInt();
        adjust[static_cast<size_t>(number - 1)] = formula.mid(4).toDouble() / 100000.0;
    }
    return adjust;
}

void ReadGeometry(pugi::xml_node properties, DrawingShape& result)
{
    pugi::xml_node preset = Child(properties, "prstGeom");
    result.geometry = PresetNamed(Attribute(preset, "prst"));
    result.adjust = AdjustmentsOf(Child(preset, "avLst"));
    SetTurn(result, DrawingTurn(properties));
}

void ReadShapeLook(pugi::xml_node shape, DrawingShape& result)
{
    pugi::xml_node properties = Child(shape, "spPr");
    pugi::xml_node style = Child(shape, "style");
    result.fill = PaintOf(properties, Child(style, "fillRef"));
    ReadLine(Child(properties, "ln"), Child(style, "lnRef"), result);
    ReadGeometry(properties, result);
}

// The shape's own rectangle (a:xfrm) in its parent's coordinates, EMU.
QRectF TransformRect(pugi::xml_node properties)
{
    // Without an a:xfrm the numbers all read as 0, which gives an empty rectangle at the origin.
    pugi::xml_node transform = Child(properties, "xfrm");
    pugi::xml_node offset = Child(transform, "off");
    pugi::xml_node extent = Child(transform, "ext");
    return {Emu(offset, "x"), Emu(offset, "y"), Emu(extent, "cx"), Emu(extent, "cy")};
}

// Maps a group's child coordinates (chOff/chExt) onto its place.
QTransform ChildMapping(const QRectF& place, pugi::xml_node groupProperties)
{
    // Takes a child point, subtracts the group's own origin, scales it and moves it to the place.
    // With chOff 500, chExt 2000 and a place 100 points wide, x = 1500 lands (1500 - 500) * 100 /
    // 2000 = 50 points from the place's left.
    pugi::xml_node transform = Child(groupProperties, "xfrm");
    pugi::xml_node offset = Child(transform, "chOff");
    pugi::xml_node extent = Child(transform, "chExt");
    const double width = Emu(extent, "cx");
    const double height = Emu(extent, "cy");
    QTransform mapping;
    mapping.translate(place.x(), place.y());
    // A group without a child extent has nothing to scale by, so its children's coordinates count
    // as EMU. This also avoids a division by zero.
    mapping.scale(width > 0 ? place.width() / width : 1 / kEmuPerPoint,
                  height > 0 ? place.height() / height : 1 / kEmuPerPoint);
    mapping.translate(-Emu(offset, "x"), -Emu(offset, "y"));
    return mapping;
}

// Declared ahead because the two functions call each other to go down through nested groups.
void ReadDrawingMLShapes(pugi::xml_node container, const QTransform& toPoints, std::vector<DrawingShape>& shapes);

// One shape, picture or group of DrawingML at its place (rectangle in points).
void ReadDrawingMLShape(pugi::xml_node element, const QRectF& place, std::vector<DrawingShape>& shapes)
{
    const std::string_view local = LocalName(element);
    if (local == "wgp" || local == "grpSp" || local == "wpc") {
        // A canvas places its children in EMU from its own top left; a group maps its
        // children's coordinates onto its place.
        QTransform mapping;
        if (local == "wpc") {
            mapping.translate(place.x(), place.y());
            mapping.scale(1 / kEmuPerPoint, 1 / kEmuPerPoint);
        } else {
            mapping = ChildMapping(place, Child(element, "grpSpPr"));
        }
        // Marks where this group's shapes begin, so that the turn below leaves alone what stood in
        // the list before.
        const size_t first = shapes.size();
        ReadDrawingMLShapes(element, mapping, shapes);
        // Runs after the children are read. An inner group has then turned its own shapes already,
        // and the outer turn is added on top.
        TurnWithGroup(shapes, first, place, DrawingTurn(Child(element, "grpSpPr")));
        return;
    }
    DrawingShape shape;
    shape.rect = place;
    if (local == "pic") {
        // This is the id from the markup, not the image. PaintDrawing draws from the separate
        // picture field, which is not set here.
        shape.pictureId = Attribute(Descendant(element, "blip"), "embed");
        shape.washout = static_cast<bool>(Descendant(Descendant(element, "blip"), "lum"));
        ReadShapeLook(element, shape);
        // ReadShapeLook may have taken a fill from the properties or the style. It is dropped so
        // that a picture's transparent parts show what lies beneath; the line stays as its frame.
        shape.fill.reset();
    } else if (local == "wsp" || local == "sp" || local == "cxnSp") {
        ReadShapeLook(element, shape);
        // An ordinary shape can be filled with an image and still hold text, so this does not
        // replace its outline or text box.
        if (pugi::xml_node blip = Descendant(Child(Child(element, "spPr"), "blipFill"), "blip"))
            shape.pictureId = Attribute(blip, "embed");
        shape.textBox = Child(Child(element, "txbx"), "txbxContent");
        pugi::xml_node body = Child(element, "bodyPr");
        shape.growsToText = static_cast<bool>(Child(body, "spAutoFit"));
        // The default stands in when the attribute is missing, while a stated 0 is kept. Insets
        // are in EMU: 91440 gives 7.2 points.
        auto inset = [&](const char* name, double fallback) {
            const std::string value = Attribute(body, name);
            return value.empty() ? fallback : QString::fromStdString(value).toDouble() / kEmuPerPoint;
        };
        shape.insets = QMarginsF(inset("lIns", 7.2), inset("tIns", 3.6), inset("rIns", 7.2), inset("bIns", 3.6));
        const std::string anchor = Attribute(body, "anchor");
        shape.textAnchor = anchor == "ctr" ? DrawingShape::TextAnchor::Middle
                           : anchor == "b" ? DrawingShape::TextAnchor::Bottom
                                           : DrawingShape::TextAnchor::Top;
    } else {
        // Nothing is added to the list, so a drawing that holds nothing else ends up with the
        // placeholder box of ReadDrawingML.
        return;  // charts, diagrams, ink: not drawn
    }
    shapes.push_back(std::move(shape));
}

void ReadDrawingMLShapes(pugi::xml_node container, const QTransform& toPoints, std::vector<DrawingShape>& shapes)
{
    for (pugi::xml_node child : container.children()) {
        const std::string_view local = LocalName(child);
        const bool group = local == "grpSp" || local == "wgp";  // a canvas holds groups as wgp
        if (local != "wsp" && local != "sp" && local != "cxnSp" && local != "pic" && !group)
            continue;
        // A group keeps its rectangle in grpSpPr, other elements in spPr. The rectangle is in the
        // container's coordinates and is mapped to points before the element is read.
        const pugi::xml_node properties = Child(child, group ? "grpSpPr" : "spPr");
        ReadDrawingMLShape(child, toPoints.mapRect(TransformRect(properties)), shapes);
    }
}

// Leaves the three results as they were when the element is missing, so the defaults of Drawing
// remain.
void ReadPosition(pugi::xml_node position, std::string& from, double& offset, std::string& align)
{
    if (!position)
        return;
    from = Attribute(position, "relativeFrom");
    // An offset of 914400 EMU becomes 72 points. If an alignment is read as well, PlaceOf prefers
    // it in most cases.
    if (pugi::xml_node value = Child(position, "posOffset"))
        offset = QString::fromUtf8(value.text().get()).toDouble() / kEmuPerPoint;
    if (pugi::xml_node value = Child(position, "align"))
        align = value.text().get();
}

std::optional<Drawing> ReadDrawingML(pugi::xml_node drawing)
{
    // An anchored frame has a position and a wrapping of its own; an inline one stands in the text
    // like a letter and keeps the default wrapping.
    pugi::xml_node frame = Child(drawing, "anchor");
    const bool anchored = static_cast<bool>(frame);
    if (!frame)
        frame = Child(drawing, "inline");
    pugi::xml_node extent = Child(frame, "extent");
    Drawing result;
    result.size = QSizeF(Emu(extent, "cx") / kEmuPerPoint, Emu(extent, "cy") / kEmuPerPoint);
    if (!HasExtent(result.size))
        return std::nullopt;
    if (anchored) {
        // Read as a 64-bit number, since the format allows unsigned 32-bit values that an int
        // cannot hold.
        result.z = QString::fromStdString(Attribute(frame, "relativeHeight")).toLongLong();
        // Without wrapping the drawing lies over or under the text. The other kinds take up room;
        // whether text may also stand beside the drawing is told by wrapText, which stays empty
        // unless one of the three elements below is found.
        if (Child(frame, "wrapNone"))
            result.wrap = Attribute(frame, "behindDoc") == "1" ? Drawing::Wrap::Behind : Drawing::Wrap::InFront;
        else
            result.wrap = Drawing::Wrap::Block;
        for (const char* square : {"wrapSquare", "wrapTight", "wrapThrough"})
            if (pugi::xml_node wrap = Child(frame, square))
                result.wrapText = Attribute(wrap, "wrapText").empty() ? "bothSides" : Attribute(wrap, "wrapText");
        // The larger of the two distances serves for both sides, because which side the text takes
        // is settled later in FloatSideOf. A distance of 114300 EMU is 9 points.
        if (!result.wrapText.empty())
            result.wrapDistance = std::max(Emu(frame, "distL"), Emu(frame, "distR")) / kEmuPerPoint;
        ReadPosition(Child(frame, "positionH"), result.horizontalFrom, result.horizontalOffset, result.horizontalAlign);
        ReadPosition(Child(frame, "positionV"), result.verticalFrom, result.verticalOffset, result.verticalAlign);
    }
    pugi::xml_node data = Child(Child(frame, "graphic"), "graphicData");
    // The top element gets the frame's full size at the origin. Where the drawing stands on the
    // page is kept in the position fields alone.
    for (pugi::xml_node element : data.children())
        ReadDrawingMLShape(element, QRectF(QPointF(0, 0), result.size), result.shapes);
    if (result.shapes.empty()) {
        DrawingShape placeholder;  // a chart or diagram: a box keeps its place
        placeholder.rect = QRectF(QPointF(0, 0), result.size);
        placeholder.fill = QColor(0xF0, 0xF0, 0xF0);
        placeholder.line = QColor(0xB0, 0xB0, 0xB0);
        result.shapes.push_back(placeholder);
    }
    return result;
}

// ---- VML ----

std::map<std::string, std::string> StyleOf(pugi::xml_node shape)
{
    // Splits "position:absolute;margin-left:10pt" into names and trimmed values. A part without a
    // name before its colon is skipped, and a name given twice keeps its last value.
    std::map<std::string, std::string> style;
    const QString text = QString::fromUtf8(shape.attribute("style").value());
    for (const QString& declaration : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon > 0)
            style[declaration.left(colon).trimmed().toStdString()] = declaration.mid(colon + 1).trimmed().toStdString();
    }
    return style;
}

// A CSS length in points; a bare number counts unit points (a group's coordinates: 1).
double Length(const std::string& text, double unit = 1.0)
{
    // The pattern is tied to the start alone, so what follows the unit is ignored. Text that does
    // not begin with a number gives 0.
    static const QRegularExpression kLength(QStringLiteral("^\\s*(-?[0-9.]+)\\s*([a-z]*)"));
    const auto match = kLength.match(QString::fromStdString(text));
    if (!match.hasMatch())
        return 0;
    const double value = match.captured(1).toDouble();
    const QString suffix = match.captured(2);
    if (suffix == QLatin1String("pt"))
        return value;
    if (suffix == QLatin1String("in"))
        return value * 72;
    if (suffix == QLatin1String("cm"))
        return value * 72 / 2.54;
    if (suffix == QLatin1String("mm"))
        return value * 72 / 25.4;
    // A pixel counts as a 96th of an inch, so 96px, 1in and 2.54cm all give 72 points.
    if (suffix == QLatin1String("px"))
        return value * 0.75;
    if (suffix == QLatin1String("emu"))
        return value / kEmuPerPoint;
    // Reached by bare numbers and by suffixes not listed above.
    return value * unit;
}

std::optional<QColor> VmlColour(const std::string& text)
{
    // Just the first word is the colour: "#4472c4 [3204]" is read as "#4472c4". If Qt does not
    // know the word, the answer is empty and the caller picks its own default.
    const QString name = QString::fromStdString(text).section(QLatin1Char(' '), 0, 0);
    QColor colour = QColor::fromString(name);
    return colour.isValid() ? std::optional<QColor>(colour) : std::nullopt;
}

// The points of a VML list ("10pt,20pt,30pt,40pt"), in unit points for bare numbers.
QPolygonF VmlPoints(const char* text, double unit)
{
    static const QRegularExpression kSeparator(QStringLiteral("[,\\s]+"));
    const QStringList parts = QString::fromUtf8(text).split(kSeparator, Qt::SkipEmptyParts);
    QPolygonF points;
    // Takes the numbers in pairs; a last one without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        points << QPointF(Length(parts[i].toStdString(), unit), Length(parts[i + 1].toStdString(), unit));
    return points;
}

QPointF VmlPoint(pugi::xml_node element, const char* name, double unit)
{
    // A missing attribute gives the point (0, 0), since value answers a default point for an index
    // that is not there.
    return VmlPoints(element.attribute(name).value(), unit).value(0);
}

// A VML line's ends (its from and to), in unit points for bare numbers.
QLineF VmlLine(pugi::xml_node line, double unit)
{
    return {VmlPoint(line, "from", unit), VmlPoint(line, "to", unit)};
}

// A polyline's or curve's outline in its container's coordinates; nullopt for other elements.
std::optional<QPainterPath> VmlPointsPath(pugi::xml_node element, double unit)
{
    const std::string_view local = LocalName(element);
    QPainterPath path;
    if (local == "polyline") {
        const QPolygonF points = VmlPoints(element.attribute("points").value(), unit);
        // One point makes no line. The caller then treats the element as having no outline, and
        // VmlRect falls back on the width and height in its style.
        if (points.size() < 2)
            return std::nullopt;
        path.addPolygon(points);
    } else if (local == "curve") {
        path.moveTo(VmlPoint(element, "from", unit));
        path.cubicTo(VmlPoint(element, "control1", unit), VmlPoint(element, "control2", unit),
                     VmlPoint(element, "to", unit));
    } else {
        return std::nullopt;
    }
    return path;
}

// The coordinates a VML group or free form lays over its box (coordorigin, coordsize).
QRectF VmlCoordinates(pugi::xml_node element)
{
    // An attribute that does not consist of two parts is replaced by its default: the origin 0,0
    // or the size 1000,1000.
    const QStringList size = QString::fromUtf8(element.attribute("coordsize").value()).split(QLatin1Char(','));
    const QStringList origin = QString::fromUtf8(element.attribute("coordorigin").value()).split(QLatin1Char(','));
    return {origin.size() == 2 ? origin[0].toDouble() : 0, origin.size() == 2 ? origin[1].toDouble() : 0,
            size.size() == 2 ? size[0].toDouble() : 1000, size.size() == 2 ? size[1].toDouble() : 1000};
}

// Where a VML shape stands in its container: from its style, or a line's ends.
QRectF VmlRect(pugi::xml_node shape, std::map<std::string, std::string> style, double unit)
{
    // The style comes by value because looking up a name with [] adds it when missing. Such an
    // entry is empty and counts as length 0, so left and margin-left can simply be added.
    const QPointF offset(Length(style["left"], unit) + Length(style["margin-left"], unit),
                         Length(style["top"], unit) + Length(style["margin-top"], unit));
    if (LocalName(shape) == "line") {
        const QLineF line = VmlLine(shape, unit);
        // Normalized, since a line may run to the left or upwards and a rectangle needs a size
        // that is not negative. ReadVmlGeometry keeps the direction as flips.
        return QRectF(line.p1(), line.p2()).normalized().translated(offset);
    }
    if (const auto path = VmlPointsPath(shape, unit))
        return path->boundingRect().translated(offset);
    return {offset, QSizeF(Length(style["width"], unit), Length(style["height"], unit))};
}

bool IsVmlShape(std::string_view local)
{
    return local == "shape" || local == "rect" || local == "roundrect" || local == "oval" || local == "line" ||
           local == "group" || local == "image" || local == "polyline" || local == "curve";
}

void ReadVmlShapes(pugi::xml_node container, const QTransform& toPoints, bool inGroup, std::vector<DrawingShape>& shapes);

// A VML shape's or group's turn from its style: degrees, or 65536ths of one ("fd").
Turn VmlTurn(std::map<std::string, std::string> style)
{
    const QString flip = QString::fromStdString(style["flip"]);
    QString rotation = QString::fromStdString(style["rotation"]);
    // The unit has to be found before the suffix is removed below. "5898240fd" is 5898240 / 65536
    // = 90 degrees.
    const double unit = rotation.endsWith(QLatin1String("fd")) ? 65536 : 1;
    return {rotation.remove(QStringLiteral("fd")).toDouble() / unit, flip.contains(QLatin1Char('x')),
            flip.contains(QLatin1Char('y'))};
}

// The outline of a VML free form: a polyline's or curve's, or a shape's own path where its
// type (typed) draws none here.
std::optional<FreeForm> VmlFreeForm(pugi::xml_node element, bool typed)
{
    // Polylines and curves carry their points themselves, so their own bounds serve as the
    // coordinate box that is later fitted to the shape's rectangle.
    if (const auto points = VmlPointsPath(element, 1))
        return FreeForm{{*points, {}, {}}, points->boundingRect()};
    const std::string path = element.attribute("path").value();
    // A shape whose type is known as a preset keeps that preset, even if it states a path as well.
    if (LocalName(element) != "shape" || typed || path.empty())
        return std::nullopt;
    // The path's numbers count in the box of coordsize and coordorigin, which is handed on with
    // the outline. A path that gives no outline leaves the shape to its preset.
    const auto outline = VmlPathOutline(path);
    return outline ? std::optional<FreeForm>(FreeForm{*outline, VmlCoordinates(element)}) : std::nullopt;
}

// The shape a VML element draws: by its element (oval, roundrect, line), else by its shape
// type's number (o:spt, or type="#_x0000_t32"), mirrored and turned as its style says.
void ReadVmlGeometry(pugi::xml_node element, DrawingShape& shape)
{
    const std::string_view local = LocalName(element);
    if (local == "oval")
        shape.geometry = Preset::Ellipse;
    else if (local == "roundrect")
        shape.geometry = Preset::RoundedRectangle;
    else if (local == "line")
        shape.geometry = Preset::Line;
    else if (local == "shape") {
        std::string type = Attribute(element, "spt");
        const std::string reference = element.attribute("type").value();
        // The prefix is 9 characters long, so "#_x0000_t32" leaves "32". An explicit spt goes
        // before the reference.
        if (type.empty() && reference.starts_with("#_x0000_t"))
            type = reference.substr(9);
        const std::optional<Preset> preset = VmlPreset(QString::fromStdString(type).toInt());
        // The rectangle is the fallback for an unknown type; where a free form is found too,
        // PaintOutline uses that instead.
        shape.geometry = preset.value_or(Preset::Rectangle);
        shape.freeForm = VmlFreeForm(element, preset.has_value());
    } else {
        shape.freeForm = VmlFreeForm(element, false);
    }
    SetTurn(shape, VmlTurn(StyleOf(element)));
    if (local == "line") {
        // A line runs from its from to its to, whichever way that goes.
        const QLineF line = VmlLine(element, 1);
        // Replaces the flips from the style, while the rotation stays. From 100,0 to 0,50 gives
        // flipH alone, so the upright rectangle's diagonal is mirrored into the line's real
        // direction.
        shape.flipH = line.p2().x() < line.p1().x();
        shape.flipV = line.p2().y() < line.p1().y();
    }
}

void ReadVmlStroke(pugi::xml_node stroke, DrawingShape& shape)
{
    shape.dash = DashNamed(Attribute(stroke, "dashstyle"));
    shape.head = LineEndNamed(Attribute(stroke, "startarrow"), Attribute(stroke, "startarrowwidth"),
                              Attribute(stroke, "startarrowlength"));
    shape.tail = LineEndNamed(Attribute(stroke, "endarrow"), Attribute(stroke, "endarrowwidth"),
                              Attribute(stroke, "endarrowlength"));
}

void ReadVmlShape(pugi::xml_node element, const QRectF& place, std::vector<DrawingShape>& shapes)
{
    const std::string_view local = LocalName(element);
    if (local == "group") {
        // As in DrawingML, the children are read first and then turned together, from this index
        // on.
        const size_t first = shapes.size();
        // The group's coordinate box is stretched over its place, and the children keep their own
        // positions within it.
        ReadVmlShapes(element, StretchOnto(VmlCoordinates(element), place), true, shapes);
        TurnWithGroup(shapes, first, place, VmlTurn(StyleOf(element)));
        return;
    }
    DrawingShape shape;
    shape.rect = place;
    pugi::xml_node image = Child(element, "imagedata");
    if (image) {
        // The image id may stand in either of two attributes; the second is tried when the first
        // is empty.
        shape.pictureId = Attribute(image, "id");
        if (shape.pictureId.empty())
            shape.pictureId = Attribute(image, "pict");
        // A changed gain or black level marks a picture as washed out, and PaintDrawing then shows
        // it faintly.
        shape.washout = !Attribute(image, "gain").empty() || !Attribute(image, "blacklevel").empty();
    }
    // VML fills and strokes a shape unless it says not to; a picture shows alone.
    const std::string filled = element.attribute("filled").value();
    const std::string stroked = element.attribute("stroked").value();
    // Without a filled attribute a shape is filled and a picture is not. A missing or unreadable
    // fill colour gives white.
    if (!IsFalse(filled) && (!image || !filled.empty()))
        shape.fill = VmlColour(element.attribute("fillcolor").value()).value_or(QColor(Qt::white));
    // The same rule for the outline, in black by default. A stroke child that is switched off
    // removes it as well.
    if (!IsFalse(stroked) && (!image || !stroked.empty()) && !IsFalse(Attribute(Child(element, "stroke"), "on")))
        shape.line = VmlColour(element.attribute("strokecolor").value()).value_or(QColor(Qt::black));
    // A fill child that is switched off wins over the attributes read above.
    if (!IsFalse(filled) && IsFalse(Attribute(Child(element, "fill"), "on")))
        shape.fill.reset();
    if (const std::string weight = element.attribute("strokeweight").value(); !weight.empty())
        shape.lineWidth = Length(weight);
    if (pugi::xml_node path = Child(element, "textpath")) {
        // WordArt: its letters take the fill colour; a watermark's are faint.
        shape.pathText = QString::fromUtf8(path.attribute("string").value());
        shape.washout = !Attribute(Child(element, "fill"), "opacity").empty();
    }
    ReadVmlGeometry(element, shape);
    ReadVmlStroke(Child(element, "stroke"), shape);
    if (pugi::xml_node box = Child(element, "textbox")) {
        shape.textBox = Child(box, "txbxContent");
        shape.growsToText = QString::fromUtf8(box.attribute("style").value()).contains(QLatin1String("mso-fit-shape-to-text:t"));
        // The order is left, top, right, bottom. A blank or missing part keeps its default: ",5pt"
        // gives 7.2 points at the left, 5 at the top, and the defaults for the rest.
        const QStringList insets = QString::fromUtf8(box.attribute("inset").value()).split(QLatin1Char(','));
        auto inset = [&](int i, double fallback) {
            // Bare numbers are EMU here.
            return i < insets.size() && !insets[i].trimmed().isEmpty()
                       ? Length(insets[i].trimmed().toStdString(), 1 / kEmuPerPoint)
                       : fallback;
        };
        shape.insets = QMarginsF(inset(0, 7.2), inset(1, 3.6), inset(2, 7.2), inset(3, 3.6));
        // The anchor stands in the shape's style, not in the text box's. Comparing the beginning
        // also accepts values that carry a horizontal part, such as "middle-center".
        const std::string anchor = StyleOf(element)["v-text-anchor"];
        shape.textAnchor = anchor.starts_with("middle") ? DrawingShape::TextAnchor::Middle
                           : anchor.starts_with("bottom") ? DrawingShape::TextAnchor::Bottom
                                                          : DrawingShape::TextAnchor::Top;
    }
    shapes.push_back(std::move(shape));
}

void ReadVmlShapes(pugi::xml_node container, const QTransform& toPoints, bool inGroup, std::vector<DrawingShape>& shapes)
{
    for (pugi::xml_node child : container.children()) {
        if (!IsVmlShape(LocalName(child)))
            continue;
        const QRectF rect = VmlRect(child, StyleOf(child), 1);
        ReadVmlShape(child, inGroup ? toPoints.mapRect(rect) : QRectF(QPointF(0, 0), rect.size()), shapes);
    }
}

std::optional<Drawing> ReadVml(pugi::xml_node picture)
{
    pugi::xml_node top;
    // Takes the first child that draws something. Shape type definitions, which may come before
    // it, are not in the list of IsVmlShape and are passed over.
    for (pugi::xml_node child : picture.children())
        if (IsVmlShape(LocalName(child))) {
            top = child;
            break;
        }
    if (!top)
        return std::nullopt;
    auto style = StyleOf(top);
    Drawing result;
    // The rectangle is split: its size belongs to the drawing, and its corner serves further down
    // as the offset from the anchor.
    const QRectF rect = VmlRect(top, style, 1);
    result.size = rect.size();
    if (!HasExtent(result.size))
        return std::nullopt;
    result.z = QString::fromStdString(style["z-index"]).toLongLong();
    // Without this the shape is inline, and its offsets and alignment are not used.
    if (style["position"] == "absolute") {
        const pugi::xml_node wrapping = Descendant(top, "wrap");
        const std::string wrap = Attribute(wrapping, "type");
        if (wrap == "topAndBottom" || wrap == "square" || wrap == "tight" || wrap == "through")
            result.wrap = Drawing::Wrap::Block;
        if (wrap == "square" || wrap == "tight" || wrap == "through") {
            const std::string side = Attribute(wrapping, "side");
            // Put into DrawingML's word, so that FloatSideOf has one set of names to deal with.
            result.wrapText = side.empty() || side == "both" ? "bothSides" : side;
        }
        else
            result.wrap = QString::fromStdString(style["z-index"]).toInt() < 0 ? Drawing::Wrap::Behind
                                                                               : Drawing::Wrap::InFront;
        auto relative = [](const std::string& value, const char* fallback) {
            return value.empty() ? std::string(fallback) : value == "text" ? std::string("column") : value;
        };
        result.horizontalFrom = relative(style["mso-position-horizontal-relative"], "column");
        result.verticalFrom = relative(style["mso-position-vertical-relative"], "paragraph");
        result.horizontalOffset = rect.x();
        result.verticalOffset = rect.y();
        // Here "absolute" means that the offset counts. It is stored as no alignment, because
        // PlaceOf would otherwise take an alignment in place of the offset.
        result.horizontalAlign = style["mso-position-horizontal"] == "absolute" ? "" : style["mso-position-horizontal"];
        result.verticalAlign = style["mso-position-vertical"] == "absolute" ? "" : style["mso-position-vertical"];
    }
    // The shape starts at the origin, since its offset was moved to the drawing. Keeping it in
    // both would shift the shape twice.
    ReadVmlShape(top, QRectF(QPointF(0, 0), result.size), result.shapes);
    return result;
}

}  // namespace

// Such drawings get no width in their line and are not painted by the text object handler. Those
// behind or in front are left to PaintFloatingDrawings, and stacked ones are passed over there.
bool Drawing::TakesNoPlace() const
{
    return wrap == Wrap::Behind || wrap == Wrap::InFront || wrap == Wrap::Stacked;
}

bool Drawing::HasTextBox() const
{
    return std::any_of(shapes.begin(), shapes.end(), [](const DrawingShape& shape) { return shape.textBox; });
}

double Drawing::BlockTop() const
{
    // Room above counts just for a drawing placed by an offset below its paragraph or line: an
    // offset of 20 gives 20. A negative offset, an alignment or a place on the page gives 0.
    const bool belowParagraph = verticalFrom == "paragraph" || verticalFrom == "line";
    return belowParagraph && verticalAlign.empty() ? std::max(0.0, verticalOffset) : 0.0;
}

void Drawing::LiftToBlock()
{
    // The gap above becomes part of the drawing's own box, so the box can start at the paragraph
    // while its shapes stay where the document puts them.
    Lower(BlockTop());
}

void Drawing::Lower(double by)
{
    // Lowering a drawing 50 high by 20 moves its shapes down by 20 and makes it 70 high. The sum
    // is kept in lifted, so that Stack can find where the box really begins.
    for (DrawingShape& shape : shapes)
        shape.rect.translate(0, by);
    size.rheight() += by;
    lifted += by;
}

void Drawing::Stack(Drawing other)
{
    // Both drawings are joined in one box that starts at the leftmost of the two. For places at 50
    // and 20 it starts at 20, and this drawing's shapes move right by 30.
    const double left = std::min(place.x(), other.place.x());
    // Each keeps its place relative to the others, whether the document places it from the
    // paragraph, the margin or the page (the shapes of a diagram drawn one by one).
    double top = other.place.y() - (place.y() - lifted);
    if (top < 0) {
        // The other drawing begins above this box, so the box is extended upwards: a top of -10
        // lowers these shapes by 10 and puts the other at 0.
        Lower(-top);
        top = 0;
    }
    for (DrawingShape& shape : shapes)
        shape.rect.translate(place.x() - left, 0);
    for (DrawingShape& shape : other.shapes) {
        shape.rect.translate(other.place.x() - left, top);
        shapes.push_back(std::move(shape));
    }
    // The right edge is the farther of the two and the height reaches the lower end of both.
    size = QSizeF(std::max(place.x() + size.width(), other.place.x() + other.size.width()) - left,
                  std::max(size.height(), top + other.size.height()));
    // Moved last, because the shifts and the width above are worked out from the old place.
    place.setX(left);
}

// Needs the boxes' text to have been laid out; shapes without text or with a fixed height are
// skipped.
void Drawing::FitTextBoxes(double pxPerPoint)
{
    for (DrawingShape& shape : shapes) {
        if (!shape.text || !shape.growsToText)
            continue;
        // Such a box is as tall as its text, whatever height it was saved with.
        shape.rect.setHeight(shape.text->size().height() / pxPerPoint + shape.insets.top() + shape.insets.bottom());
        // A lone box sets the drawing's height and may shrink it. Among several shapes the height
        // can grow but not shrink, so that the others keep their room.
        if (shapes.size() == 1)
            size.setHeight(shape.rect.bottom());
        else
            size.setHeight(std::max(size.height(), shape.rect.bottom()));
    }
}

bool Drawing::HasOnlyPicture() const
{
    // The single shape must carry a picture and have no text box, no washout and no frame, so that
    // the image alone shows it in full. A fill is not tested.
    return shapes.size() == 1 && !shapes.front().pictureId.empty() && !shapes.front().textBox &&
           !shapes.front().washout && !shapes.front().line;
}

std::optional<Drawing> ReadDrawing(pugi::xml_node element)
{
    const std::string_view local = LocalName(element);
    if (local == "AlternateContent") {
        // The first choice that holds a drawing; else the fallback's.
        for (pugi::xml_node branch : element.children())
            if (pugi::xml_node inner = Descendant(branch, "drawing"))
                return ReadDrawing(inner);
        // Reached after the search for a drawing has gone through the branches in order, so
        // DrawingML is preferred to VML where both are present.
        if (pugi::xml_node inner = Descendant(element, "pict"))
            return ReadDrawing(inner);
        return std::nullopt;
    }
    if (local == "drawing")
        return ReadDrawingML(element);
    // An embedded object is shown by the VML shape it contains.
    if (local == "pict" || local == "object")
        return ReadVml(element);
    return std::nullopt;
}

QPointF PlaceOf(const Drawing& drawing, const PageFrame& page)
{
    // The result counts from the left of the text area and from the anchor paragraph, in points.
    // What is stated from the page's edge therefore has a margin subtracted.
    const double textWidth = page.width - page.left - page.right;
    const double textHeight = page.height - page.top - page.bottom;
    const double width = drawing.size.width();
    const double height = drawing.size.height();
    // Places a size within some room that begins at start. Centring 100 on a page 600 wide with a
    // left margin of 90 gives -90 + (600 - 100) / 2 = 160. Names not listed, such as left and top,
    // stay at the start.
    auto along = [](const std::string& align, double room, double size, double start) {
        if (align == "center")
            return start + (room - size) / 2;
        if (align == "right" || align == "bottom" || align == "outside")
            return start + room - size;
        return start;
    };
    double x = drawing.horizontalOffset;
    const bool pageWide = drawing.horizontalFrom == "page" || drawing.horizontalFrom == "leftMargin";
    // A horizontal alignment replaces the offset. Without one, an offset of 100 from the page's
    // edge and a margin of 90 give x = 10.
    if (!drawing.horizontalAlign.empty())
        x = pageWide ? along(drawing.horizontalAlign, page.width, width, -page.left)
                     : along(drawing.horizontalAlign, textWidth, width, 0);
    else if (pageWide)
        x -= page.left;
    // The view has no pages: a page-relative place counts from the anchor paragraph as if it
    // stood at the top of the text area.
    double y = drawing.verticalOffset;
    const bool pageTall = drawing.verticalFrom == "page" || drawing.verticalFrom == "topMargin";
    // An alignment relative to the paragraph or line is not applied here, and the offset stands.
    if (!drawing.verticalAlign.empty() && drawing.verticalFrom != "paragraph" && drawing.verticalFrom != "line")
        y = pageTall ? along(drawing.verticalAlign, page.height, height, -page.top)
                     : along(drawing.verticalAlign, textHeight, height, 0);
    else if (pageTall)
        y -= page.top;
    return {x, y};
}

FloatSide FloatSideOf(const Drawing& drawing, double columnWidth)
{
    // Narrower than this, Word leaves the room beside a drawing empty.
    constexpr double kNarrowest = 72;
    if (drawing.wrap != Drawing::Wrap::Block || drawing.wrapText.empty())
        return FloatSide::None;
    // The free width on each side once the distance is kept. In a column of 450, a drawing 200
    // wide at 0 with a distance of 9 leaves -9 at the left and 241 at the right, so it floats left
    // and the text goes right.
    const double left = drawing.place.x() - drawing.wrapDistance;
    const double right = columnWidth - drawing.place.x() - drawing.size.width() - drawing.wrapDistance;
    const std::string& sides = drawing.wrapText;
    // The text goes right of the drawing, which floats left, or the other way round.
    const bool textRight = sides == "right" || ((sides == "bothSides" || sides == "largest") && right >= left);
    const double room = textRight ? right : left;
    if (room >= kNarrowest)
        return textRight ? FloatSide::Left : FloatSide::Right;
    // Some room, but too little for text. With a width of 400 in the same example 41 points
    // remain, which gives Across as long as the drawing stays inside the column. No room at all
    // gives None.
    const bool inColumn = drawing.place.x() >= 0 && drawing.place.x() + drawing.size.width() <= columnWidth;
    return room > 0 && inColumn ? FloatSide::Across : FloatSide::None;
}

namespace {

// WordArt text stretched over its shape's rectangle.
void PaintPathText(QPainter& painter, const DrawingShape& shape, const QRectF& rect)
{
    QFont font = painter.font();
    // The text is measured at one fixed size and then scaled, so the number does not affect how
    // large the result is.
    font.setPixelSize(100);
    const QFontMetricsF metrics(font);
    const QRectF natural = metrics.tightBoundingRect(shape.pathText);
    // Text without ink, such as blanks, has an empty box, and the scaling below would divide by
    // zero.
    if (natural.isEmpty())
        return;
    painter.save();
    painter.setOpacity(shape.washout ? 0.3 : 1.0);
    painter.translate(rect.topLeft());
    // Width and height are scaled apart, so the letters are stretched to fill the rectangle.
    painter.scale(rect.width() / natural.width(), rect.height() / natural.height());
    // Applies before the scaling: it brings the ink's top left to the origin. Text drawn at (0, 0)
    // stands on its baseline, so its ink begins above that.
    painter.translate(-natural.topLeft());
    painter.setFont(font);
    painter.setPen(shape.fill.value_or(QColor(Qt::lightGray)));
    painter.drawText(QPointF(0, 0), shape.pathText);
    painter.restore();
}

// Where a text box's text stands in its shape's rect (pixels): within the insets, at their top,
// or lower down in a taller box anchored in its middle or at its bottom.
QRectF TextAreaOf(const DrawingShape& shape, const QRectF& rect, double pxPerPoint)
{
    // The text has to be there already; callers test for it. Insets are kept in points, while the
    // rectangle is in pixels.
    QRectF inner = TextRectOf(shape.geometry, rect, shape.adjust).marginsRemoved(shape.insets * pxPerPoint);
    const double room = inner.height() - shape.text->size().height();
    // An area 100 high with text 60 high has 40 to spare: the text starts 20 lower in the middle
    // and 40 lower at the bottom. Text taller than its area starts at the top.
    if (room > 0 && shape.textAnchor != DrawingShape::TextAnchor::Top)
        inner.setTop(inner.top() + (shape.textAnchor == DrawingShape::TextAnchor::Middle ? room / 2 : room));
    return inner;
}

// How the shape is mirrored and turned about its rectangle's centre.
QTransform TurnOf(const DrawingShape& shape, const QRectF& rect)
{
    return TurnAbout(rect.center(), {shape.rotation, shape.flipH, shape.flipV});
}

// The shape's outline, filled and stroked, and a line's ends with their marks.
void PaintOutline(QPainter& painter, const DrawingShape& shape, const QRectF& rect, double pxPerPoint)
{
    const bool line = IsLine(shape.geometry);
    QPen pen(Qt::NoPen);
    if (shape.line) {
        // At least one pixel wide, so a thin line does not fade at a small zoom. A line ends flat
        // at its end points instead of reaching past them.
        pen = QPen(*shape.line, std::max(1.0, shape.lineWidth * pxPerPoint), shape.dash,
                   line ? Qt::FlatCap : Qt::SquareCap, Qt::MiterJoin);
    }
    // A free form goes before the preset, which may just be the fallback rectangle.
    const ShapeOutline outline =
        shape.freeForm ? OutlineOf(*shape.freeForm, rect) : OutlineOf(shape.geometry, rect, shape.adjust);
    const QTransform turn = TurnOf(shape, rect);
    const QPainterPath body = turn.map(outline.body);
    const QBrush brush = shape.fill && !line ? QBrush(*shape.fill) : QBrush(Qt::NoBrush);
    // The outline comes in three parts: the area is filled without a stroke, the body is filled
    // and stroked, and the detail is stroked without a fill. They are painted in this order, so
    // that strokes lie over fills.
    if (!outline.area.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        painter.drawPath(turn.map(outline.area));
    }
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.drawPath(body);
    painter.setBrush(Qt::NoBrush);
    if (!outline.detail.isEmpty())
        painter.drawPath(turn.map(outline.detail));
    // A free form's open ends may carry marks as a line's do.
    if (!(line || shape.freeForm) || !shape.line || body.elementCount() < 2)
        return;
    const int last = body.elementCount() - 1;
    // A mark points from the neighbouring element to the end. On a curve that neighbour is a
    // control point, which gives the curve's direction there. The body is turned already, so the
    // marks follow mirrored and turned lines.
    PaintLineEnd(painter, shape.head, body.elementAt(1), body.elementAt(0), pen, pxPerPoint);
    PaintLineEnd(painter, shape.tail, body.elementAt(last - 1), body.elementAt(last), pen, pxPerPoint);
}

}  // namespace

void PaintDrawing(QPainter& painter, const Drawing& drawing, QPointF origin, double pxPerPoint, QTextDocument* pictures)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const DrawingShape& shape : drawing.shapes) {
        const QRectF rect(origin + shape.rect.topLeft() * pxPerPoint, shape.rect.size() * pxPerPoint);
        // WordArt consists of its letters alone; the outline, picture and text box are skipped.
        if (!shape.pathText.isEmpty()) {
            PaintPathText(painter, shape, rect);
            continue;
        }
        PaintOutline(painter, shape, rect, pxPerPoint);
        // Images are looked up by name among the document's resources. Without a document or a
        // loaded image the outline is still shown.
        if (!shape.picture.empty() && pictures) {
            const QVariant resource = pictures->resource(
                QTextDocument::ImageResource, QUrl(QString::fromLatin1(kImageScheme) + QString::fromStdString(shape.picture)));
            const QImage image = resource.value<QImage>();
            if (!image.isNull()) {
                // Set back to 1 after the image, so that the text and the shapes that follow are
                // not faint.
                painter.setOpacity(shape.washout ? 0.3 : 1.0);
                painter.drawImage(rect, image);
                painter.setOpacity(1.0);
            }
        }
        if (shape.text) {
            const QRectF inner = TextAreaOf(shape, rect, pxPerPoint);
            painter.save();
            painter.translate(inner.topLeft());
            // The clip is two pixels larger than the text area, which leaves a little slack at the
            // right and the bottom.
            shape.text->drawContents(&painter, QRectF(QPointF(0, 0), QSizeF(inner.width() + 2, inner.height() + 2)));
            painter.restore();
        }
    }
    painter.restore();
}

// ---- store and object ----

DrawingStore& DrawingStore::Of(QTextDocument& document)
{
    if (DrawingStore* found = Find(&document))
        return *found;
    // The text document becomes the parent and deletes the store with itself. Find then meets this
    // one, so further calls do not create another.
    return *new DrawingStore(&document);
}

DrawingStore* DrawingStore::Find(const QTextDocument* document)
{
    return document ? document->findChild<DrawingStore*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int DrawingStore::Add(Drawing drawing, double pxPerPoint)
{
    // There is one scale for the whole store, and the last one given holds, so drawings of the
    // same document have to be added with the same value.
    pxPerPoint_ = pxPerPoint;
    drawings_.push_back(std::move(drawing));
    // The index is what a character format keeps, under kDrawingIndexProperty, to find the drawing
    // again.
    return static_cast<int>(drawings_.size()) - 1;
}

Drawing* DrawingStore::At(int index)
{
    // An index outside the list gives null, which the callers test for.
    return index >= 0 && index < static_cast<int>(drawings_.size()) ? &drawings_[static_cast<size_t>(index)] : nullptr;
}

const Drawing* DrawingStore::At(int index) const
{
    return index >= 0 && index < static_cast<int>(drawings_.size()) ? &drawings_[static_cast<size_t>(index)] : nullptr;
}

namespace {

const Drawing* DrawingOf(const QTextDocument* document, const QTextFormat& format, double& pxPerPoint)
{
    const DrawingStore* store = DrawingStore::Find(document);
    if (!store)
        return nullptr;
    // Left untouched when there is no store, which is why callers start it at 1.
    pxPerPoint = store->PixelsPerPoint();
    return store->At(format.property(kDrawingIndexProperty).toInt());
}

// Where a block drawing stands in its line, from the line's left: at its place, as floating
// drawings anchored beside it are (it may reach into the right margin as on the page).
double BlockShift(const Drawing& drawing, double px)
{
    // A place left of the paragraph counts as 0, so a block drawing does not begin before its
    // line.
    return std::max(0.0, drawing.place.x() * px);
}

}  // namespace

QSizeF DrawingObject::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    double px = 1;
    const Drawing* drawing = DrawingOf(document, format, px);
    if (!drawing)
        return {0, 0};
    // No width, and the height of the text it stands on (the builder stands it on the baseline):
    // a paragraph holding only such drawings keeps the line its mark gives it, as the
    // drawings anchored in the next paragraph count from there.
    if (drawing->TakesNoPlace())
        return {0, QFontMetricsF(format.toCharFormat().font()).height()};
    const QSizeF size = drawing->size * px;
    // At least as wide as the line width stored in the format, so no other text fits beside the
    // drawing on its line.
    if (drawing->wrap == Drawing::Wrap::Block)
        return {std::max(size.width(), format.property(kDrawingLineWidthProperty).toDouble()), size.height()};
    return size;
}

void DrawingObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                               const QTextFormat& format)
{
    double px = 1;
    const Drawing* drawing = DrawingOf(document, format, px);
    // Floating drawings have a layer of their own; painting them here as well would show them
    // twice.
    if (!drawing || drawing->TakesNoPlace())
        return;
    QPointF origin = rect.topLeft();
    if (drawing->wrap == Drawing::Wrap::Block) {
        // Placed from its paragraph's left, as the floating drawings beside it are, not from
        // where the line put it (after a list label, an indent or other text).
        const QTextBlock block = document->findBlock(position);
        const int offset = position - block.position();
        // Takes off where the line put the object and adds the drawing's own place. An object at
        // 30 with a shift of 12 moves by -18 and so stands 12 from the left.
        origin.rx() += BlockShift(*drawing, px) - block.layout()->lineForTextPosition(offset).cursorToX(offset);
    }
    PaintDrawing(*painter, *drawing, origin, px, document);
}

std::vector<PlacedDrawing> PlacedDrawings(QTextDocument& document, const QRectF& visible)
{
    std::vector<PlacedDrawing> placed;
    const DrawingStore* store = DrawingStore::Find(&document);
    if (!store)
        return placed;
    const double px = store->PixelsPerPoint();
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    // A drawing may stand far from the paragraph that anchors it, so blocks up to 1200 points
    // above and below the visible part are searched too.
    const double reach = 1200 * px;
    // Starts at the text nearest to that height instead of at the document's beginning. A miss
    // answers -1, which is raised to 0.
    const int first = layout->hitTest(QPointF(visible.left(), std::max(0.0, visible.top() - reach)), Qt::FuzzyHit);
    for (QTextBlock block = document.findBlock(std::max(0, first)); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        // Blocks follow each other downwards, so nothing further on can come back into reach.
        if (box.top() > visible.bottom() + reach)
            break;
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.objectType() != kDrawingObject)
                continue;
            const Drawing* drawing = store->At(format.property(kDrawingIndexProperty).toInt());
            if (!drawing || drawing->wrap == Drawing::Wrap::Stacked)
                continue;
            // Counts from the block's corner and needs no line, so it goes before the test for a
            // laid-out line.
            if (drawing->TakesNoPlace()) {
                placed.push_back({drawing, box.topLeft() + drawing->place * px});
                continue;
            }
            if (block.layout()->lineCount() == 0)
                continue;
            // Objects stand on their line's baseline.
            const int offset = fragment.fragment().position() - block.position();
            const QTextLine line = block.layout()->lineForTextPosition(offset);
            // A block drawing uses the same shift as drawObject, so that what is found here agrees
            // with what was painted. Other drawings stand where the line put them.
            const double x = drawing->wrap == Drawing::Wrap::Block ? BlockShift(*drawing, px) : line.cursorToX(offset);
            // The bottom edge lies on the baseline: with the line at 10, an ascent of 60 and a
            // height of 50 pixels, the top is at 10 + 60 - 50 = 20.
            placed.push_back({drawing, box.topLeft() + QPointF(x, line.y() + line.ascent() - drawing->size.height() * px)});
        }
    }
    return placed;
}

void PaintFloatingDrawings(QPainter& painter, QTextDocument& document, const QRectF& visible, bool behind)
{
    const DrawingStore* store = DrawingStore::Find(&document);
    if (!store)
        return;
    const double px = store->PixelsPerPoint();
    std::vector<PlacedDrawing> floating;
    std::vector<PlacedDrawing> blocks;  // in front: drawings in the text's flow that may stand above floating ones
    for (const PlacedDrawing& placed : PlacedDrawings(document, visible)) {
        const Drawing::Wrap wrap = placed.drawing->wrap;
        // The caller picks the layer. Drawings in the text's flow are gathered for the front layer
        // alone, since only that one can cover them.
        if (wrap == (behind ? Drawing::Wrap::Behind : Drawing::Wrap::InFront))
            floating.push_back(placed);
        else if (!behind && (wrap == Drawing::Wrap::Block || wrap == Drawing::Wrap::Square))
            blocks.push_back(placed);
    }
    // Drawings stand in the document's order (z): a block or square-wrapped drawing above a
    // floating one that covers it is drawn again over it.
    auto area = [px](const PlacedDrawing& placed) { return QRectF(placed.origin, placed.drawing->size * px); };
    std::vector<PlacedDrawing> order = floating;
    for (const PlacedDrawing& block : blocks) {
        // With a floating drawing at z 3 and an overlapping block at z 5, the block was painted
        // with the text and would now be covered, so it joins the list. One that covers nothing
        // floating is not painted again.
        const bool covered = std::any_of(floating.begin(), floating.end(), [&](const PlacedDrawing& below) {
            return below.drawing->z < block.drawing->z && area(below).intersects(area(block));
        });
        if (covered)
            order.push_back(block);
    }
    // Lower ones are painted first. The sort is stable, so among equal z the drawings keep the
    // order in which they were gathered.
    std::stable_sort(order.begin(), order.end(),
                     [](const PlacedDrawing& a, const PlacedDrawing& b) { return a.drawing->z < b.drawing->z; });
    // Room for a line's width and arrowheads: a flat line's own area is empty.
    const double reach = 12 * px;
    for (const PlacedDrawing& placed : order)
        if (area(placed).adjusted(-reach, -reach, reach, reach).intersects(visible))
            PaintDrawing(painter, *placed.drawing, placed.origin, px, &document);
}

namespace {

// The text boxes of the drawings about near, lowest first, that satisfy wanted.
std::vector<TextBoxArea> TextBoxesAbout(QTextDocument& document, const QRectF& near,
                                        const std::function<bool(const QRectF&, const QTextDocument*)>& wanted)
{
    std::vector<PlacedDrawing> placed = PlacedDrawings(document, near);
    // Sorted so that the last box in the result lies on top, which is the one both callers take.
    // Shapes of one drawing keep their painting order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const PlacedDrawing& a, const PlacedDrawing& b) { return a.drawing->z < b.drawing->z; });
    // Without a store nothing was placed, so the fallback of 1 is not used for a box.
    const double px = DrawingStore::Find(&document) ? DrawingStore::Find(&document)->PixelsPerPoint() : 1.0;
    std::vector<TextBoxArea> boxes;
    for (const PlacedDrawing& drawing : placed) {
        for (const DrawingShape& shape : drawing.drawing->shapes) {
            if (!shape.text)
                continue;
            const QRectF rect(drawing.origin + shape.rect.topLeft() * px, shape.rect.size() * px);
            // The test sees the shape's whole rectangle, but the result holds the smaller area of
            // the text. A box without a fill is given white as its background.
            if (wanted(rect, shape.text))
                boxes.push_back({shape.text, TextAreaOf(shape, rect, px), shape.fill.value_or(QColor(Qt::white))});
        }
    }
    return boxes;
}

}  // namespace

std::optional<TextBoxArea> TextBoxAt(QTextDocument& document, QPointF point)
{
    // The tiny rectangle just says where to look, and PlacedDrawings widens the search. A point in
    // the inset around the text counts as well.
    const auto boxes = TextBoxesAbout(document, QRectF(point, QSizeF(1, 1)),
                                      [&](const QRectF& rect, const QTextDocument*) { return rect.contains(point); });
    return boxes.empty() ? std::nullopt : std::optional<TextBoxArea>(boxes.back());
}

std::optional<TextBoxArea> FindTextBox(QTextDocument& document, const QTextDocument* text, const QRectF& near)
{
    // Finds the box again by the identity of its text document. The area in near has to lie within
    // the search's reach of the anchoring paragraph, or nothing is found.
    const auto boxes =
        TextBoxesAbout(document, near, [&](const QRectF&, const QTextDocument* found) { return found == text; });
    return boxes.empty() ? std::nullopt : std::optional<TextBoxArea>(boxes.back());
}

}  // namespace praxel::wordproc::view
