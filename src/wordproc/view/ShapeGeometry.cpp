/*
 * Builds the outlines of drawing shapes as painter paths and paints the marks at the ends of
 * lines. Preset names and VML type numbers lead to a Preset, which OutlineOf draws into a
 * rectangle with the given adjustments. A free VML path is instead cut into commands, run through
 * PathDrawer in its own coordinates and later stretched from its frame onto the rectangle. Either
 * way the result is a ShapeOutline, whose body is filled and stroked, its detail stroked only and
 * its area filled only. Nothing is kept between calls except constant lookup data.
 */
#include "wordproc/view/ShapeGeometry.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <QStringList>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace praxel::wordproc::view {

// An unknown name gives a rectangle, so the shape still has an outline. The comparator std::less<>
// lets find take the string_view without building a string.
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
        {"leftRightArrow", Preset::LeftRightArrow},
        {"wedgeRectCallout", Preset::WedgeRectCallout},
    };
    const auto found = kPresets.find(name);
    return found == kPresets.end() ? Preset::Rectangle : found->second;
}

// Unlike PresetNamed, an unknown number gives nullopt, which leaves the fallback to the caller.
std::optional<Preset> VmlPreset(int shapeType)
{
    static const std::map<int, Preset> kTypes = {
        {1, Preset::Rectangle},      {2, Preset::RoundedRectangle}, {3, Preset::Ellipse},
        {4, Preset::Decision},       {5, Preset::Triangle},         {7, Preset::Parallelogram},
        {8, Preset::Trapezoid},      {9, Preset::Hexagon},          {13, Preset::RightArrow},
        {20, Preset::Line},          {22, Preset::Can},             {32, Preset::Line},
        {33, Preset::BentConnector2}, {34, Preset::BentConnector3}, {61, Preset::WedgeRectCallout},
        {66, Preset::LeftArrow},     {67, Preset::DownArrow},       {68, Preset::UpArrow},
        {69, Preset::LeftRightArrow}, {109, Preset::Rectangle},     {110, Preset::Decision},
        {111, Preset::Parallelogram}, {116, Preset::Terminator},    {132, Preset::Disk},
        {176, Preset::RoundedRectangle}, {202, Preset::Rectangle},
    };
    const auto found = kTypes.find(shapeType);
    return found == kTypes.end() ? std::nullopt : std::optional<Preset>(found->second);
}

// These presets are left as open paths by OutlineOf, so they have no inside to fill; another open
// preset would have to be added here.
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
    // At 200 by 100 with both fractions 0.5 the inset is 25, so the shaft runs from 25 to 75 down,
    // and the neck stands 50 before the right edge.
    const double inset = rect.height() * (1 - shaft) / 2;
    const double neck = rect.right() - std::min(rect.width(), rect.height()) * head;
    return Polygon({{rect.left(), rect.top() + inset}, {neck, rect.top() + inset}, {neck, rect.top()},
                    {rect.right(), rect.center().y()}, {neck, rect.bottom()}, {neck, rect.bottom() - inset},
                    {rect.left(), rect.bottom() - inset}});
}

// A block arrow pointing along a side: drawn pointing right in a rectangle turned to it.
QPainterPath ArrowTowards(Preset preset, const QRectF& rect, double shaft, double head)
{
    // Up and down arrows are drawn lying in a box with the sides swapped, and the matrix swaps x
    // and y back. For down, the tip at (height, width / 2) lands on (left + width / 2, top +
    // height), the middle of the bottom side.
    const QRectF across(0, 0, rect.height(), rect.width());  // length along y, breadth along x
    QTransform turn;
    switch (preset) {
    case Preset::LeftArrow:
        // Left is a mirror image, x becoming right - x, so it keeps the rectangle's own size and
        // returns before the swapped box is used.
        turn = QTransform(-1, 0, 0, 1, rect.right(), rect.top());
        return turn.map(RightArrowIn(QRectF(QPointF(0, 0), rect.size()), shaft, head));
    case Preset::DownArrow: turn = QTransform(0, 1, 1, 0, rect.left(), rect.top()); break;
    case Preset::UpArrow: turn = QTransform(0, -1, 1, 0, rect.left(), rect.bottom()); break;
    default: return RightArrowIn(rect, shaft, head);
    }
    return turn.map(RightArrowIn(across, shaft, head));
}

