/*
 * Builds the XML text in one pass over the package's parts and saves it. Word2003XmlOf creates a
 * DocumentWriter, whose constructor finds the styles, numbering, settings and font parts, and
 * whose Write appends fonts, lists, styles, settings and body to one tree before turning it into
 * text. Children that carry one value go through a name table here; property sets and body content
 * go to a shared ContentWriter. SaveWord2003Xml finishes that text before it opens the target, so
 * a damaged part is reported with the old file untouched.
 */
#include "wordproc/xml2003/Word2003Xml.h"

#include "wordproc/model/FormatRules.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Text.h"
#include "wordproc/xml2003/ContentWriter.h"
#include "wordproc/xml2003/PictureWriter.h"
#include "wordproc/xml2003/Vocabulary.h"

#include <QSaveFile>

#include <map>
#include <set>
#include <sstream>

namespace praxel::wordproc::xml2003 {

namespace {

// Keyed by the .docx value. WriteSettings writes no element for a value that is not listed, so
// nothing unknown reaches the output.
const std::map<std::string, std::string> kSpacingControls = {
    {"doNotCompress", "DontCompress"},
    {"compressPunctuation", "CompressPunctuation"},
    {"compressPunctuationAndJapaneseKana", "CompressPunctuationAndJapaneseKana"}};

// Keyed by the .docx multiLevelType. A list with another kind, or with none, gets no w:plt.
const std::map<std::string, std::string> kListKinds = {
    {"singleLevel", "SingleLevel"}, {"multilevel", "Multilevel"}, {"hybridMultilevel", "HybridMultilevel"}};

// Style and list children that say a value only (w:val), under their 2003 names.
const std::map<std::string_view, std::string_view> kValueChildren = {
    {"name", "name"},       {"aliases", "aliases"},     {"basedOn", "basedOn"},     {"next", "next"},
    {"hidden", "hidden"},   {"semiHidden", "semiHidden"}, {"locked", "locked"},     {"rsid", "rsid"},
    {"nsid", "lsid"},       {"tmpl", "tmpl"},           {"styleLink", "styleLink"}, {"numStyleLink", "listStyleLink"},
    {"start", "start"},     {"lvlRestart", "lvlRestart"}, {"pStyle", "pStyle"},     {"isLgl", "isLgl"},
    {"suff", "suff"},       {"lvlText", "lvlText"},     {"lvlJc", "lvlJc"},         {"startOverride", "startOverride"},
    {"autoRedefine", "autoRedefine"}, {"altName", "altName"}, {"charset", "charset"}, {"family", "family"},
    {"pitch", "pitch"},
};

// Children that hold a whole set of properties. They must go to ContentWriter; WriteValueChild
// would drop them, since kValueChildren does not list them.
const std::set<std::string_view> kPropertyChildren = {"pPr", "rPr", "tblPr", "trPr", "tcPr"};

// Absent counts as off here, and any text but the three listed counts as on, such as "1" or
// "true". Where an element without w:val means on, the caller has to supply that itself, as
// WriteSettings does with value_or("on").
bool IsOn(const std::optional<std::string>& value)
{
    return value && *value != "0" && *value != "false" && *value != "off";
}

// Serves one document and one call of Write. It keeps a reference to the document's package, so
// the document must outlive it.
class DocumentWriter {
public:
    explicit DocumentWriter(model::Document& document)
        : package_(document.GetPackage()),
          mainPart_(document.MainPartName()),
          pictures_(package_),
          contents_(package_, mainPart_, pictures_)
    {
        // A part name stays empty unless a relationship leads to the part and the package really
        // holds it. The Write methods test for the empty name before they read a part, so a
        // document without numbering, for instance, simply gets no w:lists.
        const Relationships relationships(package_, mainPart_);
        // The pairs hold pointers to the members, so assigning through the copied pair still fills
        // the member itself.
        for (auto [type, part] : {std::pair{reltype::kStyles, &stylesPart_}, {reltype::kNumbering, &numberingPart_},
                                  {reltype::kSettings, &settingsPart_}, {reltype::kFontTable, &fontsPart_}})
            if (const std::optional<std::string> found = relationships.TargetPartOfType(type); found && package_.Has(*found))
                *part = *found;
    }

