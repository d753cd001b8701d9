/*
 * Supplies the identifying strings as compile-time constants in three groups: XML namespaces,
 * relationship types and content types. The groups are separate namespaces because some names
 * occur in more than one, such as kStyles, which is a relationship type in one and a content type
 * in another. Two macros supply the long common beginnings and are undefined after use, so they do
 * not reach the files that include this header. The strings are identifiers compared character by
 * character, not locations to fetch.
 */
#pragma once
// The names the file format gives its namespaces, relationship types and content types,
// each written once here.

namespace praxel::wordproc {

namespace xml {
// A document declares either this namespace or the strict one below for the same elements, so code
// that looks for word-processing content has to accept both.
inline constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kWordStrictNs = "http://purl.oclc.org/ooxml/wordprocessingml/main";
// The namespace of r:id and the other attributes that name a relationship.
inline constexpr const char* kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Strict counterpart of the namespace above.
inline constexpr const char* kRelationshipsStrictNs = "http://purl.oclc.org/ooxml/officeDocument/relationships";
// The namespace of the .rels parts themselves.
inline constexpr const char* kPackageRelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
// Holds AlternateContent and the Ignorable attribute, by which a file offers fallbacks for newer
// markup.
inline constexpr const char* kMarkupCompatibilityNs = "http://schemas.openxmlformats.org/markup-compatibility/2006";
// Covers the placing of a drawing in the text, inline or anchored, not the drawing's own shapes.
inline constexpr const char* kDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
// Extension elements and attributes added to the word-processing markup by Word 2010.
inline constexpr const char* kWord2010Ns = "http://schemas.microsoft.com/office/word/2010/wordml";
// This and the next two belong to VML, the older markup for shapes: its Office additions, the
// shapes themselves and its Word additions.
inline constexpr const char* kVmlOfficeNs = "urn:schemas-microsoft-com:office:office";
inline constexpr const char* kVmlNs = "urn:schemas-microsoft-com:vml";
inline constexpr const char* kVmlWordNs = "urn:schemas-microsoft-com:office:word";
inline constexpr const char* kMathNs = "http://schemas.openxmlformats.org/officeDocument/2006/math";
// The 2003 word processor's XML: its own namespace, its hints and its annotations (bookmarks).
inline constexpr const char* kWordMl2003Ns = "http://schemas.microsoft.com/office/word/2003/wordml";
inline constexpr const char* kAuxHint2003Ns = "http://schemas.microsoft.com/office/word/2003/auxHint";
inline constexpr const char* kAnnotation2003Ns = "http://schemas.microsoft.com/aml/2001/core";
}  // namespace xml

namespace reltype {
// Relies on the joining of adjacent string literals, so name must be a literal and not a variable.
// The beginning is the text of kRelationshipsNs plus a slash; types built on the strict namespace
// do not compare equal to these.
#define PRAXEL_RELTYPE(name) "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" name
inline constexpr const char* kOfficeDocument = PRAXEL_RELTYPE("officeDocument");
inline constexpr const char* kStyles = PRAXEL_RELTYPE("styles");
inline constexpr const char* kNumbering = PRAXEL_RELTYPE("numbering");
inline constexpr const char* kSettings = PRAXEL_RELTYPE("settings");
inline constexpr const char* kTheme = PRAXEL_RELTYPE("theme");
inline constexpr const char* kHeader = PRAXEL_RELTYPE("header");
inline constexpr const char* kFooter = PRAXEL_RELTYPE("footer");
inline constexpr const char* kComments = PRAXEL_RELTYPE("comments");
inline constexpr const char* kFootnotes = PRAXEL_RELTYPE("footnotes");
inline constexpr const char* kEndnotes = PRAXEL_RELTYPE("endnotes");
inline constexpr const char* kFontTable = PRAXEL_RELTYPE("fontTable");
inline constexpr const char* kCustomProperties = PRAXEL_RELTYPE("custom-properties");
#undef PRAXEL_RELTYPE
}  // namespace reltype

namespace contenttype {
// "styles" becomes the wordprocessingml type that ends in ".styles+xml".
#define PRAXEL_WORD_TYPE(name) "application/vnd.openxmlformats-officedocument.wordprocessingml." name "+xml"
inline constexpr const char* kStyles = PRAXEL_WORD_TYPE("styles");
inline constexpr const char* kSettings = PRAXEL_WORD_TYPE("settings");
inline constexpr const char* kHeader = PRAXEL_WORD_TYPE("header");
inline constexpr const char* kFooter = PRAXEL_WORD_TYPE("footer");
#undef PRAXEL_WORD_TYPE
// Written out in full because it lies outside the wordprocessingml branch that the macro supplies.
inline constexpr const char* kCustomProperties = "application/vnd.openxmlformats-officedocument.custom-properties+xml";
}  // namespace contenttype

}  // namespace praxel::wordproc
