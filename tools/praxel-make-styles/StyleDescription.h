#pragma once
// The description of a style document: page setup and the look of each style, read from
// a settings file in style/ (see style/README.md for its keys). Sizes come in the units
// an office uses: centimetres for the page, points or the Chinese size names (小四) for
// type, characters for indents.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

namespace praxel::styles {

// A description that cannot be used: the sentence says which file and which key.
class DescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PageSetup {
    double top = 2.54, bottom = 2.54, left = 3.17, right = 3.17;  // cm
    double header = 1.5, footer = 1.75;                            // cm from the edge
    QString pageNumberFormat = QStringLiteral("decimal");         // w:pgNumType w:fmt
};

// The look of a paragraph style; what is not given is inherited from the style it is
// based on.
struct ParagraphLook {
    QString font, latin;            // East Asian and Latin font names
    std::optional<double> size;     // points
    std::optional<bool> bold, italic;
    QString color;                  // RRGGBB
    QString align;                  // left, center, right, both, distribute
    std::optional<double> firstLine, indent;  // characters
    std::optional<double> before, after;      // points
    QString line;                   // "1.5" (times single) or "28pt" (exactly)
    bool keepNext = false, pageBreakBefore = false;
    QString ruleBelow, ruleAbove;   // border kind (single, double, thickThinSmallGap ...)
    double ruleWidth = 0.75;        // points
};

// The list number of one heading level.
struct HeadingNumber {
    QString text;                    // "第%1章": %k stands for the number of level k
    QString format = QStringLiteral("decimal");  // w:numFmt
    bool legal = false;              // numbers of higher levels in Arabic digits
    QString suffix = QStringLiteral("space");    // space, tab or nothing
};

struct TableLook {
    QString border = QStringLiteral("single");
    double borderWidth = 0.5;        // points
    QString color = QStringLiteral("auto");
    QString headerShade;             // RRGGBB of the first row, none when empty
    double cellMargin = 0.19;        // cm left and right
};

// A paragraph of the start document: the key of its style ("Title", "BodyText" ...),
// "Blank" for an empty paragraph, "Row" for a row of a table (cells split at "|").
struct ContentLine {
    QString kind;
    QString text;
};

struct StyleDescription {
    QString name;
    PageSetup page;
    ParagraphLook normal, bodyText, plainText, title, header, footer;
    std::array<ParagraphLook, 9> headings;
    std::array<HeadingNumber, 9> numbers;
    std::array<ParagraphLook, 9> contents;  // TOC 1 to 9, indents already worked out
    QString contentsLeader = QStringLiteral("dot");
    TableLook table;
    std::vector<ContentLine> body;  // empty for a style document
};

// Reads a description; a document description names the style description it takes its
// styles from (key Styles of [Document]) and adds its own [Body].
StyleDescription ReadDescription(const QString& path);

// A type size: points ("10.5") or a Chinese size name ("小四"); none for anything else.
std::optional<double> ParseTypeSize(const QString& text);

}  // namespace praxel::styles
