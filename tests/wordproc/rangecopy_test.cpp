// Copying a range of one document into another (the import by headings makes a library
// document of each stretch between two headings this way): the text with its styles, lists,
// pictures and tables, through the engine's own clip.

#include "support/RichDocx.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/model/Document.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// The bold is set on the run itself and the numbering on the paragraph, so a copy has to carry
// both kinds of direct formatting. The numId of 1 must match the list defined in Source.
std::string NumberedPara(const std::string& text)
{
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
           "<w:r><w:rPr><w:b/></w:rPr><w:t>" + text + "</w:t></w:r></w:p>";
}

test::RichDocx Source()
{
    test::RichDocx docx;
    // The italic of "quote" comes from the style alone, so in the target it appears only when the
    // style's definition is copied too. It is based on style "a" of the shared styles.
    docx.styles = test::ChineseStyles() +
                  "<w:style w:type=\"paragraph\" w:styleId=\"quote\"><w:name w:val=\"Quote\"/><w:basedOn w:val=\"a\"/>"
                  "<w:rPr><w:i/></w:rPr></w:style>";
    // "%1)" serves as the label pattern that the test later searches for in the target's
    // numbering.
    docx.numbering = "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                     "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1)\"/></w:lvl></w:abstractNum>"
                     "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    // Between the two headings lie a list item, a styled paragraph, a picture and a table, one of
    // each thing the copy has to bring along. "Intro" and "tail" lie outside the stretch.
    docx.body = test::Para("Intro") + test::Para("第一章", "1") + NumberedPara("item one") + test::Para("quoted", "quote") +
                "<w:p>" + test::InlinePicture("rIdPic", 1) + "</w:p>" + test::Table({{"a", "b"}}) +
                test::Para("第二章", "1") + test::Para("tail");
    docx.relationships = {{"rIdPic", "image", "media/image1.png"}};
    docx.parts = {{"word/media/image1.png", test::TinyPng(), ""}};
    return docx;
}

// Each test gets a fresh pair of documents, the rich source and a plain target, opened from
// separate files in one folder.
class RangeCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source_ = automation::OpenDocument(Source().Write(folder_.path(), "source.docx"));
        target_ = automation::OpenDocument(
            test::WriteDocx(folder_.path(), "target.docx", test::DocxEntries(test::Para("old content"))));
    }
    // Uses the offset in the text as a position for Range, which relies on each position giving
    // one character of the text. A text that is not found gives -1, so search for what the source
    // contains.
    int Find(const QString& text) { return source_.Get("Content").Get("Text").ToText().indexOf(text); }
    std::string TargetPart(const std::string& name)
    {
        return automation::ModelOf(target_)->GetPackage().Bytes(name);
    }

    QTemporaryDir folder_;
    AutomationValue source_;
    AutomationValue target_;
};

TEST_F(RangeCopyTest, StretchBetweenHeadingsArrivesWithItsFormatting)
{
    EXPECT_THROW(target_.Get("Content").Call("Paste"), AutomationError);  // nothing copied yet

    const QString before = source_.Get("Content").Get("Text").ToText();
    // Starts at the list item and ends just before the second heading, so both headings stay out.
    const AutomationValue stretch = source_.CallWith("Range", Find("item one"), Find("第二章"));
    stretch.Call("Copy");
    EXPECT_EQ(source_.Get("Content").Get("Text").ToText(), before);
    // Copying must not mark the source as changed, or closing it would ask to save a document that
    // was merely read.
    EXPECT_TRUE(source_.Get("Saved").ToBool());

    // Pasting over the whole content replaces it, which is why "old content" must be gone below.
    target_.Get("Content").Call("Paste");
    const QString text = target_.Get("Content").Get("Text").ToText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("item one\rquoted\r"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("a\ab\a\a"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("old content")));
    // Both headings begin with this character, so one search rules out either of them.
    EXPECT_FALSE(text.contains(QStringLiteral("第")));
    EXPECT_EQ(target_.Get("Tables").Get("Count").ToInt(), 1);

    const AutomationValue item = target_.CallWith("Range", 0, 4);
    // -1 is the object model's true: the whole range is bold. A range without bold gives 0.
    EXPECT_EQ(item.Get("Font").Get("Bold").ToInt(), -1);
    // "item one" and its mark take positions 0 to 8, so 9 is the first letter of "quoted".
    EXPECT_EQ(target_.CallWith("Range", 9, 10).Get("Font").Get("Italic").ToInt(), -1);  // from the copied style
    EXPECT_NE(TargetPart("word/styles.xml").find("w:name w:val=\"Quote\""), std::string::npos);
    EXPECT_NE(TargetPart("word/numbering.xml").find("<w:lvlText w:val=\"%1)\"/>"), std::string::npos);
    bool picture = false;
    // The picture is recognised by its bytes, because the target may store it under another name
    // than the source did.
    for (const std::string& name : automation::ModelOf(target_)->GetPackage().Names())
        picture |= name.starts_with("word/media/") && TargetPart(name) == test::TinyPng();
    EXPECT_TRUE(picture);
    EXPECT_FALSE(target_.Get("Saved").ToBool());
}

TEST_F(RangeCopyTest, PartsOfParagraphsAndRepeatedPastes)
{
    // From the second letter of "item" to the blank before "one", so just "tem" is copied, a piece
    // without its paragraph's mark.
    source_.CallWith("Range", Find("tem one"), Find(" one")).Call("Copy");
    const AutomationValue point = target_.CallWith("Range", 0, 0);
    point.Call("Paste");
    point.Call("Paste");  // after the first: the range ends after what it pasted
    // The piece arrives as a paragraph of its own, although its mark was not in the copied range,
    // and the old text keeps its paragraph.
    EXPECT_EQ(target_.Get("Content").Get("Text").ToText(), QStringLiteral("tem\rtem\rold content\r"));
    // 4 to 7 is the second "tem", which has kept the run's bold; "old" at 8 to 11 must not have
    // taken it over from the pasted text.
    EXPECT_EQ(target_.CallWith("Range", 4, 7).Get("Font").Get("Bold").ToInt(), -1);
    EXPECT_EQ(target_.CallWith("Range", 8, 11).Get("Font").Get("Bold").ToInt(), 0);
}

}  // namespace
