// The editing view's character and paragraph formatting (fonts, bold, character spacing,
// tab stops and their leaders), its formatting keys, and the runs typing leaves behind.

#include "support/Corpus.h"
#include "support/DocxFixture.h"
#include "support/RichDocx.h"
#include "office/FontTable.h"
#include "office/OfficeHome.h"
#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentEditor.h"
#include "wordproc/view/DocumentView.h"
#include "wordproc/view/EmbeddedFonts.h"
#include "wordproc/view/TabLeaders.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace praxel::wordproc::view {
namespace {

// Checks how the editing view lays out, paints and edits the text of a word-processing document.
// Most tests build paragraphs as XML strings with the helpers below and hand them to the fixture's
// Open, which writes a file, reads it back and gives it to an editor. They then measure line and
// cursor positions, painted pixels, or the XML of the saved runs. Expected positions are worked
// out from twips (1440 to the inch) and the editor's logical dots per inch, with small tolerances
// for rounding. The font table and font key tests call their functions directly, and one test
// walks through real documents.
const std::string kStyles =
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/></w:style>";
// A Normal style with tab stops of its own.
const std::string kTabStyles =
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/>"
    "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"2000\"/><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"4000\"/>"
    "</w:tabs></w:pPr></w:style>";

// The text goes in unescaped, so it must not hold XML's special characters. xml:space keeps blanks
// at its ends, which the ink test relies on, and the w:rPr element is left out when there are no
// properties.
std::string TextRun(const std::string& text, const std::string& properties = {})
{
    return "<w:r>" + (properties.empty() ? std::string() : "<w:rPr>" + properties + "</w:rPr>") +
           "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// A tab is an element of its own in a run; the view's text shows it as one tab character, so it
// takes one offset when positions are counted.
std::string TabRun()
{
    return "<w:r><w:tab/></w:r>";
}

// The properties land inside w:pPr, which is written even when empty. A w:sectPr passed here
// therefore ends a section at this paragraph.
std::string Paragraph(const std::string& properties, const std::string& runs)
{
    return "<w:p><w:pPr>" + properties + "</w:pPr>" + runs + "</w:p>";
}

// Holds one document and its editor for each test. Members are destroyed in reverse order, so the
// editor goes first, then the documents, and the temporary folder last. Tests that need a special
// package fill document_ and editor_ themselves instead of calling Open.
class ViewTextTest : public ::testing::Test {
protected:
    // The fixed size of 1000 by 700 keeps line breaks the same from run to run. The reference
    // returned is good until editor_ is replaced.
    DocumentEditor& Open(const std::string& body, const std::string& styles = kStyles)
    {
        path_ = test::WriteDocx(folder_.path(), "in.docx", test::DocxEntries(body, styles));
        document_ = model::Document::Open(path_);
        editor_ = std::make_unique<DocumentEditor>(document_);
        editor_->resize(1000, 700);
        editor_->document()->documentLayout()->documentSize();  // lays the text out
        return *editor_;
    }

    // The view's block that holds text.
    QTextBlock Block(const QString& text)
    {
        // The first match wins, so the text searched for must occur in no earlier paragraph. A
        // miss records a failure but does not end the test; the caller gets an invalid block.
        for (QTextBlock block = editor_->document()->begin(); block.isValid(); block = block.next())
            if (block.text().contains(text))
                return block;
        ADD_FAILURE() << "no block holds " << text.toStdString();
        return {};
    }

    // Where the character at offset of block starts, in the block's layout.
    static double X(const QTextBlock& block, int offset)
    {
        // The result is relative to the block, not the document, and the text must have been laid
        // out before. The line is looked up first because a cursor position means something only
        // within its own line.
        return block.layout()->lineForTextPosition(offset).cursorToX(offset);
    }

    // The runs (w:r) of the saved main part.
    std::vector<std::string> SavedRuns()
    {
        // Saves and reads the file again, so the strings show what was written rather than the
        // tree in memory. saved_ stays set afterwards so that a test can compare the two texts.
        const QString out = folder_.filePath("out.docx");
        document_->SaveAs(out);
        saved_ = model::Document::Open(out);
        std::vector<std::string> runs;
        // Matching on the local name finds the runs whatever prefix the part uses, without binding
        // a namespace.
        for (pugi::xpath_node found : saved_->Main().Root().select_nodes("//*[local-name()='r']")) {
            std::ostringstream text;
            // Raw output adds no indentation or line breaks, so tests can search for a piece such
            // as ">甲乙</w:t>" directly.
            found.node().print(text, "", pugi::format_raw);
            runs.push_back(text.str());
        }
        return runs;
    }

    // The event is delivered synchronously, so its effects can be checked on the next line, and
    // the editor needs neither focus nor a visible window. It carries no text; characters are
    // typed through TypeText instead.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(editor_.get(), &press);
    }

    QTemporaryDir folder_;
    QString path_;
    std::shared_ptr<model::Document> document_;
    std::shared_ptr<model::Document> saved_;
    std::unique_ptr<DocumentEditor> editor_;
};

// Dark pixels in each block of the document drawn whole: how much ink its text leaves.
std::vector<int> InkByBlock(QTextDocument& document)
{
    QImage image(document.size().toSize(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so without the fill the count of dark ones would be
    // meaningless.
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter);
    // Painting has to be finished before the pixels are read.
    painter.end();
    std::vector<int> ink;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Clipping to the image keeps pixel() within range when a block's rounded bounds reach
        // past the edge.
        const QRect bounds = document.documentLayout()->blockBoundingRect(block).toRect() & image.rect();
        int dark = 0;
        // QRect's bottom and right are the last row and column inside it, hence the inclusive
        // comparisons.
        for (int y = bounds.top(); y <= bounds.bottom(); ++y)
            for (int x = bounds.left(); x <= bounds.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        ink.push_back(dark);
    }
    return ink;
}

// Each test runs in a process of its own: this one lays out a bold Chinese run first of all.
TEST_F(ViewTextTest, BoldChineseRunsDrawBoldInEveryFaceFromTheFirstRunOn)
{
    const std::string text = "招标文件投标须知";
    std::string body;
    for (const char* face : {"宋体", "楷体", "仿宋_GB2312", "黑体"}) {
        const std::string fonts = std::string("<w:rFonts w:ascii=\"") + face + "\" w:eastAsia=\"" + face + "\"/>";
        // Each face gives two blocks, bold then regular, both at 32 half-points (16 points), so
        // weight is what sets their ink apart.
        body += Paragraph({}, TextRun(text, fonts + "<w:b/><w:sz w:val=\"32\"/>")) +
                Paragraph({}, TextRun(text + " ", fonts + "<w:sz w:val=\"32\"/>"));
    }
    DocumentEditor& editor = Open(body);
    const std::vector<int> ink = InkByBlock(*editor.document());
    ASSERT_EQ(ink.size(), 8u);
    // Block 2 × face is bold and the one after it regular: for 楷体, face 1, ink[2] must exceed
    // ink[3] by more than 15 percent. A bold run drawn in the regular weight would leave about
    // equal ink and fail.
    for (size_t face = 0; face < 4; ++face)
        EXPECT_GT(ink[face * 2], ink[face * 2 + 1] * 1.15) << face;
}

TEST(FontTableTest, DocumentFontNamesMapToOneInstalledFamilyForViewAndOffice)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"宋体", office::family::kSong},       {"SimSun", office::family::kSong},
        {"华文中宋", office::family::kSong},   {"方正小标宋简体", office::family::kSong},
        {"黑体", office::family::kHei},        {"微软雅黑", office::family::kHei},
        {"楷体_GB2312", office::family::kKai}, {"隶书", office::family::kKai},
        {"仿宋", office::family::kFangSong},   {"仿宋_GB2312", office::family::kFangSong},
        {"方正仿宋_GBK", office::family::kFangSong},
        {"方正某某黑简体", office::family::kHei},  // not in the table: its name says sans
        {"某某宋", office::family::kSong},
        {"Times New Roman", office::family::kSerif}, {"arial", office::family::kSans},
        {"Calibri", "Carlito"},                {"Noto Serif", "Noto Serif"},  // unknown Latin names stay
    };
    // The cases cover names in Chinese and Latin script, a name in lower case, names judged by a
    // character they contain, and names passed through unchanged.
    for (const auto& [name, family] : cases)
        EXPECT_EQ(office::InstalledFamily(QString::fromUtf8(name)), QString::fromUtf8(family)) << name;
    // The office is told the same: each name of the table leads to its family.
    const QString config = office::FontConfigText(QStringLiteral("/etc/fonts/fonts.conf"));
    // The search is for the exact text of the rule, so a change in its spacing or attribute order
    // fails here too. Prepending with strong binding is how fontconfig puts the substitute ahead
    // of the name asked for.
    EXPECT_TRUE(config.contains(QStringLiteral("<string>仿宋_GB2312</string></test><edit name=\"family\" mode=\"prepend\" "
                                               "binding=\"strong\"><string>AR PL SungtiL GB</string>")));
    // One match rule for each substitute: a table entry that is left out of the configuration, or
    // written twice, changes the count.
    EXPECT_EQ(config.count(QStringLiteral("<match ")), static_cast<qsizetype>(office::FontSubstitutes().size()));
}

