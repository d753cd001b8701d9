#pragma once
// The outlines of the shapes documents draw with (rectangles, ellipses, cylinders, arrows,
// flowchart symbols, lines and connectors) and the ends of their lines (arrowheads), in
// whatever units the caller's rectangle has. Both saved forms of a shape (DrawingML's preset
// names and VML's shape type numbers) name one of these.

#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QTransform>

#include <array>
#include <optional>
#include <string_view>

namespace praxel::wordproc::view {

enum class Preset {
    Rectangle,
    RoundedRectangle,
    Ellipse,
    Can,           // a cylinder standing up (a database)
    Disk,          // the flowchart's cylinder, its rim a third of its height
    Line,          // a line or straight connector, from the top left to the bottom right
    BentConnector2,  // right then down: one bend
    BentConnector3,  // right, down, right: two bends
    Triangle,
    RightArrow,
    LeftArrow,
    UpArrow,
    DownArrow,
    Decision,      // a diamond
    Terminator,    // a rectangle with round ends
    Parallelogram,
    Trapezoid,
    Hexagon,
    LeftRightArrow,
    WedgeRectCallout,  // a rectangle with a wedge out to the point it speaks of
};

// A preset's adjustments (adj or adj1, adj2 ... adj8) as fractions; nullopt: the preset's
// default for that one.
using Adjustments = std::array<std::optional<double>, 8>;

// A DrawingML preset's shape (prstGeom prst); a plain rectangle for those not drawn here.
Preset PresetNamed(std::string_view name);
// A VML shape type number (o:spt, or the number in type="#_x0000_tNN"); nullopt when not
// one drawn here.
std::optional<Preset> VmlPreset(int shapeType);

// Whether the shape is a line (nothing to fill, ends that may carry arrowheads).
bool IsLine(Preset preset);

struct ShapeOutline {
    QPainterPath body;    // filled (unless a line) and stroked
    QPainterPath detail;  // stroked only: a cylinder's front rim, a free form's unfilled parts
    QPainterPath area;    // filled only: a free form's parts drawn without their line
};
// The shape within rect, as its adjustments change it: a round rectangle's corner, an
// arrow's shaft and head, a connector's middle, a callout's point.
ShapeOutline OutlineOf(Preset preset, const QRectF& rect, const Adjustments& adjust = {});

// A shape drawn by its own outline (a VML free form, polyline or curve), in its own
// coordinates: frame (VML's coordorigin and coordsize) is stretched over the shape's rect.
struct FreeForm {
    ShapeOutline outline;
    QRectF frame;
};
// The outline a VML path draws (m, l, c, x, e, t, r, v, nf, ns, qx, qy and the arcs at, ar,
// wa, wr), in the path's coordinates; nullopt for a path it cannot read, as one reckoned
// from its shape type's formulas (@1).
std::optional<ShapeOutline> VmlPathOutline(std::string_view path);
// Maps frame onto rect, stretching it either way (a flat frame keeps its scale that way).
QTransform StretchOnto(const QRectF& frame, const QRectF& rect);
// The free form within rect.
ShapeOutline OutlineOf(const FreeForm& form, const QRectF& rect);

// Where a shape's text goes within rect: a cylinder's below its rim, others' the whole rect.
QRectF TextRectOf(Preset preset, const QRectF& rect, const Adjustments& adjust = {});

// An arrowhead or other mark at a line's end; sizes are multiples of the line's width.
struct LineEnd {
    enum class Kind { None, Triangle, Arrow, Stealth, Diamond, Oval };
    Kind kind = Kind::None;
    double width = 3;
    double length = 3;
};
// A line end in either form's words: DrawingML's a:headEnd/a:tailEnd type (triangle, arrow,
// stealth, diamond, oval), w and len (sm, med, lg); VML's startarrow/endarrow (block,
// classic, open, diamond, oval), their width (narrow, medium, wide) and length (short,
// medium, long).
LineEnd LineEndNamed(std::string_view type, std::string_view width, std::string_view length);

// A dash named in either form (DrawingML's prstDash, VML's dashstyle).
Qt::PenStyle DashNamed(std::string_view name);

// Paints a line end at tip for a line arriving from the direction of from, with pen (its
// width sizes the mark; lines thinner than 2 points get marks sized as for 2 points).
void PaintLineEnd(QPainter& painter, const LineEnd& end, QPointF from, QPointF tip, const QPen& pen, double pxPerPoint);

}  // namespace praxel::wordproc::view
