/*
 * Turns elements of .docx parts into 2003 XML by walking the source tree and appending to a target
 * node. WriteElement picks the treatment of each element by its local name, and containers go back
 * through WriteChildren, so the two recurse into each other. Property elements take a second path,
 * WriteProperties and WriteProperty, where the vocabulary tables decide what survives and under
 * which name. The part name travels with every source node, because prefixes and relationship ids
 * mean something only within their own part; when the walk steps into a notes or header part, that
 * argument changes with it.
 */
#include "wordproc/xml2003/ContentWriter.h"

#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Schemas.h"
#include "wordproc/xml/Text.h"
#include "wordproc/xml2003/PictureWriter.h"
#include "wordproc/xml2003/Vocabulary.h"

#include <map>
#include <set>

namespace praxel::wordproc::xml2003 {

namespace {

// Elements written under their own name, with their attributes and content.
const std::set<std::string_view> kKeptElements = {
    "p", "r", "tbl", "tr", "tc", "tab", "br", "cr", "sym", "softHyphen", "noBreakHyphen", "pgNum",
    "footnoteRef", "endnoteRef", "separator", "continuationSeparator", "txbxContent", "pict",
};

// These go to WriteProperties, which drops children the 2003 vocabulary lacks. Kept elements
// differ: their children are content and go back through WriteElement.
const std::set<std::string_view> kPropertyElements = {"pPr", "rPr", "tblPr", "trPr", "tcPr", "tblPrEx", "tblGrid"};

// Elements whose content the document does not show: deleted text, comment anchors,
// proofing marks, and the properties of containers that give only their content.
const std::set<std::string_view> kLeftOut = {
    "del", "moveFrom", "delText", "delInstrText", "commentRangeStart", "commentRangeEnd", "commentReference",
    "annotationRef", "proofErr", "lastRenderedPageBreak", "permStart", "permEnd", "sdtPr", "sdtEndPr",
    "smartTagPr", "customXmlPr", "ffData", "moveFromRangeStart", "moveFromRangeEnd", "moveToRangeStart",
    "moveToRangeEnd", "fitText",
};

// Keys are local names as the part has them; values are the qualified 2003 attributes that take
// the resolved face in WriteFontNames.
const std::map<std::string_view, const char*> kFontThemes = {
    {"asciiTheme", "w:ascii"}, {"hAnsiTheme", "w:h-ansi"}, {"eastAsiaTheme", "w:fareast"}, {"cstheme", "w:cs"}};

// Keyed by namespace, not prefix, since a part may bind any prefix to VML. The prefixes on the
// right are written without a declaration here, so the output's root has to declare them.
const std::map<std::string, std::string_view> kVmlPrefixes = {
    {xml::kVmlNs, "v"}, {xml::kVmlOfficeNs, "o"}, {xml::kVmlWordNs, "w10"}};

// Gives "w" for "w:p" and an empty view for "p". The result points into the argument, so it must
// not outlive that string.
std::string_view PrefixOf(std::string_view qualified)
{
    const size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
}

// The namespace a prefix stands for where node is.
std::string NamespaceOf(pugi::xml_node node, std::string_view prefix)
{
    // An empty prefix asks for the default namespace. That holds for elements only: an attribute
    // without a prefix is in no namespace, so WriteForeign does not send one here.
    const std::string declaration = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
    // The search starts at the node itself and climbs, so the nearest declaration wins over one of
    // the same prefix further out.
    for (pugi::xml_node n = node; n; n = n.parent())
        if (const pugi::xml_attribute attribute = n.attribute(declaration.c_str()))
            return attribute.value();
    return {};
}

// A missing attribute and an empty one both give an empty string; callers that must tell them
// apart use names.Value.
std::string ValueOf(pugi::xml_node node, const xml::WordXml& names, std::string_view local)
{
    return names.Value(node, local).value_or("");
}

// The text of an equation (its m:t elements in order): the 2003 format has no equations,
// but their words stay.
std::string EquationText(pugi::xml_node equation)
{
    // Everything that is not a t is searched in turn, so structure is lost and the words run
    // together: a fraction with a over b gives "ab".
    std::string text;
    for (pugi::xml_node node = equation.first_child(); node; node = node.next_sibling()) {
        if (xml::LocalName(node) == "t")
            text += node.text().get();
        else
            text += EquationText(node);
    }
    return text;
}

}  // namespace

// The package and the picture writer are held by reference and must outlive this object. The theme
// fonts are read once, from the main part, and serve runs of every part.
ContentWriter::ContentWriter(Package& package, const std::string& mainPart, PictureWriter& pictures)
    : package_(package), mainPart_(mainPart), pictures_(pictures), themeFonts_(model::ReadThemeFonts(package, mainPart))
{
}

const xml::WordXml& ContentWriter::NamesOf(const std::string& part)
{
    // Learned once per part and kept. Adding to a std::map leaves references to its other entries
    // valid, which callers rely on: WriteNote holds the names of two parts at once, and others
    // keep theirs across recursive calls that add new parts.
    auto found = names_.find(part);
    if (found == names_.end())
        found = names_.emplace(part, xml::WordXml(package_.Xml(part).document_element())).first;
    return found->second;
}

void ContentWriter::WriteChildren(pugi::xml_node source, const std::string& part, pugi::xml_node target)
{
    // Text nodes are passed over, so elements that carry text must fetch it themselves, as t and
    // instrText do in WriteElement. A null source has no children and writes nothing, which lets
    // callers pass the result of a failed lookup.
    for (pugi::xml_node child = source.first_child(); child; child = child.next_sibling())
        if (xml::IsElement(child))
            WriteElement(child, part, target);
}

void ContentWriter::WriteElement(pugi::xml_node source, const std::string& part, pugi::xml_node target)
{
    const xml::WordXml& names = NamesOf(part);
    const std::string_view local = names.LocalName(source);
    // No local name means the element is not in the part's wordprocessing namespace.
    if (local.empty())
        return WriteForeign(source, part, target);
    if (kLeftOut.contains(local))
        return;
    if (kPropertyElements.contains(local))
        return WriteProperties(source, part, target);
    if (kKeptElements.contains(local)) {
        pugi::xml_node element = target.append_child(("w:" + std::string(local)).c_str());
        CopyAttributes(source, part, element);
        return WriteChildren(source, part, element);
    }
    if (local == "t" || local == "instrText") {
        // The text is read here because WriteChildren skips text nodes.
        target.append_child(("w:" + std::string(local)).c_str()).text().set(source.text().get());
    } else if (local == "fldChar") {
        // Only the kind of mark (begin, separate or end) is carried over. Children are not
        // visited, so form field data goes no further.
        target.append_child("w:fldChar").append_attribute("w:fldCharType") = ValueOf(source, names, "fldCharType").c_str();
    } else if (local == "fldSimple") {
        pugi::xml_node field = target.append_child("w:fldSimple");
        field.append_attribute("w:instr") = ValueOf(source, names, "instr").c_str();
        WriteChildren(source, part, field);
    } else if (local == "hyperlink") {
        WriteHyperlink(source, part, target);
    } else if (local == "bookmarkStart" || local == "bookmarkEnd") {
        WriteBookmark(source, part, target, local == "bookmarkStart");
    } else if (local == "footnoteReference" || local == "endnoteReference") {
        WriteNote(source, part, local == "footnoteReference" ? "footnote" : "endnote", target);
    } else if (local == "drawing") {
        pictures_.WriteDrawing(source, part, target);
    } else if (local == "object") {
        // An embedded object shows as its picture.
        WriteChildren(source, part, target.append_child("w:pict"));
    } else if (local == "sectPr") {
        WriteSection(source, part, target);
    } else {
        // Content controls, smart tags, custom XML, inserted revisions, pictures in VML and
        // whatever else holds content: their content, as the document shows it.
        WriteChildren(local == "sdt" ? names.Child(source, "sdtContent") : source, part, target);
    }
}

void ContentWriter::WriteForeign(pugi::xml_node source, const std::string& part, pugi::xml_node target)
{
    // Decided by namespace, since the prefix is the part's own choice. Markup compatibility, math
    // and VML are handled in that order, and elements of other namespaces are dropped with all
    // they contain.
    const std::string space = NamespaceOf(source, PrefixOf(source.name()));
    if (space == xml::kMarkupCompatibilityNs) {
        // Alternate content: the form for older readers (VML), else the first choice.
        pugi::xml_node fallback = xml::ChildByLocal(source, "Fallback");
        // Just one branch is written, as both describe the same thing and would show it twice. Its
        // children land directly in target, so the wrapper leaves no trace; with neither branch
        // present nothing is written.
        return WriteChildren(fallback ? fallback : xml::ChildByLocal(source, "Choice"), part, target);
    }
    if (space == xml::kMathNs) {
        // Directly in a paragraph, each equation of the group comes back here by itself and gets
        // its own run. Under any other target the whole group becomes a single run.
        if (xml::LocalName(source) == "oMathPara" && target.name() == std::string("w:p"))
            return WriteChildren(source, part, target);
        const std::string text = EquationText(source);
        // Skips the run for math elements without text, such as the group's properties.
        if (!text.empty())
            target.append_child("w:r").append_child("w:t").text().set(text.c_str());
        return;
    }
    const auto prefix = kVmlPrefixes.find(space);
    // The object's own data stays behind: its picture is what the older format can show.
    if (prefix == kVmlPrefixes.end() || xml::LocalName(source) == "OLEObject")
        return;
    // The prefix comes from the table: a part that writes x:shape with x bound to VML still gives
    // v:shape.
    pugi::xml_node element = target.append_child((std::string(prefix->second) + ":" + std::string(xml::LocalName(source))).c_str());
    for (pugi::xml_attribute attribute : source.attributes()) {
        const std::string_view attributePrefix = PrefixOf(attribute.name());
        if (attributePrefix.empty()) {
            // Attributes such as style and type are in no namespace, so they need no translation.
            element.append_attribute(attribute.name()) = attribute.value();
            continue;
        }
        const std::string attributeSpace = NamespaceOf(source, attributePrefix);
        // An image is referred to by relationship id, which means nothing outside the package. It
        // is replaced by a src naming the embedded data, for either form of the relationships
        // namespace.
        if (xml::LocalName(source) == "imagedata" && xml::LocalName(attribute) == "id" &&
            (attributeSpace == xml::kRelationshipsNs || attributeSpace == xml::kRelationshipsStrictNs)) {
            // The image data belongs in the enclosing w:pict, while target may be a shape or a
            // group inside it, so climb until it is found. For w:pict, v:group, v:shape the loop
            // takes two steps up. Without a w:pict there is no place for the data and src is left
            // off.
            pugi::xml_node pict = target;
            while (pict && std::string_view(pict.name()) != "w:pict")
                pict = pict.parent();
            const std::string name = pict ? pictures_.WriteImageData(attribute.value(), part, pict) : std::string();
            if (!name.empty())
                element.append_attribute("src") = name.c_str();
        } else if (const auto known = kVmlPrefixes.find(attributeSpace); known != kVmlPrefixes.end()) {
            // Attributes of the VML namespaces keep their meaning under the output's prefix; those
            // of other namespaces are left out.
            element.append_attribute((std::string(known->second) + ":" + std::string(xml::LocalName(attribute))).c_str()) =
                attribute.value();
        }
    }
    // Back through WriteElement rather than copied, so that a text box's txbxContent is converted
    // like any other text.
    for (pugi::xml_node child = source.first_child(); child; child = child.next_sibling())
        if (xml::IsElement(child))
            WriteElement(child, part, element);
}

void ContentWriter::WriteProperties(pugi::xml_node properties, const std::string& part, pugi::xml_node target)
{
    const std::string_view local = NamesOf(part).LocalName(properties);
    // The container keeps its name and is written even when none of its properties survive.
    pugi::xml_node element = target.append_child(("w:" + std::string(local)).c_str());
    for (pugi::xml_node child = properties.first_child(); child; child = child.next_sibling())
        if (xml::IsElement(child))
            WriteProperty(child, part, element);
}

void ContentWriter::WriteProperty(pugi::xml_node property, const std::string& part, pugi::xml_node target)
{
    const std::string_view local = NamesOf(part).LocalName(property);
    // A section break sits in the properties of its paragraph. It needs WriteSection, because
    // header and footer references are not in the property tables.
    if (local == "sectPr")
        return WriteSection(property, part, target);
    const std::optional<std::string_view> name = PropertyName(local);
    // An unknown property goes with its whole subtree. Elements of other namespaces end here too,
    // as their local name is empty and matches no entry.
    if (!name)
        return;
    pugi::xml_node element = target.append_child(("w:" + std::string(*name)).c_str());
    // Tested on the source name; from here on element carries the 2003 name, by which attribute
    // values are converted.
    if (local == "rFonts")
        WriteFontNames(property, part, element);
    else
        CopyAttributes(property, part, element);
    // Nested properties follow the same rules at each level: numPr with ilvl and numId becomes
    // listPr with ilvl and ilfo.
    for (pugi::xml_node child = property.first_child(); child; child = child.next_sibling())
        if (xml::IsElement(child))
            WriteProperty(child, part, element);
    // A table look given as separate switches only, which the 2003 format cannot say.
    if (*name == "tblLook" && !element.attribute("w:val"))
        target.remove_child(element);
}

void ContentWriter::WriteSection(pugi::xml_node sectPr, const std::string& part, pugi::xml_node target)
{
    // Reached from WriteElement for a sectPr among content and from WriteProperty for one inside
    // pPr. Children keep the order they have in the source.
    const xml::WordXml& names = NamesOf(part);
    pugi::xml_node section = target.append_child("w:sectPr");
    for (pugi::xml_node child = sectPr.first_child(); child; child = child.next_sibling()) {
        if (names.Is(child, "headerReference") || names.Is(child, "footerReference"))
            WriteHeaderOrFooter(child, part, section);
        else if (xml::IsElement(child))
            WriteProperty(child, part, section);
    }
}

void ContentWriter::WriteHeaderOrFooter(pugi::xml_node reference, const std::string& part, pugi::xml_node target)
{
    const xml::WordXml& names = NamesOf(part);
    const std::optional<std::string> story = Relationships(package_, part).PartOf(ValueOf(reference, names, "id"));
    if (!story)
        return;
    const std::string type = ValueOf(reference, names, "type");
    pugi::xml_node element = target.append_child(names.Is(reference, "headerReference") ? "w:hdr" : "w:ftr");
    // The 2003 names are odd, even and first: "default", a missing type and anything unexpected
    // all become "odd".
    element.append_attribute("w:type") = type == "even" || type == "first" ? type.c_str() : "odd";
    // The story is walked as its own part, since its prefixes and relationship ids are not those
    // of the part that refers to it.
    WriteChildren(package_.Xml(*story).document_element(), *story, element);
}

void ContentWriter::WriteNote(pugi::xml_node reference, const std::string& part, const char* kind, pugi::xml_node target)
{
    // Notes stand in the 2003 format where they are referred to.
    const std::optional<std::string> notes = Relationships(package_, mainPart_)
                                                 .TargetPartOfType(std::string(kind) == "footnote" ? reltype::kFootnotes
                                                                                                   : reltype::kEndnotes);
    // The notes part is found from the main part whatever part the reference is in. Without one
    // the reference disappears.
    if (!notes || !package_.Has(*notes))
        return;
    const xml::WordXml& names = NamesOf(part);
    const std::string id = ValueOf(reference, names, "id");
    // The notes part may use another prefix than the part holding the reference, so each side is
    // read with its own names.
    const xml::WordXml& noteNames = NamesOf(*notes);
    for (pugi::xml_node note : package_.Xml(*notes).document_element().children()) {
        // Ids are compared as text, and a note without an id never matches, not even a reference
        // whose id is missing. If no note matches, nothing is appended.
        if (noteNames.LocalName(note) == kind && noteNames.Value(note, "id") == id) {
            // The part changes to the notes part, so links and pictures inside the note resolve
            // against its relationships.
            WriteChildren(note, *notes, target.append_child(("w:" + std::string(kind)).c_str()));
            return;
        }
    }
}

void ContentWriter::WriteHyperlink(pugi::xml_node source, const std::string& part, pugi::xml_node target)
{
    const xml::WordXml& names = NamesOf(part);
    pugi::xml_node link = target.append_child("w:hlink");
    for (pugi::xml_attribute attribute : source.attributes()) {
        // Only a prefixed id is the relationship id, whatever the prefix; other attributes are
        // skipped.
        if (xml::LocalName(attribute) != "id" || PrefixOf(attribute.name()).empty())
            continue;
        if (const std::optional<Relationship> relationship = Relationships(package_, part).FindById(attribute.value()))
            link.append_attribute("w:dest") = relationship->target.c_str();
    }
    // Independent of the destination: a link to a place inside another document gets both
    // attributes, one within this document only w:bookmark.
    if (const std::optional<std::string> anchor = names.Value(source, "anchor"))
        link.append_attribute("w:bookmark") = anchor->c_str();
    WriteChildren(source, part, link);
}

void ContentWriter::WriteBookmark(pugi::xml_node source, const std::string& part, pugi::xml_node target, bool start)
{
    const xml::WordXml& names = NamesOf(part);
    pugi::xml_node mark = target.append_child("aml:annotation");
    // Start and end are separate elements paired by this id alone, so both must carry it
    // unchanged.
    mark.append_attribute("aml:id") = ValueOf(source, names, "id").c_str();
    mark.append_attribute("w:type") = start ? "Word.Bookmark.Start" : "Word.Bookmark.End";
    if (start)
        mark.append_attribute("w:name") = ValueOf(source, names, "name").c_str();
}

void ContentWriter::WriteFontNames(pugi::xml_node rFonts, const std::string& part, pugi::xml_node target)
{
    // Plain face names go first, so that one remains when the theme name is unknown or has an
    // empty face. Theme attributes themselves are not copied, as AttributeName gives them no name.
    CopyAttributes(rFonts, part, target);
    // The 2003 format has no theme: a theme font is written as the face it stands for.
    const xml::WordXml& names = NamesOf(part);
    for (const auto& [theme, attribute] : kFontThemes) {
        const std::optional<std::string> name = names.Value(rFonts, theme);
        const auto face = name ? themeFonts_.find(*name) : themeFonts_.end();
        if (face == themeFonts_.end() || face->second.isEmpty())
            continue;
        // The theme font takes precedence over a plain name. Removing comes before appending
        // because append_attribute would add a second attribute of the same name, which is not
        // well-formed XML. If the theme gives Calibri for minorHAnsi, asciiTheme="minorHAnsi"
        // beside ascii="Arial" ends as w:ascii="Calibri".
        target.remove_attribute(attribute);
        target.append_attribute(attribute) = xml::ToUtf8(face->second).c_str();
    }
}

void ContentWriter::CopyAttributes(pugi::xml_node source, const std::string& part, pugi::xml_node target)
{
    const xml::WordXml& names = NamesOf(part);
    const std::string_view element = xml::LocalName(target);
    // Any local name would do here, since only the prefix is wanted. It is copied to a string
    // because the view would point into the temporary that Name returns.
    const std::string wordPrefix = std::string(PrefixOf(names.Name("x")));
    for (pugi::xml_attribute attribute : source.attributes()) {
        if (PrefixOf(attribute.name()) != wordPrefix)
            continue;
        const std::string name = AttributeName(xml::LocalName(attribute));
        // An empty name marks an attribute the 2003 format lacks. Two source names can share one
        // 2003 name, so the first wins: start followed by left gives a single w:left with the
        // value of start.
        if (name.empty() || target.attribute(("w:" + name).c_str()))
            continue;
        target.append_attribute(("w:" + name).c_str()) = AttributeValue(element, name, attribute.value()).c_str();
    }
}

}  // namespace praxel::wordproc::xml2003
