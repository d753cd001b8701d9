/*
 * Builds a complete word processing package in memory from a StyleDescription, writing the XML of
 * its parts as strings. MakeStyleDocument is the way in: a StylesWriter makes the styles, the
 * heading list and the section properties from the description it refers to, while free functions
 * make the body, the font table and the fixed parts. The parts hold together by names that have to
 * agree: style ids, the list's number, part names and relationship targets. Measures are turned
 * into the units of WordprocessingML on the way, mostly twips, a twentieth of a point. An unknown
 * kind of body line throws a DescriptionError, and then no package is returned.
 */
#include "tools/praxel-make-styles/StyleDocument.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <string>

namespace praxel::styles {

namespace {

constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Each part starts with this, as an XML declaration may stand only at the very beginning.
constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// 21 cm and 29.7 cm by the arithmetic of Twips: 21 * 1440 / 2.54 = 11905.5, rounded to 11906.
constexpr int kA4Width = 11906;   // twips
constexpr int kA4Height = 16838;
// Written into the heading styles and into the numbering part; the two must name the same list or
// the headings lose their numbers.
constexpr int kHeadingList = 1;   // w:numId of the heading list
// Ties the tables of the body to the style that TableStyles defines.
constexpr const char* kBidTableId = "BidTable";

std::string Str(long value)
{
    return std::to_string(value);
}

// An inch is 2.54 cm or 1440 twips, so a margin of 3.17 cm gives 1797.
long Twips(double centimetres)
{
    return std::lround(centimetres * 1440 / 2.54);
}

// Serves spacing before and after and exact line heights: 10.5 points give 210.
long TwentiethsOf(double points)
{
    return std::lround(points * 20);
}

// Escapes text for element content and for attributes in double quotes. Going byte by byte does
// not harm Chinese text, because in UTF-8 the bytes of a multi-byte character are never ASCII.
std::string Text(const QString& text)
{
    std::string out;
    for (const char c : text.toStdString()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Most properties are an element with a single w:val. The value is not escaped here, so text from
// a description has to go through Text first.
std::string Val(const char* element, const std::string& value)
{
    return std::string("<w:") + element + " w:val=\"" + value + "\"/>";
}

// What a paragraph style adds to its look: list number, tab stops, outline level.
struct StyleExtras {
    std::string numbering;  // w:numPr
    std::string tabs;       // w:tabs
    int outlineLevel = -1;  // 0 for level 1; none below 0
    bool offGrid = false;   // header and footer do not snap to the document grid
    bool widowControlOff = false;  // as Chinese text is set: lines are not held together
};

// Only refers to the description, which must outlive it. The small functions each give one
// fragment, or an empty string when there is nothing to say, so that a style states only what
// differs from the one it is based on.
class StylesWriter {
public:
    explicit StylesWriter(const StyleDescription& description) : d_(description) {}

    // 10.5 points when Normal gives no size. The document defaults and the character widths both
    // use this, so they agree.
    double NormalSize() const { return d_.normal.size.value_or(10.5); }
    // A look without a size inherits Normal's, so its indents must be measured with that size too.
    double SizeOf(const ParagraphLook& look) const { return look.size.value_or(NormalSize()); }

    // Paper width less both side margins, in twips. With the default margins that is 11906 - 1797
    // - 1797 = 8312. Tab stops and the tables of the body are laid out from it.
    long TextWidth() const { return kA4Width - Twips(d_.page.left) - Twips(d_.page.right); }

    // The Latin name goes to the three non-East-Asian slots, the other to eastAsia. A name that is
    // not given leaves its attributes out, so that font is still inherited.
    static std::string Fonts(const ParagraphLook& look)
    {
        if (look.font.isEmpty() && look.latin.isEmpty())
            return {};
        std::string fonts = "<w:rFonts";
        if (!look.latin.isEmpty())
            fonts += " w:ascii=\"" + Text(look.latin) + "\" w:hAnsi=\"" + Text(look.latin) + "\" w:cs=\"" +
                     Text(look.latin) + "\"";
        if (!look.font.isEmpty())
            fonts += " w:eastAsia=\"" + Text(look.font) + "\"";
        return fonts + "/>";
    }

    static std::string RunProperties(const ParagraphLook& look)
    {
        std::string props = Fonts(look);
        // An explicit false has to be written out with w:val="0", as leaving the element out would
        // let the base style's bold through. The same goes for italic below.
        if (look.bold)
            props += *look.bold ? "<w:b/><w:bCs/>" : "<w:b w:val=\"0\"/><w:bCs w:val=\"0\"/>";
        if (look.italic)
            props += *look.italic ? "<w:i/><w:iCs/>" : "<w:i w:val=\"0\"/><w:iCs w:val=\"0\"/>";
        if (!look.color.isEmpty())
            props += Val("color", Text(look.color));
        if (look.size) {
            // w:sz counts half points, so 10.5 points become 21.
            const std::string halfPoints = Str(std::lround(*look.size * 2));
            props += Val("sz", halfPoints) + Val("szCs", halfPoints);
        }
        return props.empty() ? props : "<w:rPr>" + props + "</w:rPr>";
    }

    // The line's width is in eighths of a point: the default 0.75 gives 6.
    static std::string Rule(const char* side, const ParagraphLook& look, const QString& kind)
    {
        return std::string("<w:") + side + " w:val=\"" + Text(kind) + "\" w:sz=\"" +
               Str(std::lround(look.ruleWidth * 8)) + "\" w:space=\"1\" w:color=\"auto\"/>";
    }

    static std::string Spacing(const ParagraphLook& look)
    {
        std::string spacing;
        if (look.before)
            spacing += " w:before=\"" + Str(TwentiethsOf(*look.before)) + "\"";
        if (look.after)
            spacing += " w:after=\"" + Str(TwentiethsOf(*look.after)) + "\"";
        // With "pt" the height is exact, in twips: "28pt" gives 560. Otherwise it is a multiple in
        // which 240 stands for one line: "1.5" gives 360 with the rule auto.
        if (look.line.endsWith("pt"))
            spacing += " w:line=\"" + Str(TwentiethsOf(look.line.chopped(2).toDouble())) + "\" w:lineRule=\"exact\"";
        else if (!look.line.isEmpty())
            spacing += " w:line=\"" + Str(std::lround(look.line.toDouble() * 240)) + "\" w:lineRule=\"auto\"";
        return spacing.empty() ? spacing : "<w:spacing" + spacing + "/>";
    }

    // Indents in characters of the style's own size, given both ways: in characters for
    // word processors that keep them, in twips for the others.
    std::string Indent(const ParagraphLook& look, bool always) const
    {
        // With always set, zeros are spelled out so that no other indent can take effect; without
        // it, silence leaves the indent to the base style.
        if (!look.indent && !look.firstLine)
            return always ? "<w:ind w:left=\"0\" w:firstLine=\"0\"/>" : std::string();
        // A full-width character is as wide as its type size. At 10.5 points that is 210 twips, so
        // a first line of 2 characters gives firstLineChars 200 (hundredths of a character) and
        // firstLine 420.
        const double charWidth = SizeOf(look) * 20;
        std::string ind = "<w:ind";
        if (look.indent)
            ind += " w:leftChars=\"" + Str(std::lround(*look.indent * 100)) + "\" w:left=\"" +
                   Str(std::lround(*look.indent * charWidth)) + "\"";
        else if (always)
            ind += " w:left=\"0\"";
        if (look.firstLine)
            ind += " w:firstLineChars=\"" + Str(std::lround(*look.firstLine * 100)) + "\" w:firstLine=\"" +
                   Str(std::lround(*look.firstLine * charWidth)) + "\"";
        else if (always)
            ind += " w:firstLine=\"0\"";
        return ind + "/>";
    }

    std::string ParagraphProperties(const ParagraphLook& look, const StyleExtras& extras) const
    {
        // The schema prescribes the order of elements in w:pPr, from keepNext to outlineLvl. A new
        // property has to be put in at its place in that order, not at the end.
        std::string props;
        if (look.keepNext)
            props += "<w:keepNext/><w:keepLines/>";
        if (look.pageBreakBefore)
            props += "<w:pageBreakBefore/>";
        if (extras.widowControlOff)
            props += "<w:widowControl w:val=\"0\"/>";
        props += extras.numbering;
        // The border element is opened only when there is a rule, and the top one comes before the
        // bottom one.
        if (!look.ruleAbove.isEmpty() || !look.ruleBelow.isEmpty()) {
            props += "<w:pBdr>";
            if (!look.ruleAbove.isEmpty())
                props += Rule("top", look, look.ruleAbove);
            if (!look.ruleBelow.isEmpty())
                props += Rule("bottom", look, look.ruleBelow);
            props += "</w:pBdr>";
        }
        props += extras.tabs;
        if (extras.offGrid)
            props += "<w:snapToGrid w:val=\"0\"/>";
        props += Spacing(look) + Indent(look, false);
        if (!look.align.isEmpty())
            props += Val("jc", Text(look.align));
        if (extras.outlineLevel >= 0)
            props += Val("outlineLvl", Str(extras.outlineLevel));
        return props.empty() ? props : "<w:pPr>" + props + "</w:pPr>";
    }

    // header holds the elements that stand between the name and the properties, such as basedOn,
    // next and uiPriority, already in schema order. name is what word processors know a built-in
    // style by, while id is what paragraphs and other styles refer to.
    std::string ParagraphStyle(const std::string& id, const std::string& name, const std::string& header,
                               const ParagraphLook& look, const StyleExtras& extras = {}) const
    {
        return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\">" + Val("name", name) + header +
               ParagraphProperties(look, extras) + RunProperties(look) + "</w:style>";
    }

    std::string Headings() const
    {
        std::string styles;
        // Levels count from 0 in ilvl and outlineLvl but from 1 in style names: level 0 is
        // "Heading1". The style names its list level here, and HeadingLevel names the style back,
        // so both loops must cover the same nine levels.
        for (int level = 0; level < 9; ++level) {
            StyleExtras extras;
            extras.numbering = "<w:numPr>" + Val("ilvl", Str(level)) + Val("numId", Str(kHeadingList)) + "</w:numPr>";
            extras.outlineLevel = level;
            styles += ParagraphStyle("Heading" + Str(level + 1), "heading " + Str(level + 1),
                                     Val("basedOn", "Normal") + Val("next", "BodyText") + Val("uiPriority", "9") +
                                         "<w:qFormat/>",
                                     d_.headings[level], extras);
        }
        return styles;
    }

    std::string Contents() const
    {
        std::string styles;
        for (int level = 0; level < 9; ++level) {
            StyleExtras extras;
            // One right-aligned tab at the full text width, 8312 with the default margins, puts
            // the page numbers at the right margin with the leader filling the gap. It follows the
            // page margins by itself.
            extras.tabs = "<w:tabs><w:tab w:val=\"right\" w:leader=\"" + Text(d_.contentsLeader) + "\" w:pos=\"" +
                          Str(TextWidth()) + "\"/></w:tabs>";
            styles += ParagraphStyle("TOC" + Str(level + 1), "toc " + Str(level + 1),
                                     Val("basedOn", "Normal") + Val("next", "Normal") + Val("uiPriority", "39") +
                                         "<w:unhideWhenUsed/>",
                                     d_.contents[level], extras);
        }
        return styles;
    }

    std::string HeaderOrFooter(const std::string& id, const std::string& name, const ParagraphLook& look) const
    {
        StyleExtras extras;
        // Centre and right tabs at half and at the full text width, 4156 and 8312 with the default
        // margins, so that text after one tab is centred and after two stands at the right margin.
        extras.tabs = "<w:tabs><w:tab w:val=\"center\" w:pos=\"" + Str(TextWidth() / 2) +
                      "\"/><w:tab w:val=\"right\" w:pos=\"" + Str(TextWidth()) + "\"/></w:tabs>";
        extras.offGrid = true;
        return ParagraphStyle(id, name, Val("basedOn", "Normal") + Val("uiPriority", "99") + "<w:unhideWhenUsed/>",
                              look, extras);
    }

    // A table style: borders all round and between the cells, cell margins, the first
    // row shaded. compact: its paragraphs without spacing or first-line indent.
    static std::string TableStyle(const std::string& id, const std::string& name, const TableLook& t, bool compact)
    {
        // The part of a border element after its side's name, shared by the six sides below. The
        // width is in eighths of a point: 0.5 gives 4.
        const std::string edge = "w:val=\"" + Text(t.border) + "\" w:sz=\"" + Str(std::lround(t.borderWidth * 8)) +
                                 "\" w:space=\"0\" w:color=\"" + Text(t.color.isEmpty() ? "auto" : t.color) + "\"/>";
        std::string borders;
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
            borders += std::string("<w:") + side + " " + edge;
        // The default 0.19 cm gives 108 twips, the same as the side margins of TableNormal in
        // Part.
        const std::string margin = Str(Twips(t.cellMargin));
        std::string style = "<w:style w:type=\"table\" w:styleId=\"" + id + "\">" + Val("name", name) +
                            Val("basedOn", "TableNormal") + Val("uiPriority", "59") +
                            (compact ? "<w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" "
                                       "w:lineRule=\"auto\"/><w:ind w:firstLine=\"0\"/></w:pPr>"
                                     : "") +
                            "<w:tblPr><w:tblBorders>" + borders + "</w:tblBorders><w:tblCellMar>"
                            "<w:left w:w=\"" + margin + "\" w:type=\"dxa\"/><w:right w:w=\"" + margin +
                            "\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>";
        // Formatting for the first row only. A table shows it when its own w:tblLook asks for the
        // first row.
        if (!t.headerShade.isEmpty())
            style += "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/><w:bCs/></w:rPr><w:tcPr><w:shd w:val=\"clear\" "
                     "w:color=\"auto\" w:fill=\"" + Text(t.headerShade) + "\"/></w:tcPr></w:tblStylePr>";
        return style + "</w:style>";
    }

    // Table Grid as documents know it, so that the tables an inserted document brings in
    // that style keep their look (the bid's definition of a style wins over theirs), and
    // the bid's own table style beside it.
    std::string TableStyles() const
    {
        // Table Grid is made from a default TableLook and not from the description, so [Table]
        // settings change only the second style.
        return TableStyle("TableGrid", "Table Grid", TableLook{}, false) +
               TableStyle(kBidTableId, "投标表格", d_.table, true);
    }

    std::string Part() const
    {
        // The defaults come first, then Normal and the other default styles, then those based on
        // them. The Normal look is used twice: its fonts and size also go into the document
        // defaults, so text that does not build on Normal starts from the same type.
        const ParagraphLook& n = d_.normal;
        std::string xml = std::string(kXmlHead) + "<w:styles xmlns:w=\"" + kWordNs + "\">";
        xml += "<w:docDefaults><w:rPrDefault><w:rPr>" + Fonts(n) + "<w:kern w:val=\"2\"/>" +
               Val("sz", Str(std::lround(NormalSize() * 2))) + Val("szCs", Str(std::lround(NormalSize() * 2))) +
               "<w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\" w:bidi=\"ar-SA\"/></w:rPr></w:rPrDefault>"
               "<w:pPrDefault/></w:docDefaults>";
        // Works on a copy, since the description is const and its other users should still see
        // that no alignment was given. Normal is justified on both sides unless the description
        // says otherwise.
        ParagraphLook normal = n;
        if (normal.align.isEmpty())
            normal.align = QStringLiteral("both");
        StyleExtras normalExtras;
        normalExtras.widowControlOff = true;
        xml += "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">" + Val("name", "Normal") +
               "<w:qFormat/>" + ParagraphProperties(normal, normalExtras) + RunProperties(n) + "</w:style>";
        // The default character, table and numbering styles. TableNormal has to be here because
        // TableStyle bases its styles on it.
        xml += "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">" +
               Val("name", "Default Paragraph Font") + Val("uiPriority", "1") + "<w:semiHidden/><w:unhideWhenUsed/>"
               "</w:style>"
               "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\">" + Val("name", "Normal Table") +
               Val("uiPriority", "99") + "<w:semiHidden/><w:unhideWhenUsed/><w:tblPr><w:tblInd w:w=\"0\" "
               "w:type=\"dxa\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
               "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
               "</w:style>"
               "<w:style w:type=\"numbering\" w:default=\"1\" w:styleId=\"NoList\">" + Val("name", "No List") +
               Val("uiPriority", "99") + "<w:semiHidden/><w:unhideWhenUsed/></w:style>";
        xml += Headings();
        xml += Contents();
        xml += ParagraphStyle("Title", "Title",
                              Val("basedOn", "Normal") + Val("next", "Normal") + Val("uiPriority", "10") + "<w:qFormat/>",
                              d_.title);
        xml += ParagraphStyle("BodyText", "Body Text",
                              Val("basedOn", "Normal") + Val("uiPriority", "99") + "<w:qFormat/>", d_.bodyText);
        xml += ParagraphStyle("PlainText", "Plain Text",
                              Val("basedOn", "Normal") + Val("uiPriority", "99") + "<w:unhideWhenUsed/>", d_.plainText);
        xml += HeaderOrFooter("Header", "header", d_.header);
        xml += HeaderOrFooter("Footer", "footer", d_.footer);
        xml += TableStyles();
        return xml + "</w:styles>";
    }

    // One level of the heading list. Its pStyle points back to the heading style whose numPr
    // points here. In the number's text "%1" to "%9" stand for the numbers of the levels, counted
    // from 1, so "第%1章" shows the first level's number.
    std::string HeadingLevel(int level) const
    {
        const HeadingNumber& number = d_.numbers[level];
        std::string lvl = "<w:lvl w:ilvl=\"" + Str(level) + "\">" + Val("start", "1") +
                          Val("numFmt", Text(number.format)) + Val("pStyle", "Heading" + Str(level + 1));
        if (number.legal)
            lvl += "<w:isLgl/>";
        // The number takes the heading's indents, which it would otherwise replace.
        return lvl + Val("suff", Text(number.suffix)) + Val("lvlText", Text(number.text)) + Val("lvlJc", "left") +
               "<w:pPr>" + Indent(d_.headings[level], true) + "</w:pPr></w:lvl>";
    }

    std::string NumberingPart() const
    {
        // The list's identifier is taken from the description's name, so descriptions with
        // different names normally get different ones. It is cut to 32 bits and padded to eight
        // hexadecimal digits: 0x1a2b is written 00001A2B.
        const uint nsid = qHash(d_.name) & 0xFFFFFFFFu;
        std::string xml = std::string(kXmlHead) + "<w:numbering xmlns:w=\"" + kWordNs + "\">" +
                          "<w:abstractNum w:abstractNumId=\"0\">" +
                          Val("nsid", QString::number(nsid, 16).rightJustified(8, '0').toUpper().toStdString()) +
                          Val("multiLevelType", "multilevel");
        // The nine levels belong to the abstract definition. The schema wants that before the
        // w:num which makes it usable under kHeadingList.
        for (int level = 0; level < 9; ++level)
            xml += HeadingLevel(level);
        return xml + "</w:abstractNum><w:num w:numId=\"" + Str(kHeadingList) + "\">" + Val("abstractNumId", "0") +
               "</w:num></w:numbering>";
    }

    std::string SectionProperties() const
    {
        // The paper is fixed to A4 upright; only the margins, the header and footer distances and
        // the page number format come from the description. The default 2.54 cm gives 1440 twips.
        // In the body this element must come last.
        const PageSetup& p = d_.page;
        return "<w:sectPr><w:pgSz w:w=\"" + Str(kA4Width) + "\" w:h=\"" + Str(kA4Height) + "\"/><w:pgMar w:top=\"" +
               Str(Twips(p.top)) + "\" w:right=\"" + Str(Twips(p.right)) + "\" w:bottom=\"" + Str(Twips(p.bottom)) +
               "\" w:left=\"" + Str(Twips(p.left)) + "\" w:header=\"" + Str(Twips(p.header)) + "\" w:footer=\"" +
               Str(Twips(p.footer)) + "\" w:gutter=\"0\"/>" + "<w:pgNumType w:fmt=\"" + Text(p.pageNumberFormat) +
               "\"/><w:cols w:space=\"425\"/><w:docGrid w:linePitch=\"312\"/></w:sectPr>";
    }

private:
    // Only a reference: a writer must not be kept longer than the description it was made from.
    const StyleDescription& d_;
};

// Normal is the default paragraph style, so it needs no pStyle. Empty text gives a paragraph
// without a run. xml:space keeps spaces at either end, which a reader could otherwise drop.
std::string Paragraph(const std::string& styleId, const QString& text)
{
    std::string p = "<w:p>";
    if (styleId != "Normal")
        p += "<w:pPr>" + Val("pStyle", styleId) + "</w:pPr>";
    if (!text.isEmpty())
        p += "<w:r><w:t xml:space=\"preserve\">" + Text(text) + "</w:t></w:r>";
    return p + "</w:p>";
}

// The style id a body line's kind names.
std::string StyleOfKind(const QString& kind)
{
    // The ids have to be among those Part writes, or the paragraph would name a style that does
    // not exist. "Blank" and "Row" do not get this far, as Body deals with them first; other
    // words, "Heading10" included, throw.
    static const QSet<QString> plain = {"Normal", "BodyText", "PlainText", "Title", "Header", "Footer"};
    if (plain.contains(kind))
        return kind.toStdString();
    static const QRegularExpression heading(QStringLiteral("^Heading[1-9]$"));
    if (heading.match(kind).hasMatch())
        return kind.toStdString();
    throw DescriptionError("[Body]: no paragraph kind " + kind.toStdString());
}

// Consecutive rows form one table, centred, four fifths of the text wide; the first
// column takes a third of that when there are more.
std::string Table(const std::vector<QStringList>& rows, long textWidth)
{
    // The widest row sets the number of columns. Splitting even an empty text gives one cell, so
    // with at least one row there is at least one column.
    qsizetype columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, row.size());
    // With a text width of 8312 the table is 6649 wide. Two columns get 2216 and 4433; three get
    // 2216 each. The divisions round down, so the columns may add up to a twip or so less than the
    // table.
    const long width = textWidth * 4 / 5;
    std::vector<long> widths(columns, columns > 1 ? (width - width / 3) / (columns - 1) : width);
    if (columns > 1)
        widths[0] = width / 3;
    // The look switches off the first-row and first-column formatting as well as the banding, so
    // these tables show the style's borders and margins only.
    std::string xml = "<w:tbl><w:tblPr>" + Val("tblStyle", kBidTableId) + "<w:tblW w:w=\"" + Str(width) +
                      "\" w:type=\"dxa\"/>" + Val("jc", "center") +
                      "<w:tblLook w:val=\"0000\" w:firstRow=\"0\" w:lastRow=\"0\" w:firstColumn=\"0\" "
                      "w:lastColumn=\"0\" w:noHBand=\"1\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid>";
    for (const long column : widths)
        xml += "<w:gridCol w:w=\"" + Str(column) + "\"/>";
    xml += "</w:tblGrid>";
    for (const QStringList& row : rows) {
        xml += "<w:tr><w:trPr><w:trHeight w:val=\"567\"/></w:trPr>";
        // Runs over the table's columns, not the row's cells: value() gives an empty string past
        // the end, so a short row is filled up with empty cells. Each cell gets a paragraph even
        // then, as the format requires one.
        for (qsizetype column = 0; column < columns; ++column)
            xml += "<w:tc><w:tcPr><w:tcW w:w=\"" + Str(widths[column]) + "\" w:type=\"dxa\"/>" +
                   Val("vAlign", "center") + "</w:tcPr>" + Paragraph("PlainText", row.value(column)) +
                   "</w:tc>";
        xml += "</w:tr>";
    }
    return xml + "</w:tbl>";
}

std::string Body(const StyleDescription& description, long textWidth)
{
    std::string xml;
    std::vector<QStringList> rows;
    // Rows are gathered until something else follows, then written as one table. Doing nothing
    // without rows lets it be called before each other line. Two tables in a row need a line such
    // as "Blank" between them, or they become one.
    auto endTable = [&] {
        if (rows.empty())
            return;
        xml += Table(rows, textWidth);
        rows.clear();
    };
    for (const ContentLine& line : description.body) {
        if (line.kind == "Row") {
            // Empty cells are kept: "甲||乙" gives three cells, the middle one empty.
            rows.push_back(line.text.split('|'));
            continue;
        }
        endTable();
        xml += line.kind == "Blank" ? Paragraph("Normal", QString()) : Paragraph(StyleOfKind(line.kind), line.text);
    }
    // Writes the table that ends the description, which no later line would flush.
    endTable();
    // The body ends in a paragraph: the place where a generation goes on.
    return xml + Paragraph("Normal", QString());
}

// CJK fonts by the names offices give them, with their Latin names.
std::string FontTable(const StyleDescription& d)
{
    static const QHash<QString, const char*> latinNames = {
        {"宋体", "SimSun"}, {"黑体", "SimHei"}, {"仿宋", "FangSong"}, {"楷体", "KaiTi"}};
    // A list and not a set, so the fonts come out in the order in which the looks first name them,
    // each once.
    QStringList names;
    auto add = [&names](const ParagraphLook& look) {
        for (const QString& name : {look.font, look.latin})
            if (!name.isEmpty() && !names.contains(name))
                names << name;
    };
    for (const ParagraphLook* look : {&d.normal, &d.bodyText, &d.plainText, &d.title, &d.header, &d.footer})
        add(*look);
    for (int level = 0; level < 9; ++level) {
        add(d.headings[level]);
        add(d.contents[level]);
    }
    std::string xml = std::string(kXmlHead) + "<w:fonts xmlns:w=\"" + kWordNs + "\">";
    for (const QString& name : names) {
        xml += "<w:font w:name=\"" + Text(name) + "\">";
        // value() gives a null pointer for a name that is not in the table, which selects the
        // other branch.
        if (const char* latin = latinNames.value(name))
            xml += Val("altName", latin) + Val("charset", "86") + Val("family", "auto");
        else
            xml += Val("charset", "00") + Val("family", "roman");
        xml += Val("pitch", "variable") + "</w:font>";
    }
    return xml + "</w:fonts>";
}

// The same for each description. The compatibility mode is stated because Word otherwise opens
// such a file in its compatibility mode. The default tab stop of 420 twips is two characters at
// 10.5 points and does not follow the size of Normal.
std::string SettingsPart()
{
    return std::string(kXmlHead) + "<w:settings xmlns:w=\"" + kWordNs + "\">" +
           "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"420\"/>"
           "<w:drawingGridVerticalSpacing w:val=\"156\"/><w:characterSpacingControl w:val=\"compressPunctuation\"/>"
           "<w:compat><w:spaceForUL/><w:balanceSingleByteDoubleByteWidth/><w:doNotLeaveBackslashAlone/>"
           "<w:ulTrailSpace/><w:doNotExpandShiftReturn/><w:adjustLineHeightInTable/><w:useFELayout/>"
           "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
           "w:val=\"15\"/></w:compat><w:themeFontLang w:val=\"en-US\" w:eastAsia=\"zh-CN\"/>"
           "<w:decimalSymbol w:val=\".\"/><w:listSeparator w:val=\",\"/></w:settings>";
}

std::string ContentTypes()
{
    const std::string wml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    std::string xml = std::string(kXmlHead) +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    // The names must match the parts MakeStyleDocument stores under word/. A part without an entry
    // would count as plain application/xml, by the default for the extension.
    for (const auto& [part, type] : {std::pair{"document", "document.main+xml"}, {"styles", "styles+xml"},
                                     {"numbering", "numbering+xml"}, {"settings", "settings+xml"},
                                     {"fontTable", "fontTable+xml"}})
        xml += std::string("<Override PartName=\"/word/") + part + ".xml\" ContentType=\"" + wml + type + "\"/>";
    return xml + "</Types>";
}

// Where a reader enters the package: this leads to the main document, whose own relationships lead
// to the other parts.
std::string PackageRelationships()
{
    return std::string(kXmlHead) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" + kRelNs + "/officeDocument\" Target=\"word/document.xml\"/>"
           "</Relationships>";
}

std::string DocumentRelationships()
{
    std::string xml = std::string(kXmlHead) +
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    int id = 1;
    // Each name serves twice, as the end of the relationship type and as the file name beside
    // document.xml. The ids run from rId1 to rId4 in this order. A part added to the package needs
    // a line here, one in ContentTypes and its own SetBytes.
    for (const char* part : {"styles", "numbering", "settings", "fontTable"})
        xml += "<Relationship Id=\"rId" + Str(id++) + "\" Type=\"" + kRelNs + "/" + part + "\" Target=\"" + part +
               ".xml\"/>";
    return xml + "</Relationships>";
}

}  // namespace

wordproc::Package MakeStyleDocument(const StyleDescription& description)
{
    // One writer serves the body's width, the section, the styles and the numbering, so that
    // margins, tab stops and table widths come from the same numbers. The section properties are
    // joined on after Body, whose closing paragraph they follow.
    const StylesWriter styles(description);
    wordproc::Package package;
    package.SetBytes(wordproc::Package::kContentTypesName, ContentTypes());
    package.SetBytes("_rels/.rels", PackageRelationships());
    package.SetBytes("word/_rels/document.xml.rels", DocumentRelationships());
    package.SetBytes("word/document.xml", std::string(kXmlHead) + "<w:document xmlns:w=\"" + kWordNs +
                                              "\" xmlns:r=\"" + kRelNs + "\"><w:body>" +
                                              Body(description, styles.TextWidth()) + styles.SectionProperties() +
                                              "</w:body></w:document>");
    package.SetBytes("word/styles.xml", styles.Part());
    package.SetBytes("word/numbering.xml", styles.NumberingPart());
    package.SetBytes("word/settings.xml", SettingsPart());
    package.SetBytes("word/fontTable.xml", FontTable(description));
    return package;
}

}  // namespace praxel::styles
