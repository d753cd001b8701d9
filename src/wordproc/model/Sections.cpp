#include "wordproc/model/Sections.h"

#include "wordproc/model/Document.h"
#include "wordproc/model/Editing.h"
#include "wordproc/model/Fields.h"
#include "wordproc/model/Inline.h"
#include "wordproc/model/Styles.h"
#include "wordproc/model/UniqueIds.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Prefixes.h"
#include "wordproc/xml/Text.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace praxel::wordproc::model {

namespace {

constexpr const char* kPrimary = "default";

// The children of w:sectPr in schema order (the header and footer references come first).
constexpr std::string_view kSectionPropertyOrderNames[] = {
    "headerReference", "footerReference", "footnotePr", "endnotePr", "type", "pgSz", "pgMar", "paperSrc",
    "pgBorders", "lnNumType", "pgNumType", "cols", "formProt", "vAlign", "noEndnote", "titlePg",
    "textDirection", "bidi", "rtlGutter", "docGrid", "printerSettings", "sectPrChange"};
const std::span<const std::string_view> kSectionPropertyOrder(kSectionPropertyOrderNames);

std::string_view ReferenceName(HeaderFooterKind kind)
{
    return kind == HeaderFooterKind::Header ? "headerReference" : "footerReference";
}

const xml::WordXml& Names(Document& document)
{
    return document.Main().Names();
}

// The prefix the main part binds to the relationships namespace, declared as "r" when the
// part has none yet.
std::string RelationshipPrefix(Document& document)
{
    return xml::EnsurePrefix(document.GetPackage().Xml(document.MainPartName()).document_element(),
                             xml::kRelationshipsNs, "r");
}

std::string ReferenceId(Document& document, pugi::xml_node reference)
{
    return reference.attribute((RelationshipPrefix(document) + ":id").c_str()).value();
}

// The body's own section properties (its last child, where the file is sound).
pugi::xml_node BodyProperties(Story& main)
{
    const xml::WordXml& names = main.Names();
    for (pugi::xml_node child = main.Root().last_child(); child; child = child.previous_sibling())
        if (names.Is(child, "sectPr"))
            return child;
    return {};
}

// The w:sectPr of the section, found through the main text's index of section breaks;
// null for the last section when the body has none.
pugi::xml_node PropertiesOf(Document& document, size_t section)
{
    Story& main = document.Main();
    if (section < main.SectionEndCount()) {
        const xml::WordXml& names = main.Names();
        return names.Child(names.Child(main.Unit(main.SectionEndUnit(section)).node, "pPr"), "sectPr");
    }
    return BodyProperties(main);
}

pugi::xml_node PrimaryReference(Document& document, pugi::xml_node properties, HeaderFooterKind kind)
{
    const xml::WordXml& names = Names(document);
    for (pugi::xml_node child : properties.children()) {
        if (!names.Is(child, ReferenceName(kind)))
            continue;
        const std::string type = names.Value(child, "type").value_or(kPrimary);
        if (type == kPrimary)
            return child;
    }
    return {};
}

std::optional<std::string> PartOfReference(Document& document, pugi::xml_node reference)
{
    return Relationships(document.GetPackage(), document.MainPartName()).PartOf(ReferenceId(document, reference));
}

// The part the section shows: its own, else that of the nearest section before it with one.
std::optional<std::string> ShownPart(Document& document, size_t section, HeaderFooterKind kind)
{
    for (size_t i = std::min(section, SectionCount(document) - 1) + 1; i-- > 0;) {
        if (pugi::xml_node reference = PrimaryReference(document, PropertiesOf(document, i), kind))
            return PartOfReference(document, reference);
    }
    return std::nullopt;
}

std::string EmptyPartXml(Document& document, HeaderFooterKind kind)
{
    const int style = kind == HeaderFooterKind::Header ? builtin_style::kHeader : builtin_style::kFooter;
    const std::string styleId = document.GetStyles().EnsureBuiltin(style);
    const std::string root = kind == HeaderFooterKind::Header ? "w:hdr" : "w:ftr";
    pugi::xml_document part;
    pugi::xml_node declaration = part.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
    pugi::xml_node element = part.append_child(root.c_str());
    element.append_attribute("xmlns:w") = xml::kWordNs;
    element.append_attribute("xmlns:r") = xml::kRelationshipsNs;
    element.append_child("w:p").append_child("w:pPr").append_child("w:pStyle").append_attribute("w:val") =
        styleId.c_str();
    return WritePartXml(part);
}

// Ids that must stay unique in the document get new values in a copied part; paragraph ids
// are optional and go, bookmarks (whose names must be unique) are left behind.
void RenewUniqueIds(Document& document, pugi::xml_node node)
{
    for (pugi::xml_node child = node.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        const std::string_view name = child.name();
        if (name.ends_with(":bookmarkStart") || name.ends_with(":bookmarkEnd")) {
            node.remove_child(child);
        } else if (xml::IsElement(child)) {
            child.remove_attribute("w14:paraId");
            child.remove_attribute("w14:textId");
            if (name.ends_with(":docPr"))
                child.attribute("id").set_value(document.Ids().NewDrawingId());
            RenewUniqueIds(document, child);
        }
        child = next;
    }
}

struct NewPart {
    std::string name;
    std::string id;  // of its relationship from the main part
};

// A new header or footer part related to the main part: a copy of source, or empty.
NewPart CreatePart(Document& document, HeaderFooterKind kind, const std::optional<std::string>& source)
{
    Package& package = document.GetPackage();
    const bool header = kind == HeaderFooterKind::Header;
    const std::string name = document.Ids().NewPartName(header ? "word/header1.xml" : "word/footer1.xml");
    const std::string id = Relationships(package, document.MainPartName())
                               .AddPart(header ? reltype::kHeader : reltype::kFooter, name,
                                        source ? package.Bytes(*source) : EmptyPartXml(document, kind),
                                        header ? contenttype::kHeader : contenttype::kFooter);
    if (source) {
        RenewUniqueIds(document, package.Xml(name));
        const std::string sourceRelationships = Relationships::RelsPartName(*source);
        if (package.Has(sourceRelationships))
            package.SetBytes(Relationships::RelsPartName(name), package.Bytes(sourceRelationships));
    }
    return {name, id};
}

// Refers the section to the header or footer of relationship id.
void AddReference(Document& document, pugi::xml_node properties, HeaderFooterKind kind, const std::string& id)
{
    const xml::WordXml& names = Names(document);
    pugi::xml_node after;
    for (pugi::xml_node child : properties.children())
        if (names.Is(child, "headerReference") || names.Is(child, "footerReference"))
            after = child;
    pugi::xml_node reference = names.InsertAfter(properties, after, ReferenceName(kind));
    names.SetValue(reference, "type", kPrimary);
    reference.append_attribute((RelationshipPrefix(document) + ":id").c_str()) = id.c_str();
}

// Whether any section refers to a header or footer by one of the relationship ids.
bool SectionsReferTo(Document& document, const std::vector<std::string>& ids)
{
    const xml::WordXml& names = Names(document);
    const std::string idName = RelationshipPrefix(document) + ":id";
    for (size_t section = 0; section < SectionCount(document); ++section)
        for (pugi::xml_node child : PropertiesOf(document, section).children())
            if ((names.Is(child, "headerReference") || names.Is(child, "footerReference")) &&
                std::find(ids.begin(), ids.end(), child.attribute(idName.c_str()).value()) != ids.end())
                return true;
    return false;
}

// After a section's reference of relationship id went: removes the part it reached when no
// section refers to it any more, with its relationship and content type. The sections are
// searched for the id before the relationships are read, so unlinking every section of a
// long document, whose parts mostly stay shared, reads no relationships.
void DropPartIfUnused(Document& document, const std::string& id)
{
    if (SectionsReferTo(document, {id}))
        return;
    Relationships relationships(document.GetPackage(), document.MainPartName());
    const std::optional<std::string> part = relationships.PartOf(id);
    if (!part)
        return;
    const std::vector<std::string> ids = relationships.IdsOf(*part);
    if (ids.size() > 1 && SectionsReferTo(document, ids))
        return;
    document.RetirePartStory(*part);
    relationships.Unrelate(*part);
}

pugi::xml_node PageNumberParagraph(Story& story)
{
    for (size_t i = 0; i < story.UnitCount(); ++i) {
        const StoryUnit& unit = story.Unit(i);
        if (unit.kind == StoryUnit::Kind::Paragraph && HasFieldOfKind(story.Names(), unit.node, "PAGE"))
            return unit.node;
    }
    return {};
}

void AppendPageField(const xml::WordXml& names, pugi::xml_node paragraph)
{
    const auto run = [&]() { return names.Append(paragraph, "r"); };
    names.SetValue(names.Append(run(), "fldChar"), "fldCharType", "begin");
    pugi::xml_node code = names.Append(run(), "instrText");
    code.append_attribute("xml:space") = "preserve";
    code.text().set(" PAGE ");
    names.SetValue(names.Append(run(), "fldChar"), "fldCharType", "separate");
    names.Append(run(), "t").text().set("1");
    names.SetValue(names.Append(run(), "fldChar"), "fldCharType", "end");
}

const char* AlignmentValue(PageNumberAlignment alignment)
{
    switch (alignment) {
    case PageNumberAlignment::Left:
        return "left";
    case PageNumberAlignment::Right:
        return "right";
    case PageNumberAlignment::Center:
        break;
    }
    return "center";
}

const char* StartValue(SectionStart start)
{
    switch (start) {
    case SectionStart::Continuous:
        return "continuous";
    case SectionStart::EvenPage:
        return "evenPage";
    case SectionStart::OddPage:
        return "oddPage";
    case SectionStart::NextPage:
        break;
    }
    return "nextPage";
}

pugi::xml_node PageNumberType(Document& document, size_t section)
{
    return Names(document).EnsureOrderedChild(SectionProperties(document, section), "pgNumType", kSectionPropertyOrder);
}

// The section the unit of the main text lies in (a section holds the units up to the
// paragraph whose mark ends it).
size_t SectionOfUnit(Document& document, size_t unit)
{
    return document.Main().SectionEndsBefore(unit);
}

// The position of the paragraph mark that holds the section's properties (the last
// paragraph's for the body's own).
int SectionMarkPosition(Document& document, size_t section)
{
    Story& main = document.Main();
    const size_t unit = section < main.SectionEndCount() ? main.SectionEndUnit(section) : main.UnitCount() - 1;
    return main.UnitStart(unit);
}

// Puts a PAGE field in the header or footer story, aligned (see AddPageNumber).
void PlacePageNumber(Document& document, Story& story, HeaderFooterKind kind, PageNumberAlignment alignment)
{
    const xml::WordXml& names = story.Names();
    const StoryEdit edit(story, 0, story.Length(), StoryEdit::Blocks::TopLevel);
    pugi::xml_node paragraph = PageNumberParagraph(story);
    if (!paragraph) {
        const bool onlyEmpty = story.UnitCount() == 1 && story.Unit(0).length == 1 && !story.Unit(0).table;
        if (onlyEmpty) {
            paragraph = story.Unit(0).node;
        } else {
            paragraph = names.Append(story.Root(), "p");
            const int style = kind == HeaderFooterKind::Header ? builtin_style::kHeader : builtin_style::kFooter;
            names.SetChildVal(names.EnsureChild(paragraph, "pPr"), "pStyle", document.GetStyles().EnsureBuiltin(style));
        }
        AppendPageField(names, paragraph);
    }
    pugi::xml_node properties = names.EnsureChild(paragraph, "pPr", true);
    names.SetValue(names.EnsureOrderedChild(properties, "jc", xml::kParagraphPropertyOrder), "val",
                   AlignmentValue(alignment));
}

// The position of the paragraph mark holding the properties of the section the unit lies in.
int SectionMarkAfter(Document& document, size_t unit)
{
    return SectionMarkPosition(document, SectionOfUnit(document, unit));
}

// A change of one section's properties, and of the parts they refer to, as one undo step.
class SectionEdit {
public:
    SectionEdit(Document& document, size_t section)
        : step_(document.Undo()),
          parts_(document),
          properties_(document.Main(), SectionMarkPosition(document, section), SectionMarkPosition(document, section),
                      StoryEdit::Blocks::TopLevel)
    {
    }

private:
    UndoGroup step_;
    PartsEdit parts_;
    StoryEdit properties_;
};

}  // namespace

