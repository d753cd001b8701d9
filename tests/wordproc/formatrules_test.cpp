// The effective formatting of text where the editing view and the automation used to
// answer differently: theme East Asian faces, list indents against style indents, table
// styles (one of them in a chain that loops). Each case is its own document, read through
// the view and through the automation, which must agree with each other and the rules.

#include "support/RichDocx.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/EffectiveFormat.h"
#include "wordproc/view/DocumentEditor.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// Normal takes 10.5-point text in the theme's East Asian face; "Listed" indents by 200
// twips of its own; "Numbered" numbers with list 1 without indents of its own; "Big" sets
// 12-point text; the table styles loop (TA on TB, TB on TC, TC on TB), TC giving 14-point
// text and a 400-twip indent.
const std::string kStyles =
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:eastAsiaTheme=\"minorEastAsia\"/><w:sz w:val=\"21\"/></w:rPr>"
    "</w:rPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Listed\"><w:name w:val=\"Listed\"/><w:basedOn w:val=\"a\"/>"
    "<w:pPr><w:ind w:left=\"200\"/></w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Numbered\"><w:name w:val=\"Numbered\"/><w:basedOn w:val=\"a\"/>"
    "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Big\"><w:name w:val=\"Big\"/><w:basedOn w:val=\"a\"/>"
    "<w:rPr><w:sz w:val=\"24\"/></w:rPr></w:style>"
    "<w:style w:type=\"table\" w:styleId=\"TA\"><w:name w:val=\"TA\"/><w:basedOn w:val=\"TB\"/></w:style>"
    "<w:style w:type=\"table\" w:styleId=\"TB\"><w:name w:val=\"TB\"/><w:basedOn w:val=\"TC\"/></w:style>"
    "<w:style w:type=\"table\" w:styleId=\"TC\"><w:name w:val=\"TC\"/><w:basedOn w:val=\"TB\"/>"
    "<w:pPr><w:ind w:left=\"400\"/></w:pPr><w:rPr><w:sz w:val=\"28\"/></w:rPr></w:style>";

// List 1 indents its first level by 720 twips, hanging 360.
const std::string kNumbering =
    "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1.\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";

std::string Theme(const std::string& eastAsia)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
           "<a:themeElements><a:fontScheme name=\"Office\"><a:majorFont><a:latin typeface=\"Cambria\"/><a:ea typeface=\"\"/>"
           "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"" + eastAsia +
           "\"/><a:cs typeface=\"\"/><a:font script=\"Jpan\" typeface=\"ＭＳ 明朝\"/><a:font script=\"Hans\" typeface=\"宋体\"/>"
           "</a:minorFont></a:fontScheme></a:themeElements></a:theme>";
}

std::string Paragraph(const std::string& properties)
{
    return "<w:p><w:pPr>" + properties + "</w:pPr><w:r><w:t>甲</w:t></w:r></w:p>";
}

std::string InTable(const std::string& paragraph)
{
    return "<w:tbl><w:tblPr><w:tblStyle w:val=\"TA\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/></w:tblGrid>"
           "<w:tr><w:tc>" + paragraph + "</w:tc></w:tr></w:tbl><w:p/>";
}

struct Case {
    const char* name;
    std::string body;  // holds one 甲, the character read
    std::string themeEastAsia;  // the theme's own East Asian face (a:ea)
    std::string themeLanguage;  // the settings' East Asian theme font language; empty: none
    QString eastAsiaFont;
    double size;  // points
    double left;  // points
};

struct Reading {
    QString eastAsiaFont;
    double size;
    double left;
};

