#pragma once
// Joins runs that differ in nothing but being separate: typing and pasting leave runs one
// after another with the same properties, which a saved file need not keep apart.

#include "wordproc/xml/WordXml.h"

namespace praxel::wordproc::model {

// Joins each pair of neighbouring runs under root that hold only text and have the same
// run properties; their texts become one. Returns the number of runs taken away.
int JoinAlikeRuns(const xml::WordXml& names, pugi::xml_node root);

}  // namespace praxel::wordproc::model