size_t SectionCount(Document& document)
{
    return document.Main().SectionEndCount() + 1;
}

pugi::xml_node SectionProperties(Document& document, size_t section)
{
    if (section >= SectionCount(document))
        throw std::out_of_range("The document has no section " + std::to_string(section + 1) + ".");
    if (pugi::xml_node properties = PropertiesOf(document, section))
        return properties;
    Story& main = document.Main();
    return main.Names().Append(main.Root(), "sectPr");
}

pugi::xml_node SectionPropertiesAt(Document& document, int position)
{
    return SectionProperties(document, SectionOfUnit(document, document.Main().Locate(position).unit));
}

bool IsLinkedToPrevious(Document& document, size_t section, HeaderFooterKind kind)
{
    return section > 0 && !PrimaryReference(document, SectionProperties(document, section), kind);
}

void SetLinkToPrevious(Document& document, size_t section, HeaderFooterKind kind, bool link)
{
    SectionProperties(document, section);  // raises for a section the document lacks
    if (section == 0 || link == IsLinkedToPrevious(document, section, kind))
        return;
    const SectionEdit edit(document, section);
    pugi::xml_node properties = SectionProperties(document, section);
    if (link) {
        pugi::xml_node reference = PrimaryReference(document, properties, kind);
        const std::string id = ReferenceId(document, reference);
        properties.remove_child(reference);
        DropPartIfUnused(document, id);
    } else {
        const std::optional<std::string> shown = ShownPart(document, section - 1, kind);
        AddReference(document, properties, kind, CreatePart(document, kind, shown).id);
    }
}

