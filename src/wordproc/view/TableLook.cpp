/*
 * Works out how a table's cell looks by laying formatting in layers, each overwriting what it
 * names and leaving the rest. The constructor reads the style chain, the table's own properties
 * and the look switches once, into whole-table formatting and a list of conditional formattings
 * keyed by type. Cell then starts from the whole-table layer, adds the conditional ones that
 * Conditions picks for the cell's place, and ends with the cell's own borders and shading. Borders
 * that are switched off travel through the layers as values and are dropped only at the end.
 */
#include "wordproc/view/TableLook.h"

#include "wordproc/xml/Text.h"

#include <cmath>

namespace praxel::wordproc::view {

namespace {

// The order is shared: SideIndex names these positions, Formatting's borders are stored by them,
// and the first four are also the order of a CellLook's sides. Changing one means changing all.
constexpr std::array<std::string_view, 6> kSides = {"top", "left", "bottom", "right", "insideH", "insideV"};
enum SideIndex { kTop, kLeft, kBottom, kRight, kInsideH, kInsideV };

// Finds the first child by name without its namespace prefix. With no match it gives a null node,
// which has no children, so lookups can be chained without checks.
pugi::xml_node Child(pugi::xml_node node, std::string_view local)
{
    for (pugi::xml_node child : node.children())
        if (xml::LocalName(child) == local)
            return child;
    return {};
}

std::string Value(pugi::xml_node node, std::string_view local = "val")
{
    return xml::AttributeByLocal(node, local).value();
}

// Takes exactly six characters, read as hex RRGGBB. Anything else, "auto" included, gives nullopt,
// and the caller picks its own default.
std::optional<QColor> Colour(const std::string& value)
{
    if (value.size() != 6 || value == "auto")
        return std::nullopt;
    const QColor colour(QStringLiteral("#") + QString::fromStdString(value));
    return colour.isValid() ? std::optional<QColor>(colour) : std::nullopt;
}

// A border that is switched off still comes back as a line, with shown false, so that it can
// replace one from a lower layer.
BorderLine ReadBorder(pugi::xml_node border)
{
    BorderLine line;
    line.style = Value(border);
    if (line.style.empty())
        line.style = "single";
    line.shown = line.style != "nil" && line.style != "none";
    const std::string size = Value(border, "sz");
    // sz counts eighths of a point: 4 gives 0.5. A size of 1 would be 0.125 and is raised to 0.25,
    // as is text that is no number.
    if (!size.empty())
        line.points = std::max(0.25, QString::fromStdString(size).toDouble() / 8.0);
    line.colour = Colour(Value(border, "color")).value_or(QColor(Qt::black));
    return line;
}

// A shading's colour: its fill, with its pattern's colour laid over it in the pattern's share
// (pct5 is 5 %, solid all of it; stripes and other patterns read as a quarter).
std::optional<QColor> Shading(pugi::xml_node shading)
{
    const std::string pattern = Value(shading);
    const std::optional<QColor> fill = Colour(Value(shading, "fill"));
    if (pattern.empty() || pattern == "clear" || pattern == "nil")
        return fill;
    double share = 0.25;
    if (pattern == "solid")
        share = 1.0;
    else if (pattern.starts_with("pct"))
        share = QString::fromStdString(pattern.substr(3)).toDouble() / 100.0;
    const QColor over = Colour(Value(shading, "color")).value_or(QColor(Qt::black));
    const QColor under = fill.value_or(QColor(Qt::white));
    // Weights one channel, a being the fill and b the pattern's colour. Black pct25 over white
    // gives 0 * 0.25 + 255 * 0.75 = 191.25, so 191.
    auto mix = [&](int a, int b) { return static_cast<int>(std::lround(b * share + a * (1 - share))); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

}  // namespace

// Only the sides present in borders are overwritten, so repeated calls on one Formatting pile up
// and the last call wins. A null borders or shading node changes nothing.
void TableLook::Read(const xml::WordXml&, pugi::xml_node borders, pugi::xml_node shading, Formatting& into)
{
    for (pugi::xml_node side : borders.children()) {
        std::string_view local = xml::LocalName(side);
        if (local == "start")
            local = "left";
        else if (local == "end")
            local = "right";
        for (size_t i = 0; i < kSides.size(); ++i)
            if (kSides[i] == local)
                into.borders[i] = ReadBorder(side);
    }
    if (shading) {
        into.fill = Shading(shading);
        // Set even when the shading yields no colour, which lets a later layer clear the fill of
        // an earlier one.
        into.hasFill = true;
    }
}

void TableLook::ReadText(pugi::xml_node runProperties, Formatting& into)
{
    if (pugi::xml_node bold = Child(runProperties, "b")) {
        const std::string value = Value(bold);
        // A bold element with no value means on.
        into.bold = value.empty() || xml::IsOn(value);
    }
    if (pugi::xml_node colour = Child(runProperties, "color"))
        if (const std::optional<QColor> read = Colour(Value(colour)))
            into.textColour = read;
}

TableLook::TableLook(const xml::WordXml& names, pugi::xml_node table, const model::FormatResolver& formats)
    : names_(names)
{
    pugi::xml_node properties = Child(table, "tblPr");
    const std::vector<pugi::xml_node> chain = formats.Chain(Value(Child(properties, "tblStyle")));
    // Later links overwrite earlier ones, so a derived style must be read after the style it is
    // based on.
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {  // base first
        const pugi::xml_node style = *link;
        pugi::xml_node styleTable = Child(style, "tblPr");
        Read(names, Child(styleTable, "tblBorders"), Child(styleTable, "shd"), table_);
        pugi::xml_node styleCell = Child(style, "tcPr");
        Read(names, Child(styleCell, "tcBorders"), Child(styleCell, "shd"), table_);
        // Conditions divides by the band sizes, so zero, negative or unreadable values become 1.
        if (pugi::xml_node size = Child(styleTable, "tblStyleRowBandSize"))
            rowBandSize_ = std::max(1, QString::fromStdString(Value(size)).toInt());
        if (pugi::xml_node size = Child(styleTable, "tblStyleColBandSize"))
            columnBandSize_ = std::max(1, QString::fromStdString(Value(size)).toInt());
        for (pugi::xml_node conditional : style.children()) {
            if (xml::LocalName(conditional) != "tblStylePr")
                continue;
            const std::string type = Value(conditional, "type");
            // One entry per type across the whole chain: a derived style's firstRow adds to its
            // base's instead of replacing it.
            auto found = std::find_if(conditions_.begin(), conditions_.end(),
                                      [&](const auto& entry) { return entry.first == type; });
            if (found == conditions_.end())
                found = conditions_.insert(conditions_.end(), {type, Formatting()});
            pugi::xml_node cell = Child(conditional, "tcPr");
            Read(names, Child(cell, "tcBorders"), Child(cell, "shd"), found->second);
            pugi::xml_node whole = Child(conditional, "tblPr");
            Read(names, Child(whole, "tblBorders"), Child(whole, "shd"), found->second);
            ReadText(Child(conditional, "rPr"), found->second);
        }
    }
    // Read after the styles, so the table's own settings win over their whole-table formatting.
    // They land in the same layer, so conditional formatting still goes over them in Cell.
    Read(names, Child(properties, "tblBorders"), Child(properties, "shd"), table_);

    // What the table switches on: the look's attributes, or its older bit mask.
    if (pugi::xml_node look = Child(properties, "tblLook")) {
        const std::string mask = Value(look);
        const int bits = mask.empty() ? 0 : QString::fromStdString(mask).toInt(nullptr, 16);
        // A named attribute wins over its bit in the hexadecimal mask. With only 04A0, bits 0020,
        // 0080 and 0400 are set: first row and first column on, column bands off, and row bands on
        // since 0200 is clear.
        auto flag = [&](std::string_view name, int bit) {
            const std::string value = Value(look, name);
            return value.empty() ? (bits & bit) != 0 : xml::IsOn(value);
        };
        firstRow_ = flag("firstRow", 0x0020);
        lastRow_ = flag("lastRow", 0x0040);
        firstColumn_ = flag("firstColumn", 0x0080);
        lastColumn_ = flag("lastColumn", 0x0100);
        rowBands_ = !flag("noHBand", 0x0200);
        columnBands_ = !flag("noVBand", 0x0400);
    }
}

// Lists what applies to a place from weakest to strongest: column bands, row bands, edge columns,
// edge rows, corners. Cell applies them in this order, so reordering changes which one wins. The
// pointers refer to entries of conditions_ and are good only while those stay put.
std::vector<std::pair<const TableLook::Formatting*, TableLook::Region>> TableLook::Conditions(const CellPlace& place) const
{
    const bool top = firstRow_ && place.row == 0;
    const bool bottom = lastRow_ && place.row + place.rowSpan == place.rows;
    const bool left = firstColumn_ && place.column == 0;
    const bool right = lastColumn_ && place.column + place.columnSpan == place.columns;
    std::vector<std::pair<std::string, Region>> types;
    if (columnBands_ && !left && !right) {
        const int band = (place.column - (firstColumn_ ? 1 : 0)) / columnBandSize_;
        types.emplace_back(band % 2 == 0 ? "band1Vert" : "band2Vert", Region::Column);
    }
    if (rowBands_ && !top && !bottom) {
        // Bands are counted after the first row when that is switched on. With a band size of 2,
        // rows 1 and 2 give band 0 (band1Horz), and row 3 gives (3 - 1) / 2 = 1 (band2Horz).
        const int band = (place.row - (firstRow_ ? 1 : 0)) / rowBandSize_;
        types.emplace_back(band % 2 == 0 ? "band1Horz" : "band2Horz", Region::Row);
    }
    if (left)
        types.emplace_back("firstCol", Region::Column);
    if (right)
        types.emplace_back("lastCol", Region::Column);
    if (top)
        types.emplace_back("firstRow", Region::Row);
    if (bottom)
        types.emplace_back("lastRow", Region::Row);
    if (top && left)
        types.emplace_back("nwCell", Region::Corner);
    if (top && right)
        types.emplace_back("neCell", Region::Corner);
    if (bottom && left)
        types.emplace_back("swCell", Region::Corner);
    if (bottom && right)
        types.emplace_back("seCell", Region::Corner);
    std::vector<std::pair<const Formatting*, Region>> found;
    // A type that no style defines adds nothing.
    for (const auto& [type, region] : types)
        for (const auto& [name, formatting] : conditions_)
            if (name == type)
                found.emplace_back(&formatting, region);
    return found;
}

CellLook TableLook::Cell(pugi::xml_node cell, const CellPlace& place) const
{
    const bool firstRow = place.row == 0;
    const bool lastRow = place.row + place.rowSpan >= place.rows;
    const bool firstColumn = place.column == 0;
    const bool lastColumn = place.column + place.columnSpan >= place.columns;
    // Each side is an outer edge of the formatting's region or an inner one, which takes the
    // inside border; a row region's own edges are its top and bottom, a column's its sides.
    auto apply = [&](const Formatting& formatting, CellLook& look, Region region) {
        const bool rows = region == Region::Row || region == Region::Corner;
        const bool columns = region == Region::Column || region == Region::Corner;
        // A first-row cell in the middle column of three, under a Row region, takes top, insideV,
        // bottom, insideV. Under a Corner region all four are outer edges.
        const std::array<int, 4> sides = {rows || firstRow ? kTop : kInsideH, columns || firstColumn ? kLeft : kInsideV,
                                          rows || lastRow ? kBottom : kInsideH, columns || lastColumn ? kRight : kInsideV};
        for (size_t i = 0; i < sides.size(); ++i)
            if (const auto& border = formatting.borders[static_cast<size_t>(sides[i])])
                look.sides[i] = border;
        if (formatting.hasFill)
            look.fill = formatting.fill;
        if (formatting.bold)
            look.bold = formatting.bold;
        if (formatting.textColour)
            look.textColour = formatting.textColour;
    };
    CellLook look;
    apply(table_, look, Region::Table);
    for (const auto& [condition, region] : Conditions(place))
        apply(*condition, look, region);
    pugi::xml_node properties = Child(cell, "tcPr");
    Formatting own;
    Read(names_, Child(properties, "tcBorders"), Child(properties, "shd"), own);
    // Only the four outer sides count here; inside borders named by a single cell are not used.
    for (size_t i = 0; i < 4; ++i)
        if (own.borders[i])
            look.sides[i] = own.borders[i];
    // Unlike a style layer, the cell's own shading replaces the fill only when it yields a colour.
    if (own.hasFill && own.fill)
        look.fill = own.fill;
    // Has to come after all layers: dropping a hidden border sooner would let the line beneath it
    // show again. Sides left set are thus lines to draw.
    for (auto& side : look.sides)
        if (side && !side->shown)
            side.reset();
    return look;
}

}  // namespace praxel::wordproc::view
