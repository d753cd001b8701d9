/*
 * Turns lengths such as "18pt" into the plain whole numbers of the usual form.
 * NumberStrictMeasures starts only when the root declares the strict namespace, then
 * NumberMeasures goes down the tree and rewrites attributes in place. UniversalMeasurePoints does
 * the parsing and gives nothing for other values, which therefore stay as they are.
 */
#include "wordproc/xml/StrictMeasures.h"

#include "wordproc/xml/Prefixes.h"
#include "wordproc/xml/Schemas.h"

#include <charconv>
#include <cmath>
#include <string>

namespace praxel::wordproc::xml {

namespace {

struct Unit {
    std::string_view name;
    double points;
};

// An inch is 72 points and 25.4 mm; "pc" and "pi" both mean a pica of 12 points.
constexpr Unit kUnits[] = {{"mm", 72.0 / 25.4}, {"cm", 72.0 / 2.54}, {"in", 72.0}, {"pt", 1.0}, {"pc", 12.0}, {"pi", 12.0}};

// Elements whose measure counts half-points in the usual form; every other measure of the
// word-processing namespace counts twips.
bool CountsHalfPoints(std::string_view localName)
{
    // For these "18pt" becomes 36; on other elements it becomes 360.
    return localName == "sz" || localName == "szCs" || localName == "kern" || localName == "position";
}

std::string_view LocalName(std::string_view qualified)
{
    const size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

void NumberMeasures(pugi::xml_node element, const std::string& prefix)
{
    const std::string_view name = element.name();
    // Testing for the colon keeps "wp:inline" from matching the prefix "w".
    if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix && name[prefix.size()] == ':') {
        const double perPoint = CountsHalfPoints(LocalName(name)) ? 2.0 : 20.0;
        for (pugi::xml_attribute attribute : element.attributes()) {
            if (const std::optional<double> points = UniversalMeasurePoints(attribute.value()))
                attribute.set_value(std::to_string(std::lround(*points * perPoint)).c_str());
        }
    }
    // Children are visited even under an element of another namespace, so text nested in a drawing
    // is reached.
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            NumberMeasures(child, prefix);
    }
}

}  // namespace

std::optional<double> UniversalMeasurePoints(std::string_view value)
{
    // The shortest measure is one digit and a two-letter unit.
    if (value.size() < 3)
        return std::nullopt;
    const std::string_view unitName = value.substr(value.size() - 2);
    for (const Unit& unit : kUnits) {
        if (unit.name != unitName)
            continue;
        const std::string_view number = value.substr(0, value.size() - 2);
        double parsed = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
        // The number must fill all the text before the unit, so "1.5 cm" is refused for its space.
        // "infin" would parse as an infinite number of inches, hence the finite test.
        if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(parsed))
            return std::nullopt;
        return parsed * unit.points;
    }
    return std::nullopt;
}

void NumberStrictMeasures(pugi::xml_document& part)
{
    const pugi::xml_node root = part.document_element();
    if (!root)
        return;
    if (const std::optional<std::string> prefix = PrefixOf(root, kWordStrictNs))
        NumberMeasures(root, *prefix);
}

}  // namespace praxel::wordproc::xml