TEST_F(ViewTextTest, RunsShowInTheFamilyTheTableGivesTheirFonts)
{
    Open(Paragraph({}, TextRun("Latin", "<w:rFonts w:ascii=\"Times New Roman\" w:eastAsia=\"楷体\"/>")));
    // The order matters, as Qt tries the families in turn: the Latin face comes first, so Latin
    // letters use it, and Chinese characters missing from it fall to the second.
    const QStringList families = Block(QStringLiteral("Latin")).begin().fragment().charFormat().fontFamilies().toStringList();
    EXPECT_EQ(families, QStringList({QStringLiteral("Liberation Serif"), QStringLiteral("LXGW WenKai")}));
}

TEST_F(ViewTextTest, CharacterSpacingWidensAndNarrowsEachCharacter)
{
    // Spacing is in twentieths of a point: 200 is 10 points wider and -40 is 2 points narrower.
    // The first paragraph has none and gives the width to compare with.
    Open(Paragraph({}, TextRun("招标文件")) + Paragraph({}, TextRun("招标文件", "<w:spacing w:val=\"200\"/>")) +
         Paragraph({}, TextRun("招标文件", "<w:spacing w:val=\"-40\"/>")));
    QTextDocument& shown = *editor_->document();
    // Measures the second character, from offset 1 to 2, which lies inside the run and away from
    // both ends of the line.
    const auto advance = [&](int block) { return X(shown.findBlockByNumber(block), 2) - X(shown.findBlockByNumber(block), 1); };
    const double plain = advance(0);
    const double pixelsPerTwip = editor_->logicalDpiX() / 1440.0;
    // At 96 dots per inch, 200 twips are 13.3 pixels and the -40 below is -2.7, so a tolerance of
    // one pixel still tells both from no spacing at all.
    EXPECT_NEAR(advance(1) - plain, 200 * pixelsPerTwip, 1.0);
    EXPECT_NEAR(advance(2) - plain, -40 * pixelsPerTwip, 1.0);
}

