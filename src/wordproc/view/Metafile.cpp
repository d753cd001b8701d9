/*
 * Plays Windows metafiles, EMF and WMF, into a QImage whose longer side is at most the one asked
 * for. DrawMetafile tells the format from the header, sizes a white image and starts an EmfPlayer
 * or a WmfPlayer, which walks the records in order and turns them into calls on the shared Player.
 * Player holds the device context, the object table and the open path, so a record's effect
 * depends on those before it. Each format supplies ToImage, the way from logical units to image
 * pixels. A picture in which no record draws gives a null image.
 */
#include "wordproc/view/Metafile.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <unicode/ucnv.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace praxel::wordproc::view {

namespace {

constexpr std::size_t kMostRecords = 200000;  // a damaged length must not make playing endless
// Caps the slot number a record may name, so that a single damaged number can't make the object
// table grow without bound.
constexpr std::size_t kMostObjects = 4096;
// The first four bytes of a WMF that has a placeable header in front of its own; see WmfStart.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
// Compared with the header's width times height before decoding: 8000 by 5000 is just allowed, one
// row more is not.
constexpr std::int64_t kLargestBitmapPixels = 40'000'000;

// Little-endian reads that give 0 past the end, so a short record reads as zeros
// instead of reading outside the picture.
class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}
    std::size_t Size() const { return data_.size(); }
    std::uint8_t U8(std::size_t at) const { return at < data_.size() ? static_cast<std::uint8_t>(data_[at]) : 0; }
    // The shift binds tighter than the or: bytes 34 12 give 0x12 << 8 | 0x34, which is 0x1234.
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(U8(at) | U8(at + 1) << 8); }
    std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | static_cast<std::uint32_t>(U16(at + 2)) << 16; }
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
    float F32(std::size_t at) const
    {
        // The bits are copied as they are. NaN and infinity become 0, since in a world transform
        // they would spread to the points mapped with it.
        const std::uint32_t raw = U32(at);
        float value;
        std::memcpy(&value, &raw, sizeof value);
        return std::isfinite(value) ? value : 0.0f;
    }
    // The n bytes at `at`, or nothing when they are not all there.
    std::string_view Slice(std::size_t at, std::size_t n) const
    {
        // n is compared with what is left instead of testing at + n, which could wrap round. The
        // first test must come before the subtraction for the same reason.
        if (at > data_.size() || n > data_.size() - at)
            return {};
        return data_.substr(at, n);
    }

private:
    // A view and not a copy: the bytes must outlive this object and the slices taken from it.
    std::string_view data_;
};

// A COLORREF has red in its low byte: 0x0000FF is pure red and 0xFF0000 pure blue. The top byte is
// ignored.
QColor ColorRef(std::uint32_t value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// ---- Bitmaps --------------------------------------------------------------------------

// The size of a bitmap's info (its header, colour masks and colour table), or 0 when
// the header is not one this reader knows.
std::size_t DibInfoSize(const Bytes& header)
{
    const std::uint32_t headerSize = header.U32(0);
    if (headerSize == 12) {  // the old core header: three-byte colours
        const int bitCount = header.U16(10);
        // At 8 bits the table has 256 colours of three bytes, so the info takes 12 + 768 = 780
        // bytes. Deeper bitmaps have no table here.
        return headerSize + (bitCount <= 8 ? (std::size_t{1} << bitCount) * 3 : 0);
    }
    // Refused because the fields read below would lie outside the header, or the header outside
    // the data.
    if (headerSize < 40 || headerSize > header.Size())
        return 0;
    const int bitCount = header.U16(14);
    const std::uint32_t compression = header.U32(16);
    std::uint64_t colours = header.U32(32);
    // A count of 0 means a full table, and a count beyond what the depth can index is cut to it: 4
    // bits with 0 colours gives 16.
    if (bitCount <= 8 && (colours == 0 || colours > (1u << bitCount)))
        colours = 1u << bitCount;
    // Deeper bitmaps don't index a table, so their count isn't tied to the depth. The limit keeps
    // a damaged one out of the size.
    if (bitCount > 8 && colours > 256)
        return 0;
    std::size_t masks = 0;
    // The plain 40-byte header is followed by its masks, four bytes each. Longer headers hold the
    // masks inside, where headerSize has counted them already.
    if (headerSize == 40 && compression == 3)  // BI_BITFIELDS
        masks = 12;
    if (headerSize == 40 && compression == 6)  // BI_ALPHABITFIELDS
        masks = 16;
    // A 4-bit bitmap with a full table and no masks: 40 + 0 + 16 * 4 = 104.
    return headerSize + masks + static_cast<std::size_t>(colours) * 4;
}

// A device-independent bitmap (its info, then its bits) decoded by giving it the file
// header a .bmp file has.
QImage DecodeDib(std::string_view info, std::string_view bits)
{
    const Bytes header(info);
    const std::size_t infoSize = DibInfoSize(header);
    if (infoSize == 0 || infoSize > info.size())
        return {};
    const bool core = header.U32(0) == 12;
    const std::int64_t width = core ? header.U16(4) : header.I32(4);
    // A negative height marks rows stored from the top down; for the size test its magnitude
    // counts. It is widened first because the lowest 32-bit value has no positive counterpart in
    // 32 bits.
    const std::int64_t height = core ? header.U16(6) : std::abs(static_cast<std::int64_t>(header.I32(8)));
    if (width <= 0 || height <= 0 || width * height > kLargestBitmapPixels)
        return {};
    const std::uint32_t compression = core ? 0 : header.U32(16);
    // Such a stream brings its own header, so it goes to Qt without the .bmp wrapping and the
    // format is found from its content.
    if (compression == 4 || compression == 5)  // the bits are a JPEG or PNG stream
        return QImage::fromData(reinterpret_cast<const uchar*>(bits.data()), static_cast<int>(bits.size()));
    QByteArray file;
    // The file header takes 14 bytes: the letters BM, the total size, a zero and this offset. With
    // 104 bytes of info the pixels start at 118.
    const std::uint32_t offset = static_cast<std::uint32_t>(14 + infoSize);
    const std::uint32_t total = static_cast<std::uint32_t>(offset + bits.size());
    file.append("BM", 2);
    // Written lowest byte first, as the format wants, whatever the machine's own order: 118
    // becomes 76 00 00 00 in hex.
    for (const std::uint32_t value : {total, 0u, offset})
        for (int shift = 0; shift < 32; shift += 8)
            file.append(static_cast<char>((value >> shift) & 0xFF));
    // Exactly infoSize bytes are copied even when the slice was longer, so that the bits begin
    // where offset says.
    file.append(info.data(), static_cast<qsizetype>(infoSize));
    file.append(bits.data(), static_cast<qsizetype>(bits.size()));
    return QImage::fromData(file, "BMP");
}

// A packed DIB (info and bits one after the other, as WMF records carry it).
QImage DecodePackedDib(std::string_view dib)
{
    const std::size_t infoSize = DibInfoSize(Bytes(dib));
    // Tested here although DecodeDib tests it too: substr throws when its start lies past the end.
    if (infoSize == 0 || infoSize > dib.size())
        return {};
    return DecodeDib(dib.substr(0, infoSize), dib.substr(infoSize));
}

// ---- Text -----------------------------------------------------------------------------

// The Symbol font's code points as Unicode characters (0 where it has none).
char16_t SymbolCharacter(unsigned code)
{
    // Indexed by code - 0x41, in the order of the Symbol font's keys and not of the Greek
    // alphabet: C is Chi, the third entry.
    static const char16_t upper[] = u"\u0391\u0392\u03A7\u0394\u0395\u03A6\u0393\u0397\u0399\u03D1\u039A\u039B"
                                    u"\u039C\u039D\u039F\u03A0\u0398\u03A1\u03A3\u03A4\u03A5\u03C2\u03A9\u039E"
                                    u"\u03A8\u0396";
    static const char16_t lower[] = u"\u03B1\u03B2\u03C7\u03B4\u03B5\u03C6\u03B3\u03B7\u03B9\u03D5\u03BA\u03BB"
                                    u"\u03BC\u03BD\u03BF\u03C0\u03B8\u03C1\u03C3\u03C4\u03C5\u03D6\u03C9\u03BE"
                                    u"\u03C8\u03B6";
    static const char16_t high[] =  // 0xA0..0xFF
        u"\u20AC\u03D2\u2032\u2264\u2044\u221E\u0192\u2663\u2666\u2665\u2660\u2194\u2190\u2191\u2192\u2193"
        u"\u00B0\u00B1\u2033\u2265\u00D7\u221D\u2202\u2022\u00F7\u2260\u2261\u2248\u2026\u23D0\u23AF\u21B5"
        u"\u2135\u2111\u211C\u2118\u2297\u2295\u2205\u2229\u222A\u2283\u2287\u2284\u2282\u2286\u2208\u2209"
        u"\u2220\u2207\u00AE\u00A9\u2122\u220F\u221A\u22C5\u00AC\u2227\u2228\u21D4\u21D0\u21D1\u21D2\u21D3"
        u"\u25CA\u2329\u00AE\u00A9\u2122\u2211\u239B\u239C\u239D\u23A1\u23A2\u23A3\u23A7\u23A8\u23A9\u23AA"
        u"\u0020\u232A\u222B\u2320\u23AE\u2321\u239E\u239F\u23A0\u23A4\u23A5\u23A6\u23AB\u23AC\u23AD\u0020";
    // Symbol characters may come shifted into the private use area: 0xF061 becomes 0x61, which is
    // lower[0], the small alpha.
    if (code >= 0xF000 && code <= 0xF0FF)
        code -= 0xF000;
    if (code >= 0x41 && code <= 0x5A)
        return upper[code - 0x41];
    if (code >= 0x61 && code <= 0x7A)
        return lower[code - 0x61];
    if (code >= 0xA0 && code <= 0xFF)
        return high[code - 0xA0];
    // ASCII codes outside the letters where Symbol shows another sign. Other codes below 0x80
    // stand for themselves; 0x80 to 0x9F and anything above 0xFF have no mapping.
    switch (code) {
    case 0x22: return u'\u2200';
    case 0x24: return u'\u2203';
    case 0x27: return u'\u220B';
    case 0x2A: return u'\u2217';
    case 0x2D: return u'\u2212';
    case 0x40: return u'\u2245';
    case 0x5C: return u'\u2234';
    case 0x5E: return u'\u22A5';
    case 0x7E: return u'\u223C';
    default: return code < 0x80 ? static_cast<char16_t>(code) : 0;
    }
}

QString FromSymbolFont(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t mapped = SymbolCharacter(c.unicode());
        // A character without a mapping is kept: 0x03B1, a Greek letter already, is above 0xFF and
        // stays as it is.
        out.append(mapped ? QChar(mapped) : c);
    }
    return out;
}

