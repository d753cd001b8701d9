// Fonts, paragraph formats, shading, borders and page setup of ranges and styles: values in
// the word processor's units, the XML they write, mixed readings, and style inheritance.

#include "support/RichDocx.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/FormatMembers.h"
#include "wordproc/model/Properties.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

using model::kUndefined;

// Normal (default, with 10.5-point text and an East Asian theme face), Heading 2 based on
// it with its own size, and an unrelated style.
const std::string kStyles =
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:eastAsiaTheme=\"minorEastAsia\" w:ascii=\"Times New Roman\"/>"
    "<w:sz w:val=\"21\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"0\"/></w:pPr></w:pPrDefault>"
    "</w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/>"
    "<w:pPr><w:jc w:val=\"both\"/></w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"a\"/>"
    "<w:pPr><w:spacing w:before=\"260\" w:line=\"416\" w:lineRule=\"auto\"/><w:outlineLvl w:val=\"1\"/></w:pPr>"
    "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"other\"><w:name w:val=\"Other\"/><w:basedOn w:val=\"a\"/></w:style>";

// The defaults in kStyles name the East Asian face as minorEastAsia, which points into the minor
// font here. The readings expect 宋体, the face given for the script Hans.
const std::string kTheme =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
    "<a:themeElements><a:fontScheme name=\"Office\"><a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/>"
    "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
    "<a:font script=\"Hans\" typeface=\"宋体\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>";

// Holds the folder for the documents written and a counter for their names. Members of the fixture
// are destroyed after the locals of the test body, so a document opened in a test is released
// before its folder is removed.
class FormatsTest : public ::testing::Test {
protected:
    // Writes body with the shared styles and theme into a new file, doc1.docx, doc2.docx and so
    // on, and opens that. The counter lets a loop open one document per case without two cases
    // sharing a file.
    AutomationValue Open(const std::string& body)
    {
        test::RichDocx docx;
        docx.styles = kStyles;
        docx.body = body;
        docx.relationships = {{"rIdTheme", "theme", "theme/theme1.xml"}};
        docx.parts = {{"word/theme/theme1.xml", kTheme, "application/vnd.openxmlformats-officedocument.theme+xml"}};
        return automation::OpenDocument(docx.Write(folder_.path(), "doc" + std::to_string(++counter_) + ".docx"));
    }
    // Takes the part's bytes from the model behind the automation object, so changes show without
    // saving. Tests search these bytes for literal text, which makes them depend on the order of
    // attributes and elements as well as on the values.
    static std::string PartXml(const AutomationValue& document, const std::string& part)
    {
        return automation::ModelOf(document)->GetPackage().Bytes(part);
    }
    static std::string Body(const AutomationValue& document) { return PartXml(document, "word/document.xml"); }
    static std::string StylesXml(const AutomationValue& document) { return PartXml(document, "word/styles.xml"); }

    QTemporaryDir folder_;
    int counter_ = 0;
};

// One row of the tables below: value is put into member, then read back, and xml is looked for in
// the body. A fresh document is opened for a row, so a match cannot come from the row before.
struct MemberCase {
    const char* member;
    AutomationValue value;
    AutomationValue expected;  // the value read back (empty: value itself)
    const char* xml;           // what the write puts into the properties
};

// An empty expected stands for "the same as written". Bold needs its own entry because it is
// written as true and read back as -1.
AutomationValue Expected(const MemberCase& test)
{
    return test.expected.IsEmpty() ? test.value : test.expected;
}

void ExpectSame(const AutomationValue& read, const AutomationValue& expected, const char* member)
{
    if (expected.kind() == AutomationValue::Kind::Text)
        EXPECT_EQ(read.ToText(), expected.ToText()) << member;
    else
        EXPECT_DOUBLE_EQ(read.ToDouble(), expected.ToDouble()) << member;
}