class FormatRulesTest : public ::testing::Test {
protected:
    QString Write(const Case& test)
    {
        test::RichDocx docx;
        docx.styles = kStyles;
        docx.numbering = kNumbering;
        docx.body = test.body;
        docx.relationships = {{"rIdTheme", "theme", "theme/theme1.xml"}};
        docx.parts = {{"word/theme/theme1.xml", Theme(test.themeEastAsia),
                       "application/vnd.openxmlformats-officedocument.theme+xml"}};
        if (!test.themeLanguage.empty()) {
            docx.relationships.push_back({"rIdSettings", "settings", "settings.xml"});
            docx.parts.push_back({"word/settings.xml",
                                  "<w:settings " + test::FixtureNamespaces() + "><w:themeFontLang w:val=\"en-US\" w:eastAsia=\"" +
                                      test.themeLanguage + "\"/></w:settings>",
                                  "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"});
        }
        return docx.Write(folder_.path(), std::string(test.name) + ".docx");
    }

    static int PositionOfText(model::Document& document)
    {
        model::Story& main = document.Main();
        return static_cast<int>(main.Text(0, main.Length()).indexOf(QStringLiteral("甲")));
    }

    static Reading ThroughTheView(const QString& path)
    {
        auto document = model::Document::Open(path);
        const int at = PositionOfText(*document);
        view::DocumentEditor editor(document);
        editor.Select(at, at);
        const model::RunLook run = editor.LookAtCaret();
        return {run.eastAsiaFont, run.size, editor.ParagraphAtCaret().left / 20.0};
    }

    static Reading ThroughTheAutomation(const QString& path)
    {
        const AutomationValue document = automation::OpenDocument(path);
        const int at = PositionOfText(*automation::ModelOf(document));
        const AutomationValue range = document.CallWith("Range", at, at + 1);
        const AutomationValue font = range.Get("Font");
        return {font.Get("NameFarEast").ToText(), font.Get("Size").ToDouble(),
                range.Get("ParagraphFormat").Get("LeftIndent").ToDouble()};
    }

    QTemporaryDir folder_;
};

TEST_F(FormatRulesTest, TheViewAndTheAutomationReadTheSameFormatting)
{
    const std::string plain = Paragraph("");
    const std::string listed = Paragraph("<w:pStyle w:val=\"Listed\"/><w:numPr><w:numId w:val=\"1\"/></w:numPr>");
    const std::vector<Case> cases = {
        // The theme's face for the theme font language's script wins over its own East Asian face.
        {"ThemeLanguageScript", plain, "MS Mincho", "zh-CN", QStringLiteral("宋体"), 10.5, 0},
        {"JapaneseTheme", plain, "", "ja-JP", QStringLiteral("ＭＳ 明朝"), 10.5, 0},
        // Without a language the theme's own East Asian face counts, else its Chinese one.
        {"ThemeOwnFace", plain, "MS Mincho", "", QStringLiteral("MS Mincho"), 10.5, 0},
        {"ThemeChineseFace", plain, "", "", QStringLiteral("宋体"), 10.5, 0},
        // A list's indent wins over the style's; the paragraph's own over the list's.
        {"ListOverStyle", listed, "", "zh-CN", QStringLiteral("宋体"), 10.5, 36},
        {"ListThroughStyle", Paragraph("<w:pStyle w:val=\"Numbered\"/>"), "", "zh-CN", QStringLiteral("宋体"), 10.5, 36},
        {"OwnOverList",
         Paragraph("<w:pStyle w:val=\"Listed\"/><w:numPr><w:numId w:val=\"1\"/></w:numPr><w:ind w:left=\"1440\"/>"), "",
         "zh-CN", QStringLiteral("宋体"), 10.5, 72},
        // A table style in a chain that loops gives its text and indent over the defaults,
        // a paragraph style over the table style.
        {"LoopingTableStyle", InTable(plain), "", "zh-CN", QStringLiteral("宋体"), 14, 20},
        {"StyleOverTableStyle", InTable(Paragraph("<w:pStyle w:val=\"Big\"/>")), "", "zh-CN", QStringLiteral("宋体"), 12, 20},
    };
    for (const Case& test : cases) {
        const QString path = Write(test);
        for (const auto& [reader, reading] : {std::pair{"view", ThroughTheView(path)},
                                              std::pair{"automation", ThroughTheAutomation(path)}}) {
            EXPECT_EQ(reading.eastAsiaFont, test.eastAsiaFont) << test.name << " through the " << reader;
            EXPECT_DOUBLE_EQ(reading.size, test.size) << test.name << " through the " << reader;
            EXPECT_DOUBLE_EQ(reading.left, test.left) << test.name << " through the " << reader;
        }
    }
}