// The ICU converter name for a font record's charset number: 204 gives windows-1251, the Cyrillic
// code page. Numbers not listed, 0 among them, are read as Western text.
const char* CharsetCodec(int charset)
{
    switch (charset) {
    case 128: return "Shift_JIS";
    case 129: return "windows-949";
    case 134: return "GBK";
    case 136: return "Big5";
    case 161: return "windows-1253";
    case 162: return "windows-1254";
    case 177: return "windows-1255";
    case 178: return "windows-1256";
    case 186: return "windows-1257";
    case 204: return "windows-1251";
    case 222: return "windows-874";
    case 238: return "windows-1250";
    default: return "windows-1252";
    }
}

// Eight-bit text in the font's character set.
QString DecodeText(std::string_view raw, int charset)
{
    // Latin-1 makes one character of each byte and the Symbol mapping keeps that count, so
    // advances given per byte still fit.
    if (charset == 2)
        return FromSymbolFont(QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size())));
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(CharsetCodec(charset), &error);
    if (U_FAILURE(error))
        return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
    // Two units per byte and two to spare. If a converter wants more it reports a failure, and the
    // text is read as Latin-1 below.
    std::vector<UChar> out(raw.size() * 2 + 2);
    const int32_t length = ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()), raw.data(),
                                         static_cast<int32_t>(raw.size()), &error);
    // Closed before the error is looked at, so that the failing path releases it as well.
    ucnv_close(converter);
    if (U_FAILURE(error))
        return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
    return QString(reinterpret_cast<const QChar*>(out.data()), length);
}

// ---- Drawing state -------------------------------------------------------------------

struct LogFont {
    QString family;
    double height = 0;  // logical units; negative: the character height, positive: the cell height
    double escapement = 0;  // tenths of a degree
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 0;
};

// One type for the whole object table. kind tells which fields count: color, penStyle and width
// for a pen, brush for a brush, font for a font. An object of kind Other fills a slot and changes
// nothing when selected.
struct GdiObject {
    enum class Kind { Pen, Brush, Font, Other } kind = Kind::Other;
    QColor color = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    double width = 0;  // logical units
    QBrush brush;
    LogFont font;
};

GdiObject SolidBrush(const QColor& color)
{
    GdiObject object;
    object.kind = GdiObject::Kind::Brush;
    object.brush = QBrush(color);
    return object;
}

GdiObject Pen(std::uint32_t style, double width, const QColor& color)
{
    GdiObject object;
    object.kind = GdiObject::Kind::Pen;
    object.color = color;
    object.width = width;
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
    // The low four bits choose the line style, and the flags above them, such as caps and joins,
    // are masked off. 5 is the pen that draws nothing; 6 and above are drawn solid.
    object.penStyle = styles[std::min<std::uint32_t>(style & 0x0F, 6)];
    return object;
}

GdiObject Brush(std::uint32_t style, const QColor& color, std::uint32_t hatch)
{
    // Starts out solid, so a style not handled below paints in the plain colour.
    GdiObject object = SolidBrush(color);
    if (style == 1)  // BS_NULL
        object.brush = Qt::NoBrush;
    if (style == 2) {  // BS_HATCHED
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // Hatch numbers past the six known ones take the last, the diagonal cross.
        object.brush = QBrush(color, hatches[std::min<std::uint32_t>(hatch, 5)]);
    }
    return object;
}

// Everything a save record keeps and a restore brings back, copied as one value. The selected pen,
// brush and font are copies too, so deleting or replacing their table slot leaves the selected
// ones in force.
struct DcState {
    GdiObject pen = Pen(0, 0, Qt::black);
    GdiObject brush = SolidBrush(Qt::white);
    // Its height stays 0, which Text takes as 12 logical units.
    GdiObject font = [] {
        GdiObject object;
        object.kind = GdiObject::Kind::Font;
        return object;
    }();
    QColor textColor = Qt::black;
    QColor backColor = Qt::white;
    std::uint32_t textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    // MM_TEXT: one logical unit is one device unit, with y growing downwards.
    int mapMode = 1;
    QPointF windowOrigin;
    QPointF viewportOrigin;
    // Window and viewport start equal, so a scaling map mode without extent records keeps a scale
    // of 1.
    QSizeF windowExtent{1, 1};
    QSizeF viewportExtent{1, 1};
    QTransform world;
    // Kept unmapped, so that a change of window or world between two records also applies to the
    // start of the next line.
    QPointF current;  // logical units
};

// What EMF and WMF playing share: the device context, its object table and the drawing
// of shapes, text and bitmaps in image pixels. The formats differ in their records and
// in how logical units reach the image (ToImage).
class Player {
public:
    // The painter stays the caller's: it must be active while records are played.
    explicit Player(QPainter& painter) : painter_(painter) {}
    virtual ~Player() = default;
    // Counts the drawing calls made; 0 tells the caller that the image is still blank.
    int Drawn() const { return drawn_; }

protected:
    // Worked out anew for each shape, since records may change the window, viewport or world in
    // between.
    virtual QTransform ToImage() const = 0;

    DcState dc_;