TEST_F(FormatsTest, FontMembersWriteRunPropertiesAndReadBack)
{
    // The XML holds the units of the file format. Size, Position and Kerning count half points, so
    // 14.5 becomes 29 and 3 becomes 6; Spacing counts twentieths, so 1.5 becomes 30. A colour
    // number keeps red in its lowest byte, so 255 is written FF0000 and 0xFF0000 is written
    // 0000FF. DisableCharacterSpaceGrid is the reverse of its element: -1 writes snapToGrid as 0.
    const MemberCase cases[] = {
        {"Bold", true, -1, "<w:b/>"},
        {"Italic", -1, {}, "<w:i/>"},
        {"Size", 14.5, {}, "<w:sz w:val=\"29\"/>"},
        {"Name", "Arial", {}, "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>"},
        {"NameFarEast", "黑体", {}, "w:eastAsia=\"黑体\""},
        {"NameOther", "Courier New", {}, "w:hAnsi=\"Courier New\""},
        {"Underline", 3, {}, "<w:u w:val=\"double\"/>"},
        {"UnderlineColor", 255, {}, "<w:u w:color=\"FF0000\"/>"},
        {"Color", 0xFF0000, {}, "<w:color w:val=\"0000FF\"/>"},
        {"Color", 0, {}, "<w:color w:val=\"000000\"/>"},
        {"StrikeThrough", -1, {}, "<w:strike/>"},
        {"DoubleStrikeThrough", -1, {}, "<w:dstrike/>"},
        {"Outline", -1, {}, "<w:outline/>"},
        {"Emboss", -1, {}, "<w:emboss/>"},
        {"Engrave", -1, {}, "<w:imprint/>"},
        {"Shadow", -1, {}, "<w:shadow/>"},
        {"Hidden", -1, {}, "<w:vanish/>"},
        {"SmallCaps", -1, {}, "<w:smallCaps/>"},
        {"AllCaps", -1, {}, "<w:caps/>"},
        {"Superscript", -1, {}, "<w:vertAlign w:val=\"superscript\"/>"},
        {"Subscript", -1, {}, "<w:vertAlign w:val=\"subscript\"/>"},
        {"Spacing", 1.5, {}, "<w:spacing w:val=\"30\"/>"},
        {"Scaling", 80, {}, "<w:w w:val=\"80\"/>"},
        {"Position", 3, {}, "<w:position w:val=\"6\"/>"},
        {"Kerning", 10, {}, "<w:kern w:val=\"20\"/>"},
        {"Animation", 3, {}, "<w:effect w:val=\"sparkle\"/>"},
        {"DisableCharacterSpaceGrid", -1, {}, "<w:snapToGrid w:val=\"0\"/>"},
        {"EmphasisMark", 1, {}, "<w:em w:val=\"dot\"/>"},
    };
    for (const MemberCase& test : cases) {
        const AutomationValue document = Open(test::Para("Hello world"));
        const AutomationValue font = document.CallWith("Range", 0, 5).Get("Font");
        font.Put(test.member, test.value);
        ExpectSame(font.Get(test.member), Expected(test), test.member);
        EXPECT_NE(Body(document).find(test.xml), std::string::npos) << test.member << "\n" << Body(document);
        // The run was split at the range's end: the rest keeps its formatting.
        EXPECT_EQ(document.CallWith("Range", 5, 11).Get("Text").ToText(), QStringLiteral(" world"));
        // Starts at 6, past the blank. The values are compared as text because the table mixes
        // names and numbers. For a colour of 0 this also needs black to read differently from a
        // colour that is not set.
        const AutomationValue after = document.CallWith("Range", 6, 11).Get("Font").Get(test.member);
        EXPECT_NE(after.ToText(), Expected(test).ToText()) << test.member << " reached the text after the range";
    }
}

