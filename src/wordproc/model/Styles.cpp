/*
 * Finds styles in the styles part by name or id, and adds built-in ones from definition text when
 * the document has none of that name. Reads go through Root(), which fetches the part's root anew
 * and sets names_ to the prefix that root uses, so names_ fits the part only after Root() has run.
 * EnsureBuiltin is the writing path: number to name, lookup by name, definition text, free id,
 * placeholders filled, parse, copy into the part, prefix renamed. An empty partName_ means there
 * is no styles part; EnsurePart then creates it.
 */
#include "wordproc/model/Styles.h"

#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Prefixes.h"
#include "wordproc/xml/Text.h"

#include <algorithm>
#include <stdexcept>

namespace praxel::wordproc::model {

namespace {

struct HeadingLook {
    int size;    // half-points
    int before;  // twips
    int after;
    // In 240ths of a line, because the definition writes it with lineRule auto: 416 is about 1.73
    // lines.
    int line;
    bool bold;
};

// The usual look of Heading 1 to 9 in documents made by Chinese editions of the word processor.
constexpr HeadingLook kHeadingLooks[9] = {
    {44, 340, 330, 578, true}, {32, 260, 260, 416, true}, {32, 260, 260, 416, true},
    {28, 280, 290, 376, true}, {28, 280, 290, 376, true}, {24, 240, 64, 320, true},
    {24, 240, 64, 320, true},  {24, 240, 64, 320, false}, {21, 240, 64, 320, false},
};

std::string Str(int value)
{
    return std::to_string(value);
}

// The definition (children of w:style) of a built-in style; %N% stands for Normal's id.
struct BuiltinDefinition {
    std::string id;
    std::string body;
};

// Heading and TOC numbers count down, so -4 is kHeading1 - 2 and gives level 2, the id Heading3
// and the third look. %BASED% and %N% stay in the text for EnsureBuiltin to fill in, and the id is
// only a wish that NewId may change.
BuiltinDefinition Definition(int number, const std::string& name)
{
    using namespace builtin_style;
    if (number <= kHeading1 && number >= kHeading1 - 8) {
        const int level = kHeading1 - number;  // 0 .. 8
        const HeadingLook& look = kHeadingLooks[level];
        return {"Heading" + Str(level + 1),
                "<w:name w:val=\"" + name + "\"/>%BASED%<w:next w:val=\"%N%\"/><w:uiPriority w:val=\"9\"/>"
                "<w:qFormat/><w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before=\"" + Str(look.before) +
                    "\" w:after=\"" + Str(look.after) + "\" w:line=\"" + Str(look.line) +
                    "\" w:lineRule=\"auto\"/><w:outlineLvl w:val=\"" + Str(level) + "\"/></w:pPr><w:rPr>" +
                    (look.bold ? "<w:b/><w:bCs/>" : "") + "<w:sz w:val=\"" + Str(look.size) + "\"/><w:szCs w:val=\"" +
                    Str(look.size) + "\"/></w:rPr>"};
    }
    if (number <= kToc1 && number >= kToc1 - 8) {
        const int level = kToc1 - number;
        // Each level indents two characters more: leftChars counts hundredths of a character, left
        // gives twips. TOC 3 has level 2 and gets 400 and 840; TOC 1 gets no w:pPr at all.
        const std::string indent = level == 0 ? std::string()
                                              : "<w:pPr><w:ind w:leftChars=\"" + Str(level * 200) + "\" w:left=\"" +
                                                    Str(level * 420) + "\"/></w:pPr>";
        return {"TOC" + Str(level + 1), "<w:name w:val=\"" + name +
                                            "\"/>%BASED%<w:next w:val=\"%N%\"/><w:autoRedefine/><w:uiPriority "
                                            "w:val=\"39\"/><w:unhideWhenUsed/>" + indent};
    }
    // The centre stop lies at half the right one. Header and footer put this text after any border
    // and before w:jc, which is the order the schema sets for the children of w:pPr.
    const std::string tabs = "<w:tabs><w:tab w:val=\"center\" w:pos=\"4153\"/><w:tab w:val=\"right\" w:pos=\"8306\"/></w:tabs>"
                             "<w:snapToGrid w:val=\"0\"/>";
    const std::string small = "<w:rPr><w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/></w:rPr>";
    switch (number) {
    case kHeader:
        return {"Header", "<w:name w:val=\"header\"/>%BASED%<w:uiPriority w:val=\"99\"/><w:unhideWhenUsed/><w:pPr>"
                          "<w:pBdr><w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"1\" w:color=\"auto\"/></w:pBdr>" +
                              tabs + "<w:jc w:val=\"center\"/></w:pPr>" + small};
    case kFooter:
        return {"Footer", "<w:name w:val=\"footer\"/>%BASED%<w:uiPriority w:val=\"99\"/><w:unhideWhenUsed/><w:pPr>" +
                              tabs + "<w:jc w:val=\"left\"/></w:pPr>" + small};
    case kTitle:
        return {"Title", "<w:name w:val=\"Title\"/>%BASED%<w:next w:val=\"%N%\"/><w:uiPriority w:val=\"10\"/>"
                         "<w:qFormat/><w:pPr><w:spacing w:before=\"240\" w:after=\"60\"/><w:jc w:val=\"center\"/>"
                         "</w:pPr><w:rPr><w:b/><w:bCs/><w:sz w:val=\"32\"/><w:szCs w:val=\"32\"/></w:rPr>"};
    case kBodyText:
        return {"BodyText", "<w:name w:val=\"Body Text\"/>%BASED%<w:uiPriority w:val=\"99\"/><w:unhideWhenUsed/>"
                            "<w:pPr><w:spacing w:after=\"120\"/></w:pPr>"};
    case kPlainText:
        return {"PlainText", "<w:name w:val=\"Plain Text\"/>%BASED%<w:uiPriority w:val=\"99\"/><w:unhideWhenUsed/>"
                             "<w:rPr><w:rFonts w:ascii=\"宋体\" w:hAnsi=\"Courier New\" w:cs=\"Courier New\"/>"
                             "<w:szCs w:val=\"21\"/></w:rPr>"};
    default:
        // EnsureBuiltin turns away numbers without a name first, so it gets here only for a number
        // that BuiltinName knows and this function does not. A new built-in style needs an entry
        // in both.
        throw std::invalid_argument("Unknown built-in style " + Str(number) + ".");
    }
}

// The search resumes after the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty, as an empty string is found at every position and the loop would
// not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

Styles::Styles(Package& package, std::string mainPart) : package_(package), mainPart_(std::move(mainPart))
{
    Relationships relationships(package_, mainPart_);
    // A relationship whose part is not in the package counts as no styles part.
    if (const auto part = relationships.TargetPartOfType(reltype::kStyles); part && package_.Has(*part))
        partName_ = *part;
}

// Uses the same ranges as Definition: -22 is kToc1 - 2 and gives "toc 3". IdOfName compares these
// names with w:name, so apart from case they must be spelled as documents store them.
QString Styles::BuiltinName(int number)
{
    using namespace builtin_style;
    if (number <= kHeading1 && number >= kHeading1 - 8)
        return QStringLiteral("heading %1").arg(kHeading1 - number + 1);
    if (number <= kToc1 && number >= kToc1 - 8)
        return QStringLiteral("toc %1").arg(kToc1 - number + 1);
    switch (number) {
    case kHeader:
        return QStringLiteral("header");
    case kFooter:
        return QStringLiteral("footer");
    case kTitle:
        return QStringLiteral("Title");
    case kBodyText:
        return QStringLiteral("Body Text");
    case kPlainText:
        return QStringLiteral("Plain Text");
    default:
        return QString();
    }
}

std::string Styles::EnsurePart()
{
    if (partName_.empty()) {
        partName_ = Relationships::ResolveTarget(mainPart_, "styles.xml");
        Relationships(package_, mainPart_)
            .AddPart(reltype::kStyles, partName_, xml::EmptyWordPart("styles"), contenttype::kStyles);
    }
    return partName_;
}

pugi::xml_node Styles::Root() const
{
    // Callers may loop over the children of a null node, which has none, so lookups without a part
    // need no check of their own.
    if (partName_.empty())
        return {};
    pugi::xml_node root = package_.Xml(partName_).document_element();
    names_ = xml::WordXml(root);
    return root;
}

pugi::xml_node Styles::Style(const std::string& id) const
{
    // Root() is evaluated before the first use of names_ in the loop, so the prefix is already the
    // part's own.
    for (pugi::xml_node style : Root().children())
        if (names_.Is(style, "style") && names_.Value(style, "styleId") == id)
            return style;
    return {};
}

bool Styles::HasId(const std::string& id)
{
    return static_cast<bool>(Style(id));
}

std::optional<std::string> Styles::IdOfName(const QString& name) const
{
    for (pugi::xml_node style : Root().children()) {
        if (!names_.Is(style, "style"))
            continue;
        // A style without a w:name compares as an empty name and so matches no built-in one.
        const QString styleName = QString::fromStdString(names_.ChildVal(style, "name").value_or(""));
        if (styleName.compare(name, Qt::CaseInsensitive) == 0)
            return names_.Value(style, "styleId").value_or("");
    }
    return std::nullopt;
}

std::optional<std::string> Styles::DefaultParagraphStyle() const
{
    pugi::xml_node root = Root();
    return DefaultParagraphStyleOf(names_, root);
}

// With Heading1 taken it tries Heading1-1, then Heading1-2, until an id is free.
std::string Styles::NewId(const std::string& wanted)
{
    std::string id = wanted;
    for (int number = 1; HasId(id); ++number)
        id = wanted + "-" + Str(number);
    return id;
}

std::string Styles::EnsureBuiltin(int number)
{
    const QString name = BuiltinName(number);
    if (name.isEmpty())
        throw std::invalid_argument("Unknown built-in style " + Str(number) + ".");
    // The id found may look nothing like the one in Definition; callers must use the id returned
    // here.
    if (const auto id = IdOfName(name))
        return *id;

    BuiltinDefinition definition = Definition(number, name.toStdString());
    const std::string id = NewId(definition.id);
    const std::optional<std::string> normal = DefaultParagraphStyle();
    // %BASED% goes first because its replacement brings in another %N%, which the next step fills
    // with the default paragraph style's id.
    ReplaceAll(definition.body, "%BASED%", normal ? "<w:basedOn w:val=\"%N%\"/>" : "");
    if (normal) {
        ReplaceAll(definition.body, "%N%", *normal);
    } else {
        // Without a default paragraph style there is no id to point to, so the whole w:next
        // element goes, just as w:basedOn did above.
        ReplaceAll(definition.body, "<w:next w:val=\"%N%\"/>", "");
    }
    // Parse the definition with the "w" prefix, then rename into the part's own prefix.
    pugi::xml_document fragment;
    const std::string text = std::string("<w:style xmlns:w=\"") + xml::kWordNs + "\" w:type=\"paragraph\" w:styleId=\"" +
                             id + "\">" + definition.body + "</w:style>";
    if (!fragment.load_buffer(text.data(), text.size()))
        throw std::logic_error("A built-in style definition is not well-formed.");
    // The part must exist before Root() is asked for it. That call to Root() also sets names_,
    // from which the prefix below is read.
    EnsurePart();
    pugi::xml_node style = Root().append_copy(fragment.document_element());
    style.remove_attribute("xmlns:w");
    const std::string prefix = names_.Name("");  // "w:", or "" for a default namespace
    // RenamePrefixes takes the prefix without its colon: "ns0:" becomes "ns0". An empty prefix
    // stays empty, and the inner test keeps its size from wrapping below zero.
    if (prefix != "w:")
        xml::RenamePrefixes(style, {{"w", prefix.substr(0, prefix.size() - (prefix.empty() ? 0 : 1))}});
    return id;
}

std::optional<int> Styles::OutlineLevel(const std::string& id)
{
    for (pugi::xml_node style : StyleChain(*this, id))
        if (const auto level = names_.ChildVal(names_.Child(style, "pPr"), "outlineLvl")) {
            // The first style in the chain that states a level decides. A value of 9, body text,
            // therefore ends the search with no level even when a style further down the chain is
            // a heading.
            const int value = xml::Number(*level);
            return value >= 0 && value <= 8 ? std::optional<int>(value) : std::nullopt;
        }
    return std::nullopt;
}

pugi::xml_node Styles::Defaults(std::string_view local) const
{
    pugi::xml_node root = Root();
    return DefaultsOf(names_, root, local);
}

const xml::WordXml& Styles::Names() const
{
    // Called for its effect on names_. The reference returned is to that member, so a later read
    // of the part updates what the caller holds.
    Root();
    return names_;
}

std::optional<std::string> Styles::NextStyle(const std::string& id)
{
    pugi::xml_node style = Style(id);
    if (!style)
        return std::nullopt;
    return names_.ChildVal(style, "next");
}

}  // namespace praxel::wordproc::model