    // ---- objects
    void Store(std::size_t index, GdiObject object)
    {
        // An object with too high a number is dropped. Selecting it later finds no slot and leaves
        // the current object in place.
        if (index >= kMostObjects)
            return;
        if (index >= objects_.size())
            objects_.resize(index + 1);
        objects_[index] = std::move(object);
    }
    void StoreInFreeSlot(GdiObject object)
    {
        // WMF records that create an object carry no number: it takes the lowest free slot, and
        // later select and delete records count on that. With 0 and 2 in use the next goes to 1;
        // with none free the search ends at the table's end and Store grows it by one.
        const auto free = std::find_if(objects_.begin(), objects_.end(), [](const auto& slot) { return !slot; });
        Store(static_cast<std::size_t>(free - objects_.begin()), std::move(object));
    }
    void Select(std::size_t index)
    {
        if (index < objects_.size() && objects_[index])
            Select(*objects_[index]);
    }
    void Select(const GdiObject& object)
    {
        switch (object.kind) {
        case GdiObject::Kind::Pen: dc_.pen = object; break;
        case GdiObject::Kind::Brush: dc_.brush = object; break;
        case GdiObject::Kind::Font: dc_.font = object; break;
        case GdiObject::Kind::Other: break;
        }
    }
    void Delete(std::size_t index)
    {
        // The slot is emptied but not removed, so that the numbers of the objects after it still
        // hold.
        if (index < objects_.size())
            objects_[index].reset();
    }
    // At most 1000 states are kept, so that a long run of save records can't fill the memory.
    void Save() { if (saved_.size() < 1000) saved_.push_back(dc_); }
    void Restore(int which)
    {
        // Negative: relative to the latest save; positive: the nth save counted from the first.
        const std::size_t keep = which < 0 ? saved_.size() - std::min<std::size_t>(saved_.size(), -static_cast<std::int64_t>(which))
                                           : static_cast<std::size_t>(std::max(which - 1, 0));
        // With three states saved, -1 gives keep = 2, the latest, -2 gives 1, and the positive 1
        // gives 0. With nothing saved the state is left alone.
        if (keep >= saved_.size())
            return;
        dc_ = saved_[keep];
        // The restored state leaves the stack together with those saved after it.
        saved_.resize(keep);
    }

    // ---- shapes (points in logical units)
    QPointF Map(QPointF point) const { return ToImage().map(point); }
    QPolygonF Map(const QPolygonF& points) const { return ToImage().map(points); }

    void MoveTo(QPointF point)
    {
        dc_.current = point;
        // Paths are gathered in image pixels, so each point is mapped by the transform in force
        // when its record is played.
        if (inPath_)
            path_.moveTo(Map(point));
    }
    void LineTo(QPointF point)
    {
        // The current point goes first and is marked as such, so that inside a path the line goes
        // on with the open figure.
        Polyline(QPolygonF{dc_.current, point}, true);
        dc_.current = point;
    }
    void Polyline(const QPolygonF& points, bool fromCurrent = false)
    {
        if (points.size() < 2 && !fromCurrent)
            return;
        const QPolygonF mapped = Map(points);
        if (inPath_) {
            // A line of its own starts a new figure. One from the current point doesn't: a moveTo
            // there would break the figure apart, and closing it would join the wrong ends.
            if (!fromCurrent)
                path_.moveTo(mapped.first());
            for (const QPointF& point : mapped)
                path_.lineTo(point);
            return;
        }
        Prepare(false);
        painter_.drawPolyline(mapped);
        ++drawn_;
    }
    void Polygons(const std::vector<QPolygonF>& polygons)
    {
        // All outlines go into one path so that the fill rule sees them together: with the
        // odd-even rule, a ring inside another leaves a hole.
        QPainterPath shape;
        shape.setFillRule(dc_.fillRule);
        for (const QPolygonF& polygon : polygons) {
            if (polygon.size() < 2)
                continue;
            shape.addPolygon(Map(polygon));
            // Without this the pen would leave out the side from the last point back to the first.
            shape.closeSubpath();
        }
        if (inPath_) {
            path_.addPath(shape);
            return;
        }
        Prepare(true);
        painter_.drawPath(shape);
        ++drawn_;
    }
    void Beziers(const QPolygonF& points, bool fromCurrent)
    {
        QPainterPath curve;
        const QPolygonF mapped = Map(points);
        qsizetype at = 0;
        // A continued curve starts at the current point and uses its points in threes; a curve of
        // its own spends the first point as its start. One segment thus takes three points in the
        // first case and four in the second.
        if (fromCurrent)
            curve.moveTo(Map(dc_.current));
        else if (!mapped.isEmpty())
            curve.moveTo(mapped[at++]);
        // Points left over at the end that don't make a full three are ignored.
        for (; at + 2 < mapped.size(); at += 3)
            curve.cubicTo(mapped[at], mapped[at + 1], mapped[at + 2]);
        if (!points.isEmpty())
            dc_.current = points.last();
        if (inPath_) {
            path_.addPath(curve);  // note: starts a new figure
            return;
        }
        Prepare(false);
        painter_.drawPath(curve);
        ++drawn_;
    }
    // kind is 0 for a rectangle and 1 for an ellipse; anything else is a rectangle rounded by
    // corner, the full width and height of the corner's ellipse.
    void Shape(const QRectF& logical, int kind, QSizeF corner = {})
    {
        QPainterPath shape;
        // The corners may come in either order and the mapping may flip an axis; normalized makes
        // both sides positive.
        const QRectF rect = ToImage().mapRect(logical).normalized();
        if (kind == 0)
            shape.addRect(rect);
        else if (kind == 1)
            shape.addEllipse(rect);
        else {
            const QRectF radii = ToImage().mapRect(QRectF(QPointF(), corner));
            // The corner gives diameters and Qt takes radii: a corner of 20 by 10 pixels is
            // rounded by 10 and 5.
            shape.addRoundedRect(rect, std::abs(radii.width()) / 2, std::abs(radii.height()) / 2);
        }
        if (inPath_) {
            path_.addPath(shape);
            return;
        }
        Prepare(true);
        painter_.drawPath(shape);
        ++drawn_;
    }
    void FillRect(const QRectF& logical, const QBrush& brush)
    {
        // The rectangle is mapped to pixels here, so a transform left on the painter would move it
        // a second time.
        painter_.resetTransform();
        painter_.fillRect(ToImage().mapRect(logical).normalized(), brush);
        ++drawn_;
    }
    // A bit-block transfer with no source: the raster operation with the brush.
    void PatternBlt(const QRectF& logical, std::uint32_t rop)
    {
        // The Windows raster operations WHITENESS and BLACKNESS don't look at the brush; PATCOPY
        // and PATINVERT both fill with it here. Other operations paint nothing.
        if (rop == 0x00FF0062)
            FillRect(logical, Qt::white);
        else if (rop == 0x00000042)
            FillRect(logical, Qt::black);
        else if (rop == 0x00F00021 || rop == 0x005A0049)
            FillRect(logical, dc_.brush.brush);
    }
    // The destination's corners are mapped one by one: a destination whose extent turns
    // negative on the way to the image (or was given negative) shows the bitmap mirrored.
    void Bitmap(const QRectF& logicalDest, const QImage& image, QRectF source, std::uint32_t rop)
    {
        if (image.isNull())
            return;
        // A source without a positive width and height stands for the whole bitmap. Any other is
        // cut to the bitmap, since QImage::copy adds blank pixels for what lies outside.
        source = source.isEmpty() ? QRectF(image.rect()) : source.normalized().intersected(QRectF(image.rect()));
        if (source.isEmpty())
            return;
        const QPointF from = Map(logicalDest.topLeft());
        const QPointF to = Map(logicalDest.bottomRight());
        // If the left edge maps to x = 100 and the right edge to 20, the part is mirrored sideways
        // and then drawn from 20 to 100.
        const QImage part = image.copy(source.toAlignedRect()).mirrored(to.x() < from.x(), to.y() < from.y());
        painter_.resetTransform();
        // SRCAND, SRCPAINT and SRCINVERT combine the bitmap with what is already drawn. An SRCAND
        // mask followed by a second bitmap is a common way to show a cut-out picture, so their
        // order matters. The rest are drawn as plain copies.
        switch (rop) {
        case 0x008800C6: painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
        case 0x00EE0086: painter_.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
        case 0x00660046: painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
        default: break;
        }
        painter_.drawImage(QRectF(from, to).normalized(), part);
        // Put back at once, else the shapes after this bitmap would be combined by its operation
        // as well.
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        ++drawn_;
    }