TEST_F(FormatsTest, ParagraphFormatMembersWriteParagraphProperties)
{
    // Points are written in twentieths: 21 becomes 420 and 7.5 becomes 150. Character and line
    // units are written in hundredths, so 2 becomes 200. A point indent also writes 0 into its
    // character twin. A negative first line becomes a positive hanging indent, and outline level 3
    // becomes 2 because the file counts from 0. Hyphenation, ReadingOrder and
    // DisableLineHeightGrid have the reverse sense of their elements.
    const MemberCase cases[] = {
        {"Alignment", 1, {}, "<w:jc w:val=\"center\"/>"},
        {"LeftIndent", 21, {}, "<w:ind w:left=\"420\" w:leftChars=\"0\"/>"},
        {"RightIndent", 10, {}, "<w:ind w:right=\"200\" w:rightChars=\"0\"/>"},
        {"FirstLineIndent", -10.5, {}, "<w:ind w:hanging=\"210\" w:hangingChars=\"0\"/>"},
        {"CharacterUnitFirstLineIndent", 2, {}, "<w:ind w:firstLineChars=\"200\"/>"},
        {"CharacterUnitLeftIndent", 1.5, {}, "<w:ind w:leftChars=\"150\"/>"},
        {"LineSpacingRule", 1, {}, "<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>"},
        {"LineSpacing", 18, {}, "<w:spacing w:line=\"360\"/>"},
        {"SpaceBefore", 6, {}, "<w:spacing w:before=\"120\"/>"},
        {"SpaceAfter", 7.5, {}, "<w:spacing w:after=\"150\"/>"},
        {"SpaceAfterAuto", -1, {}, "<w:spacing w:afterAutospacing=\"1\"/>"},
        {"LineUnitBefore", 0.5, {}, "<w:spacing w:beforeLines=\"50\"/>"},
        {"OutlineLevel", 3, {}, "<w:outlineLvl w:val=\"2\"/>"},
        {"KeepWithNext", -1, {}, "<w:keepNext/>"},
        {"KeepTogether", -1, {}, "<w:keepLines/>"},
        {"PageBreakBefore", -1, {}, "<w:pageBreakBefore/>"},
        {"WidowControl", 0, {}, "<w:widowControl w:val=\"0\"/>"},
        {"Hyphenation", 0, {}, "<w:suppressAutoHyphens/>"},
        {"NoLineNumber", -1, {}, "<w:suppressLineNumbers/>"},
        {"ReadingOrder", 0, {}, "<w:bidi/>"},
        {"DisableLineHeightGrid", -1, {}, "<w:snapToGrid w:val=\"0\"/>"},
        {"FarEastLineBreakControl", 0, {}, "<w:kinsoku w:val=\"0\"/>"},
        {"HangingPunctuation", 0, {}, "<w:overflowPunct w:val=\"0\"/>"},
        {"HalfWidthPunctuationOnTopOfLine", -1, {}, "<w:topLinePunct/>"},
        {"AddSpaceBetweenFarEastAndAlpha", 0, {}, "<w:autoSpaceDE w:val=\"0\"/>"},
        {"AddSpaceBetweenFarEastAndDigit", 0, {}, "<w:autoSpaceDN w:val=\"0\"/>"},
        {"AutoAdjustRightIndent", 0, {}, "<w:adjustRightInd w:val=\"0\"/>"},
        {"BaseLineAlignment", 1, {}, "<w:textAlignment w:val=\"center\"/>"},
        {"WordWrap", 0, {}, "<w:wordWrap w:val=\"0\"/>"},
    };
    for (const MemberCase& test : cases) {
        const AutomationValue document = Open(test::Para("one") + test::Para("two"));
        const AutomationValue format = document.CallWith("Range", 0, 2).Get("ParagraphFormat");
        format.Put(test.member, test.value);
        ExpectSame(format.Get(test.member), Expected(test), test.member);
        const std::string body = Body(document);
        EXPECT_NE(body.find(test.xml), std::string::npos) << test.member << "\n" << body;
        EXPECT_EQ(body.find(test.xml), body.rfind(test.xml)) << test.member << " reached the second paragraph";
    }
}

