/*
 * Checks an open document in two ways, by a round trip through a saved file and by parsing its
 * 2003 XML, and reports a broken rule through Require.
 */
#include "support/DocumentChecks.h"

#include "support/FuzzSupport.h"
#include "wordproc/xml2003/Word2003Xml.h"

#include <pugixml.hpp>

#include <set>

namespace praxel::fuzz {

using wordproc::Package;
using wordproc::model::Document;

QString MainText(Document& document)
{
    return document.Main().Text(0, document.Main().Length());
}

void CheckSavedReadsBack(Document& document)
{
    const QString path = ScratchPath("saved.docx");
    document.SaveAs(path);
    std::shared_ptr<Document> again;
    // Only an EngineError becomes a failed check; another exception goes on to the caller.
    try {
        again = Document::Open(path);
    } catch (const wordproc::EngineError&) {
        Require(false, "a saved document opens again");
    }
    Require(MainText(*again) == MainText(document), "a saved document keeps its text");
    Package& saved = document.GetPackage();
    Package& read = again->GetPackage();
    // Saving puts the content types first; the parts are the same whatever their order.
    const auto partSet = [](const Package& package) {
        const std::vector<std::string> names = package.Names();
        return std::set<std::string>(names.begin(), names.end());
    };
    // Compared before the bytes, so a lost or extra part is reported as such and not as a
    // difference in content.
    Require(partSet(read) == partSet(saved), "a saved document keeps its parts");
    for (const std::string& name : saved.Names())
        Require(read.Bytes(name) == saved.Bytes(name), "a saved part reads back the same");
}

void CheckWord2003Xml(Document& document)
{
    std::string text;
    try {
        text = wordproc::xml2003::Word2003XmlOf(document);
    } catch (const wordproc::EngineError&) {
        return;
    }
    pugi::xml_document xml;
    // The parse result converts to true only when pugixml read the whole text without an error.
    Require(static_cast<bool>(xml.load_string(text.c_str())), "2003 XML is well-formed");
}

}  // namespace praxel::fuzz