    std::string Write()
    {
        pugi::xml_document output;
        pugi::xml_node declaration = output.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "UTF-8";
        declaration.append_attribute("standalone") = "yes";
        // This instruction lets the desktop open the .xml file in the word processor instead of a
        // general XML viewer.
        output.append_child(pugi::node_pi).set_name("mso-application");
        output.last_child().set_value("progid=\"Word.Document\"");
        pugi::xml_node root = output.append_child("w:wordDocument");
        // The prefixes are plain text in the element names, so each one used further down has to
        // be declared here for the file to parse with namespaces.
        for (auto [prefix, space] : {std::pair{"xmlns:w", xml::kWordMl2003Ns}, {"xmlns:wx", xml::kAuxHint2003Ns},
                                     {"xmlns:aml", xml::kAnnotation2003Ns}, {"xmlns:v", xml::kVmlNs},
                                     {"xmlns:o", xml::kVmlOfficeNs}, {"xmlns:w10", xml::kVmlWordNs}})
            root.append_attribute(prefix) = space;
        root.append_attribute("w:macrosPresent") = "no";
        root.append_attribute("w:embeddedObjPresent") = "no";
        root.append_attribute("w:ocxPresent") = "no";
        // Without this, a reader may drop spaces at the start or end of a text run.
        root.append_attribute("xml:space") = "preserve";
        // The 2003 schema expects the children of w:wordDocument in this sequence, so these calls
        // cannot be reordered freely.
        WriteFonts(root);
        WriteLists(root);
        WriteStyles(root);
        WriteSettings(root);
        WriteBody(root);
        std::ostringstream text;
        // Raw format adds no indentation. Under xml:space="preserve", added line breaks and blanks
        // would count as content.
        output.save(text, "", pugi::format_raw, pugi::encoding_utf8);
        return text.str();
    }

private:
    const xml::WordXml& Names(const std::string& part) { return contents_.NamesOf(part); }
    pugi::xml_node Root(const std::string& part) { return package_.Xml(part).document_element(); }

    // A child that says a value: its w:val, renamed for the 2003 format where it differs.
    void WriteValueChild(pugi::xml_node child, const std::string& part, pugi::xml_node target)
    {
        // A child the table lacks is left out. The table also renames: nsid with val 1A2B becomes
        // w:lsid.
        const auto name = kValueChildren.find(Names(part).LocalName(child));
        if (name == kValueChildren.end())
            return;
        pugi::xml_node element = target.append_child(("w:" + std::string(name->second)).c_str());
        // An element without w:val stays without one, so a bare switch such as w:hidden keeps its
        // meaning of on.
        if (const std::optional<std::string> value = Names(part).Value(child, "val"))
            element.append_attribute("w:val") = AttributeValue(name->second, "val", *value).c_str();
    }

    // w:fonts is written even when the document has neither a styles nor a font part. The default
    // fonts come first, then the font table.
    void WriteFonts(pugi::xml_node root)
    {
        pugi::xml_node fonts = root.append_child("w:fonts");
        if (!stylesPart_.empty()) {
            const xml::WordXml& names = Names(stylesPart_);
            const pugi::xml_node defaults = model::DefaultsOf(names, Root(stylesPart_), "rPr");
            if (const pugi::xml_node rFonts = names.Child(defaults, "rFonts")) {
                // WriteProperty appends the fonts under their ordinary property name and the next
                // line renames them. Nothing else is in w:fonts yet, so last_child can only be
                // what was just appended; if nothing was, set_name on pugixml's null node does
                // nothing.
                contents_.WriteProperty(rFonts, stylesPart_, fonts);
                fonts.last_child().set_name("w:defaultFonts");
            }
        }
        if (fontsPart_.empty())
            return;
        const xml::WordXml& names = Names(fontsPart_);
        for (pugi::xml_node font : Root(fontsPart_).children()) {
            if (!names.Is(font, "font"))
                continue;
            pugi::xml_node element = fonts.append_child("w:font");
            element.append_attribute("w:name") = names.Value(font, "name").value_or("").c_str();
            for (pugi::xml_node child : font.children())
                WriteValueChild(child, fontsPart_, element);
        }
    }