// An arrow with a head at either end, each as long as head's fraction of the shorter side.
QPainterPath LeftRightArrowIn(const QRectF& rect, double shaft, double head)
{
    const double inset = rect.height() * (1 - shaft) / 2;
    // Capped at half the width so the heads do not cross: at 40 by 100 with head 0.8, 32 becomes
    // 20 and no shaft is left between them.
    const double length = std::min(std::min(rect.width(), rect.height()) * head, rect.width() / 2);
    const double l = rect.left() + length, r = rect.right() - length, middle = rect.center().y();
    return Polygon({{rect.left(), middle}, {l, rect.top()}, {l, rect.top() + inset}, {r, rect.top() + inset},
                    {r, rect.top()}, {rect.right(), middle}, {r, rect.bottom()}, {r, rect.bottom() - inset},
                    {l, rect.bottom() - inset}, {l, rect.bottom()}});
}

// A rectangle with a wedge out to tip, standing on the side that faces it (on that side's
// half nearer to the tip).
QPainterPath WedgeRectIn(const QRectF& rect, QPointF tip)
{
    const double w = rect.width(), h = rect.height();
    const QPointF towards = tip - rect.center();
    // Compares the offsets as fractions of the sides, so the rectangle's diagonals part top and
    // bottom from left and right. The lower bound on w avoids a division by zero.
    const bool upright = std::abs(towards.y()) > std::abs(towards.x() * h / std::max(w, 1e-9));
    // The wedge's base along a side: on a side of 120 it covers 70 to 100 when the tip lies past
    // the middle, otherwise 20 to 50.
    auto base = [](double along, double size) {
        return along > 0 ? std::pair(size * 7 / 12, size * 10 / 12) : std::pair(size * 2 / 12, size * 5 / 12);
    };
    const auto [x1, x2] = base(towards.x(), w);
    const auto [y1, y2] = base(towards.y(), h);
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    // Corners run clockwise from the top left. On the bottom and left sides the base's ends are
    // added in reverse to keep that direction, or the outline would cross itself. A tip right at
    // the centre counts as left.
    QPolygonF points;
    points << QPointF(l, t);
    if (upright && towards.y() < 0)
        points << QPointF(l + x1, t) << tip << QPointF(l + x2, t);
    points << QPointF(r, t);
    if (!upright && towards.x() > 0)
        points << QPointF(r, t + y1) << tip << QPointF(r, t + y2);
    points << QPointF(r, b);
    if (upright && towards.y() > 0)
        points << QPointF(l + x2, b) << tip << QPointF(l + x1, b);
    points << QPointF(l, b);
    if (!upright && towards.x() <= 0)
        points << QPointF(l, t + y2) << tip << QPointF(l, t + y1);
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

// A can's rim: an ellipse as wide as the can, half its shorter side tall by default, at most
// half the can; a flowchart's disk's is a third of its height.
double CanRim(Preset preset, const QRectF& rect, const Adjustments& adjust)
{
    if (preset == Preset::Disk)
        return rect.height() / 3;
    // The adjustment measures half the rim, hence the doubling: 60 wide and 200 tall gives 60 *
    // 0.25 * 2 = 30. The cap keeps the top and bottom ellipses from overlapping.
    return std::min(std::min(rect.width(), rect.height()) * adjust[0].value_or(0.25) * 2, rect.height() / 2);
}

ShapeOutline CanIn(const QRectF& rect, double rim)
{
    // The body runs from the rim's middle down to the bottom's half ellipse.
    const QRectF top(rect.left(), rect.top(), rect.width(), rim);
    const QRectF bottom(rect.left(), rect.bottom() - rim, rect.width(), rim);
    ShapeOutline can;
    can.body.moveTo(rect.left(), top.center().y());
    // Qt counts angles counter-clockwise from the right, so starting at 180 and sweeping -180
    // passes over the top, the rim's far half.
    can.body.arcTo(top, 180, -180);
    can.body.lineTo(rect.right(), bottom.center().y());
    can.body.arcTo(bottom, 0, -180);
    can.body.closeSubpath();
    // The rim's near half crosses the inside of the body, so it goes into detail as a line without
    // a fill.
    can.detail.moveTo(rect.left(), top.center().y());
    can.detail.arcTo(top, 180, 180);
    return can;
}

}  // namespace

