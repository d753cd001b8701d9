/*
 * Turns fuzz bytes into a .docx: input that starts with "PK" is used as it stands, other input is
 * split into XML parts and zipped with content types and relationships that match them. PartsInput
 * goes the other way, from a package's entries to such an input. Both follow one ordered table of
 * parts, so a piece's place alone says which part it is.
 */
#include "support/DocxInput.h"

#include "support/FuzzSupport.h"
#include "wordproc/EngineError.h"

#include <algorithm>
#include <set>

namespace praxel::fuzz {

namespace {

struct XmlPart {
    std::string name;
    std::string contentType;       // the last segment of the wordprocessingml content type
    std::string relationshipType;  // the last segment of the relationship type
};

// The order is part of the input format: piece 0 becomes the first row, piece 1 the second. Moving
// a row changes the meaning of inputs already kept. The main document stays first, as it has no
// relationship type and DocxBytes relates the parts from index 1 on.
const std::vector<XmlPart>& XmlParts()
{
    static const std::vector<XmlPart> parts = {
        {"word/document.xml", "document.main", ""},
        {"word/styles.xml", "styles", "styles"},
        {"word/numbering.xml", "numbering", "numbering"},
        {"word/footnotes.xml", "footnotes", "footnotes"},
    };
    return parts;
}

// Returns one to four pieces. Empty input gives one empty piece, and after three separators the
// rest goes whole into the last piece, with further separators in it.
std::vector<std::string_view> Split(std::string_view input)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        const size_t at = input.find(kPartSeparator);
        if (at == std::string_view::npos || pieces.size() + 1 == XmlParts().size()) {
            pieces.push_back(input);
            return pieces;
        }
        pieces.push_back(input.substr(0, at));
        input.remove_prefix(at + kPartSeparator.size());
    }
}

// partCount may not exceed the table, which Split guarantees. Only parts that are written get an
// override.
std::string ContentTypes(size_t partCount)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    for (size_t i = 0; i < partCount; ++i)
        xml += "<Override PartName=\"/" + XmlParts()[i].name +
               "\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml." +
               XmlParts()[i].contentType + "+xml\"/>";
    return xml + "</Types>";
}

// Ids count up from rId1 in the order of the targets; without targets the element is empty.
std::string Relationships(const std::vector<std::pair<std::string, std::string>>& targets)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    int id = 1;
    for (const auto& [type, target] : targets)
        xml += "<Relationship Id=\"rId" + std::to_string(id++) +
               "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
               "\" Target=\"" + target + "\"/>";
    return xml + "</Relationships>";
}

}  // namespace

const std::vector<std::string>& XmlPartNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const XmlPart& part : XmlParts())
            list.push_back(part.name);
        return list;
    }();
    return names;
}

// Footnote 1 and list 1, which the body refers to, are defined in the parts below.
test::RichDocx SmallDocument()
{
    test::RichDocx docx;
    docx.body = "<w:p><w:pPr><w:pStyle w:val=\"1\"/></w:pPr><w:r><w:t>标题</w:t></w:r></w:p>"
                "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"mark\"/><w:r><w:t>正文</w:t></w:r>"
                "<w:bookmarkEnd w:id=\"0\"/><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
                "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
                "<w:r><w:t>一项</w:t></w:r></w:p>";
    docx.styles = test::ChineseStyles();
    docx.numbering = "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                     "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                     "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    docx.footnotes = "<w:footnote w:id=\"1\"><w:p><w:r><w:t>注</w:t></w:r></w:p></w:footnote>";
    return docx;
}

std::string DocxBytes(std::string_view input)
{
    if (input.starts_with("PK"))
        return std::string(input);
    const std::vector<std::string_view> pieces = Split(input);
    std::vector<std::pair<std::string, std::string>> related;
    // Targets are relative to the word folder, so the five characters of "word/" are cut:
    // word/styles.xml becomes styles.xml.
    for (size_t i = 1; i < pieces.size(); ++i)
        related.emplace_back(XmlParts()[i].relationshipType, XmlParts()[i].name.substr(5));
    test::ZipEntries entries = {
        {"[Content_Types].xml", ContentTypes(pieces.size())},
        {"_rels/.rels", Relationships({{"officeDocument", "word/document.xml"}})},
        {"word/_rels/document.xml.rels", Relationships(related)},
    };
    std::set<std::string> stored;
    for (size_t i = 0; i < pieces.size(); ++i) {
        entries.emplace_back(XmlParts()[i].name, std::string(pieces[i]));
        // The parity of the input's length picks the form without spending a byte of it: at an odd
        // length all the XML parts are stored, at an even one none is named for storing.
        if (input.size() % 2 == 1)
            stored.insert(XmlParts()[i].name);
    }
    return test::MakeZip(entries, stored);
}

std::string PartsInput(const test::ZipEntries& entries)
{
    std::string input;
    for (const std::string& name : XmlPartNames()) {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
        // Stops at the first missing part, because a piece is known by its place: without
        // numbering, the footnotes would be read as numbering. Later parts are left out.
        if (found == entries.end())
            break;
        // Compares addresses, which works because XmlPartNames returns the same static list each
        // time.
        if (&name != &XmlPartNames().front())
            input += kPartSeparator;
        input += found->second;
    }
    return input;
}

// Returns null when the engine refuses the document, so callers have to test the result.
// Exceptions other than EngineError pass through.
std::shared_ptr<wordproc::model::Document> OpenDocxInput(std::string_view input)
{
    const QString path = ScratchPath(QStringLiteral("input.docx"));
    WriteFile(path, DocxBytes(input));
    try {
        return wordproc::model::Document::Open(path);
    } catch (const wordproc::EngineError&) {
        return nullptr;
    }
}

}  // namespace praxel::fuzz