    // Links lists to definitions by number: a num with numId 3 and abstractNumId 1 becomes a
    // w:list with w:ilfo 3 whose w:ilst is 1, which points to the w:listDef with w:listDefId 1.
    // Both numbers are copied unchanged, so references from paragraphs and styles can still match.
    void WriteLists(pugi::xml_node root)
    {
        if (numberingPart_.empty())
            return;
        const xml::WordXml& names = Names(numberingPart_);
        pugi::xml_node lists = root.append_child("w:lists");
        // Two passes over the same children put every definition ahead of the lists, whatever
        // their order in the part.
        for (pugi::xml_node abstract : Root(numberingPart_).children())
            if (names.Is(abstract, "abstractNum"))
                WriteListDefinition(abstract, lists);
        for (pugi::xml_node num : Root(numberingPart_).children()) {
            if (!names.Is(num, "num"))
                continue;
            pugi::xml_node list = lists.append_child("w:list");
            list.append_attribute("w:ilfo") = names.Value(num, "numId").value_or("0").c_str();
            list.append_child("w:ilst").append_attribute("w:val") =
                names.ChildVal(num, "abstractNumId").value_or("0").c_str();
            for (pugi::xml_node override : num.children()) {
                if (!names.Is(override, "lvlOverride"))
                    continue;
                pugi::xml_node element = list.append_child("w:lvlOverride");
                element.append_attribute("w:ilvl") = names.Value(override, "ilvl").value_or("0").c_str();
                // An override can replace a whole level or only its start number. The first goes
                // through WriteLevel like a level of a definition; startOverride is found in the
                // value table.
                for (pugi::xml_node child : override.children())
                    names.Is(child, "lvl") ? WriteLevel(child, element) : WriteValueChild(child, numberingPart_, element);
            }
        }
    }

    // Children are written in source order, so the result keeps the sequence of the numbering
    // part, with w:plt in the place of multiLevelType.
    void WriteListDefinition(pugi::xml_node abstract, pugi::xml_node lists)
    {
        const xml::WordXml& names = Names(numberingPart_);
        pugi::xml_node definition = lists.append_child("w:listDef");
        definition.append_attribute("w:listDefId") = names.Value(abstract, "abstractNumId").value_or("0").c_str();
        for (pugi::xml_node child : abstract.children()) {
            if (names.Is(child, "lvl")) {
                WriteLevel(child, definition);
            } else if (names.Is(child, "multiLevelType")) {
                const auto kind = kListKinds.find(names.Value(child, "val").value_or(""));
                if (kind != kListKinds.end())
                    definition.append_child("w:plt").append_attribute("w:val") = kind->second.c_str();
            } else {
                WriteValueChild(child, numberingPart_, definition);
            }
        }
    }

    // Serves both definitions and overrides; target is the w:listDef or the w:lvlOverride that
    // receives the level.
    void WriteLevel(pugi::xml_node level, pugi::xml_node target)
    {
        const xml::WordXml& names = Names(numberingPart_);
        pugi::xml_node element = target.append_child("w:lvl");
        element.append_attribute("w:ilvl") = names.Value(level, "ilvl").value_or("0").c_str();
        for (pugi::xml_node child : level.children()) {
            // The number format needs its own branch because its value turns from a name into a
            // number and its element into w:nfc. A numFmt without a value counts as decimal.
            if (names.Is(child, "numFmt"))
                element.append_child("w:nfc").append_attribute("w:val") =
                    NumberFormatCode(names.Value(child, "val").value_or("decimal"));
            else if (kPropertyChildren.contains(names.LocalName(child)))
                contents_.WriteProperties(child, numberingPart_, element);
            else
                WriteValueChild(child, numberingPart_, element);
        }
    }