Story& HeaderFooterStory(Document& document, size_t section, HeaderFooterKind kind)
{
    SectionProperties(document, section);  // raises for a section the document lacks
    if (const std::optional<std::string> shown = ShownPart(document, section, kind))
        return document.PartStory(*shown);
    NewPart part;
    {
        const SectionEdit edit(document, 0);
        part = CreatePart(document, kind, std::nullopt);
        AddReference(document, SectionProperties(document, 0), kind, part.id);
    }
    return document.PartStory(part.name);
}

void AddPageNumber(Document& document, size_t section, HeaderFooterKind kind, PageNumberAlignment alignment,
                   bool firstPage)
{
    const UndoGroup step(document.Undo());
    const PartsEdit parts(document);
    PlacePageNumber(document, HeaderFooterStory(document, section, kind), kind, alignment);
    if (firstPage)
        return;
    const SectionEdit edit(document, section);
    Names(document).EnsureOrderedChild(SectionProperties(document, section), "titlePg", kSectionPropertyOrder);
}

bool RestartsNumbering(Document& document, size_t section)
{
    const xml::WordXml& names = Names(document);
    return names.Value(names.Child(SectionProperties(document, section), "pgNumType"), "start").has_value();
}

void SetRestartNumbering(Document& document, size_t section, bool restart)
{
    if (restart == RestartsNumbering(document, section))
        return;
    const SectionEdit edit(document, section);
    const xml::WordXml& names = Names(document);
    pugi::xml_node numbering = PageNumberType(document, section);
    if (restart)
        names.SetValue(numbering, "start", "1");
    else
        names.RemoveAttr(numbering, "start");
}