TEST_F(ViewTextTest, ContentsLinesEndAtTheRightMarginWithDotLeaders)
{
    // A contents line as Word writes it: the stop stands at the right margin (text width
    // 8306 twips), the paragraph justified and indented with a first-line indent. The
    // contents' last line also ends the contents' section, whose break mark follows it.
    const std::string line = "<w:tabs><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"8296\"/></w:tabs>"
                             "<w:ind w:left=\"480\" w:firstLine=\"480\"/><w:jc w:val=\"both\"/>";
    Open(Paragraph(line, TextRun("1.1 编写目的") + TabRun() + TextRun("12")) +
         Paragraph(line + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>",
                   TextRun("1.2 项目背景") + TabRun() + TextRun("12")) +
         Paragraph({}, TextRun("正文")));
    for (const QString& entry : {QStringLiteral("编写目的"), QStringLiteral("项目背景")}) {
        SCOPED_TRACE(entry.toStdString());
        const QTextBlock block = Block(entry);
        const QTextLine line = block.layout()->lineAt(0);
        // The tab stands at number - 1 and the line's text ends at number + 2. The "1.2" of the
        // second entry does not match, because of its point.
        const int number = block.text().indexOf(QStringLiteral("12"));
        // Makes sure the page number is still on the first line; the positions asked of this line
        // below would otherwise not belong to it.
        ASSERT_GE(line.textLength(), number + 2);
        // The number ends at the right margin, within a pixel or two.
        const double textWidth = 8306 * editor_->logicalDpiX() / 1440.0;
        // The stop at 8296 twips lies 10 twips short of the text width, about 0.7 pixels at 96
        // dots per inch, which the tolerance covers.
        EXPECT_NEAR(line.cursorToX(number + 2), textWidth, 2.5);
        // Not spread out: the text before the tab keeps its natural width.
        EXPECT_NEAR(line.cursorToX(number - 1) - line.cursorToX(0),
                    QFontMetricsF(block.charFormat().font()).horizontalAdvance(block.text().left(number - 1)), 8.0);
        const std::vector<LeaderGap> gaps = LeaderGaps(*editor_->document(), block);
        ASSERT_EQ(gaps.size(), 1u);
        EXPECT_EQ(gaps[0].leader, LeaderCharacter(QStringLiteral("dot")));
        // Leader rectangles are in document coordinates while cursorToX counts from the block, so
        // the block's left edge is taken off before they are compared.
        const double origin = editor_->document()->documentLayout()->blockBoundingRect(block).left();
        EXPECT_NEAR(gaps[0].rect.left() - origin, line.cursorToX(number - 1), 0.5);
        EXPECT_NEAR(gaps[0].rect.right() - origin, line.cursorToX(number), 0.5);
    }
}