    void WriteStyles(pugi::xml_node root)
    {
        if (stylesPart_.empty())
            return;
        const xml::WordXml& names = Names(stylesPart_);
        pugi::xml_node styles = root.append_child("w:styles");
        for (pugi::xml_node style : Root(stylesPart_).children()) {
            if (!names.Is(style, "style"))
                continue;
            // The 2003 format has no document defaults: the styles that start a chain of
            // paragraph styles carry them.
            pugi::xml_document scratch;
            // A style based on another gets no copy of the defaults: they reach it through its
            // base, and repeating them would override what the base sets. The merged copy lives in
            // scratch, so scratch has to last until WriteStyle has returned.
            const bool startsChain = names.Value(style, "type") == "paragraph" && !names.Child(style, "basedOn");
            WriteStyle(startsChain ? WithDefaults(style, scratch) : style, styles);
        }
    }

    // Works on a copy so that the package's own style stays unchanged. What the style sets itself
    // wins: with a default sz of 24 and a style sz of 32 the copy keeps 32, while a default the
    // style lacks is added.
    pugi::xml_node WithDefaults(pugi::xml_node style, pugi::xml_document& scratch)
    {
        const xml::WordXml& names = Names(stylesPart_);
        pugi::xml_node merged = scratch.append_copy(style);
        for (auto [local, order] : {std::pair{"pPr", xml::kParagraphPropertyOrder}, {"rPr", xml::kRunPropertyOrder}}) {
            const pugi::xml_node defaults = model::DefaultsOf(names, Root(stylesPart_), local);
            // Leaves before EnsureOrderedChild, which would otherwise give the style an empty
            // property set.
            if (!defaults.first_child())
                continue;
            pugi::xml_node properties = names.EnsureOrderedChild(merged, local, xml::kStylePropertyOrder);
            for (pugi::xml_node property : defaults.children()) {
                const std::string_view property_local = names.LocalName(property);
                if (property_local.empty() || names.Child(properties, property_local))
                    continue;
                // The new element goes to its place in the property order rather than to the end.
                // It starts out bare, so attributes and children are copied one by one.
                pugi::xml_node added = names.EnsureOrderedChild(properties, property_local, order);
                for (pugi::xml_attribute attribute : property.attributes())
                    added.append_copy(attribute);
                for (pugi::xml_node child : property.children())
                    added.append_copy(child);
            }
        }
        return merged;
    }

    // The style may be the package's own node or the merged copy from WithDefaults. Both use the
    // names of the styles part, so one set of lookups reads either.
    void WriteStyle(pugi::xml_node style, pugi::xml_node styles)
    {
        const xml::WordXml& names = Names(stylesPart_);
        pugi::xml_node element = styles.append_child("w:style");
        element.append_attribute("w:type") = names.Value(style, "type").value_or("paragraph").c_str();
        if (IsOn(names.Value(style, "default")))
            element.append_attribute("w:default") = "on";
        element.append_attribute("w:styleId") = names.Value(style, "styleId").value_or("").c_str();
        for (pugi::xml_node child : style.children()) {
            if (kPropertyChildren.contains(names.LocalName(child))) {
                contents_.WriteProperties(child, stylesPart_, element);
            } else if (names.Is(child, "tblStylePr")) {
                // The part of a table style for one region, such as the first row. Only its
                // property sets are carried over; other children are skipped.
                pugi::xml_node part = element.append_child("w:tblStylePr");
                part.append_attribute("w:type") = names.Value(child, "type").value_or("wholeTable").c_str();
                for (pugi::xml_node properties : child.children())
                    if (kPropertyChildren.contains(names.LocalName(properties)))
                        contents_.WriteProperties(properties, stylesPart_, part);
            } else {
                WriteValueChild(child, stylesPart_, element);
            }
        }
    }

