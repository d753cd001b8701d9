#pragma once
// The borders and shading each cell of a table shows: the table's borders (its own or its
// style's), the style's conditional formatting (header row, banded rows and columns, first
// and last column, corners) as the table's look switches it on, then the cell's own.

#include "wordproc/model/EffectiveFormat.h"

#include <QColor>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace praxel::wordproc::view {

struct BorderLine {
    bool shown = false;
    double points = 0.5;
    QColor colour = Qt::black;
    std::string style = "single";
};

struct CellLook {
    enum Side { Top, Left, Bottom, Right };
    std::array<std::optional<BorderLine>, 4> sides;  // unset: no border
    std::optional<QColor> fill;
    // The text as the style's conditions have it (a header row's bold white letters).
    std::optional<bool> bold;
    std::optional<QColor> textColour;
};

// Where a cell stands in its table.
struct CellPlace {
    int row = 0;
    int rows = 1;
    int column = 0;
    int columns = 1;
    int rowSpan = 1;
    int columnSpan = 1;
};

class TableLook {
public:
    TableLook(const xml::WordXml& names, pugi::xml_node table, const model::FormatResolver& formats);

    CellLook Cell(pugi::xml_node cell, const CellPlace& place) const;

private:
    // Borders by side name (top, left, bottom, right, insideH, insideV) and a fill.
    struct Formatting {
        std::array<std::optional<BorderLine>, 6> borders;
        std::optional<QColor> fill;
        bool hasFill = false;
        std::optional<bool> bold;
        std::optional<QColor> textColour;
    };
    enum class Region { Table, Row, Column, Corner };
    static void Read(const xml::WordXml& names, pugi::xml_node borders, pugi::xml_node shading, Formatting& into);
    static void ReadText(pugi::xml_node runProperties, Formatting& into);
    // The conditional formattings that apply to a cell, in the order they apply.
    std::vector<std::pair<const Formatting*, Region>> Conditions(const CellPlace& place) const;

    const xml::WordXml& names_;
    Formatting table_;
    std::vector<std::pair<std::string, Formatting>> conditions_;  // by w:tblStylePr type
    bool firstRow_ = true, lastRow_ = false, firstColumn_ = true, lastColumn_ = false;
    bool rowBands_ = true, columnBands_ = false;
    int rowBandSize_ = 1, columnBandSize_ = 1;
};

}  // namespace praxel::wordproc::view