TEST_F(ViewTextTest, TabLeadersTakeTheColourFontSizeAndWeightOfTheTabsRun)
{
    const std::string stops = "<w:tabs><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"8000\"/></w:tabs>";
    // Only the run holding the tab is bold, red and large; the text on either side is plain. A
    // leader that took its format from a neighbour would fail the checks below.
    Open(Paragraph(stops, TextRun("第一章") + "<w:r><w:rPr><w:b/><w:color w:val=\"C00000\"/><w:sz w:val=\"32\"/></w:rPr><w:tab/></w:r>" +
                              TextRun("12")) +
         Paragraph(stops, TextRun("第二章") + TabRun() + TextRun("15")));
    const std::vector<LeaderGap> red = LeaderGaps(*editor_->document(), Block(QStringLiteral("第一章")));
    const std::vector<LeaderGap> plain = LeaderGaps(*editor_->document(), Block(QStringLiteral("第二章")));
    ASSERT_EQ(red.size(), 1u);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(red[0].colour, QColor(0xC0, 0x00, 0x00));
    EXPECT_TRUE(red[0].font.bold());
    EXPECT_GT(QFontInfo(red[0].font).pixelSize(), QFontInfo(plain[0].font).pixelSize());
    EXPECT_EQ(plain[0].colour, QColor(Qt::black));

    // Drawn: the dots of the red gap are red, those of the other black.
    const QSizeF size = editor_->document()->documentLayout()->documentSize();
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope destroys the painter, which ends the painting before the image is read.
        QPainter painter(&image);
        DrawTabLeaders(painter, *editor_->document(), QRectF(QPointF(0, 0), size));
    }
    // Collects the distinct colours other than white inside a gap. The upper bounds are cut to the
    // image's size, as a gap may reach its edge.
    const auto inked = [&image](const QRectF& rect) {
        std::set<QRgb> colours;
        for (int y = static_cast<int>(rect.top()); y < static_cast<int>(rect.bottom()) && y < image.height(); ++y)
            for (int x = static_cast<int>(rect.left()); x < static_cast<int>(rect.right()) && x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    colours.insert(image.pixel(x, y));
        return colours;
    };
    // Red at the dots' cores, red fading to white at their edges: never dark.
    const std::set<QRgb> redInk = inked(red[0].rect);
    ASSERT_FALSE(redInk.empty());
    EXPECT_TRUE(std::any_of(redInk.begin(), redInk.end(), [](QRgb colour) { return qRed(colour) - qGreen(colour) > 100; }));
    // Blending C00000 with white raises red from C0 towards FF and moves green and blue together
    // from 00 to FF. Half way it is about E0, 80, 80, so a pixel with less red or unequal green
    // and blue came from another colour.
    for (QRgb colour : redInk)
        EXPECT_TRUE(qRed(colour) >= 0xC0 && qGreen(colour) == qBlue(colour)) << std::hex << colour;
    const std::set<QRgb> blackInk = inked(plain[0].rect);
    ASSERT_FALSE(blackInk.empty());
    // Black blended with white gives greys, in which red and green are equal.
    for (QRgb colour : blackInk)
        EXPECT_EQ(qRed(colour), qGreen(colour)) << std::hex << colour;
}

// A section with a line grid (15.6 points, as Chinese documents have it): body text takes
// one grid line per line, a large title two, one and a half spacing one and a half, and a
// paragraph that leaves the grid keeps its own lines.
TEST_F(ViewTextTest, LinesKeepToTheSectionsLineGrid)
{
    std::string chinese;
    // Sixty characters are enough to wrap at each size used, so there are two line tops to measure
    // between.
    for (int i = 0; i < 60; ++i)
        chinese += "标";
    struct Case {
        const char* name;
        std::string properties;
        std::string size;  // half-points
        double lines;      // grid lines per line; 0: off the grid
    };
    // Sizes are in half-points, so 21 is 10.5 points and 44 is 22. A 22 point line does not fit
    // one pitch of 15.6 points and takes two. Automatic line spacing counts 240 as single, so 360
    // is one and a half.
    const std::vector<Case> cases = {{"body", "", "21", 1},
                                     {"title", "", "44", 2},
                                     {"spaced", "<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>", "21", 1.5},
                                     {"free", "<w:snapToGrid w:val=\"0\"/>", "21", 0},
                                     // A mark of 16 points does not make the text's lines taller.
                                     {"marked", "<w:spacing w:line=\"360\" w:lineRule=\"auto\"/><w:rPr><w:sz w:val=\"32\"/></w:rPr>",
                                      "21", 1.5}};
    std::string body;
    for (const Case& c : cases)
        body += Paragraph(c.properties, TextRun(c.name) + TextRun(chinese, "<w:sz w:val=\"" + c.size + "\"/>"));
    // A section's properties sit in its last paragraph, so this empty one puts the grid on all the
    // cases before it.
    body += "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
            "<w:docGrid w:type=\"lines\" w:linePitch=\"312\"/></w:sectPr></w:pPr></w:p>";
    Open(body);
    // At 96 dots per inch 312 twips are 20.8 pixels: a title line should step by 41.6 and a spaced
    // one by 31.2.
    const double pitch = 312 * editor_->logicalDpiY() / 1440.0;
    for (const Case& c : cases) {
        const QTextLayout* layout = Block(QString::fromUtf8(c.name)).layout();
        ASSERT_GE(layout->lineCount(), 2) << c.name;
        // The distance between the tops of two lines takes in any space added to a line, wherever
        // it was put; the height of one line alone might not.
        const double step = layout->lineAt(1).y() - layout->lineAt(0).y();
        if (c.lines > 0)
            EXPECT_NEAR(step, c.lines * pitch, 1.0) << c.name;
        else
            EXPECT_LT(step, pitch - 1.0) << c.name;
    }
}