    // w:docPr is written even without a settings part; it is then empty.
    void WriteSettings(pugi::xml_node root)
    {
        pugi::xml_node settings = root.append_child("w:docPr");
        if (settingsPart_.empty())
            return;
        const xml::WordXml& names = Names(settingsPart_);
        const pugi::xml_node source = Root(settingsPart_);
        if (const std::optional<std::string> tabStop = names.ChildVal(source, "defaultTabStop"))
            settings.append_child("w:defaultTabStop").append_attribute("w:val") = tabStop->c_str();
        // The element alone switches the setting on, so a missing val reads as "on", while "0",
        // "false" or "off" leaves the element out.
        if (const pugi::xml_node evenAndOdd = names.Child(source, "evenAndOddHeaders");
            evenAndOdd && IsOn(names.Value(evenAndOdd, "val").value_or("on")))
            settings.append_child("w:evenAndOddHeaders");
        if (const auto control = kSpacingControls.find(names.ChildVal(source, "characterSpacingControl").value_or(""));
            control != kSpacingControls.end())
            settings.append_child("w:characterSpacingControl").append_attribute("w:val") = control->second.c_str();
    }

    // The body in its sections: each ends at a paragraph that holds section properties,
    // the last at the body's own.
    void WriteBody(pugi::xml_node root)
    {
        const xml::WordXml& names = Names(mainPart_);
        const pugi::xml_node body = names.Child(Root(mainPart_), "body");
        // The first section is opened before any content, so an empty body still has one.
        pugi::xml_node section = root.append_child("w:body").append_child("wx:sect");
        for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling()) {
            if (!xml::IsElement(child))
                continue;
            // Looks at the output already written, before the next element is added, so the
            // paragraph with section properties stays in the section it ends. For p1, p2 with
            // sectPr, p3 and the body's sectPr, this gives one section with p1 and p2 and one with
            // p3 and the sectPr. Waiting for a further element avoids an empty section at the end.
            // It relies on ContentWriter writing the properties as w:pPr/w:sectPr.
            if (section.first_child() && std::string_view(section.last_child().name()) == "w:p" &&
                section.last_child().child("w:pPr").child("w:sectPr"))
                section = section.parent().append_child("wx:sect");
            contents_.WriteElement(child, mainPart_, section);
        }
    }

    // Members are initialised in the order declared here, not in that of the constructor's list.
    // pictures_ needs package_, and contents_ needs package_, mainPart_ and pictures_, so
    // contents_ has to stay last.
    Package& package_;
    std::string mainPart_;
    std::string stylesPart_;
    std::string numberingPart_;
    std::string settingsPart_;
    std::string fontsPart_;
    PictureWriter pictures_;
    ContentWriter contents_;
};

}  // namespace

std::string Word2003XmlOf(model::Document& document)
{
    return DocumentWriter(document).Write();
}

void SaveWord2003Xml(model::Document& document, const QString& path)
{
    std::string text;
    try {
        text = Word2003XmlOf(document);
    } catch (const PackageError&) {
        // Callers of the save handle model::DocumentError only, so the package's error is replaced
        // by one with a sentence fit for the user.
        throw model::DocumentError("这个文档有损坏的部分，不能保存为 XML 文件。可以保存为 docx 或 PDF 文件。");
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit. The conditions
    // run from left to right, so a failed open or a short write never reaches commit, and the
    // temporary file is discarded when the exception leaves the function.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit())
        throw model::DocumentError(QStringLiteral("XML 文件写不到“%1”：这个文件夹不能写入或者磁盘已满，原有的文件没有改动。")
                                       .arg(path)
                                       .toStdString());
}

}  // namespace praxel::wordproc::xml2003