// A contents entry's runs carry the link style for their jump to the heading; they show in
// the contents style (black, not underlined) as they print. A link elsewhere stays blue.
TEST(ContentsEntryLook, TheLinkStyleShowsOnlyOutsideContentsEntries)
{
    test::RichDocx docx;
    docx.styles = kStyles +
                  "<w:style w:type=\"paragraph\" w:styleId=\"21\"><w:name w:val=\"toc 2\"/><w:basedOn w:val=\"a\"/></w:style>"
                  "<w:style w:type=\"character\" w:styleId=\"a8\"><w:name w:val=\"Hyperlink\"/>"
                  "<w:rPr><w:color w:val=\"0000FF\"/><w:u w:val=\"single\"/></w:rPr></w:style>";
    const std::string link = "<w:hyperlink w:anchor=\"_Toc1\"><w:r><w:rPr><w:rStyle w:val=\"a8\"/></w:rPr><w:t>引言</w:t></w:r></w:hyperlink>";
    docx.body = "<w:p><w:pPr><w:pStyle w:val=\"21\"/></w:pPr>" + link + "</w:p><w:p>" + link + "</w:p>";
    QTemporaryDir folder;
    auto document = model::Document::Open(docx.Write(folder.path(), "contents.docx"));
    model::Story& main = document->Main();
    model::FormatResolver formats(document->GetPackage(), document->MainPartName());
    const auto runOf = [&](size_t unit) {
        const pugi::xml_node paragraph = main.Unit(unit).node;
        const pugi::xml_node run = paragraph.child("w:hyperlink").child("w:r");
        return formats.Run(main.Names(), run, formats.Paragraph(main.Names(), paragraph));
    };
    EXPECT_TRUE(runOf(0).color.isEmpty());
    EXPECT_TRUE(runOf(0).underline.isEmpty());
    EXPECT_EQ(runOf(1).color, QStringLiteral("0000FF"));
    EXPECT_EQ(runOf(1).underline, QStringLiteral("single"));
}

// Automatic spacing, as paragraphs taken from web pages carry it, is fourteen points before
// and after whatever value stands beside it.
TEST(ParagraphSpacingLook, AutomaticSpacingIsFourteenPoints)
{
    test::RichDocx docx;
    docx.styles = kStyles;
    docx.body = "<w:p><w:pPr><w:spacing w:before=\"100\" w:beforeAutospacing=\"1\" w:after=\"100\" "
                "w:afterLines=\"50\" w:afterAutospacing=\"1\"/></w:pPr><w:r><w:t>甲</w:t></w:r></w:p>"
                "<w:p><w:pPr><w:spacing w:before=\"100\" w:beforeAutospacing=\"0\"/></w:pPr><w:r><w:t>乙</w:t></w:r></w:p>";
    QTemporaryDir folder;
    auto document = model::Document::Open(docx.Write(folder.path(), "autospacing.docx"));
    model::Story& main = document->Main();
    model::FormatResolver formats(document->GetPackage(), document->MainPartName());
    const model::ParagraphLook automatic = formats.Paragraph(main.Names(), main.Unit(0).node);
    EXPECT_EQ(automatic.before, 280);
    EXPECT_EQ(automatic.after, 280);
    EXPECT_FALSE(automatic.afterLines);
    EXPECT_EQ(formats.Paragraph(main.Names(), main.Unit(1).node).before, 100);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