ShapeOutline OutlineOf(Preset preset, const QRectF& rect, const Adjustments& adjust)
{
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    // Corner radii and slants are measured by the shorter side: at 120 by 60 the default radius is
    // 10 and the default slant 15.
    const double shorter = std::min(rect.width(), rect.height());
    // The first adjustment, or the one numbered (1 to 8), else the preset's default.
    auto adjusted = [&](double fallback, size_t number = 1) { return adjust[number - 1].value_or(fallback); };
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
    // The first adjustment sets the shaft's thickness, the second the head's length.
    case Preset::DownArrow: path = ArrowTowards(preset, rect, adjusted(0.5), adjusted(0.5, 2)); break;
    case Preset::LeftRightArrow: path = LeftRightArrowIn(rect, adjusted(0.5), adjusted(0.5, 2)); break;
    case Preset::WedgeRectCallout: {
        // The point, from the centre, as fractions of the width and height.
        const QPointF tip(rect.center().x() + rect.width() * adjusted(-0.20833),
                          rect.center().y() + rect.height() * adjusted(0.625, 2));
        // With the defaults at 120 by 60, the tip lies 25 left of the centre and 37.5 below it,
        // 7.5 under the bottom side, so the wedge stands on that side.
        path = WedgeRectIn(rect, tip);
        break;
    }
    case Preset::Decision: path = Polygon({{rect.center().x(), t}, {r, rect.center().y()}, {rect.center().x(), b}, {l, rect.center().y()}}); break;
    // The ends are half circles when the shape is wider than tall: 100 by 40 gives radii of 20. A
    // narrower shape gets half its width across and becomes an ellipse.
    case Preset::Terminator: path.addRoundedRect(rect, std::min(rect.width() / 2, rect.height() / 2), rect.height() / 2); break;
    case Preset::Parallelogram: {
        const double slant = std::min(rect.width(), shorter * adjusted(0.25));
        path = Polygon({{l + slant, t}, {r, t}, {r - slant, b}, {l, b}});
        break;
    }
    case Preset::Trapezoid: {
        // At the cap of half the width the top side shrinks to a point; a larger slant would make
        // the sides cross.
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

QRectF TextRectOf(Preset preset, const QRectF& rect, const Adjustments& adjust)
{
    const bool can = preset == Preset::Can || preset == Preset::Disk;
    // Uses the same CanRim as the outline, so the text stays below the rim when the adjustment
    // moves it.
    return can ? rect.adjusted(0, CanRim(preset, rect, adjust), 0, 0) : rect;
}

namespace {

// One command of a VML path and the numbers after it.
struct PathCommand {
    std::string name;
    std::vector<double> values;
};

// The numbers after a command: commas part them, an empty place counts 0 ("m,l,21600" moves
// to 0,0 and draws to 0,21600), spaces part them too. nullopt for a formula's reference.
std::optional<std::vector<double>> PathValues(std::string_view text)
{
    std::vector<double> values;
    // Splitting blank text would give one empty place and so a 0; a command without numbers must
    // get none.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return values;
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    const QString all = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (const QString& place : all.split(QLatin1Char(','))) {
        const QStringList numbers = place.split(kSpaces, Qt::SkipEmptyParts);
        if (numbers.isEmpty())
            values.push_back(0);
        for (const QString& number : numbers) {
            bool ok = false;
            values.push_back(number.toDouble(&ok));
            if (!ok)
                return std::nullopt;
        }
    }
    return values;
}

std::optional<std::vector<PathCommand>> PathCommands(std::string_view text)
{
    // Matched by prefix in this order. No one-letter name here begins a two-letter one; if one is
    // added that does, it must stand after the longer name.
    static const std::vector<std::string_view> kNames = {"nf", "ns", "qx", "qy", "wa", "wr", "at", "ar",
                                                         "m",  "l",  "c",  "x",  "e",  "t",  "r",  "v"};
    std::vector<PathCommand> commands;
    size_t at = text.find_first_not_of(" \t\r\n");
    while (at != std::string_view::npos && at < text.size()) {
        const auto name = std::find_if(kNames.begin(), kNames.end(), [&](std::string_view candidate) {
            return text.substr(at).starts_with(candidate);
        });
        // One unknown name gives up the whole path, as one unreadable number does, so a shape is
        // not drawn from half its commands.
        if (name == kNames.end())
            return std::nullopt;
        at += name->size();
        // The numbers run to the next small letter: m0,0l100,0xe becomes m with 0,0, l with 100,0,
        // then x and e without numbers. Spaces before the next command fall into this stretch and
        // are dropped.
        const size_t next = std::min(text.find_first_of("abcdefghijklmnopqrstuvwxyz", at), text.size());
        const auto values = PathValues(text.substr(at, next - at));
        if (!values)
            return std::nullopt;
        commands.push_back({std::string(*name), *values});
        at = next;
    }
    return commands;
}

// Draws a VML path's commands, keeping each set of sub-paths (up to an e) where its nf and
// ns put it: filled and stroked, stroked only or filled only.
class PathDrawer {
public:
    // A move uses its first two numbers and ignores more. With fewer it falls through to
    // RunSegments, which finds no whole segment and draws nothing.
    void Run(const PathCommand& command)
    {
        const std::string& name = command.name;
        const std::vector<double>& v = command.values;
        if (name == "nf")
            filled_ = false;
        else if (name == "ns")
            stroked_ = false;
        else if (name == "x")
            current_.closeSubpath();
        else if (name == "e")
            End();
        else if (name == "m" && v.size() >= 2)
            current_.moveTo(v[0], v[1]);
        else if (name == "t" && v.size() >= 2)
            current_.moveTo(current_.currentPosition() + QPointF(v[0], v[1]));
        else
            RunSegments(name, v);
    }

    ShapeOutline Finish()
    {
        // Stores sub-paths that no e has ended; right after an e the current path is empty and
        // this adds nothing.
        End();
        return outline_;
    }

private:
    // How many numbers each segment of a command takes: a point, a curve's three, an arc's four.
    static size_t NumbersPerSegment(const std::string& name)
    {
        if (name == "c" || name == "v")
            return 6;
        if (name == "at" || name == "ar" || name == "wa" || name == "wr")
            return 8;
        return 2;
    }

    // Commands that repeat for each group of their numbers (quarter ellipses turn each time).
    void RunSegments(const std::string& name, const std::vector<double>& v)
    {
        const size_t count = NumbersPerSegment(name);
        // Their segments take 2 numbers, so i % 4 is 0 for every other one: qx sets out along x,
        // then y, then x, and qy starts with y.
        const bool quadrants = name == "qx" || name == "qy";
        // Numbers left over after the last whole segment are dropped: l with 5 numbers draws two
        // lines.
        for (size_t i = 0; i + count <= v.size(); i += count) {
            const double* p = v.data() + i;
            const QPointF here = current_.currentPosition();
            if (name == "l")
                current_.lineTo(p[0], p[1]);
            else if (name == "r")
                current_.lineTo(here + QPointF(p[0], p[1]));
            else if (name == "c")
                current_.cubicTo(p[0], p[1], p[2], p[3], p[4], p[5]);
            else if (name == "v")
                current_.cubicTo(here + QPointF(p[0], p[1]), here + QPointF(p[2], p[3]), here + QPointF(p[4], p[5]));
            else if (quadrants)
                Quadrant(QPointF(p[0], p[1]), (name == "qx") == (i % 4 == 0));
            else
                Arc(p, name == "wa" || name == "wr", name == "at" || name == "wa");
        }
    }

    // A quarter ellipse to to, setting out along x (else along y).
    void Quadrant(QPointF to, bool alongX)
    {
        constexpr double kKappa = 0.5523;  // a cubic's control for a quarter circle
        const QPointF from = current_.currentPosition();
        // From 0,0 to 100,50 along x the controls are 55.23,0 and 100,22.385: the curve leaves
        // along x and arrives along y, the direction in which the next quarter sets out.
        const QPointF d = to - from;
        if (alongX)
            current_.cubicTo(from + QPointF(d.x() * kKappa, 0), to - QPointF(0, d.y() * kKappa), to);
        else
            current_.cubicTo(from + QPointF(0, d.y() * kKappa), to - QPointF(d.x() * kKappa, 0), to);
    }

    // An arc of the ellipse in the box p[0..3] from where the ray to p[4],p[5] meets it to
    // where the ray to p[6],p[7] does; joined by a line to the path so far, or a new sub-path.
    void Arc(const double* p, bool clockwise, bool joined)
    {
        const QRectF box = QRectF(QPointF(p[0], p[1]), QPointF(p[2], p[3])).normalized();
        auto angle = [&](double x, double y) {
            const double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
            // Dividing by the radii gives the angle Qt uses on an ellipse, and the minus turns the
            // downward y around. In the box from 0,0 to 200,100 the point 200,50 gives 0 and 100,0
            // gives 90.
            return qRadiansToDegrees(std::atan2(-(y - box.center().y()) / ry, (x - box.center().x()) / rx));
        };
        const double start = angle(p[4], p[5]);
        double sweep = angle(p[6], p[7]) - start;  // counter-clockwise as drawn, as Qt counts
        // Brings the sweep into the wanted direction: from 0 to 90 it stays 90 counter-clockwise
        // but becomes -270 clockwise. Equal angles give a full turn, not an empty arc.
        if (clockwise)
            sweep = sweep >= 0 ? sweep - 360 : sweep;
        else
            sweep = sweep <= 0 ? sweep + 360 : sweep;
        // arcTo draws a line from the current point to the arc's start, which makes the join.
        // Moving there first avoids that line, also on an empty path, where it would come from
        // 0,0.
        if (!joined || current_.elementCount() == 0)
            current_.arcMoveTo(box, start);
        current_.arcTo(box, start, sweep);
    }

    void End()
    {
        // Qt also counts a path holding just a move as empty, so such a set is dropped.
        if (!current_.isEmpty()) {
            QPainterPath& target = filled_ && stroked_ ? outline_.body : stroked_ ? outline_.detail : outline_.area;
            if (filled_ || stroked_)
                target.addPath(current_);
        }
        current_ = QPainterPath();
        // nf and ns hold for one set; the next starts filled and stroked again.
        filled_ = stroked_ = true;
    }

    ShapeOutline outline_;
    QPainterPath current_;
    bool filled_ = true;
    bool stroked_ = true;
};

}  // namespace

// The outline stays in the path's own coordinates until it is stretched onto a rectangle. Blank
// text yields no commands and gives nullopt, like text that cannot be read.
std::optional<ShapeOutline> VmlPathOutline(std::string_view path)
{
    const auto commands = PathCommands(path);
    if (!commands || commands->empty())
        return std::nullopt;
    PathDrawer drawer;
    for (const PathCommand& command : *commands)
        drawer.Run(command);
    return drawer.Finish();
}

// Qt applies the step added last first: a point loses the frame's origin, is scaled, then moves to
// rect. With a frame of 21600 by 21600 at 0,0 and a rect of 108 by 54 at 10,20, the point
// 21600,10800 becomes 118,47.
QTransform StretchOnto(const QRectF& frame, const QRectF& rect)
{
    QTransform stretch;
    stretch.translate(rect.left(), rect.top());
    // A frame with no width or no height keeps a scale of 1 in that direction instead of dividing
    // by zero.
    stretch.scale(frame.width() != 0 ? rect.width() / frame.width() : 1,
                  frame.height() != 0 ? rect.height() / frame.height() : 1);
    stretch.translate(-frame.left(), -frame.top());
    return stretch;
}

ShapeOutline OutlineOf(const FreeForm& form, const QRectF& rect)
{
    const QTransform stretch = StretchOnto(form.frame, rect);
    return {stretch.map(form.outline.body), stretch.map(form.outline.detail), stretch.map(form.outline.area)};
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
    // The results are multiples of the line's width. Words for width and length share this table,
    // and a word not listed, or an empty one, counts as medium.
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
    // Asked first, since such names can also pass the tests for dash and dot: lgDashDotDot would
    // otherwise come out as DashDotLine.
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
    // A line without length has no direction, and working out along would divide by zero.
    if (end.kind == LineEnd::Kind::None || towards.length() <= 0)
        return;
    // Marks on hairlines would vanish: they are sized as for a line of 2 points at least,
    // as office programs draw them.
    const double base = std::max(pen.widthF(), 2 * pxPerPoint);
    // With a pen of 1 pixel, 1 pixel to the point and the medium size 3, base is 2, so the mark is
    // 6 long and reaches 3 to either side.
    const double length = base * end.length;
    const double half = base * end.width / 2;
    const QPointF along = (tip - from) / towards.length();
    const QPointF across(-along.y(), along.x());
    const QPointF back = tip - along * length;
    painter.save();
    // The mark of a dashed line is still drawn unbroken, and mitred joins keep its points sharp.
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
        // QLineF counts angles counter-clockwise while the painter turns clockwise, hence the
        // minus; the ellipse's length then lies along the line.
        painter.rotate(-towards.angle());
        painter.drawEllipse(QRectF(-length / 2, -half, length, half * 2));
        break;
    case LineEnd::Kind::None: break;
    }
    painter.restore();
}

}  // namespace praxel::wordproc::view