// A picture in a line of a paragraph at one and a half lines takes its own height and the
// text's half line more, not one and a half times its height; the text's lines keep their
// spacing.
TEST_F(ViewTextTest, PicturesInSpacedParagraphsTakeTheirOwnHeight)
{
    test::RichDocx docx;
    std::string picture = test::InlinePicture("rIdPicture", 1);
    // Replaces each occurrence, for both width and height. The loop ends because the new number
    // does not contain the old one; 914400 of these units make an inch.
    for (size_t at = picture.find("95250"); at != std::string::npos; at = picture.find("95250"))
        picture.replace(at, 5, "914400");  // an inch square
    const std::string spaced = "<w:pPr><w:spacing w:line=\"360\" w:lineRule=\"auto\"/></w:pPr>";
    // The second paragraph is 文字, a blank and 237 letters without a break, enough to run on to a
    // second line.
    docx.body = "<w:p>" + spaced + "<w:r><w:t>图前</w:t></w:r>" + picture + "</w:p><w:p>" + spaced +
                "<w:r><w:t>" + std::string(3 * 80, 'x').replace(0, 3, "文字 ") + "</w:t></w:r></w:p>";
    docx.relationships.push_back({"rIdPicture", "image", "media/image1.png"});
    docx.parts.push_back({"word/media/image1.png", test::TinyPng(), ""});
    path_ = docx.Write(folder_.path(), "picture.docx");
    document_ = model::Document::Open(path_);
    // This package comes from another builder, so the steps of Open are repeated here, including
    // the size that fixes the wrapping.
    editor_ = std::make_unique<DocumentEditor>(document_);
    editor_->resize(1000, 700);
    editor_->document()->documentLayout()->documentSize();
    const double inch = editor_->logicalDpiY();
    const QTextLayout* withPicture = Block(QStringLiteral("图前")).layout();
    ASSERT_EQ(withPicture->lineCount(), 1);
    // At 96 dots per inch the line must be between 96 and 120 pixels high. Spacing applied to the
    // picture as well would make it at least 144.
    EXPECT_GT(withPicture->lineAt(0).height(), inch);
    EXPECT_LT(withPicture->lineAt(0).height(), inch * 1.25);
    const QTextLayout* text = Block(QStringLiteral("文字")).layout();
    ASSERT_GE(text->lineCount(), 2);
    const double step = text->lineAt(1).y() - text->lineAt(0).y();
    EXPECT_NEAR(step, 1.5 * text->lineAt(0).ascent() + 1.5 * text->lineAt(0).descent(), 2);
}

TEST_F(ViewTextTest, TabStopsAlignTheTextAfterThemAndKeepTheirLeaders)
{
    struct Case {
        const char* alignment;
        const char* leader;
        int anchor;  // the offset in "12.50" that stands at the stop
    };
    // Offsets count within "12.50": 0 is its start, 5 its end and 2 the point. -1 stands for the
    // middle, which is worked out from both ends.
    const std::vector<Case> cases = {
        {"left", "hyphen", 0}, {"center", "underscore", -1}, {"right", "middleDot", 5}, {"decimal", "none", 2}};
    std::string body;
    for (const Case& c : cases)
        body += Paragraph(std::string("<w:tabs><w:tab w:val=\"") + c.alignment + "\" w:leader=\"" + c.leader +
                              "\" w:pos=\"5000\"/></w:tabs>",
                          TextRun(std::string("甲") + c.alignment) + TabRun() + TextRun("12.50"));
    Open(body);
    // The stop is measured from the left edge of the text, 333.3 pixels at 96 dots per inch. The
    // paragraphs have no indent, so X can be compared with it directly.
    const double stop = 5000 * editor_->logicalDpiX() / 1440.0;
    for (const Case& c : cases) {
        const QTextBlock block = Block(QString::fromUtf8(c.alignment));
        const int start = block.text().indexOf(QStringLiteral("12.50"));
        if (QByteArray(c.alignment) == "decimal") {
            // The point itself stands on the stop, however wide the face draws it.
            EXPECT_LE(X(block, start + c.anchor) - 1.5, stop);
            EXPECT_GE(X(block, start + c.anchor + 1) + 1.5, stop);
        } else {
            // For the centred stop the middle is the mean of where the number starts and ends; the
            // other alignments check a single offset.
            const double at = c.anchor < 0 ? (X(block, start) + X(block, start + 5)) / 2 : X(block, start + c.anchor);
            EXPECT_NEAR(at, stop, 1.5) << c.alignment;
        }
        const std::vector<LeaderGap> gaps = LeaderGaps(*editor_->document(), block);
        if (QByteArray(c.leader) == "none") {
            EXPECT_TRUE(gaps.empty()) << c.alignment;
        } else {
            ASSERT_EQ(gaps.size(), 1u) << c.alignment;
            EXPECT_EQ(gaps[0].leader, LeaderCharacter(QString::fromUtf8(c.leader))) << c.alignment;
        }
    }
}