    // ---- paths
    void BeginPath()
    {
        // From here to EndPath, lines, curves and shapes are added to path_ and not painted. What
        // an earlier path left is dropped.
        path_ = QPainterPath();
        inPath_ = true;
    }
    // Ends the gathering but keeps path_, which the fill or stroke record that follows still
    // needs.
    void EndPath() { inPath_ = false; }
    void CloseFigure() { if (inPath_) path_.closeSubpath(); }
    void DrawPath(bool fill, bool stroke)
    {
        // The rule in force now counts, not the one at BeginPath, because the path is filled now.
        path_.setFillRule(dc_.fillRule);
        Prepare(fill);
        // Prepare has just set the pen, so it is taken off after that call and not before.
        if (!stroke)
            painter_.setPen(Qt::NoPen);
        painter_.drawPath(path_);
        // Drawing uses the path up: a second fill needs a new path.
        path_ = QPainterPath();
        inPath_ = false;
        ++drawn_;
    }

    // ---- text: the reference point in logical units, advances (if any) one per character
    void Text(QPointF reference, const QString& rawText, std::vector<double> advances)
    {
        const LogFont& logFont = dc_.font.font;
        const QString text = logFont.charset == 2 ? FromSymbolFont(rawText) : rawText;
        if (text.isEmpty())
            return;
        // TA_UPDATECP: the text starts at the current point, and the record's own reference point
        // is ignored.
        const bool updateCurrent = dc_.textAlign & 1;
        if (updateCurrent)
            reference = dc_.current;
        const QTransform toImage = ToImage();
        // The lengths of the transform's rows give the scale even when the world is turned. The
        // sign follows m11, so that on a mirrored axis the advances run to the left.
        const double scaleX = toImage.m11() < 0 ? -std::hypot(toImage.m11(), toImage.m12()) : std::hypot(toImage.m11(), toImage.m12());
        const double scaleY = std::hypot(toImage.m21(), toImage.m22());
        QFont font(logFont.family);
        double height = std::abs(logFont.height) * scaleY;
        // A height of 20 at scale 1 gives 17 pixels, while -20 gives the full 20.
        if (logFont.height > 0)
            height *= 0.85;  // the cell height holds the internal leading
        if (logFont.height == 0)
            height = 12 * scaleY;
        // Text under half a pixel high is left out. Written as a negation, the test also catches
        // NaN.
        if (!(height >= 0.5))
            return;
        font.setPixelSize(std::clamp(static_cast<int>(std::lround(height)), 1, 4000));
        // On the Windows scale 400 is normal and 700 is bold; from 600 up the text is shown bold.
        font.setBold(logFont.weight >= 600);
        font.setItalic(logFont.italic);
        font.setUnderline(logFont.underline);
        font.setStrikeOut(logFont.strikeOut);
        const QFontMetricsF metrics(font);
        // Advances that don't match the characters one for one can't be assigned to them, so the
        // font's own widths are used.
        if (static_cast<qsizetype>(advances.size()) != text.size())
            advances.clear();
        double width = 0;
        for (double& advance : advances) {
            // Turned into pixels, the unit that width and x have below.
            advance *= scaleX;
            width += advance;
        }
        if (advances.empty())
            width = metrics.horizontalAdvance(text);
        double x = 0;
        // TA_CENTER is 6 and contains the bit of TA_RIGHT, 2, so it has to be tested first and in
        // full.
        if ((dc_.textAlign & 6) == 6)
            x = -width / 2;
        else if (dc_.textAlign & 2)
            x = -width;
        // drawText wants the baseline. By default the reference is the top of the text, so the
        // baseline lies one ascent below. TA_BASELINE (24) puts it on the reference and TA_BOTTOM
        // (8) one descent above; 24 contains 8 and is tested first.
        double y = metrics.ascent();
        if ((dc_.textAlign & 24) == 24)
            y = 0;
        else if (dc_.textAlign & 8)
            y = -metrics.descent();
        painter_.resetTransform();
        // The font size is in pixels already, so the reference point alone is mapped and the
        // painter gets no scale.
        painter_.translate(toImage.map(reference));
        // The escapement turns counter-clockwise and rotate clockwise: 900 tenths become -90
        // degrees, text that runs upwards.
        painter_.rotate(-logFont.escapement / 10.0);
        painter_.setFont(font);
        painter_.setPen(dc_.textColor);
        if (advances.empty())
            painter_.drawText(QPointF(x, y), text);
        // Each character is placed by its own advance, so the text keeps the width the metafile
        // gave it even when another font stands in.
        for (qsizetype at = 0; at < static_cast<qsizetype>(advances.size()); ++at) {
            painter_.drawText(QPointF(x, y), QString(text[at]));
            x += advances[static_cast<std::size_t>(at)];
        }
        painter_.resetTransform();
        // The current point is in logical units, so the width is scaled back: 50 pixels at a scale
        // of 2 move it by 25. A scale of 0 can't be undone.
        if (updateCurrent && scaleX != 0)
            dc_.current.rx() += width / scaleX;
        ++drawn_;
    }
    // Painted at once, so callers do it before their Text call; afterwards it would cover the
    // text.
    void OpaqueBox(const QRectF& logical) { FillRect(logical, dc_.backColor); }

private:
    // The painter set for a shape in image pixels: the pen, and the brush when it fills.
    void Prepare(bool fill)
    {
        painter_.resetTransform();
        const GdiObject& pen = dc_.pen;
        if (pen.penStyle == Qt::NoPen) {
            painter_.setPen(Qt::NoPen);
        } else {
            const QTransform toImage = ToImage();
            // One factor for the pen even when the axes differ, the root of the change in area: 4
            // across and 1 down give 2.
            const double scale = std::sqrt(std::abs(toImage.determinant()));
            // At least one pixel wide, so that the default pen of width 0 and fine lines in a
            // small image still show.
            QPen qpen(pen.color, std::clamp(pen.width * scale, 1.0, 1000.0), pen.penStyle);
            painter_.setPen(qpen);
        }
        // Lines and curves are drawn without a brush, because drawPath would otherwise fill an
        // open curve too.
        painter_.setBrush(fill ? dc_.brush.brush : QBrush(Qt::NoBrush));
    }

    QPainter& painter_;
    std::vector<std::optional<GdiObject>> objects_;
    std::vector<DcState> saved_;
    QPainterPath path_;
    bool inPath_ = false;
    int drawn_ = 0;
};

// Points as (x, y) pairs, 16 or 32 bits each, at `at`; no more than the record holds.
QPolygonF ReadPoints(const Bytes& record, std::size_t at, std::size_t count, bool wide)
{
    const std::size_t each = wide ? 8 : 4;
    if (at > record.Size())
        return {};
    // The count comes from the record and may be anything, so it is cut to what is there: 20 bytes
    // left at 8 bytes a point give at most 2.
    count = std::min(count, (record.Size() - at) / each);
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t p = at + i * each;
        points.append(wide ? QPointF(record.I32(p), record.I32(p + 4)) : QPointF(record.I16(p), record.I16(p + 2)));
    }
    return points;
}

// ---- EMF ------------------------------------------------------------------------------

class EmfPlayer : public Player {
public:
    // Builds deviceToImage_, the last step of ToImage, from the header: the frame, or else the
    // bounds, is stretched over the whole image.
    EmfPlayer(QPainter& painter, const Bytes& header, QSize imageSize) : Player(painter)
    {
        const QRectF frame(QPointF(header.I32(24), header.I32(28)), QPointF(header.I32(32), header.I32(36)));
        const QSizeF device(header.I32(72), header.I32(76));
        const QSizeF millimetres(header.I32(80), header.I32(84));
        // The resolution of the device the picture was made for. Without usable sizes the default
        // of 96 pixels to the inch stays.
        if (device.width() > 0 && device.height() > 0 && millimetres.width() > 0 && millimetres.height() > 0)
            pixelsPerMm_ = QSizeF(device.width() / millimetres.width(), device.height() / millimetres.height());
        QRectF target = frame;  // in hundredths of a millimetre
        // From device pixels to the frame's hundredths of a millimetre: at 4 pixels to the
        // millimetre, one pixel is 25 of them.
        QTransform toFrame = QTransform::fromScale(100 / pixelsPerMm_.width(), 100 / pixelsPerMm_.height());
        if (frame.width() <= 0 || frame.height() <= 0) {
            // With no frame the bounds are used. They are device pixels, so no change of unit is
            // needed, and they include their last row and column, hence the 1.
            target = QRectF(QPointF(header.I32(8), header.I32(12)), QPointF(header.I32(16) + 1, header.I32(20) + 1));
            toFrame = QTransform();
        }
        // Qt applies the left factor first: to frame units, then the frame's corner to zero, then
        // the stretch to the image.
        deviceToImage_ = toFrame * QTransform::fromTranslate(-target.left(), -target.top()) *
                         QTransform::fromScale(imageSize.width() / target.width(), imageSize.height() / target.height());
    }

