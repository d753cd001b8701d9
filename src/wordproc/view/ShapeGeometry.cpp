#include "wordproc/view/ShapeGeometry.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace praxel::wordproc::view {

Preset PresetNamed(std::string_view name)
{
    static const std::map<std::string, Preset, std::less<>> kPresets = {
        {"rect", Preset::Rectangle},
        {"flowChartProcess", Preset::Rectangle},
        {"roundRect", Preset::RoundedRectangle},
        {"flowChartAlternateProcess", Preset::RoundedRectangle},
        {"ellipse", Preset::Ellipse},
        {"flowChartConnector", Preset::Ellipse},
        {"can", Preset::Can},
        {"flowChartMagneticDisk", Preset::Disk},
        {"line", Preset::Line},
        {"straightConnector1", Preset::Line},
        {"bentConnector2", Preset::BentConnector2},
        {"bentConnector3", Preset::BentConnector3},
        {"triangle", Preset::Triangle},
        {"rightArrow", Preset::RightArrow},
        {"leftArrow", Preset::LeftArrow},
        {"upArrow", Preset::UpArrow},
        {"downArrow", Preset::DownArrow},
        {"diamond", Preset::Decision},
        {"flowChartDecision", Preset::Decision},
        {"flowChartTerminator", Preset::Terminator},
        {"parallelogram", Preset::Parallelogram},
        {"flowChartInputOutput", Preset::Parallelogram},
        {"trapezoid", Preset::Trapezoid},
        {"hexagon", Preset::Hexagon},
    };
    const auto found = kPresets.find(name);
    return found == kPresets.end() ? Preset::Rectangle : found->second;
}

std::optional<Preset> VmlPreset(int shapeType)
{
    static const std::map<int, Preset> kTypes = {
        {1, Preset::Rectangle},      {2, Preset::RoundedRectangle}, {3, Preset::Ellipse},
        {4, Preset::Decision},       {5, Preset::Triangle},         {7, Preset::Parallelogram},
        {8, Preset::Trapezoid},      {9, Preset::Hexagon},          {13, Preset::RightArrow},
        {20, Preset::Line},          {22, Preset::Can},             {32, Preset::Line},
        {33, Preset::BentConnector2}, {34, Preset::BentConnector3}, {66, Preset::LeftArrow},
        {67, Preset::DownArrow},     {68, Preset::UpArrow},         {109, Preset::Rectangle},
        {110, Preset::Decision},     {111, Preset::Parallelogram},  {116, Preset::Terminator},
        {132, Preset::Disk},          {176, Preset::RoundedRectangle}, {202, Preset::Rectangle},
    };
    const auto found = kTypes.find(shapeType);
    return found == kTypes.end() ? std::nullopt : std::optional<Preset>(found->second);
}

bool IsLine(Preset preset)
{
    return preset == Preset::Line || preset == Preset::BentConnector2 || preset == Preset::BentConnector3;
}