TEST_F(ViewTextTest, ParagraphTabsAddToAndClearTheStylesStops)
{
    // The style brings stops at 2000 and 4000. The paragraph clears the first and adds one at
    // 6000, so 4000 and 6000 remain, in order of position, and the inherited one keeps its
    // alignment and leader.
    Open(Paragraph("<w:tabs><w:tab w:val=\"clear\" w:pos=\"2000\"/><w:tab w:val=\"center\" w:pos=\"6000\"/></w:tabs>",
                   TextRun("正文")),
         kTabStyles);
    editor_->Select(0, 0);
    const std::vector<model::TabStop> stops = editor_->ParagraphAtCaret().tabs;
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].position, 4000);
    EXPECT_EQ(stops[0].alignment, QStringLiteral("right"));
    EXPECT_EQ(stops[0].leader, QStringLiteral("dot"));
    EXPECT_EQ(stops[1].position, 6000);
    EXPECT_EQ(stops[1].alignment, QStringLiteral("center"));
}

TEST_F(ViewTextTest, FormattingKeysRedoAndSaveAct)
{
    DocumentEditor& editor = Open(Paragraph({}, TextRun("甲乙丙丁")));
    // The spy must be connected before the key is pressed, as it records only signals sent after
    // that.
    QSignalSpy save(&editor, &DocumentEditor::SaveRequested);
    editor.Select(0, 2);
    Key(Qt::Key_B);
    Key(Qt::Key_I);
    Key(Qt::Key_U);
    EXPECT_TRUE(editor.LookAtCaret().bold);
    EXPECT_TRUE(editor.LookAtCaret().italic);
    EXPECT_FALSE(editor.LookAtCaret().underline.isEmpty());
    Key(Qt::Key_B);  // again: off
    EXPECT_FALSE(editor.LookAtCaret().bold);
    // Takes back only the last step, the second Ctrl+B, so the text is bold again.
    ASSERT_TRUE(editor.UndoStep());
    // Selecting the same two characters again after undo and redo makes LookAtCaret read the same
    // text each time, wherever those steps leave the caret.
    editor.Select(0, 2);
    EXPECT_TRUE(editor.LookAtCaret().bold);
    Key(Qt::Key_Y);  // redo
    editor.Select(0, 2);
    EXPECT_FALSE(editor.LookAtCaret().bold);
    Key(Qt::Key_S);
    EXPECT_EQ(save.count(), 1);
    // With nothing selected, Ctrl+B holds bold for what is typed next, and a second press lets go.
    editor.Select(4, 4);
    Key(Qt::Key_B);
    EXPECT_TRUE(editor.LookAtCaret().bold);
    Key(Qt::Key_B);
    EXPECT_FALSE(editor.LookAtCaret().bold);
    // The third press holds bold once more, so the character typed at the end of the text, offset
    // 4, must come out bold.
    Key(Qt::Key_B);
    ASSERT_TRUE(editor.TypeText(QStringLiteral("戊")));
    editor.Select(4, 5);
    EXPECT_TRUE(editor.LookAtCaret().bold);
}

TEST_F(ViewTextTest, TypingExtendsTheRunAndSavingJoinsAlikeRuns)
{
    DocumentEditor& editor = Open(Paragraph({}, TextRun("开头", "<w:sz w:val=\"28\"/>")) +
                                  Paragraph({}, TextRun("甲", "<w:b/>") + TextRun("乙", "<w:b/>") + "<w:bookmarkStart w:id=\"1\" w:name=\"标\"/>" +
                                                    TextRun("丙", "<w:b/>") + TextRun("丁", "<w:i/>")));
    // Offset 2 is the end of 开头, so the typed text should take on that run and its size.
    editor.Select(2, 2);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(editor.TypeText(QStringLiteral("字")));
    const std::vector<std::string> runs = SavedRuns();
    // 甲 and 乙 are alike and adjacent, so they join. The bookmark lies between 乙 and 丙, and joining
    // across it would move its start; 丁 is italic and stays apart.
    ASSERT_EQ(runs.size(), 4u);  // 开头 and what was typed; 甲乙; 丙 behind the bookmark; 丁
    std::string typed;
    for (int i = 0; i < 100; ++i)
        typed += "字";
    // The bracket before the text and the closing tag after it show that the whole text sits in a
    // single w:t element.
    EXPECT_NE(runs[0].find(">开头" + typed + "</w:t>"), std::string::npos) << runs[0];
    EXPECT_NE(runs[1].find(">甲乙</w:t>"), std::string::npos) << runs[1];
    EXPECT_NE(runs[2].find(">丙</w:t>"), std::string::npos) << runs[2];
    // Joining runs must change only how the text is divided: the saved part and the one in memory
    // still read the same.
    EXPECT_EQ(saved_->Main().Text(0, saved_->Main().Length()), document_->Main().Text(0, document_->Main().Length()));
}

