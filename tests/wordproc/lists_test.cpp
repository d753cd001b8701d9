// List templates linked to heading styles: reading and writing their levels, and linking a
// style to a level.

#include "support/RichDocx.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/model/Document.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// Builds one level with a zero-based ilvl. The extra elements go between numFmt and lvlText
// because the schema fixes the order of a level's children, and lvlRestart, pStyle and isLgl
// belong there. Left and hanging indents are both 425 twips, which puts the text at 21.25 points
// and the number at 0.
std::string Level(int ilvl, const std::string& format, const std::string& text, const std::string& extra = {})
{
    return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" + format + "\"/>" +
           extra + "<w:lvlText w:val=\"" + text + "\"/><w:lvlJc w:val=\"left\"/>"
           "<w:pPr><w:ind w:left=\"425\" w:hanging=\"425\"/></w:pPr></w:lvl>";
}

// Heading 1 and 2 numbered by list 1 (levels 1 and 2); Heading 3 not numbered; a second
// template whose level 3 claims Heading 3.
test::RichDocx Numbered()
{
    test::RichDocx docx;
    // Heading 2 gives only a level, ilvl 1, and gets its numId through basedOn from Heading 1.
    // Heading 3 is based on Normal, so it inherits no numbering.
    docx.styles =
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"a\"/>"
        "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"1\"/>"
        "<w:pPr><w:numPr><w:ilvl w:val=\"1\"/></w:numPr><w:outlineLvl w:val=\"1\"/></w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"3\"><w:name w:val=\"heading 3\"/><w:basedOn w:val=\"a\"/>"
        "<w:pPr><w:outlineLvl w:val=\"2\"/></w:pPr></w:style>";
    // The only w:num points at template 0, so template 5 is defined but used by no list. Its third
    // level names style 3, although that style has no numPr pointing back.
    docx.numbering =
        "<w:abstractNum w:abstractNumId=\"0\">" + Level(0, "chineseCountingThousand", "第%1章") +
        Level(1, "decimal", "%1.%2", "<w:lvlRestart w:val=\"0\"/>") + Level(2, "decimal", "%1.%2.%3", "<w:isLgl/>") +
        "</w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"5\">" + Level(0, "decimal", "%1") + Level(1, "decimal", "%2") +
        Level(2, "lowerRoman", "%3", "<w:pStyle w:val=\"3\"/>") + "</w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    docx.body = test::Para("第一章", "1");
    return docx;
}

class ListsTest : public ::testing::Test {
protected:
    void SetUp() override { document_ = automation::OpenDocument(Numbered().Write(folder_.path(), "numbered.docx")); }
    // Looks the style up afresh on each call. The ids are negative: -2, -3 and -4 reach headings
    // 1, 2 and 3.
    AutomationValue Style(int id) { return document_.Get("Styles").CallWith("Item", id); }
    // Reads the part from the open document's package, so the tests see a change without saving
    // the file first.
    std::string Numbering() { return automation::ModelOf(document_)->GetPackage().Bytes("word/numbering.xml"); }

    QTemporaryDir folder_;
    AutomationValue document_;
};

TEST_F(ListsTest, HeadingStylesReadTheirLevels)
{
    // Heading 1 has no ilvl, which counts as level 0 in the file and is reported as 1.
    // ListLevelNumber is one-based, which leaves 0 free to mean that the style is not numbered.
    EXPECT_EQ(Style(-2).Get("ListLevelNumber").ToInt(), 1);
    EXPECT_EQ(Style(-3).Get("ListLevelNumber").ToInt(), 2);  // list from Heading 1, level of its own
    // Template 5 claims this style through pStyle, but the style has no numbering of its own, and
    // that is what decides.
    EXPECT_EQ(Style(-4).Get("ListLevelNumber").ToInt(), 0);
    EXPECT_THROW(Style(-4).Get("ListTemplate"), AutomationError);

    const AutomationValue levels = Style(-2).Get("ListTemplate").Get("ListLevels");
    EXPECT_EQ(levels.Get("Count").ToInt(), 3);
    const AutomationValue first = levels.CallWith("Item", 1);
    EXPECT_EQ(first.Get("NumberFormat").ToText(), QStringLiteral("第%1章"));
    EXPECT_EQ(first.Get("NumberStyle").ToInt(), 39);
    EXPECT_EQ(first.Get("ResetOnHigher").ToInt(), 0);
    EXPECT_EQ(first.Get("StartAt").ToInt(), 1);
    EXPECT_EQ(first.Get("Alignment").ToInt(), 0);
    // 425 twips at 20 to the point give 21.25. The number stands at left minus hanging, 425 - 425
    // = 0.
    EXPECT_DOUBLE_EQ(first.Get("TextPosition").ToDouble(), 21.25);
    EXPECT_DOUBLE_EQ(first.Get("NumberPosition").ToDouble(), 0);
    EXPECT_EQ(levels.CallWith("Item", 2).Get("ResetOnHigher").ToInt(), 0);  // never restarts
    EXPECT_EQ(levels.CallWith("Item", 3).Get("ResetOnHigher").ToInt(), 2);  // after level 2, by default
    // This level's numFmt is plain decimal; the isLgl element beside it is what makes the style
    // read as 253.
    EXPECT_EQ(levels.CallWith("Item", 3).Get("NumberStyle").ToInt(), 253);
    EXPECT_THROW(levels.CallWith("Item", 4), AutomationError);
    // Both abstractNum definitions count, including the one no list uses.
    EXPECT_EQ(document_.Get("ListTemplates").Get("Count").ToInt(), 2);
}