TEST_F(FormatsTest, ReadingsFollowStylesDefaultsAndThemeAndMixedSpansAreUndefined)
{
    // "Head" takes positions 0 to 3 and its mark 4, "plain " takes 5 to 10 and "bold" 11 to 14.
    // The range 5 to 15 therefore covers both runs, and 12 lies inside the bold one.
    const AutomationValue document =
        Open("<w:p><w:pPr><w:pStyle w:val=\"2\"/></w:pPr><w:r><w:t>Head</w:t></w:r></w:p>"
             "<w:p><w:r><w:t>plain </w:t></w:r><w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t>bold</w:t></w:r></w:p>");
    const AutomationValue heading = document.CallWith("Range", 0, 4);
    EXPECT_EQ(heading.Get("Font").Get("Bold").ToInt(), -1);
    EXPECT_DOUBLE_EQ(heading.Get("Font").Get("Size").ToDouble(), 16);
    EXPECT_EQ(heading.Get("Font").Get("NameFarEast").ToText(), QStringLiteral("宋体"));  // through the theme
    EXPECT_EQ(heading.Get("Font").Get("NameAscii").ToText(), QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(heading.Get("ParagraphFormat").Get("SpaceBefore").ToDouble(), 13);
    EXPECT_EQ(heading.Get("ParagraphFormat").Get("Alignment").ToInt(), 3);  // from Normal
    EXPECT_EQ(heading.Get("ParagraphFormat").Get("LineSpacingRule").ToInt(), 5);
    // A line value of 416 with the rule auto counts 240ths of a line, and a line is taken as 12
    // points: 416 / 240 * 12 = 20.8. The spacing before is a plain length, 260 twentieths or 13
    // points.
    EXPECT_DOUBLE_EQ(heading.Get("ParagraphFormat").Get("LineSpacing").ToDouble(), 20.8);
    EXPECT_EQ(heading.Get("ParagraphFormat").Get("OutlineLevel").ToInt(), 2);

    const AutomationValue mixed = document.CallWith("Range", 5, 15);
    // The plain run takes 10.5 points and no bold from the defaults, the other has 12 points and
    // bold. A property on which the runs differ reads as kUndefined; italic is off in both, so it
    // reads 0.
    EXPECT_EQ(mixed.Get("Font").Get("Bold").ToInt(), kUndefined);
    EXPECT_EQ(mixed.Get("Font").Get("Size").ToDouble(), kUndefined);
    EXPECT_EQ(mixed.Get("Font").Get("Italic").ToInt(), 0);
    EXPECT_EQ(document.Get("Content").Get("ParagraphFormat").Get("OutlineLevel").ToInt(), kUndefined);
    // Reading changes nothing: no run was split.
    EXPECT_EQ(Body(document).find("<w:t>pl</w:t>"), std::string::npos);
    // A collapsed range reads the character at it; writing an undefined value changes nothing.
    EXPECT_EQ(document.CallWith("Range", 12, 12).Get("Font").Get("Bold").ToInt(), -1);
    const std::string before = Body(document);
    mixed.Get("Font").Put("Bold", kUndefined);
    EXPECT_EQ(Body(document), before);

    // The view's reading at a position resolves the same chain.
    auto model = automation::ModelOf(document);
    // Position 1 is in the heading. The chain answers the file's own values, "32" from heading 2
    // and "both" from Normal, where the automation object converts them to 16 points and alignment
    // 3.
    const model::PropertyChain run = model::RunPropertiesAt(*model, model->Main(), 1);
    EXPECT_EQ(run.Attribute("sz", "val"), "32");
    EXPECT_EQ(model::ParagraphPropertiesAt(*model, model->Main(), 1).Attribute("jc", "val"), "both");
}

TEST_F(FormatsTest, StyleFormatsChangeOnlyTheirStyle)
{
    const AutomationValue document = Open(test::Para("text", "other"));
    const AutomationValue style = document.Get("Styles").CallWith("Item", -3);
    EXPECT_EQ(style.Get("NameLocal").ToText(), QStringLiteral("heading 2"));
    EXPECT_EQ(style.Get("Font").Get("Bold").ToInt(), -1);
    EXPECT_DOUBLE_EQ(style.Get("Font").Get("Size").ToDouble(), 16);

    // What the font and paragraph dialogs carry into a style: the selection's values.
    const AutomationValue selection = document.Get("Application").Get("Selection");
    selection.Get("Font").Put("Italic", true);
    selection.Get("Font").Put("Size", 12);
    // Each member is read from the selection as a resolved value. Bold therefore arrives as 0 and
    // has to be written out, which overrides the style's own bold; leaving it out would keep the
    // heading bold.
    for (const char* member : {"Italic", "Size", "NameFarEast", "Bold"})
        style.Get("Font").Put(member, selection.Get("Font").Get(member));
    style.Get("ParagraphFormat").Put("SpaceAfter", 3);
    style.Get("ParagraphFormat").Get("Shading").Put("BackgroundPatternColor", 0x00FFFF);

    EXPECT_EQ(style.Get("Font").Get("Italic").ToInt(), -1);
    EXPECT_EQ(style.Get("Font").Get("Bold").ToInt(), 0);  // Other is not bold: written as off
    EXPECT_DOUBLE_EQ(style.Get("Font").Get("Size").ToDouble(), 12);
    EXPECT_DOUBLE_EQ(style.Get("ParagraphFormat").Get("SpaceBefore").ToDouble(), 13);  // kept
    // 0x00FFFF has red and green set, which is yellow: FFFF00 in the file and 7 as a colour index.
    EXPECT_EQ(style.Get("ParagraphFormat").Get("Shading").Get("BackgroundPatternColorIndex").ToInt(), 7);
    const std::string styles = StylesXml(document);
    // The order matters to the file format's schema: shading stands before spacing and spacing
    // before the outline level, so a new element goes to its place and not to the end. The 3
    // points after are added to the existing spacing element as 60, with before and line kept.
    EXPECT_NE(styles.find("<w:pPr><w:shd w:fill=\"FFFF00\"/><w:spacing w:before=\"260\" w:line=\"416\" w:lineRule=\"auto\" "
                          "w:after=\"60\"/><w:outlineLvl w:val=\"1\"/></w:pPr>"),
              std::string::npos)
        << styles;
    // The East Asian face is written by its name, since the selection's reading had already gone
    // through the theme. The 12 points are written as 24.
    EXPECT_NE(styles.find("<w:rPr><w:rFonts w:eastAsia=\"宋体\"/><w:b w:val=\"0\"/><w:i/><w:sz w:val=\"24\"/></w:rPr>"),
              std::string::npos)
        << styles;
    EXPECT_EQ(document.Get("Styles").CallWith("Item", "Other").Get("Font").Get("Italic").ToInt(), 0);
    EXPECT_FALSE(document.Get("Saved").ToBool());
}

TEST_F(FormatsTest, ShadingAndBordersCarryBetweenParagraphFormats)
{
    const AutomationValue document =
        Open("<w:p><w:pPr><w:pBdr><w:top w:val=\"single\" w:sz=\"4\" w:space=\"1\" w:color=\"auto\"/></w:pBdr>"
             "<w:shd w:val=\"pct10\" w:color=\"auto\" w:fill=\"FF0000\"/></w:pPr><w:r><w:t>boxed</w:t></w:r></w:p>" +
             test::Para("plain"));
    const AutomationValue source = document.CallWith("Range", 0, 1).Get("ParagraphFormat");
    const AutomationValue shading = source.Get("Shading");
    // The pattern pct10 reads as 100, the fill FF0000 as 255 because red is the low byte, and a
    // colour of auto as index 0.
    EXPECT_EQ(shading.Get("Texture").ToInt(), 100);
    EXPECT_EQ(shading.Get("BackgroundPatternColor").ToInt(), 255);
    EXPECT_EQ(shading.Get("BackgroundPatternColorIndex").ToInt(), 6);
    EXPECT_EQ(shading.Get("ForegroundPatternColorIndex").ToInt(), 0);
    EXPECT_EQ(source.Get("Borders").Get("Enable").ToInt(), -1);

    // "boxed" and its mark take 0 to 5, so the plain paragraph starts at 6 and 7 to 8 lies inside
    // it.
    const AutomationValue target = document.CallWith("Range", 7, 8).Get("ParagraphFormat");
    EXPECT_EQ(target.Get("Borders").Get("Enable").ToInt(), 0);
    target.Put("Borders", source.Get("Borders"));
    target.Get("Shading").Put("BackgroundPatternColorIndex", 4);
    target.Get("Shading").Put("Texture", 1000);
    EXPECT_EQ(target.Get("Borders").Get("Enable").ToInt(), -1);
    EXPECT_NE(Body(document).find("<w:shd w:fill=\"00FF00\" w:val=\"solid\"/>"), std::string::npos) << Body(document);
    EXPECT_THROW(target.Put("Borders", 1), AutomationError);
    EXPECT_THROW(target.Get("Shading").Put("Texture", 7), AutomationError);
}

TEST_F(FormatsTest, PageSetupOfSections)
{
    const AutomationValue document = Open(
        "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" "
        "w:bottom=\"1440\" w:left=\"1800\" w:header=\"851\" w:footer=\"992\" w:gutter=\"0\"/></w:sectPr></w:pPr>"
        "<w:r><w:t>first</w:t></w:r></w:p>" +
        test::Para("second") + "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>");
    // The first paragraph carries the properties of its own section; the section of "second" has a
    // page size but no margins. Lengths are twentieths of a point, so 1440 reads 72 and 851 reads
    // 42.55.
    const AutomationValue first = document.CallWith("Range", 0, 1).Get("PageSetup");
    EXPECT_DOUBLE_EQ(first.Get("TopMargin").ToDouble(), 72);
    EXPECT_DOUBLE_EQ(first.Get("LeftMargin").ToDouble(), 90);
    EXPECT_DOUBLE_EQ(first.Get("HeaderDistance").ToDouble(), 42.55);
    EXPECT_EQ(first.Get("PaperSize").ToInt(), 7);
    EXPECT_EQ(document.CallWith("Range", 7, 8).Get("PageSetup").Get("PaperSize").ToInt(), 2);
    // The document's page setup covers both sections. They have different paper sizes, so there is
    // no single answer.
    EXPECT_EQ(document.Get("PageSetup").Get("PaperSize").ToInt(), kUndefined);

    // Turning the page swaps width and height and adds the orientation. The paper size reads the
    // same afterwards, so it must be recognised in both positions.
    first.Put("Orientation", 1);
    EXPECT_NE(Body(document).find("<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"), std::string::npos);
    EXPECT_EQ(first.Get("PaperSize").ToInt(), 7);
    // A new paper size keeps the landscape orientation: its longer side, 23811 twentieths, becomes
    // the width.
    first.Put("PaperSize", 6);
    EXPECT_DOUBLE_EQ(first.Get("PageWidth").ToDouble(), 23811 / 20.0);
    // Written to both sections, so it reads back as one value instead of kUndefined. The second
    // section has no margins until then, and its top margin still reads as the default.
    document.Get("PageSetup").Put("BottomMargin", 60);
    EXPECT_DOUBLE_EQ(document.Get("PageSetup").Get("BottomMargin").ToDouble(), 60);
    EXPECT_DOUBLE_EQ(document.CallWith("Range", 7, 8).Get("PageSetup").Get("TopMargin").ToDouble(), 72);  // default
}

TEST_F(FormatsTest, ClearFormattingOfTheSelectionDropsDirectFormatting)
{
    const AutomationValue document =
        Open("<w:p><w:pPr><w:pStyle w:val=\"other\"/><w:jc w:val=\"center\"/></w:pPr>"
             "<w:r><w:rPr><w:b/><w:color w:val=\"FF0000\"/></w:rPr><w:t>red</w:t></w:r></w:p>");
    const AutomationValue selection = document.Get("Application").Get("Selection");
    // Positions 0 to 4 take in the paragraph mark at 3, so the paragraph's centring is cleared
    // along with the bold and the red.
    selection.Put("Start", 0);
    selection.Put("End", 4);
    selection.Call("ClearFormatting");
    EXPECT_EQ(selection.Get("Font").Get("Bold").ToInt(), 0);
    EXPECT_EQ(selection.Get("Font").Get("Color").ToInt(), -16777216);
    EXPECT_EQ(selection.Get("ParagraphFormat").Get("Alignment").ToInt(), 3);  // Normal's again
}

}  // namespace

