// The style documents and the start document the build makes for a program home, as the
// engine reads them: the built-in styles a generated bid needs, their outline levels and
// heading numbers, the page setup.

#include "wordproc/automation/Objects.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Styles.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

const char* const kStyleDocuments[] = {"style1.docx", "style2.docx", "style3.docx", "style4.docx"};
// The start document shares the styles and page setup but is left out of the numbering and
// emptiness checks, which use the shorter list or their own table.
const char* const kAllDocuments[] = {"style1.docx", "style2.docx", "style3.docx", "style4.docx", "startdot2007.docx"};

QString PathOf(const char* name)
{
    // The macro has to be a string literal, as it is joined to "/style/" when compiled.
    return QStringLiteral(PRAXEL_BIN_DIR "/style/") + QLatin1String(name);
}

// The built-in styles a generation applies, with the ids documents usually give them.
struct Builtin {
    // The negative number by which the Styles collection finds a built-in style.
    int number;
    // Not owned: it points into text that must outlive the list.
    const char* id;
};
std::vector<Builtin> BuiltinStyles()
{
    std::vector<Builtin> styles;
    // Static because the list keeps bare pointers from c_str(); with ordinary locals those
    // pointers would dangle once the function returned.
    static const std::string headings[] = {"Heading1", "Heading2", "Heading3", "Heading4", "Heading5",
                                           "Heading6", "Heading7", "Heading8", "Heading9"};
    static const std::string contents[] = {"TOC1", "TOC2", "TOC3", "TOC4", "TOC5", "TOC6", "TOC7", "TOC8", "TOC9"};
    // Counts from 0, so level 0 gives -2 for Heading1 and -20 for TOC1, and level 8 gives -10 and
    // -28.
    for (int level = 0; level < 9; ++level) {
        styles.push_back({-2 - level, headings[level].c_str()});
        styles.push_back({-20 - level, contents[level].c_str()});
    }
    for (const Builtin& other : {Builtin{-32, "Header"}, Builtin{-33, "Footer"}, Builtin{-63, "Title"},
                                 Builtin{-67, "BodyText"}, Builtin{-91, "PlainText"}})
        styles.push_back(other);
    return styles;
}

AutomationValue Open(const char* name)
{
    // A missing file is reported by name, but the expectation doesn't stop the test, so the open
    // is still tried.
    EXPECT_TRUE(QFileInfo(PathOf(name)).isFile()) << name << " is made by the build";
    return automation::OpenDocument(PathOf(name));
}

// Asking for a style can add it when it is missing, so a result from here doesn't prove that the
// file had the style.
AutomationValue StyleOf(const AutomationValue& document, int number)
{
    return document.Get("Styles").CallWith("Item", number);
}

TEST(StyleDocuments, EveryBuiltinStyleIsThereAsShipped)
{
    for (const char* name : kAllDocuments) {
        SCOPED_TRACE(name);
        const AutomationValue document = Open(name);
        // The reference points into the document's model, so `document` has to stay in scope for
        // as long as it is used.
        model::Styles& styles = automation::ModelOf(document)->GetStyles();
        // Looked up before any Item call, which would add a missing style.
        for (const Builtin& builtin : BuiltinStyles()) {
            const QString styleName = model::Styles::BuiltinName(builtin.number);
            // A missing style gives an empty optional, which compares unequal and fails here
            // without being dereferenced.
            EXPECT_EQ(styles.IdOfName(styleName), std::optional<std::string>(builtin.id)) << builtin.number;
        }
        for (const Builtin& builtin : BuiltinStyles())
            EXPECT_EQ(StyleOf(document, builtin.number).Get("NameLocal").ToText(),
                      model::Styles::BuiltinName(builtin.number));
        EXPECT_EQ(styles.DefaultParagraphStyle(), std::optional<std::string>("Normal"));
        EXPECT_TRUE(styles.HasId("TableGrid"));
        EXPECT_TRUE(styles.HasId("BidTable"));
        // Closes the argument of the two passes: had an Item call added a style, the document
        // would no longer count as saved.
        EXPECT_TRUE(document.Get("Saved").ToBool()) << "reading the styles changed nothing";
    }
}

TEST(StyleDocuments, HeadingsHaveTheirOutlineLevelsAndContentsNone)
{
    for (const char* name : kAllDocuments) {
        SCOPED_TRACE(name);
        const AutomationValue document = Open(name);
        // Counts from 1 here, unlike the list above: level 1 gives -2 and -20, level 9 gives -10
        // and -28.
        for (int level = 1; level <= 9; ++level) {
            EXPECT_EQ(StyleOf(document, -1 - level).Get("ParagraphFormat").Get("OutlineLevel").ToInt(), level);
            // 10 is the level of body text, one past the nine heading levels.
            EXPECT_EQ(StyleOf(document, -19 - level).Get("ParagraphFormat").Get("OutlineLevel").ToInt(), 10);
        }
        // The contents' title and the body never turn up in the contents themselves.
        for (const int number : {-63, -67, -91, -32, -33})
            EXPECT_EQ(StyleOf(document, number).Get("ParagraphFormat").Get("OutlineLevel").ToInt(), 10) << number;
    }
}