// What a save would join can be joined before it (the layout keys a document by its saved
// form): the save then changes nothing more, and a document without edits keeps its runs.
TEST_F(ViewTextTest, RunsJoinedBeforeASaveLeaveTheSaveNothingToJoin)
{
    const std::string alike = Paragraph({}, TextRun("甲", "<w:b/>") + TextRun("乙", "<w:b/>"));
    DocumentEditor& editor = Open(alike);
    const std::string& main = document_->MainPartName();
    // A copy, not a reference, so that it keeps the bytes as they were before the call to be
    // checked.
    const std::string read = document_->GetPackage().Bytes(main);
    document_->JoinRunsLeftByEdits();
    EXPECT_EQ(document_->GetPackage().Bytes(main), read) << "a document without edits keeps its parts as read";

    // The caret stands between the two runs, so the edit leaves pieces that should all come
    // together as one text.
    editor.Select(1, 1);
    ASSERT_TRUE(editor.TypeText(QStringLiteral("字")));
    document_->JoinRunsLeftByEdits();
    const std::string joined = document_->GetPackage().Bytes(main);
    EXPECT_NE(joined.find(">甲字乙</w:t>"), std::string::npos) << joined;
    document_->SaveAs(folder_.filePath("out.docx"));
    EXPECT_EQ(document_->GetPackage().Bytes(main), joined);
}

TEST(EmbeddedFontTest, ObfuscationIsUndoneWithTheFontKey)
{
    const std::string key = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    std::string font(100, 'x');
    const std::string hidden = DeobfuscatedFont(font, key);  // the same XOR hides and shows
    // The font is longer than the masked part, so the test sees both the changed bytes and those
    // left alone.
    EXPECT_NE(hidden, font);
    EXPECT_EQ(hidden.substr(32), font.substr(32));  // only the first 32 bytes are hidden
    // The key's last pair of digits is EF and 'x' is 0x78, so the first byte becomes 0x97.
    EXPECT_EQ(hidden[0], static_cast<char>('x' ^ 0xEF));  // the key's last byte comes first
    EXPECT_EQ(DeobfuscatedFont(hidden, key), font);
    // A key that cannot be read, or a font shorter than the 32 masked bytes, gives an empty result
    // rather than a half-treated font.
    EXPECT_TRUE(DeobfuscatedFont(font, "{not-a-guid}").empty());
    EXPECT_TRUE(DeobfuscatedFont(std::string(31, 'x'), key).empty());
}