    void Play(const Bytes& data)
    {
        std::size_t at = 0;
        for (std::size_t count = 0; count < kMostRecords && at + 8 <= data.Size(); ++count) {
            const std::uint32_t type = data.U32(at);
            const std::uint32_t size = data.U32(at + 4);
            // A size counts the record's own 8-byte head and is a multiple of four. After a bad
            // one the next record can't be found, so playing stops and what is drawn so far stays.
            // Type 14 is the end record.
            if (size < 8 || size % 4 || size > data.Size() - at || type == 14)
                return;
            Record(type, Bytes(data.Slice(at, size)));
            at += size;
        }
    }

protected:
    // In the order they apply: the world transform, window to viewport, device to image. Another
    // order would scale the offsets wrongly.
    QTransform ToImage() const override { return dc_.world * Page() * deviceToImage_; }

private:
    QTransform Page() const
    {
        // The window origin is taken off before scaling and the viewport origin added after it, so
        // the first lands on the second whatever the scale.
        const QTransform fromWindow = QTransform::fromTranslate(-dc_.windowOrigin.x(), -dc_.windowOrigin.y());
        const QTransform toViewport = QTransform::fromTranslate(dc_.viewportOrigin.x(), dc_.viewportOrigin.y());
        // For map modes 2 to 6: low and high metric, low and high English, and twips.
        static const double mmPerUnit[] = {0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
        if (dc_.mapMode >= 2 && dc_.mapMode <= 6) {
            const double mm = mmPerUnit[dc_.mapMode - 2];
            // In these modes y grows upwards, so its scale is negative.
            return fromWindow * QTransform::fromScale(mm * pixelsPerMm_.width(), -mm * pixelsPerMm_.height()) * toViewport;
        }
        if ((dc_.mapMode == 7 || dc_.mapMode == 8) && dc_.windowExtent.width() != 0 && dc_.windowExtent.height() != 0) {
            double sx = dc_.viewportExtent.width() / dc_.windowExtent.width();
            double sy = dc_.viewportExtent.height() / dc_.windowExtent.height();
            if (dc_.mapMode == 7) {  // isotropic: the same scale both ways, signs kept
                // A viewport of 200 by 100 for a window of 100 by 100 gives 2 and 1, so both
                // become 1. Keeping the signs keeps a flipped axis flipped.
                const double scale = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(scale, sx);
                sy = std::copysign(scale, sy);
            }
            return fromWindow * QTransform::fromScale(sx, sy) * toViewport;
        }
        return fromWindow * toViewport;
    }

    // r is the whole record with its type and size, so its first field stands at byte 8. Types not
    // listed are passed over and leave the state as it was.
    void Record(std::uint32_t type, const Bytes& r)
    {
        const auto point = [&r](std::size_t at) { return QPointF(r.I32(at), r.I32(at + 4)); };
        const auto rect = [&r](std::size_t at) {
            return QRectF(QPointF(r.I32(at), r.I32(at + 4)), QPointF(r.I32(at + 8), r.I32(at + 12)));
        };
        switch (type) {
        // The point records have their bounds at 8, the count at 24 and the points from 28. Types
        // 85 to 89 are laid out the same with 16-bit points.
        case 2: Beziers(ReadPoints(r, 28, r.U32(24), true), false); break;                      // POLYBEZIER
        case 3: Polygons({ReadPoints(r, 28, r.U32(24), true)}); break;                          // POLYGON
        case 4: Polyline(ReadPoints(r, 28, r.U32(24), true)); break;                            // POLYLINE
        case 5: Beziers(ReadPoints(r, 28, r.U32(24), true), true); break;                       // POLYBEZIERTO
        case 6: PolylineTo(ReadPoints(r, 28, r.U32(24), true)); break;                          // POLYLINETO
        // 7 and 90 are lines, 8 and 91 polygons; the pair from 90 on holds 16-bit points.
        case 7: case 8: case 90: case 91: PolyPoly(r, type == 8 || type == 91, type >= 90); break;
        case 9: dc_.windowExtent = QSizeF(r.I32(8), r.I32(12)); break;
        case 10: dc_.windowOrigin = point(8); break;
        case 11: dc_.viewportExtent = QSizeF(r.I32(8), r.I32(12)); break;
        case 12: dc_.viewportOrigin = point(8); break;
        case 17: dc_.mapMode = r.I32(8); break;
        case 19: dc_.fillRule = r.U32(8) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
        case 22: dc_.textAlign = r.U32(8); break;
        case 24: dc_.textColor = ColorRef(r.U32(8)); break;
        case 25: dc_.backColor = ColorRef(r.U32(8)); break;
        case 27: MoveTo(point(8)); break;
        case 33: Save(); break;
        case 34: Restore(r.I32(8)); break;
        case 35: dc_.world = Transform(r, 8); break;
        case 36: ModifyWorld(Transform(r, 8), r.U32(32)); break;
        case 37: SelectEmf(r.U32(8)); break;
        // The width is stored as a point whose x counts. Its y at 20 is passed over, which puts
        // the colour at 24.
        case 38: Store(r.U32(8), Pen(r.U32(12), r.I32(16), ColorRef(r.U32(24)))); break;
        case 39: Store(r.U32(8), Brush(r.U32(12), ColorRef(r.U32(16)), r.U32(20))); break;
        case 40: Delete(r.U32(8)); break;
        case 42: Shape(rect(8), 1); break;
        case 43: Shape(rect(8), 0); break;
        case 44: Shape(rect(8), 2, QSizeF(r.I32(24), r.I32(28))); break;
        case 54: LineTo(point(8)); break;
        case 59: BeginPath(); break;
        case 60: EndPath(); break;
        case 61: CloseFigure(); break;
        case 62: DrawPath(true, false); break;
        case 63: DrawPath(true, true); break;
        case 64: DrawPath(false, true); break;
        case 76: case 77: Blt(r, type == 77); break;
        case 81: StretchDibits(r); break;
        case 82: Store(r.U32(8), Font(r)); break;
        case 83: case 84: TextOut(r, type == 84); break;
        case 85: Beziers(ReadPoints(r, 28, r.U32(24), false), false); break;
        case 86: Polygons({ReadPoints(r, 28, r.U32(24), false)}); break;
        case 87: Polyline(ReadPoints(r, 28, r.U32(24), false)); break;
        case 88: Beziers(ReadPoints(r, 28, r.U32(24), false), true); break;
        case 89: PolylineTo(ReadPoints(r, 28, r.U32(24), false)); break;
        // An extended pen: the four fields for a pattern bitmap come before its style, so that
        // stands at 28 and not at 12.
        case 95: Store(r.U32(8), Pen(r.U32(28), r.U32(32), ColorRef(r.U32(40)))); break;
        default: break;
        }
    }

    static QTransform Transform(const Bytes& r, std::size_t at)
    {
        // The six floats of an XFORM come in the order this constructor takes them: the 2 by 2
        // matrix row by row, then the shift.
        return QTransform(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16), r.F32(at + 20));
    }
    void ModifyWorld(const QTransform& change, std::uint32_t mode)
    {
        // Since the left factor applies first, mode 2 puts the change before the present world and
        // mode 3 after it. Mode 1 resets the world, mode 4 replaces it.
        if (mode == 1)
            dc_.world = QTransform();
        else if (mode == 2)
            dc_.world = change * dc_.world;
        else if (mode == 3)
            dc_.world = dc_.world * change;
        else if (mode == 4)
            dc_.world = change;
    }
    void SelectEmf(std::uint32_t index)
    {
        // The high bit marks a stock object, which isn't in the table: 0x80000005 selects the
        // empty brush. Stock numbers not listed keep the current object.
        if (!(index & 0x80000000)) {
            Select(index);
            return;
        }
        switch (index & 0x7FFFFFFF) {  // stock objects
        case 0: Select(SolidBrush(Qt::white)); break;
        case 1: Select(SolidBrush(QColor(192, 192, 192))); break;
        case 2: Select(SolidBrush(QColor(128, 128, 128))); break;
        case 3: Select(SolidBrush(QColor(64, 64, 64))); break;
        case 4: Select(SolidBrush(Qt::black)); break;
        case 5: Select(Brush(1, Qt::black, 0)); break;
        case 6: Select(Pen(0, 0, Qt::white)); break;
        case 7: Select(Pen(0, 0, Qt::black)); break;
        case 8: Select(Pen(5, 0, Qt::black)); break;
        default: break;
        }
    }
    void PolylineTo(const QPolygonF& points)
    {
        if (points.isEmpty())
            return;
        // The current point goes in front so that the line from it to the first new point is drawn
        // too.
        QPolygonF line{dc_.current};
        line += points;
        Polyline(line, true);
        dc_.current = points.last();
    }
    void PolyPoly(const Bytes& r, bool closed, bool small)
    {
        // Each polygon has a count of four bytes, so a record can't hold more of them than a
        // quarter of its size. This bounds the loop and the offsets.
        const std::uint32_t polygons = std::min<std::uint32_t>(r.U32(24), static_cast<std::uint32_t>(r.Size() / 4));
        // The points follow the last count: with 3 polygons they start at 32 + 12 = 44.
        std::size_t at = 32 + std::size_t{polygons} * 4;
        std::vector<QPolygonF> shapes;
        for (std::uint32_t i = 0; i < polygons && at < r.Size(); ++i) {
            const std::uint32_t count = r.U32(32 + std::size_t{i} * 4);
            QPolygonF points = ReadPoints(r, at, count, !small);
            // Moves on by the points really read, so that a count cut short by ReadPoints can't
            // carry the offset past the record.
            at += static_cast<std::size_t>(points.size()) * (small ? 4 : 8);
            if (closed)
                shapes.push_back(std::move(points));
            else
                Polyline(points);
        }
        // Polygons wait until all are read because they are filled as one shape, holes included;
        // lines were drawn one by one above.
        if (closed)
            Polygons(shapes);
    }
    void Blt(const Bytes& r, bool stretch)
    {
        const QRectF dest(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
        const std::uint32_t rop = r.U32(40);
        if (r.U32(88) == 0) {  // no source bitmap
            PatternBlt(dest, rop);
            return;
        }
        // The offsets count from the record's start. An info part that isn't wholly inside gives
        // an empty slice, then a null image, and Bitmap draws nothing.
        const QImage image = DecodeDib(r.Slice(r.U32(84), r.U32(88)), r.Slice(r.U32(92), r.U32(96)));
        // The plain transfer carries no source size, so the source is taken to be as large as the
        // destination.
        const QSizeF sourceSize = stretch ? QSizeF(r.I32(100), r.I32(104)) : dest.size();
        Bitmap(dest, image, QRectF(QPointF(r.I32(44), r.I32(48)), sourceSize), rop);
    }
    void StretchDibits(const Bytes& r)
    {
        const QRectF dest(r.I32(24), r.I32(28), r.I32(72), r.I32(76));
        const QImage image = DecodeDib(r.Slice(r.U32(48), r.U32(52)), r.Slice(r.U32(56), r.U32(60)));
        if (image.isNull())
            return;
        // Of 100 rows stored bottom-up, a source of 30 rows from row 10 starts at row 100 - 10 -
        // 30 = 60 of the decoded image, whose rows run from the top.
        QRectF source(r.I32(32), r.I32(36), r.I32(40), r.I32(44));
        // A bottom-up bitmap counts its source rows from the bottom.
        if (Bytes(r.Slice(r.U32(48), r.U32(52))).I32(8) > 0)
            source.moveTop(image.height() - source.top() - source.height());
        Bitmap(dest, image, source, r.U32(68));
    }
    static GdiObject Font(const Bytes& r)
    {
        GdiObject object;
        object.kind = GdiObject::Kind::Font;
        LogFont& font = object.font;
        // The logical font starts at 12, after the object's number at 8.
        font.height = r.I32(12);
        font.escapement = r.I32(20);
        font.weight = r.I32(28);
        font.italic = r.U8(32);
        font.underline = r.U8(33);
        font.strikeOut = r.U8(34);
        font.charset = r.U8(35);
        // Slice gives all 64 bytes or none, so a record that ends early leaves the family empty.
        const std::string_view name = r.Slice(40, 64);
        font.family = QString(reinterpret_cast<const QChar*>(name.data()), static_cast<qsizetype>(name.size() / 2));
        font.family.truncate(font.family.indexOf(QChar(0)));
        return object;
    }
    void TextOut(const Bytes& r, bool wide)
    {
        const QPointF reference(r.I32(36), r.I32(40));
        // A character takes at least one byte, so the count can't exceed the record's size.
        const std::uint32_t count = std::min<std::uint32_t>(r.U32(44), static_cast<std::uint32_t>(r.Size()));
        const std::uint32_t options = r.U32(52);
        if (options & 2)  // ETO_OPAQUE
            OpaqueBox(QRectF(QPointF(r.I32(56), r.I32(60)), QPointF(r.I32(64), r.I32(68))));
        // Text that isn't wholly inside the record gives an empty slice, and then no text is
        // drawn.
        const std::string_view raw = r.Slice(r.U32(48), std::size_t{count} * (wide ? 2 : 1));
        const QString text = wide ? QString(reinterpret_cast<const QChar*>(raw.data()), static_cast<qsizetype>(raw.size() / 2))
                                  : DecodeText(raw, dc_.font.font.charset);
        std::vector<double> advances;
        // With ETO_PDY the loop steps by 8 and takes the x of each pair.
        const std::size_t step = (options & 0x2000) ? 8 : 4;  // ETO_PDY: x and y advances
        const std::uint32_t offDx = r.U32(72);
        // The advances are taken as a whole or not at all. Without them Text measures with the
        // font.
        if (offDx && r.Slice(offDx, std::size_t{count} * step).size() == std::size_t{count} * step)
            for (std::uint32_t i = 0; i < count; ++i)
                advances.push_back(r.I32(offDx + i * step));
        Text(reference, text, std::move(advances));
    }

    // About 3.78 pixels to the millimetre, used when the header gives no device size.
    QSizeF pixelsPerMm_{96 / 25.4, 96 / 25.4};
    QTransform deviceToImage_;
};

// ---- WMF ------------------------------------------------------------------------------

class WmfPlayer : public Player {
public:
    // Starts from the window WmfWindow found, because ToImage needs an extent and a placeable WMF
    // need not set one in its records. Window records met later replace it.
    WmfPlayer(QPainter& painter, QRectF window, QSize imageSize) : Player(painter), imageSize_(imageSize)
    {
        dc_.windowOrigin = window.topLeft();
        dc_.windowExtent = window.size();
    }

