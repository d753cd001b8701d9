#pragma once
// Documents written in the strict form of the format give lengths as measures with a unit
// ("18pt", "2.5cm") where the usual form gives whole twips or half-points. Every reader of
// the engine reads numbers: such parts are given numbers once, when they are read, in the
// unit the usual form has for the element (the strict form allows plain numbers too, so the
// part stays valid when written back).

#include <pugixml.hpp>

#include <optional>
#include <string_view>

namespace praxel::wordproc::xml {

// A measure with a unit ("mm", "cm", "in", "pt", "pc", "pi") in points; nothing for a plain
// number or anything else.
std::optional<double> UniversalMeasurePoints(std::string_view value);

// Rewrites the measures with a unit in the attributes of a strict word-processing part
// (twips; half-points for font sizes, kerning and raised text). Other parts are left alone.
void NumberStrictMeasures(pugi::xml_document& part);

}  // namespace praxel::wordproc::xml