TEST_F(ViewTextTest, FontsTheDocumentEmbedsDrawItsText)
{
    QFile source(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << "no font file to embed: scripts/setup installs fonts-dejavu-core";
    const std::string key = "{6C3C0F53-6A34-4B1E-9A4D-1F1B2C3D4E5F}";
    test::ZipEntries entries = test::DocxEntries(
        Paragraph({}, TextRun("嵌入", "<w:rFonts w:ascii=\"某嵌入体\" w:eastAsia=\"某嵌入体\"/>")), kStyles);
    // The entries are taken by reference so that the insertion changes the package itself. The new
    // relationship goes just before the closing tag and is what leads from the main part to the
    // font table.
    for (auto& [name, bytes] : entries)
        if (name == "word/_rels/document.xml.rels")
            bytes.insert(bytes.rfind("</Relationships>"),
                         "<Relationship Id=\"rIdFonts\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships/fontTable\" Target=\"fontTable.xml\"/>");
    entries.emplace_back("word/fontTable.xml",
                         "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                         "<w:font w:name=\"某嵌入体\"><w:embedRegular r:id=\"rId1\" w:fontKey=\"" + key +
                             "\"/></w:font></w:fonts>");
    // The font table has a relationships part of its own, and the rId1 in w:embedRegular is looked
    // up there, not among those of the main document.
    entries.emplace_back("word/_rels/fontTable.xml.rels",
                         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships/font\" Target=\"fonts/font1.odttf\"/></Relationships>");
    // XOR with the same key both hides and restores, so the function that reads embedded fonts
    // also prepares this one.
    entries.emplace_back("word/fonts/font1.odttf", DeobfuscatedFont(source.readAll().toStdString(), key));
    document_ = model::Document::Open(test::WriteDocx(folder_.path(), "fonts.docx", entries));
    editor_ = std::make_unique<DocumentEditor>(document_);
    const QTextCharFormat format = Block(QStringLiteral("嵌入")).begin().fragment().charFormat();
    // The family expected is the one named inside the font file, not the name the document gives
    // it, so the embedded file was loaded and used.
    EXPECT_EQ(format.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Sans Mono"));
}

TEST_F(ViewTextTest, EndOnAWrappedLineKeepsTheCaretOnThatLine)
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "投标";
    DocumentEditor& editor = Open(Paragraph({}, TextRun(text)));
    const QTextBlock block = Block(QStringLiteral("投标"));
    ASSERT_GT(block.layout()->lineCount(), 1);
    const QTextLine first = block.layout()->lineAt(0);
    editor.Select(0, 0);
    Key(Qt::Key_End, Qt::NoModifier);
    // This offset is also the start of the second line, so the number alone cannot say on which of
    // the two lines the caret is shown. CaretAtLineEnd settles that.
    EXPECT_EQ(editor.Caret(), first.textLength());  // after the line's last character
    const QRectF caret = editor.CaretAtLineEnd();
    const QRectF bounds = editor.document()->documentLayout()->blockBoundingRect(block);
    // The caret's rectangle is in document coordinates, so the line's position is added to that of
    // its block.
    EXPECT_NEAR(caret.top(), bounds.top() + first.y(), 0.5);
    EXPECT_NEAR(caret.left(), bounds.left() + first.x() + first.naturalTextWidth(), 1.0);
    Key(Qt::Key_Home, Qt::NoModifier);  // back to the start of the same line
    // Home has to take the caret to be on the first line. Going by the offset alone, it would
    // count as already at the start of the second line and stay there.
    EXPECT_EQ(editor.Caret(), 0);
    // An empty rectangle means that the caret is not held at the end of a wrapped line, so its
    // offset alone places it.
    EXPECT_TRUE(editor.CaretAtLineEnd().isEmpty());
}

// Real documents (the shared corpus beside the checkout, when present): every contents line
// laid out on one line ends where its right tab stop stands and has its leader.
TEST(ViewCorpusTest, ContentsLinesEndAtTheirRightTabStopWithTheirLeaders)
{
    if (!test::HasCorpus())
        GTEST_SKIP() << test::NoCorpus();
    const QDir corpus = test::Corpus();
    int lines = 0;
    for (const QString& name : corpus.entryList({QStringLiteral("*.docx")})) {
        std::shared_ptr<model::Document> document;
        try {
            document = model::Document::Open(corpus.filePath(name));
        } catch (const std::exception&) {
            continue;  // the corpus holds damaged files on purpose
        }
        DocumentEditor editor(document);
        editor.resize(1000, 700);
        QTextDocument& shown = *editor.document();
        // Asking for the size completes the layout, without which the line counts and positions
        // read below would not be ready.
        shown.documentLayout()->documentSize();
        for (QTextBlock block = shown.begin(); block.isValid(); block = block.next()) {
            const QString leaders = block.blockFormat().property(kTabLeadersProperty).toString();
            const QList<QTextOption::Tab> stops = block.blockFormat().tabPositions();
            const int tab = block.text().lastIndexOf(QLatin1Char('\t'));
            // The empty checks come first because back() must not be called on an empty list or
            // string. Only one-line blocks whose last stop is right-aligned and has a leader other
            // than a blank are measured.
            if (leaders.isEmpty() || stops.isEmpty() || stops.back().type != QTextOption::RightTab || tab < 0 ||
                block.layout()->lineCount() != 1 || leaders.back() == QLatin1Char(' '))
                continue;
            // Stops count from the start of the line, so line.x() is taken off each cursor
            // position before comparing.
            const QTextLine line = block.layout()->lineAt(0);
            if (line.cursorToX(tab) - line.x() >= stops.back().position)
                continue;  // the text before the tab reaches past the stop
            SCOPED_TRACE(name.toStdString() + ": " + block.text().toStdString());
            EXPECT_NEAR(line.cursorToX(block.text().size()) - line.x(), stops.back().position, 1.5);
            EXPECT_FALSE(LeaderGaps(shown, block).empty());
            ++lines;
        }
    }
    // Guards against a filter above that skips nearly everything, which would let the test pass
    // without measuring anything.
    EXPECT_GT(lines, 100);
}

TEST_F(ViewTextTest, KeysGoToTheTextFromTheStart)
{
    Open(Paragraph({}, TextRun("正文")));
    // The view makes an editor of its own for the document, separate from the fixture's, and it is
    // the view's editor that must have the focus.
    DocumentView view(document_);
    view.show();
    view.activateWindow();
    // Showing and activating a window take effect through events, so these must be handled before
    // the focus can be asked for.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &view.Editor());
}

}  // namespace
}  // namespace praxel::wordproc::view

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Fonts, text layout and widgets need the application object, so it is made before the tests
    // run and outlives them all. GoogleTest takes its own options out of the arguments first.
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
