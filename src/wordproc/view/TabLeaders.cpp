#include "wordproc/view/TabLeaders.h"

#include "wordproc/view/DocumentBuilder.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace praxel::wordproc::view {

namespace {

// The leader of the tab stop a tab ending at x (layout coordinates) reached.
QChar LeaderAt(const QList<QTextOption::Tab>& stops, const QString& leaders, double from)
{
    for (qsizetype i = 0; i < stops.size() && i < leaders.size(); ++i)
        if (stops[i].position > from + 0.5)
            return leaders[i];
    return QLatin1Char(' ');
}

}  // namespace

std::vector<LeaderGap> LeaderGaps(const QTextDocument& document, const QTextBlock& block)
{
    std::vector<LeaderGap> gaps;
    const QString leaders = block.blockFormat().property(kTabLeadersProperty).toString();
    const QTextLayout* layout = block.layout();
    if (leaders.isEmpty() || !layout || layout->lineCount() == 0)
        return gaps;
    const QList<QTextOption::Tab> stops = block.blockFormat().tabPositions();
    // Lines are placed in the layout's own coordinates; the block's rectangle starts where
    // the layout stands in the document (inside frames and cells too).
    const QPointF origin = document.documentLayout()->blockBoundingRect(block).topLeft();
    const QString text = block.text();
    for (int at = 0; at < text.size(); ++at) {
        if (text[at] != QLatin1Char('\t'))
            continue;
        const QTextLine line = layout->lineForTextPosition(at);
        if (!line.isValid())
            continue;
        const double start = line.cursorToX(at);
        const double end = line.cursorToX(at + 1);
        const QChar leader = LeaderAt(stops, leaders, start - line.x());
        if (leader == QLatin1Char(' ') || end - start < 2)
            continue;
        // The leader looks as the tab's run does (a format's position names the character before it).
        QTextCursor tab(block);
        tab.setPosition(block.position() + at + 1);
        const QTextCharFormat format = tab.charFormat();
        const QColor colour = format.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : format.foreground().color();
        gaps.push_back({QRectF(origin.x() + start, origin.y() + line.y(), end - start, line.height()),
                        origin.y() + line.y() + line.ascent(), leader, format.font(), colour});
    }
    return gaps;
}

void DrawTabLeaders(QPainter& painter, const QTextDocument& document, const QRectF& visible)
{
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const int first = layout->hitTest(visible.topLeft(), Qt::FuzzyHit);
    for (QTextBlock block = document.findBlock(std::max(first, 0)); block.isValid(); block = block.next()) {
        const QRectF bounds = layout->blockBoundingRect(block);
        if (bounds.top() > visible.bottom())
            break;
        if (!block.blockFormat().hasProperty(kTabLeadersProperty))
            continue;
        for (const LeaderGap& gap : LeaderGaps(document, block)) {
            // The leader in the tab's font and colour, repeated on a fixed pitch so that
            // the dots of lines one under another stand in columns.
            const QFontMetricsF metrics(gap.font);
            const double pitch = std::max(2.0, metrics.horizontalAdvance(gap.leader));
            painter.setFont(gap.font);
            painter.setPen(gap.colour);
            const double startX = std::ceil((gap.rect.left() + pitch * 0.5) / pitch) * pitch;
            for (double x = startX; x + pitch <= gap.rect.right() - pitch * 0.3; x += pitch)
                painter.drawText(QPointF(x, gap.baseline), QString(gap.leader));
        }
    }
}

}  // namespace praxel::wordproc::view