int StartingNumber(Document& document, size_t section)
{
    const xml::WordXml& names = Names(document);
    const std::optional<std::string> start = names.Value(names.Child(SectionProperties(document, section), "pgNumType"), "start");
    return start ? xml::Number(*start) : 1;
}

void SetStartingNumber(Document& document, size_t section, int number)
{
    SectionProperties(document, section);  // raises for a section the document lacks
    const SectionEdit edit(document, section);
    Names(document).SetValue(PageNumberType(document, section), "start", std::to_string(number));
}

int InsertSectionBreak(Document& document, int position, SectionStart start)
{
    Story& main = document.Main();
    const xml::WordXml& names = main.Names();
    const UndoGroup step(document.Undo());
    const Story::Location location = main.LocateParagraph(position);
    const StoryUnit unit = main.Unit(location.unit);
    if (unit.table)
        throw std::invalid_argument("A section break cannot be put inside a table.");
    pugi::xml_node paragraph = unit.node;
    const bool atMark = location.offset == unit.length - 1;
    const bool endsSection = static_cast<bool>(names.Child(names.Child(paragraph, "pPr"), "sectPr"));
    const bool lastParagraph = location.unit + 1 == main.UnitCount();
    int after = main.UnitStart(location.unit) + location.offset + 1;
    if (!atMark || endsSection || lastParagraph)
        after = InsertParagraphMark(main, position);  // the first part keeps the node
    // The change reaches from the break to the properties of the section it falls in.
    const StoryEdit edit(main, main.UnitStart(location.unit), SectionMarkAfter(document, location.unit + 1),
                         StoryEdit::Blocks::TopLevel);
    // The section the break falls in now continues after it; the part before the break
    // takes its properties with its references.
    pugi::xml_node continuing = SectionProperties(document, SectionOfUnit(document, location.unit + 1));
    pugi::xml_node ended = names.EnsureOrderedChild(names.EnsureChild(paragraph, "pPr", true), "sectPr",
                                                    xml::kParagraphPropertyOrder);
    for (pugi::xml_attribute attribute : continuing.attributes())
        ended.append_attribute(attribute.name()) = attribute.value();
    for (pugi::xml_node child : continuing.children())
        ended.append_copy(child);
    for (pugi::xml_node child = continuing.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        if (names.Is(child, "headerReference") || names.Is(child, "footerReference"))
            continuing.remove_child(child);
        child = next;
    }
    names.RemoveAttr(names.Child(continuing, "pgNumType"), "start");
    names.SetValue(names.EnsureOrderedChild(continuing, "type", kSectionPropertyOrder), "val", StartValue(start));
    return after;
}

}  // namespace praxel::wordproc::model