    void Play(const Bytes& data, std::size_t at)
    {
        for (std::size_t count = 0; count < kMostRecords && at + 6 <= data.Size(); ++count) {
            // Sizes count 16-bit words, so 5 means 10 bytes. The 64-bit type keeps the doubling
            // from overflowing.
            const std::uint64_t size = std::uint64_t{data.U32(at)} * 2;
            const std::uint16_t function = data.U16(at + 4);
            // Function 0 ends the picture. A size below the 6 bytes of the record's head can't be
            // right, and 0 would keep the loop in place.
            if (function == 0 || size < 6 || size > data.Size() - at)
                return;
            Record(function, Bytes(data.Slice(at, static_cast<std::size_t>(size))));
            at += static_cast<std::size_t>(size);
        }
    }

protected:
    QTransform ToImage() const override
    {
        const QSizeF extent = dc_.windowExtent;
        // A zero extent can't be divided by. The zero scale draws the shapes together into a point
        // instead.
        if (extent.width() == 0 || extent.height() == 0)
            return QTransform::fromScale(0, 0);
        // The window is stretched over the image: with an extent of 1000 and an image 200 wide, a
        // point 500 units past the origin lands on pixel 100. A negative extent flips its axis.
        return QTransform::fromTranslate(-dc_.windowOrigin.x(), -dc_.windowOrigin.y()) *
               QTransform::fromScale(imageSize_.width() / extent.width(), imageSize_.height() / extent.height());
    }

private:
    // Parameters start after the size (4 bytes) and the function (2 bytes); many come
    // in reverse order (y before x, bottom before top).
    void Record(std::uint16_t function, const Bytes& r)
    {
        // The nth 16-bit parameter: param(0) is at byte 6, param(3) at byte 12.
        const auto param = [&r](int n) { return r.I16(6 + 2 * static_cast<std::size_t>(n)); };
        // Stored as bottom, right, top, left, so the top left corner is read from the last two.
        const auto rect = [&param]() { return QRectF(QPointF(param(3), param(2)), QPointF(param(1), param(0))); };
        switch (function) {
        case 0x001E: Save(); break;
        case 0x0127: Restore(param(0)); break;
        case 0x0103: dc_.mapMode = param(0); break;
        case 0x0106: dc_.fillRule = param(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
        case 0x012E: dc_.textAlign = r.U16(6); break;
        case 0x0201: dc_.backColor = ColorRef(r.U32(6)); break;
        case 0x0209: dc_.textColor = ColorRef(r.U32(6)); break;
        case 0x020B: dc_.windowOrigin = QPointF(param(1), param(0)); break;
        case 0x020C: dc_.windowExtent = QSizeF(param(1), param(0)); break;
        case 0x012D: Select(r.U16(6)); break;
        case 0x01F0: Delete(r.U16(6)); break;
        // The pen's width is a point of two words. Its x, param(1), counts, and the colour follows
        // its y at byte 12.
        case 0x02FA: StoreInFreeSlot(Pen(r.U16(6), param(1), ColorRef(r.U32(12)))); break;
        case 0x02FC: StoreInFreeSlot(Brush(r.U16(6), ColorRef(r.U32(8)), r.U16(12))); break;
        case 0x02FB: StoreInFreeSlot(Font(r)); break;
        case 0x0142: PatternBrush(r); break;
        // These take a slot although nothing draws with them. Without it, the objects created
        // after them would get the wrong numbers.
        case 0x00F7: case 0x01F9: case 0x06FF: StoreInFreeSlot(GdiObject{}); break;  // palettes, regions
        case 0x0214: MoveTo(QPointF(param(1), param(0))); break;
        case 0x0213: LineTo(QPointF(param(1), param(0))); break;
        case 0x041B: Shape(rect(), 0); break;
        case 0x0418: Shape(rect(), 1); break;
        // The corner's height and width come first, then bottom, right, top and left.
        case 0x061C: Shape(QRectF(QPointF(param(5), param(4)), QPointF(param(3), param(2))), 2, QSizeF(param(1), param(0))); break;
        case 0x0324: Polygons({ReadPoints(r, 8, r.U16(6), false)}); break;
        case 0x0325: Polyline(ReadPoints(r, 8, r.U16(6), false)); break;
        case 0x0538: PolyPolygon(r); break;
        // The raster operation fills the first two words, so height, width, y and x start at
        // param(2).
        case 0x061D: PatternBlt(QRectF(param(5), param(4), param(3), param(2)), r.U32(6)); break;
        case 0x0521: TextOut(r); break;
        case 0x0A32: ExtTextOut(r); break;
        case 0x0940: case 0x0B41: case 0x0F43: Blt(r, function); break;
        default: break;
        }
    }

    void PatternBrush(const Bytes& r)
    {
        // Gray is kept when the pattern can't be decoded, so the object still takes its slot.
        GdiObject object = SolidBrush(Qt::gray);
        // The min keeps the length at 0 for a record under 10 bytes, where a plain subtraction
        // would wrap round to a huge number.
        const QImage pattern = DecodePackedDib(r.Slice(10, r.Size() - std::min<std::size_t>(10, r.Size())));
        if (!pattern.isNull())
            object.brush = QBrush(pattern);
        StoreInFreeSlot(std::move(object));
    }
    static GdiObject Font(const Bytes& r)
    {
        GdiObject object;
        object.kind = GdiObject::Kind::Font;
        LogFont& font = object.font;
        font.height = r.I16(6);
        font.escapement = r.I16(10);
        font.weight = r.I16(14);
        font.italic = r.U8(16);
        font.underline = r.U8(17);
        font.strikeOut = r.U8(18);
        font.charset = r.U8(19);
        // A record may end before the name's 32 bytes are full, and Slice would then give nothing,
        // so no more is asked for than is there.
        std::string_view name = r.Slice(24, std::min<std::size_t>(32, r.Size() > 24 ? r.Size() - 24 : 0));
        name = name.substr(0, std::min(name.find('\0'), name.size()));
        // The name is in the font's own character set, except for Symbol fonts: decoded as charset
        // 2, their Latin name would turn into Greek letters.
        font.family = DecodeText(name, font.charset == 2 ? 0 : font.charset);
        return object;
    }
    void PolyPolygon(const Bytes& r)
    {
        // Each count takes two bytes, so half the record's size bounds their number.
        const std::size_t polygons = std::min<std::size_t>(r.U16(6), r.Size() / 2);
        // The points follow the last count: with 2 polygons they start at 12.
        std::size_t at = 8 + polygons * 2;
        std::vector<QPolygonF> shapes;
        for (std::size_t i = 0; i < polygons && at < r.Size(); ++i) {
            shapes.push_back(ReadPoints(r, at, r.U16(8 + i * 2), false));
            at += static_cast<std::size_t>(shapes.back().size()) * 4;
        }
        Polygons(shapes);
    }
    void TextOut(const Bytes& r)
    {
        const std::size_t length = r.U16(6);
        // The text is padded to whole words: 5 bytes take up 6, so y is at 14 and x at 16.
        const std::size_t padded = (length + 1) & ~std::size_t{1};
        const std::string_view raw = r.Slice(8, length);
        Text(QPointF(r.I16(10 + padded), r.I16(8 + padded)), DecodeText(raw, dc_.font.font.charset), {});
    }
    void ExtTextOut(const Bytes& r)
    {
        const QPointF reference(r.I16(8), r.I16(6));
        const std::size_t length = r.U16(10);
        const std::uint16_t options = r.U16(12);
        std::size_t at = 14;
        if (options & 6) {  // ETO_OPAQUE or ETO_CLIPPED: a rectangle follows
            if (options & 2)
                OpaqueBox(QRectF(QPointF(r.I16(14), r.I16(16)), QPointF(r.I16(18), r.I16(20))));
            // The rectangle takes up its 8 bytes for either option, so the text then starts at 22.
            at += 8;
        }
        const std::string_view raw = r.Slice(at, length);
        // The padding byte is skipped as well: 3 bytes of text at 14 put the advances at 18.
        at += (length + 1) & ~std::size_t{1};
        const QString text = DecodeText(raw, dc_.font.font.charset);
        std::vector<double> advances;
        // The advances may be absent. They are used when the record holds one for each byte.
        if (r.Slice(at, length * 2).size() == length * 2) {
            // One advance per byte: a double-byte character takes both of its bytes' advances.
            std::vector<double> perByte;
            for (std::size_t i = 0; i < length; ++i)
                perByte.push_back(r.I16(at + i * 2));
            advances = perByte;
            // The counts differ when some characters took two bytes; otherwise the advances fit as
            // they stand.
            if (static_cast<qsizetype>(perByte.size()) != text.size())
                advances = MergeAdvances(perByte, text);
        }
        Text(reference, text, std::move(advances));
    }
    // Advances given per byte of double-byte text, summed per character (one byte for
    // ASCII, two for the rest: true of the double-byte character sets).
    static std::vector<double> MergeAdvances(const std::vector<double>& perByte, const QString& text)
    {
        // Advances 6, 5, 5 for an A and a two-byte character become 6 and 10. If the bytes run out
        // early, the result is shorter than the text and Text falls back to the font's widths.
        std::vector<double> merged;
        std::size_t byte = 0;
        for (qsizetype i = 0; i < text.size() && byte < perByte.size(); ++i) {
            double advance = perByte[byte++];
            if (text[i].unicode() >= 0x80 && byte < perByte.size())
                advance += perByte[byte++];
            merged.push_back(advance);
        }
        return merged;
    }
    void Blt(const Bytes& r, std::uint16_t function)
    {
        // The function's high byte gives the number of parameter words, and size and function add
        // three. For 0x0940 that is 9 + 3 = 12 words: a record of just that length has no bitmap.
        const bool hasBitmap = r.Size() / 2 != static_cast<std::size_t>((function >> 8) + 3);
        const auto param = [&r](int n) { return r.I16(6 + 2 * static_cast<std::size_t>(n)); };
        const std::uint32_t rop = r.U32(6);
        if (function == 0x0940) {  // DIBBITBLT: rop, ySrc, xSrc, [reserved], height, width, yDest, xDest
            // Without a bitmap a reserved word stands before the height and moves the last four
            // parameters on by one.
            const int shift = hasBitmap ? 0 : 1;
            const QRectF dest(param(7 + shift), param(6 + shift), param(5 + shift), param(4 + shift));
            if (!hasBitmap)
                return PatternBlt(dest, rop);
            // The bitmap starts after the head, the operation and six words: 6 + 4 + 12 = 22.
            const QImage image = DecodePackedDib(r.Slice(22, r.Size() - std::min<std::size_t>(22, r.Size())));
            Bitmap(dest, image, QRectF(param(3), param(2), dest.width(), dest.height()), rop);
            return;
        }
        // DIBSTRETCHBLT: rop, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB;
        // STRETCHDIB: rop, usage, then the same.
        const int first = function == 0x0F43 ? 3 : 2;
        if (!hasBitmap)
            return;
        const QRectF source(param(first + 3), param(first + 2), param(first + 1), param(first));
        const QRectF dest(param(first + 7), param(first + 6), param(first + 5), param(first + 4));
        // The bitmap follows eight words of source and destination: at 26 when first is 2, at 28
        // when it is 3.
        const std::size_t dibAt = 6 + 2 * static_cast<std::size_t>(first + 8);
        const QImage image = DecodePackedDib(r.Slice(dibAt, r.Size() - std::min(dibAt, r.Size())));
        Bitmap(dest, image, source, rop);
    }

    QSize imageSize_;
};

// ---- Entry -----------------------------------------------------------------------------

bool IsEmf(const Bytes& data)
{
    // The signature at byte 40 decides, because a leading 1 alone could start many other kinds of
    // data.
    return data.Size() >= 88 && data.U32(0) == 1 && data.U32(40) == 0x464D4520;  // " EMF"
}

std::size_t WmfStart(const Bytes& data)
{
    // The length of the placeable header or 0, so it serves both as a shift for the offsets that
    // follow and as a yes or no.
    return data.U32(0) == kPlaceableKey ? 22 : 0;
}

bool IsWmf(const Bytes& data)
{
    const std::size_t start = WmfStart(data);
    const std::uint16_t type = data.U16(start);
    // The header proper takes 18 bytes, and its second word has to say so in words: 9.
    return data.Size() >= start + 18 && (type == 1 || type == 2) && data.U16(start + 2) == 9;
}

QSize Fit(QSizeF natural, int largestSide)
{
    // The negated test also refuses NaN.
    if (!(natural.width() >= 1 && natural.height() >= 1) || largestSide < 1)
        return {};
    // Pictures are made smaller but not larger: 3000 by 1500 with 1000 allowed becomes 1000 by
    // 500.
    if (std::max(natural.width(), natural.height()) > largestSide)
        natural.scale(largestSide, largestSide, Qt::KeepAspectRatio);
    // A very flat picture keeps one pixel: 5000 by 2 shrunk to 1000 would have a height of 0.4,
    // which rounds to 0.
    return QSize(std::max(1, qRound(natural.width())), std::max(1, qRound(natural.height())));
}

QImage BlankImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and what the records leave unpainted has to look like
    // paper.
    image.fill(Qt::white);
    return image;
}

QImage DrawEmf(const Bytes& data, int largestSide)
{
    // Subtracted as doubles, since the difference of two 32-bit values may not fit in 32 bits.
    const double frameWidth = double(data.I32(32)) - data.I32(24);
    const double frameHeight = double(data.I32(36)) - data.I32(28);
    // The frame is in hundredths of a millimetre, 2540 to the inch: 5080 is two inches, or 192
    // pixels.
    QSizeF natural(frameWidth * 96 / 2540, frameHeight * 96 / 2540);
    // Without a usable frame the bounds give the size in device pixels, first and last included.
    // EmfPlayer also has the bounds to fall back on.
    if (!(natural.width() >= 1 && natural.height() >= 1))
        natural = QSizeF(double(data.I32(16)) - data.I32(8) + 1, double(data.I32(20)) - data.I32(12) + 1);
    const QSize size = Fit(natural, largestSide);
    if (size.isEmpty())
        return {};
    QImage image = BlankImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    EmfPlayer player(painter, data, size);
    player.Play(data);
    painter.end();
    return player.Drawn() ? image : QImage();
}

// The window a WMF draws in: its placeable header's box, else its first window records.
std::optional<QRectF> WmfWindow(const Bytes& data, double& unitsPerInch)
{
    if (WmfStart(data)) {
        // The placeable header gives its own scale. A 0 here makes DrawWmf give up before dividing
        // by it.
        unitsPerInch = data.U16(14);
        const QRectF box(QPointF(data.I16(6), data.I16(8)), QPointF(data.I16(10), data.I16(12)));
        if (box.width() != 0 && box.height() != 0)
            return box;
    }
    // With no usable box a unit is taken as a twip, 1440 to the inch.
    unitsPerInch = 1440;
    QPointF origin;
    // The header gives its length in words: 9 means 18 bytes, so after a placeable header the
    // records start at 40.
    std::size_t at = WmfStart(data) + data.U16(WmfStart(data) + 2) * std::size_t{2};
    // A window record needs 10 bytes, six of head and two parameters, so the reads below stay
    // inside the data.
    for (std::size_t count = 0; count < kMostRecords && at + 10 <= data.Size(); ++count) {
        const std::uint64_t size = std::uint64_t{data.U32(at)} * 2;
        const std::uint16_t function = data.U16(at + 4);
        if (function == 0 || size < 6 || size > data.Size() - at)
            break;
        // Remembered until an extent comes. The first extent with both sides set ends the search,
        // paired with the last origin before it.
        if (function == 0x020B)
            origin = QPointF(data.I16(at + 8), data.I16(at + 6));
        if (function == 0x020C && data.I16(at + 6) != 0 && data.I16(at + 8) != 0)
            return QRectF(origin, QSizeF(data.I16(at + 8), data.I16(at + 6)));
        at += static_cast<std::size_t>(size);
    }
    return std::nullopt;
}

QImage DrawWmf(const Bytes& data, int largestSide)
{
    double unitsPerInch = 1440;
    const std::optional<QRectF> window = WmfWindow(data, unitsPerInch);
    if (!window || unitsPerInch <= 0)
        return {};
    // At 1440 units to the inch, a window 14400 units wide is ten inches, or 960 pixels.
    const double toPixels = 96 / unitsPerInch;
    // A window may run right to left or upwards. The size takes the magnitudes, while the window
    // keeps its signs for ToImage to flip by.
    const QSize size = Fit(QSizeF(std::abs(window->width()) * toPixels, std::abs(window->height()) * toPixels), largestSide);
    if (size.isEmpty())
        return {};
    QImage image = BlankImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    WmfPlayer player(painter, *window, size);
    const std::size_t start = WmfStart(data);
    player.Play(data, start + data.U16(start + 2) * std::size_t{2});
    painter.end();
    return player.Drawn() ? image : QImage();
}

}  // namespace

bool IsMetafile(std::string_view bytes)
{
    // Looks at the header alone, so true doesn't promise that DrawMetafile will return an image.
    const Bytes data(bytes);
    return IsEmf(data) || IsWmf(data);
}

// A null image stands for an unknown format, a picture without a usable size and one in which
// nothing was drawn; the caller can't tell them apart.
QImage DrawMetafile(std::string_view bytes, int largestSide)
{
    const Bytes data(bytes);
    if (IsEmf(data))
        return DrawEmf(data, largestSide);
    if (IsWmf(data))
        return DrawWmf(data, largestSide);
    return {};
}

}  // namespace praxel::wordproc::view