// The heading numbers each style document shows at levels 1 to 3.
TEST(StyleDocuments, HeadingsAreNumberedByOneListOfTheirOwn)
{
    // In a format, %1 stands for the number of level 1, so "%1.%2" on the second level shows both
    // numbers, as in 1.2.
    const struct {
        const char* name;
        const char* formats[3];
    } expected[] = {
        {"style1.docx", {"第%1章", "第%2节", "%3、"}},
        {"style2.docx", {"%1、", "（%2）", "%3."}},
        {"style3.docx", {"%1", "%1.%2", "%1.%2.%3"}},
        {"style4.docx", {"第%1篇", "第%2章", "第%3节"}},
    };
    for (const auto& style : expected) {
        SCOPED_TRACE(style.name);
        const AutomationValue document = Open(style.name);
        // Taken from Heading 1 alone; the loop then checks that the other headings belong to the
        // same levels.
        const AutomationValue levels = StyleOf(document, -2).Get("ListTemplate").Get("ListLevels");
        for (int level = 1; level <= 9; ++level) {
            const AutomationValue heading = StyleOf(document, -1 - level);
            // The link is checked from both ends: the style names its level, and the level names
            // its style.
            EXPECT_EQ(heading.Get("ListLevelNumber").ToInt(), level);
            EXPECT_EQ(levels.CallWith("Item", level).Get("LinkedStyle").ToText(), model::Styles::BuiltinName(-1 - level));
            // The table holds formats for three levels only; levels 4 to 9 are checked for their
            // links alone.
            if (level <= 3) {
                EXPECT_EQ(levels.CallWith("Item", level).Get("NumberFormat").ToText(),
                          QString::fromUtf8(style.formats[level - 1]));
            }
        }
        // A single template in the whole document means that no heading level has a list apart
        // from the others.
        EXPECT_EQ(document.Get("ListTemplates").Get("Count").ToInt(), 1);
    }
}

// A level that shows a higher level's number in another style than that level's own
// needs legal numbering, which not every layout follows: "一.1" instead of "1.1". The
// documents avoid it.
TEST(StyleDocuments, NoLevelShowsAHigherNumberInAnotherStyle)
{
    static const QRegularExpression reference(QStringLiteral("%([1-9])"));
    for (const char* name : kStyleDocuments) {
        SCOPED_TRACE(name);
        const AutomationValue document = Open(name);
        const AutomationValue levels = StyleOf(document, -2).Get("ListTemplate").Get("ListLevels");
        for (int level = 1; level <= 9; ++level) {
            const AutomationValue listLevel = levels.CallWith("Item", level);
            const int ownStyle = listLevel.Get("NumberStyle").ToInt();
            // Visits each number a format shows. For "%1.%2.%3" on level 3 these are 1, 2 and 3:
            // the first two must share level 3's number style, the last is the level itself and is
            // skipped.
            for (const auto& match : reference.globalMatch(listLevel.Get("NumberFormat").ToText())) {
                const int higher = match.captured(1).toInt();
                if (higher == level)
                    continue;
                // A level may show only the numbers above it, not those of a deeper level.
                EXPECT_LT(higher, level);
                EXPECT_EQ(levels.CallWith("Item", higher).Get("NumberStyle").ToInt(), ownStyle)
                    << "level " << level << " shows level " << higher;
            }
        }
    }
}

TEST(StyleDocuments, PagesAreA4WithRoomForHeaderAndFooter)
{
    for (const char* name : kAllDocuments) {
        SCOPED_TRACE(name);
        const AutomationValue setup = Open(name).Get("PageSetup");
        // Sizes are in points: 210 mm by 297 mm comes to about 595.3 by 841.9, and the tolerance
        // takes up the rounding.
        EXPECT_NEAR(setup.Get("PageWidth").ToDouble(), 595.3, 0.1);
        EXPECT_NEAR(setup.Get("PageHeight").ToDouble(), 841.9, 0.1);
        for (const char* margin : {"TopMargin", "BottomMargin", "LeftMargin", "RightMargin"})
            EXPECT_GE(setup.Get(margin).ToDouble(), 56.0) << margin;  // 2 cm at least
        // The header starts nearer the paper's edge than the text does, which leaves it room
        // inside the margin; the footer likewise.
        EXPECT_LT(setup.Get("HeaderDistance").ToDouble(), setup.Get("TopMargin").ToDouble());
        EXPECT_LT(setup.Get("FooterDistance").ToDouble(), setup.Get("BottomMargin").ToDouble());
    }
}

// A bid starts as a copy of a style document: nothing of it stands above the first title.
TEST(StyleDocuments, StyleDocumentsAreEmptyAndTheStartDocumentIsACover)
{
    // An empty document still has one paragraph, whose mark reads as "\r".
    for (const char* name : kStyleDocuments)
        EXPECT_EQ(Open(name).Get("Content").Get("Text").ToText(), QStringLiteral("\r")) << name;

    const AutomationValue start = Open("startdot2007.docx");
    const QString text = start.Get("Content").Get("Text").ToText();
    EXPECT_TRUE(text.contains(QStringLiteral("投  标  文  件"))) << text.toStdString();
    EXPECT_EQ(start.Get("Tables").Get("Count").ToInt(), 1);
}

}  // namespace
