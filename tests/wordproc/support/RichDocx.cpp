/*
 * Turns the fields of a RichDocx into the complete entry list of a .docx package. Entries walks
 * the fields once, and for each one in use it gathers the part itself, its content type and, for
 * the standard parts, its relationship. The content types and relationship lists are written out
 * only after that, since any field may add to them. Write hands the list to WriteDocx for zipping.
 * XML fragments and attribute values go in unescaped, so callers supply them ready for XML.
 */
#include "support/RichDocx.h"

#include <QByteArray>

namespace praxel::test {

namespace {

const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// Ends in a dot so that a part's kind can follow directly, as in "styles" and then "+xml".
const std::string kWordTypes = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
const std::string kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A type without "://" is a short name and gets the standard prefix, so "image" becomes the full
// image relationship type; a type with "://" is used unchanged.
std::string Rels(const std::vector<RichDocx::Relationship>& relationships)
{
    std::string xml = std::string(kHead) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const RichDocx::Relationship& r : relationships)
        xml += "<Relationship Id=\"" + r.id + "\" Type=\"" + (r.type.find("://") == std::string::npos ? kRelTypes : "") +
               r.type + "\" Target=\"" + r.target + "\"" +
               (r.external ? " TargetMode=\"External\"" : "") + "/>";
    return xml + "</Relationships>";
}

// extra lands directly behind the namespace declarations, so it has to start with a space when it
// is not empty.
std::string Root(const std::string& name, const std::string& inner, const std::string& extra = {})
{
    return std::string(kHead) + "<w:" + name + " " + FixtureNamespaces() + extra + ">" + inner + "</w:" + name + ">";
}

}  // namespace

// Fragments may use these prefixes without declaring them, because Root puts the declarations on
// each part it builds.
std::string FixtureNamespaces()
{
    return "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";
}

// Gives only the XML. To be part of a package it goes into parts with its content type, and into
// relationships so that the document can refer to it.
std::string HeaderXml(const std::string& inner)
{
    return Root("hdr", inner);
}

std::string InlinePicture(const std::string& relationshipId, int docPrId)
{
    const std::string id = std::to_string(docPrId);
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"95250\" cy=\"95250\"/><wp:docPr id=\"" + id +
           "\" name=\"Picture " + id + "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
           "<pic:blipFill><a:blip r:embed=\"" + relationshipId + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
           "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"95250\" cy=\"95250\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
           "</wp:inline></w:drawing></w:r>";
}

std::string TinyPng()
{
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
    // The copy goes by length, so the zero bytes inside the PNG data are kept.
    return png.toStdString();
}

ZipEntries RichDocx::Entries() const
{
    // A copy, because the standard parts add their own relationships and this method leaves the
    // fixture unchanged.
    std::vector<Relationship> mainRels = relationships;
    std::string types = std::string(kHead) +
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                        "<Override PartName=\"/word/document.xml\" ContentType=\"" + kWordTypes + "document.main+xml\"/>";
    ZipEntries entries;
    // Parts wait here so that the content types and relationships come first in the package.
    ZipEntries extra;
    // Adds one standard part under word/, or nothing when inner is empty. Kind "styles" gives
    // word/styles.xml with relationship id "rIdSharedstyles", so ids in relationships must not
    // take that form. The target is relative to the main part's folder.
    auto shared = [&](const std::string& kind, const std::string& root, const std::string& inner) {
        if (inner.empty())
            return;
        mainRels.push_back({"rIdShared" + kind, kind, kind + ".xml"});
        types += "<Override PartName=\"/word/" + kind + ".xml\" ContentType=\"" + kWordTypes + kind + "+xml\"/>";
        extra.emplace_back("word/" + kind + ".xml", Root(root, inner));
    };
    shared("styles", "styles", styles);
    shared("numbering", "numbering", numbering);
    // The two separator notes take ids -1 and 0, so the caller's notes need other ids, from 1 up.
    shared("footnotes", "footnotes",
           footnotes.empty() ? std::string()
                             : "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                               "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>" +
                                   footnotes);
    shared("comments", "comments", comments);
    // The one standard part whose root element is named differently from its file.
    shared("fontTable", "fonts", fonts);
    for (const Part& part : parts) {
        // Without a content type the extension's default applies, so a .png needs none. Names
        // carry no leading slash; it is added here because PartName requires it.
        if (!part.contentType.empty())
            types += "<Override PartName=\"/" + part.name + "\" ContentType=\"" + part.contentType + "\"/>";
        extra.emplace_back(part.name, part.bytes);
    }
    std::string packageRels = "<Relationship Id=\"rId1\" Type=\"" + std::string(kRelTypes) +
                              "officeDocument\" Target=\"word/document.xml\"/>";
    if (!customProperties.empty()) {
        std::string properties;
        // Property ids 0 and 1 are reserved, so numbering starts at 2; two properties get 2 and 3.
        int pid = 2;
        for (const auto& [name, value] : customProperties)
            properties += "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"" + std::to_string(pid++) +
                          "\" name=\"" + name + "\"><vt:lpwstr>" + value + "</vt:lpwstr></property>";
        extra.emplace_back("docProps/custom.xml",
                           std::string(kHead) +
                               "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
                               "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
                               properties + "</Properties>");
        types += "<Override PartName=\"/docProps/custom.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/>";
        packageRels += "<Relationship Id=\"rId2\" Type=\"" + std::string(kRelTypes) +
                       "custom-properties\" Target=\"docProps/custom.xml\"/>";
    }
    // Closed only now, as each step above may still add an override.
    types += "</Types>";
    entries.emplace_back("[Content_Types].xml", types);
    entries.emplace_back("_rels/.rels", std::string(kHead) +
                                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                                            packageRels + "</Relationships>");
    // A body brings its own final section only if a w:sectPr closes it; 11 is the length of that
    // closing tag. A section inside a paragraph's properties is followed by more closing tags, so
    // the default page is still added after it.
    const bool hasSection = body.find("<w:sectPr>") != std::string::npos &&
                            body.rfind("</w:sectPr>") + 11 == body.size();
    entries.emplace_back("word/document.xml",
                         Root("document", "<w:body>" + body +
                                              (hasSection ? "" : "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>") +
                                              "</w:body>",
                              rootAttributes.empty() ? "" : " " + rootAttributes));
    entries.emplace_back("word/_rels/document.xml.rels", Rels(mainRels));
    // The relationships of a part lie in a _rels folder beside it: "word/header1.xml" gives
    // "word/_rels/header1.xml.rels". A name without a slash works too, since npos + 1 wraps to 0
    // and gives "_rels/" at the top.
    for (const auto& [part, rels] : partRelationships) {
        const size_t slash = part.rfind('/');
        entries.emplace_back(part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels", Rels(rels));
    }
    // When a name occurs twice, MakeZip keeps the first, so a standard part wins over an entry of
    // the same name in parts.
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// Throws std::runtime_error, by way of WriteDocx, when the file cannot be opened or zipped.
QString RichDocx::Write(const QString& folder, const std::string& name) const
{
    return WriteDocx(folder, name, Entries());
}

}  // namespace praxel::test