namespace {

TEST_F(FormatsTest, FormattingChangesAreUndoneOneCallAtATime)
{
    // The three changes go to different places: the text's run properties, the style definitions
    // and the section. One undo history must hold them in order.
    const AutomationValue document = Open(test::Para("Hello world", "other"));
    document.CallWith("Range", 0, 5).Get("Font").Put("Bold", true);
    document.Get("Styles").CallWith("Item", "Other").Get("ParagraphFormat").Put("SpaceBefore", 12);
    document.Get("PageSetup").Put("TopMargin", 50);
    document.CallWith("Undo", 3);
    EXPECT_DOUBLE_EQ(document.Get("PageSetup").Get("TopMargin").ToDouble(), 72);
    EXPECT_EQ(StylesXml(document).find("w:before=\"240\""), std::string::npos);
    EXPECT_EQ(document.CallWith("Range", 0, 5).Get("Font").Get("Bold").ToInt(), 0);
    EXPECT_EQ(document.Get("Content").Get("Text").ToText(), QStringLiteral("Hello world\r"));
    // After undoing three, one redo brings back the earliest change, the bold.
    document.CallWith("Redo", 1);
    EXPECT_EQ(document.CallWith("Range", 0, 5).Get("Font").Get("Bold").ToInt(), -1);
}

}  // namespace
