#pragma once
// Drawings as the view shows them: a drawing (DrawingML or VML) read into its shapes,
// pictures and text boxes in its own coordinates, how it sits among the lines (inline, as a
// block between them, behind or in front of the text), and where an anchored one goes.
// The view's text document holds one object character per drawing; DrawingStore keeps the
// drawings and their text boxes' documents, DrawingObject lays out and paints them.

#include "wordproc/view/ShapeGeometry.h"
#include "wordproc/xml/WordXml.h"

#include <QColor>
#include <QMarginsF>
#include <QObject>
#include <QRectF>
#include <QTextObjectInterface>

#include <optional>
#include <string>
#include <vector>

class QPainter;
class QTextDocument;

namespace praxel::wordproc::view {

inline constexpr int kDrawingObject = QTextFormat::UserObject + 2;
// The drawing's index in the text document's DrawingStore.
inline constexpr int kDrawingIndexProperty = QTextFormat::UserProperty + 10;
// The width (pixels) a block drawing's line takes: the text column it sits in.
inline constexpr int kDrawingLineWidthProperty = QTextFormat::UserProperty + 11;

struct DrawingShape {
    QRectF rect;  // points, within the drawing
    Preset geometry = Preset::Rectangle;
    std::optional<FreeForm> freeForm;  // its own outline, drawn in place of the preset's
    Adjustments adjust;                // the preset's adjustments, fractions
    // Turned about its centre (degrees, clockwise) after being mirrored: a line from the top
    // left to the bottom right flipped vertically runs from the bottom left up.
    double rotation = 0;
    bool flipH = false;
    bool flipV = false;
    std::optional<QColor> fill;
    std::optional<QColor> line;
    double lineWidth = 0.75;  // points
    Qt::PenStyle dash = Qt::SolidLine;
    LineEnd head;  // at the line's start
    LineEnd tail;  // at its end
    std::string pictureId;    // relationship id of the picture it shows, if any
    std::string picture;      // that picture's part (set by whoever knows the relationships)
    bool washout = false;     // a picture drawn faint, as a watermark
    QString pathText;         // WordArt text (a text watermark), drawn to fill the shape
    pugi::xml_node textBox;   // w:txbxContent, if the shape holds text
    bool growsToText = false;  // the box is as tall as its text (its saved height may be none)
    QMarginsF insets{7.2, 3.6, 7.2, 3.6};  // points, around a text box's text
    enum class TextAnchor { Top, Middle, Bottom };
    TextAnchor textAnchor = TextAnchor::Top;  // where text shorter than the box stands
    QTextDocument* text = nullptr;         // the text box's paragraphs, built by the view
};

struct Drawing {
    // Stacked: a block drawing drawn with the one just before it (see Stack).
    // Square: a drawing text flows beside, in a floating frame of its own before its paragraph.
    enum class Wrap { Inline, Block, Behind, InFront, Stacked, Square };
    QSizeF size;  // points
    Wrap wrap = Wrap::Inline;
    // Anchored drawings: where they go, as the document says.
    std::string horizontalFrom = "column";  // column, page, margin, character ...
    std::string verticalFrom = "paragraph";  // paragraph, line, page, margin ...
    double horizontalOffset = 0;  // points
    double verticalOffset = 0;
    std::string horizontalAlign;  // left, center, right (empty: the offset counts)
    std::string verticalAlign;    // top, center, bottom
    // Block drawings the document wraps square (or tight): the sides text may take (bothSides,
    // left, right, largest; empty for top and bottom), and the room kept beside (points).
    std::string wrapText;
    double wrapDistance = 9;
    std::vector<DrawingShape> shapes;
    long long z = 0;  // the document's order of drawings: higher stands above lower
    // Resolved by the view: the drawing's top left from its anchor line's text start (points).
    QPointF place;
    double lifted = 0;  // a block drawing: how far its shapes stand below its top (points)

