/*
 * Draws tree node pictures with QPainter and hands them out as cached icons. NodeIcon looks up the
 * pair of image and selected image, and on a miss Build renders both at each size in kSizes.
 * Render scales a pixmap to the 16-unit grid and DrawImage picks the drawing function for the
 * index. An index without a picture yields a null pixmap, which Build turns into an empty icon.
 */
#include "ui/Nodeicons.h"

#include "store/Nodekind.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace praxel {

namespace {

// Pictures are drawn on a 16-unit grid and rendered at each size asked for.
constexpr int kGrid = 16;
// Sizes rendered ahead; for other sizes QIcon picks or scales one of these pixmaps.
const int kSizes[] = {16, 24, 32, 48};

void DrawFolder(QPainter& p, bool open)
{
    p.setPen(QPen(QColor(0x9a, 0x6b, 0x00), 0.8));
    p.setBrush(QColor(0xf2, 0xc1, 0x4e));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    // The front flap is lighter and slanted when open, so the selected form differs in shape as
    // well as in colour.
    p.setBrush(open ? QColor(0xfb, 0xdc, 0x86) : QColor(0xf7, 0xcf, 0x66));
    QPainterPath front;
    if (open) {
        front.moveTo(3, 7);
        front.lineTo(15.5, 7);
        front.lineTo(14, 13.5);
        front.lineTo(1.5, 13.5);
    } else {
        front.addRect(QRectF(1.5, 6.5, 13, 7));
    }
    front.closeSubpath();
    p.drawPath(front);
}

void DrawPage(QPainter& p, const QColor& paper, const QColor& edge)
{
    p.setPen(QPen(edge, 0.8));
    p.setBrush(paper);
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(10, 1.5);
    page.lineTo(12.5, 4);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.drawPath(page);
}

void DrawLines(QPainter& p, const QColor& ink, int count)
{
    p.setPen(QPen(ink, 0.9));
    // Text lines lie 2.2 units apart and the odd ones are shorter, like ragged text. With count 4
    // they sit at y 5.5, 7.7, 9.9 and 12.1, still inside the page that ends at 14.5.
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(5, 5.5 + i * 2.2), QPointF(i % 2 ? 9.5 : 11, 5.5 + i * 2.2));
}

void DrawDocument(QPainter& p, bool selected)
{
    DrawPage(p, selected ? QColor(0xdd, 0xeb, 0xff) : Qt::white, QColor(0x4a, 0x6a, 0x9a));
    DrawLines(p, QColor(0x4a, 0x6a, 0x9a), 4);
}

void DrawBidFile(QPainter& p, bool selected)
{
    DrawPage(p, selected ? QColor(0xff, 0xe6, 0xe0) : QColor(0xfd, 0xf6, 0xf0), QColor(0xa8, 0x32, 0x20));
    DrawLines(p, QColor(0xa8, 0x32, 0x20), 3);
    // The seal of a bid.
    p.setPen(Qt::NoPen);
    // Drawn after the lines so that it covers their ends; a bid file has three lines where a
    // document has four.
    p.setBrush(QColor(0xd0, 0x30, 0x20));
    p.drawEllipse(QPointF(10.5, 11.5), 2.6, 2.6);
}

void DrawTitle(QPainter& p, int level, bool selected)
{
    // Deeper levels fade from a strong blue towards grey.
    const int shade = 30 + (level - 1) * 14;
    // Level 1 has shade 30 and the colour (30, 105, 190); level 9 has shade 142 and (142, 161,
    // 190). Deeper titles get one flat grey, so the formula never leaves the colour range.
    const QColor fill = level > 9 ? QColor(0x90, 0x90, 0x90) : QColor(shade, 90 + shade / 2, 190);
    p.setPen(QPen(selected ? QColor(0xf0, 0xa0, 0x00) : fill.darker(140), selected ? 1.4 : 0.8));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    p.setPen(Qt::white);
    QFont font;
    // The font size counts in grid units and grows with the painter's scale: 9 becomes 18 pixels
    // in a 32-pixel picture.
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    const QString label = level > 9 ? QStringLiteral("H") : QStringLiteral("H%1").arg(level);
    p.drawText(QRectF(1.5, 2.5, 13, 11), Qt::AlignCenter, label);
}

