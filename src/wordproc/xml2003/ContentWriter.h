#pragma once
// Writes the text of .docx parts (paragraphs, tables, runs, fields, notes, pictures and
// the properties of each) as the 2003 word processor's XML. What the older format cannot
// hold is left out, but never text: containers it lacks (content controls, smart tags,
// inserted revisions) give their content, as the document shows it.

#include "wordproc/model/FormatRules.h"
#include "wordproc/package/Package.h"
#include "wordproc/xml/WordXml.h"

#include <pugixml.hpp>

#include <map>
#include <string>

namespace praxel::wordproc::xml2003 {

class PictureWriter;

class ContentWriter {
public:
    ContentWriter(Package& package, const std::string& mainPart, PictureWriter& pictures);

    // Appends to target what the children of source (an element of part) hold.
    void WriteChildren(pugi::xml_node source, const std::string& part, pugi::xml_node target);
    // Appends to target what one element of part holds.
    void WriteElement(pugi::xml_node source, const std::string& part, pugi::xml_node target);
    // Appends to target the 2003 form of a properties element (pPr, rPr, tblPr, sectPr ...).
    void WriteProperties(pugi::xml_node properties, const std::string& part, pugi::xml_node target);
    // Appends to target the 2003 form of one property (rFonts, ind, cols ...); nothing when
    // the 2003 format has no such property.
    void WriteProperty(pugi::xml_node property, const std::string& part, pugi::xml_node target);
    // The names of part's w: elements.
    const xml::WordXml& NamesOf(const std::string& part);

private:
    // Elements of other namespaces: drawings in VML, alternate content, equations.
    void WriteForeign(pugi::xml_node source, const std::string& part, pugi::xml_node target);
    void WriteSection(pugi::xml_node sectPr, const std::string& part, pugi::xml_node target);
    void WriteHeaderOrFooter(pugi::xml_node reference, const std::string& part, pugi::xml_node target);
    void WriteNote(pugi::xml_node reference, const std::string& part, const char* kind, pugi::xml_node target);
    void WriteHyperlink(pugi::xml_node source, const std::string& part, pugi::xml_node target);
    void WriteBookmark(pugi::xml_node source, const std::string& part, pugi::xml_node target, bool start);
    void WriteFontNames(pugi::xml_node rFonts, const std::string& part, pugi::xml_node target);
    // Copies the w: attributes of source onto target (both named for the 2003 format).
    void CopyAttributes(pugi::xml_node source, const std::string& part, pugi::xml_node target);

    Package& package_;
    std::string mainPart_;
    PictureWriter& pictures_;
    model::ThemeFonts themeFonts_;
    std::map<std::string, xml::WordXml> names_;
};

}  // namespace praxel::wordproc::xml2003