    // Behind or in front of the text, or drawn with another: no room in the line.
    bool TakesNoPlace() const;
    bool HasTextBox() const;
    // A block drawing's room above it: its offset below its paragraph (none for other places).
    double BlockTop() const;
    // Makes a block drawing start at its paragraph's top, with its room above it.
    void LiftToBlock();
    // Moves the shapes down by points, the drawing growing by as much.
    void Lower(double by);
    // Takes in a block drawing anchored right after this lifted one: both are drawn as one
    // block, each at its place below the paragraph (a picture and its caption box, boxes
    // side by side).
    void Stack(Drawing other);
    // Makes the shapes that fit their text as tall as their text (pixels of it at
    // pxPerPoint), and a drawing of one shape as tall as it.
    void FitTextBoxes(double pxPerPoint);
    bool HasOnlyPicture() const;
};

// Reads a w:drawing, w:pict, w:object or mc:AlternateContent element; nullopt when it
// holds nothing the view can show (no size).
std::optional<Drawing> ReadDrawing(pugi::xml_node element);

// Where an anchored drawing's top left goes, in points from the start of its anchor line's
// text column: the page's margins and text size resolve page- and margin-relative places.
struct PageFrame {
    double width = 595.3;  // points
    double height = 841.9;
    double left = 90, right = 90, top = 72, bottom = 72;
};
QPointF PlaceOf(const Drawing& drawing, const PageFrame& page);

// Where a square-wrapped drawing at its place floats so that text flows beside it: at the
// column's left (the text on its right) or right, on the side the document lets text take
// and the wider one when it lets both. Across: that room is too narrow for text, which goes
// below it, but empty paragraphs stand beside it (as a diagram of boxes side by side leaves
// the empty lines after its paragraph beside it). None when there is no room at all, and
// for other drawings. columnWidth: the text column's width, points.
enum class FloatSide { None, Left, Right, Across };
FloatSide FloatSideOf(const Drawing& drawing, double columnWidth);

// Paints the drawing with its top left at origin, pxPerPoint pixels to the point.
void PaintDrawing(QPainter& painter, const Drawing& drawing, QPointF origin, double pxPerPoint,
                  QTextDocument* pictures);

class DrawingStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The store of a text document, made on first use.
    static DrawingStore& Of(QTextDocument& document);
    static DrawingStore* Find(const QTextDocument* document);

    int Add(Drawing drawing, double pxPerPoint);
    const Drawing* At(int index) const;
    Drawing* At(int index);
    double PixelsPerPoint() const { return pxPerPoint_; }

private:
    std::vector<Drawing> drawings_;
    double pxPerPoint_ = 96.0 / 72.0;
};

// The text document's handler for drawing objects: inline and block drawings take their
// place in the line; behind and in-front drawings take none (the view paints them itself).
class DrawingObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;
};

// Paints the floating drawings (behind or in front of the text) of the blocks that show in
// visible (document coordinates); painter is translated to document coordinates.
void PaintFloatingDrawings(QPainter& painter, QTextDocument& document, const QRectF& visible, bool behind);

// A drawing of a text document where the view draws it.
struct PlacedDrawing {
    const Drawing* drawing = nullptr;
    QPointF origin;  // its top left, document pixels
};
// The drawings of the blocks about visible (those a page away too: floating drawings reach
// that far from their anchors), each where it is drawn.
std::vector<PlacedDrawing> PlacedDrawings(QTextDocument& document, const QRectF& visible);

// A text box as the view shows it: the document of its text and the rectangle that text
// fills (document pixels).
struct TextBoxArea {
    QTextDocument* text = nullptr;
    QRectF inner;
    QColor background;  // the box's fill, else white
};
// The topmost text box at point (document pixels); none when there is none.
std::optional<TextBoxArea> TextBoxAt(QTextDocument& document, QPointF point);
// Where the text box whose text is text stands, looking about near; none when not there.
std::optional<TextBoxArea> FindTextBox(QTextDocument& document, const QTextDocument* text, const QRectF& near);

}  // namespace praxel::wordproc::view