void DrawRecycleBin(QPainter& p, bool selected)
{
    p.setPen(QPen(QColor(0x3c, 0x64, 0x3c), 0.8));
    p.setBrush(selected ? QColor(0xb8, 0xe0, 0xb0) : QColor(0xd6, 0xec, 0xd0));
    QPainterPath bin;
    bin.moveTo(3.5, 4.5);
    bin.lineTo(12.5, 4.5);
    bin.lineTo(11.5, 14.5);
    bin.lineTo(4.5, 14.5);
    bin.closeSubpath();
    p.drawPath(bin);
    p.drawLine(QPointF(2.5, 3.5), QPointF(13.5, 3.5));
    p.drawLine(QPointF(6.5, 2), QPointF(9.5, 2));
    for (double x : {6.3, 8.0, 9.7})
        p.drawLine(QPointF(x, 6.5), QPointF(x, 12.5));
}

void DrawCabinet(QPainter& p)
{
    p.setPen(QPen(QColor(0x50, 0x50, 0x60), 0.8));
    p.setBrush(QColor(0xdc, 0xe0, 0xe8));
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
    p.setBrush(QColor(0x50, 0x50, 0x60));
    p.drawRect(QRectF(6.5, 4, 3, 1));
    p.drawRect(QRectF(6.5, 10.5, 3, 1));
}

void DrawPencil(QPainter& p)
{
    p.setPen(QPen(QColor(0x6a, 0x40, 0x10), 0.8));
    p.setBrush(QColor(0xf5, 0xb0, 0x30));
    QPainterPath pencil;
    pencil.moveTo(11, 1.5);
    pencil.lineTo(14.5, 5);
    pencil.lineTo(5.5, 14);
    pencil.lineTo(1.5, 14.5);
    pencil.lineTo(2, 10.5);
    pencil.closeSubpath();
    p.drawPath(pencil);
}

// Draws one picture on the 16-unit grid; false for an index without one.
bool DrawImage(QPainter& p, int image)
{
    switch (image) {
    case RootImage:
        DrawCabinet(p);
        return true;
    case OutlineRootImage:
        DrawPencil(p);
        return true;
    case BidFileImage:
    case BidFileSelected:
        // Both indexes share one drawing, and the comparison tells which form was asked for.
        DrawBidFile(p, image == BidFileSelected);
        return true;
    case DocumentImage:
    case DocumentSelected:
        DrawDocument(p, image == DocumentSelected);
        return true;
    case FolderImage:
    case FolderSelected:
        DrawFolder(p, image == FolderSelected);
        return true;
    case RecycleBinImage:
        DrawRecycleBin(p, false);
        return true;
    default:
        break;
    }
    // Title images are consecutive, so the offset from the first one plus 1 is the level. Title
    // pictures have no selected form of their own; Render adds a frame instead.
    if (image >= FirstTitleImage && image <= DeepTitleImage) {
        DrawTitle(p, image - FirstTitleImage + 1, false);
        return true;
    }
    return false;
}

QPixmap Render(int image, int size, bool selectedFrame)
{
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content, so it is cleared before the antialiased shapes are
    // blended onto it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 24 the factor is 1.5, and a grid point at 14.5 lands on pixel 21.75.
    painter.scale(double(size) / kGrid, double(size) / kGrid);
    if (!DrawImage(painter, image))
        return {};
    if (selectedFrame) {
        // A node whose selected image equals its image (titles, the bin)
        // still shows that it is the selected one.
        painter.setPen(QPen(QColor(0xf0, 0xa0, 0x00), 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(0.6, 0.6, 14.8, 14.8));
    }
    return pixmap;
}

QIcon Build(int image, int selected)
{
    QIcon icon;
    for (int size : kSizes) {
        const QPixmap normal = Render(image, size, false);
        // Whether an index has a picture does not depend on the size, so this returns in the first
        // round or not at all.
        if (normal.isNull())
            return {};
        icon.addPixmap(normal, QIcon::Normal);
        QPixmap chosen = Render(selected, size, selected == image);
        // An unknown selected index falls back to the normal picture with the selection frame.
        if (chosen.isNull())
            chosen = Render(image, size, true);
        icon.addPixmap(chosen, QIcon::Selected);
    }
    return icon;
}

}  // namespace

QIcon NodeImage(int imageIndex)
{
    return NodeIcon(imageIndex, imageIndex);
}

QIcon NodeIcon(int imageIndex, int selectedIndex)
{
    // Shared by all callers for the life of the program. QPixmap belongs to the GUI thread, so
    // these functions do too.
    static QHash<quint64, QIcon> cache;
    // The image fills the upper 32 bits and the selected image the lower ones: (2, 3) becomes
    // 0x0000000200000003. The step through quint32 keeps a negative selected index from spreading
    // ones over the upper half.
    const quint64 key = (quint64(quint32(imageIndex)) << 32) | quint32(selectedIndex);
    auto found = cache.find(key);
    // Empty icons are cached as well, so an unknown index is tried only once.
    if (found == cache.end())
        found = cache.insert(key, Build(imageIndex, selectedIndex));
    return *found;
}

}  // namespace praxel
