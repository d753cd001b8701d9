#pragma once
// How the 2003 word processor's XML names what a .docx part says. The two formats share
// most of their vocabulary; these are the differences: properties under another name or
// with hyphenated attributes and values, properties the older format does not know (left
// out, as it would refuse the file), and list number formats written as numbers.

#include <optional>
#include <string>
#include <string_view>

namespace praxel::wordproc::xml2003 {

// The 2003 name of a property element (a child of pPr, rPr, tblPr, trPr, tcPr or sectPr,
// or of one of their own children); nothing when the 2003 format has no such property.
std::optional<std::string_view> PropertyName(std::string_view local);

// The 2003 name of a w: attribute of a property; empty when the attribute is left out
// (theme colours, which the 2003 format does not have).
std::string AttributeName(std::string_view local);

// The 2003 value of an attribute of the property element2003 (2003 names both).
std::string AttributeValue(std::string_view element2003, std::string_view attribute2003, const std::string& value);

// The number the 2003 format gives a list number format (w:nfc); decimal for one it lacks.
int NumberFormatCode(std::string_view numFmt);

// A name in camel case in the 2003 format's hyphenated form ("atLeast" -> "at-least").
std::string Hyphenated(std::string_view camel);

}  // namespace praxel::wordproc::xml2003