TEST_F(ListsTest, LevelsAreWrittenIntoTheNumberingPart)
{
    // Reached through Heading 2, this is the second level of template 0, which starts with
    // lvlRestart 0.
    const AutomationValue level = Style(-3).Get("ListTemplate").Get("ListLevels").CallWith("Item", 2);
    // The cases run in order on the same level, so each starts from what the one before left.
    // Style 253 needs two elements, decimal and isLgl, and isLgl must land after the existing
    // lvlRestart to keep the schema's order.
    const struct {
        int style;
        const char* xml;
    } styles[] = {{38, "<w:numFmt w:val=\"chineseLegalSimplified\"/>"},
                  {253, "<w:numFmt w:val=\"decimal\"/><w:lvlRestart w:val=\"0\"/><w:isLgl/>"},
                  {255, "<w:numFmt w:val=\"none\"/>"},
                  {28, "<w:numFmt w:val=\"decimalEnclosedCircleChinese\"/>"}};
    for (const auto& test : styles) {
        level.Put("NumberStyle", test.style);
        EXPECT_EQ(level.Get("NumberStyle").ToInt(), test.style);
        // None of these fragments occurs in the starting part, so finding one shows that the Put
        // wrote it.
        EXPECT_NE(Numbering().find(test.xml), std::string::npos) << test.style << "\n" << Numbering();
    }
    // A number style with no accepted mapping is refused with an error.
    EXPECT_THROW(level.Put("NumberStyle", 9), AutomationError);

    level.Put("NumberFormat", "%1-%2)");
    level.Put("Alignment", 2);
    level.Put("ResetOnHigher", 1);
    level.Put("StartAt", 3);
    // Moving the text to 42 points makes the left indent 840 twips. The hanging indent has to grow
    // to 840 as well, or the number would move away from 0.
    level.Put("TextPosition", 42);
    EXPECT_EQ(level.Get("NumberFormat").ToText(), QStringLiteral("%1-%2)"));
    EXPECT_EQ(level.Get("Alignment").ToInt(), 2);
    EXPECT_EQ(level.Get("ResetOnHigher").ToInt(), 1);
    EXPECT_EQ(level.Get("StartAt").ToInt(), 3);
    EXPECT_DOUBLE_EQ(level.Get("TextPosition").ToDouble(), 42);
    EXPECT_DOUBLE_EQ(level.Get("NumberPosition").ToDouble(), 0);  // the number stays where it was
    EXPECT_NE(Numbering().find("<w:lvlText w:val=\"%1-%2)\"/><w:lvlJc w:val=\"right\"/>"), std::string::npos);
    // Level 2 has only level 1 above it, so 1 was accepted earlier and its own number is not.
    EXPECT_THROW(level.Put("ResetOnHigher", 2), AutomationError);  // only a level above it
    EXPECT_FALSE(document_.Get("Saved").ToBool());
}

TEST_F(ListsTest, LinkingAStyleToALevel)
{
    const AutomationValue listTemplate = Style(-2).Get("ListTemplate");
    // Level 3 here is ilvl 2 in the file. Linking has to update both sides: the style's numPr and
    // the level's pStyle.
    Style(-4).CallWith("LinkToListTemplate", listTemplate, 3);
    EXPECT_EQ(Style(-4).Get("ListLevelNumber").ToInt(), 3);
    const AutomationValue level = Style(-4).Get("ListTemplate").Get("ListLevels").CallWith("Item", 3);
    EXPECT_EQ(level.Get("NumberFormat").ToText(), QStringLiteral("%1.%2.%3"));
    EXPECT_EQ(level.Get("LinkedStyle").ToText(), QStringLiteral("heading 3"));
    const std::string styles = automation::ModelOf(document_)->GetPackage().Bytes("word/styles.xml");
    // The style joins list 1, which already uses this template, so no new list is needed. The new
    // numPr goes ahead of the existing outlineLvl, as the schema orders them.
    EXPECT_NE(styles.find("<w:pPr><w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"1\"/></w:numPr><w:outlineLvl w:val=\"2\"/>"),
              std::string::npos)
        << styles;
    // The other template's level no longer claims the style.
    const std::string numbering = Numbering();
    // Equal first and last positions mean the link does not occur twice. The LinkedStyle check
    // above shows that the remaining one is on the new level.
    EXPECT_EQ(numbering.find("<w:pStyle w:val=\"3\"/>"), numbering.rfind("<w:pStyle w:val=\"3\"/>"));
    EXPECT_EQ(document_.Get("ListTemplates").CallWith("Item", 2).Get("ListLevels").CallWith("Item", 3).Get("LinkedStyle").ToText(),
              QString());

    // Linking to a template no list uses yet makes a list for it.
    Style(-4).CallWith("LinkToListTemplate", document_.Get("ListTemplates").CallWith("Item", 2), 1);
    // List 1 is taken, so the new list gets numId 2 and points at abstract definition 5, the
    // second template by position.
    EXPECT_NE(Numbering().find("<w:num w:numId=\"2\"><w:abstractNumId w:val=\"5\"/></w:num>"), std::string::npos)
        << Numbering();
    // The new link replaces the earlier one, so the style moves from level 3 to level 1.
    EXPECT_EQ(Style(-4).Get("ListLevelNumber").ToInt(), 1);
    // The template has three levels, so 4 is out of range. The next call passes a plain number
    // where a list template object is needed, and that is refused too.
    EXPECT_THROW(Style(-4).CallWith("LinkToListTemplate", listTemplate, 4), AutomationError);
    EXPECT_THROW(Style(-4).CallWith("LinkToListTemplate", 1, 1), AutomationError);
}

}  // namespace
