#pragma once
// Small .docx packages with the parts a merge carries over (styles, lists, notes, comments,
// headers, pictures, hyperlinks), written with libzip directly (not with the engine).

#include "support/DocxFixture.h"

#include <string>
#include <vector>

namespace praxel::test {

struct RichDocx {
    struct Relationship {
        std::string id;
        // The last segment of the type ("image", "hyperlink", "header" ...), or a whole type.
        std::string type;
        std::string target;
        bool external = false;
    };
    struct Part {
        std::string name;  // "word/media/image1.png"
        std::string bytes;
        std::string contentType;  // empty: declared by extension default (png)
    };

    std::string body;              // inner XML of w:body (a final w:sectPr is added unless present)
    std::string rootAttributes;    // extra namespace declarations on w:document
    std::string styles;            // inner XML of w:styles; empty: no styles part
    std::string numbering;         // inner XML of w:numbering; empty: no numbering part
    std::string footnotes;         // normal notes; separators are added; empty: no part
    std::string comments;          // empty: no part
    std::string fonts;             // inner XML of w:fonts; empty: no font table
    std::vector<Relationship> relationships;  // of the main part
    std::vector<Part> parts;       // further parts (pictures, headers ...)
    std::vector<std::pair<std::string, std::vector<Relationship>>> partRelationships;  // part name, its relationships
    std::vector<std::pair<std::string, std::string>> customProperties;  // name, text value; empty: no part

    ZipEntries Entries() const;
    QString Write(const QString& folder, const std::string& name) const;
};

// The namespace declarations every fixture part root carries (w, r, wp, a, pic).
std::string FixtureNamespaces();
// A header part's XML holding paragraphs (inner XML of w:hdr).
std::string HeaderXml(const std::string& inner);
// An inline picture referring to relationship id, with drawing id docPrId.
std::string InlinePicture(const std::string& relationshipId, int docPrId);
// A 1x1 PNG.
std::string TinyPng();

}  // namespace praxel::test