namespace {

QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

// A right-pointing block arrow in rect: its shaft as a fraction of the height, its head as
// long as the head's fraction of the shorter side.
QPainterPath RightArrowIn(const QRectF& rect, double shaft, double head)
{
    const double inset = rect.height() * (1 - shaft) / 2;
    const double neck = rect.right() - std::min(rect.width(), rect.height()) * head;
    return Polygon({{rect.left(), rect.top() + inset}, {neck, rect.top() + inset}, {neck, rect.top()},
                    {rect.right(), rect.center().y()}, {neck, rect.bottom()}, {neck, rect.bottom() - inset},
                    {rect.left(), rect.bottom() - inset}});
}

// A block arrow pointing along a side: drawn pointing right in a rectangle turned to it.
QPainterPath ArrowTowards(Preset preset, const QRectF& rect, double shaft)
{
    const QRectF across(0, 0, rect.height(), rect.width());  // length along y, breadth along x
    QTransform turn;
    switch (preset) {
    case Preset::LeftArrow:
        turn = QTransform(-1, 0, 0, 1, rect.right(), rect.top());
        return turn.map(RightArrowIn(QRectF(QPointF(0, 0), rect.size()), shaft, 0.5));
    case Preset::DownArrow: turn = QTransform(0, 1, 1, 0, rect.left(), rect.top()); break;
    case Preset::UpArrow: turn = QTransform(0, -1, 1, 0, rect.left(), rect.bottom()); break;
    default: return RightArrowIn(rect, shaft, 0.5);
    }
    return turn.map(RightArrowIn(across, shaft, 0.5));
}

// A can's rim: an ellipse as wide as the can, half its shorter side tall by default, at most
// half the can; a flowchart's disk's is a third of its height.
double CanRim(Preset preset, const QRectF& rect, std::optional<double> adjust)
{
    if (preset == Preset::Disk)
        return rect.height() / 3;
    return std::min(std::min(rect.width(), rect.height()) * adjust.value_or(0.25) * 2, rect.height() / 2);
}

ShapeOutline CanIn(const QRectF& rect, double rim)
{
    // The body runs from the rim's middle down to the bottom's half ellipse.
    const QRectF top(rect.left(), rect.top(), rect.width(), rim);
    const QRectF bottom(rect.left(), rect.bottom() - rim, rect.width(), rim);
    ShapeOutline can;
    can.body.moveTo(rect.left(), top.center().y());
    can.body.arcTo(top, 180, -180);
    can.body.lineTo(rect.right(), bottom.center().y());
    can.body.arcTo(bottom, 0, -180);
    can.body.closeSubpath();
    can.detail.moveTo(rect.left(), top.center().y());
    can.detail.arcTo(top, 180, 180);
    return can;
}

}  // namespace

ShapeOutline OutlineOf(Preset preset, const QRectF& rect, std::optional<double> adjust)
{
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    const double shorter = std::min(rect.width(), rect.height());
    auto adjusted = [&](double fallback) { return adjust.value_or(fallback); };
    ShapeOutline outline;
    QPainterPath& path = outline.body;
    switch (preset) {
    case Preset::Rectangle: path.addRect(rect); break;
    case Preset::RoundedRectangle: {
        const double radius = shorter * adjusted(1.0 / 6);
        path.addRoundedRect(rect, radius, radius);
        break;
    }
    case Preset::Ellipse: path.addEllipse(rect); break;
    case Preset::Can:
    case Preset::Disk: return CanIn(rect, CanRim(preset, rect, adjust));
    case Preset::Line:
        path.moveTo(l, t);
        path.lineTo(r, b);
        break;
    case Preset::BentConnector2:
        path.moveTo(l, t);
        path.lineTo(r, t);
        path.lineTo(r, b);
        break;
    case Preset::BentConnector3: {
        const double middle = l + rect.width() * adjusted(0.5);
        path.moveTo(l, t);
        path.lineTo(middle, t);
        path.lineTo(middle, b);
        path.lineTo(r, b);
        break;
    }
    case Preset::Triangle: path = Polygon({{l + rect.width() * adjusted(0.5), t}, {r, b}, {l, b}}); break;
    case Preset::RightArrow:
    case Preset::LeftArrow:
    case Preset::UpArrow:
    case Preset::DownArrow: path = ArrowTowards(preset, rect, adjusted(0.5)); break;
    case Preset::Decision: path = Polygon({{rect.center().x(), t}, {r, rect.center().y()}, {rect.center().x(), b}, {l, rect.center().y()}}); break;
    case Preset::Terminator: path.addRoundedRect(rect, std::min(rect.width() / 2, rect.height() / 2), rect.height() / 2); break;
    case Preset::Parallelogram: {
        const double slant = std::min(rect.width(), shorter * adjusted(0.25));
        path = Polygon({{l + slant, t}, {r, t}, {r - slant, b}, {l, b}});
        break;
    }
    case Preset::Trapezoid: {
        const double slant = std::min(rect.width() / 2, shorter * adjusted(0.25));
        path = Polygon({{l, b}, {l + slant, t}, {r - slant, t}, {r, b}});
        break;
    }
    case Preset::Hexagon: {
        const double slant = std::min(rect.width() / 2, shorter * adjusted(0.25));
        const double middle = rect.center().y();
        path = Polygon({{l, middle}, {l + slant, t}, {r - slant, t}, {r, middle}, {r - slant, b}, {l + slant, b}});
        break;
    }
    }
    return outline;
}

