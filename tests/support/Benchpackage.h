/*
 * Builds a word processing package in memory from three parts: the content types, the package
 * relationships and the main document. The relationship rId1 leads to word/document.xml, and the
 * content types declare that same name, so the two must change together.
 */
#pragma once

// The smallest word processing package around a body's paragraphs, for
// benchmarks that generate their documents.

#include "wordproc/package/Package.h"
#include "wordproc/xml/Schemas.h"

#include <string>

namespace praxel::bench {

// The body goes in as it is, without escaping, so it must be well-formed XML. Only the prefix w is
// declared around it; other prefixes need their own declaration inside. The closing sectPr is
// added here, after the paragraphs.
inline wordproc::Package PackageWithBody(const std::string& body)
{
    using wordproc::Package;
    Package package;
    package.SetBytes(Package::kContentTypesName,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                     "package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
                     "vnd.openxmlformats-package.relationships+xml\"/><Override PartName=\"/word/document.xml\" "
                     "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                     "</Types>");
    package.SetBytes("_rels/.rels",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
                     "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                     "officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    package.SetBytes("word/document.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"" +
                                              std::string(wordproc::xml::kWordNs) + "\"><w:body>" + body +
                                              "<w:sectPr/></w:body></w:document>");
    return package;
}

}  // namespace praxel::bench
