#pragma once
// Tab leaders (the dots of a contents line) drawn across the gaps that tabs leave: the
// text layout places tab stops but draws no leaders.

#include <QColor>
#include <QFont>
#include <QRectF>

#include <vector>

class QPainter;
class QTextBlock;
class QTextDocument;

namespace praxel::wordproc::view {

// A tab's gap in a block, in document coordinates, with its leader character.
struct LeaderGap {
    QRectF rect;  // from the text before the tab to the text after it, one line high
    double baseline = 0;
    QChar leader;
    QFont font;  // of the tab character, as is its colour
    QColor colour;
};

// The gaps of block's tabs that have leaders.
std::vector<LeaderGap> LeaderGaps(const QTextDocument& document, const QTextBlock& block);

// Draws the leaders of the blocks within visible (document coordinates) with painter.
void DrawTabLeaders(QPainter& painter, const QTextDocument& document, const QRectF& visible);

}  // namespace praxel::wordproc::view