QRectF TextRectOf(Preset preset, const QRectF& rect, std::optional<double> adjust)
{
    const bool can = preset == Preset::Can || preset == Preset::Disk;
    return can ? rect.adjusted(0, CanRim(preset, rect, adjust), 0, 0) : rect;
}

namespace {

LineEnd::Kind KindNamed(std::string_view type)
{
    if (type == "triangle" || type == "block")
        return LineEnd::Kind::Triangle;
    if (type == "arrow" || type == "open")
        return LineEnd::Kind::Arrow;
    if (type == "stealth" || type == "classic")
        return LineEnd::Kind::Stealth;
    if (type == "diamond")
        return LineEnd::Kind::Diamond;
    if (type == "oval")
        return LineEnd::Kind::Oval;
    return LineEnd::Kind::None;
}

// Small, medium or large in either form's words.
double EndSize(std::string_view size)
{
    if (size == "sm" || size == "narrow" || size == "short")
        return 2;
    if (size == "lg" || size == "wide" || size == "long")
        return 5;
    return 3;
}

}  // namespace

LineEnd LineEndNamed(std::string_view type, std::string_view width, std::string_view length)
{
    return {KindNamed(type), EndSize(width), EndSize(length)};
}

Qt::PenStyle DashNamed(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool dash = lower.find("dash") != std::string::npos;
    const bool dot = lower.find("dot") != std::string::npos;
    if (lower.find("dotdot") != std::string::npos)
        return Qt::DashDotDotLine;
    if (dash && dot)
        return Qt::DashDotLine;
    if (dash)
        return Qt::DashLine;
    if (dot)
        return Qt::DotLine;
    return Qt::SolidLine;
}

void PaintLineEnd(QPainter& painter, const LineEnd& end, QPointF from, QPointF tip, const QPen& pen, double pxPerPoint)
{
    const QLineF towards(from, tip);
    if (end.kind == LineEnd::Kind::None || towards.length() <= 0)
        return;
    // Marks on hairlines would vanish: they are sized as for a line of 2 points at least,
    // as office programs draw them.
    const double base = std::max(pen.widthF(), 2 * pxPerPoint);
    const double length = base * end.length;
    const double half = base * end.width / 2;
    const QPointF along = (tip - from) / towards.length();
    const QPointF across(-along.y(), along.x());
    const QPointF back = tip - along * length;
    painter.save();
    QPen outline = pen;
    outline.setStyle(Qt::SolidLine);
    outline.setJoinStyle(Qt::MiterJoin);
    painter.setPen(outline);
    painter.setBrush(pen.color());
    switch (end.kind) {
    case LineEnd::Kind::Triangle: painter.drawPolygon(QPolygonF({tip, back + across * half, back - across * half})); break;
    case LineEnd::Kind::Stealth:
        painter.drawPolygon(QPolygonF({tip, back + across * half, tip - along * length * 0.6, back - across * half}));
        break;
    case LineEnd::Kind::Arrow:
        painter.drawPolyline(QPolygonF({back + across * half, tip, back - across * half}));
        break;
    case LineEnd::Kind::Diamond:  // centred on the line's end, as the oval
        painter.drawPolygon(QPolygonF({tip + along * length / 2, tip + across * half, tip - along * length / 2, tip - across * half}));
        break;
    case LineEnd::Kind::Oval:
        painter.translate(tip);
        painter.rotate(-towards.angle());
        painter.drawEllipse(QRectF(-length / 2, -half, length, half * 2));
        break;
    case LineEnd::Kind::None: break;
    }
    painter.restore();
}

}  // namespace praxel::wordproc::view
