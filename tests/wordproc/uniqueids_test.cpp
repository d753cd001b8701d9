// Unique ids and part names of a document: read once, then handed out above everything
// the document holds, without reusing what others added meanwhile.

#include "support/RichDocx.h"
#include "wordproc/model/Bookmarks.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/UniqueIds.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace praxel;
using namespace praxel::wordproc;

namespace {

// Each kind of id is counted on its own, over all stories. The drawings have 4 in the body and 9
// in the header, so the next are 10 and 11; the paragraph id is hexadecimal, so 0000000A is
// followed by 0000000B; the markers are 3 and 7, so the next is 8.
TEST(UniqueIds, IdsStartAboveEveryStoryOfTheDocument)
{
    QTemporaryDir folder;
    test::RichDocx docx;
    docx.body = "<w:p xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" w14:paraId=\"0000000A\">" +
                test::InlinePicture("rIdPic", 4) + "<w:bookmarkStart w:id=\"3\" w:name=\"Main\"/><w:bookmarkEnd w:id=\"3\"/></w:p>";
    docx.relationships = {{"rIdPic", "image", "media/image1.png"}, {"rIdH", "header", "header1.xml"}};
    // The header holds the highest ids, and a bookmark name outside the main text.
    docx.parts = {{"word/media/image1.png", test::TinyPng(), ""},
                  {"word/header1.xml",
                   test::HeaderXml("<w:p>" + test::InlinePicture("rIdPic", 9) +
                                   "<w:bookmarkStart w:id=\"7\" w:name=\"InHeader\"/><w:bookmarkEnd w:id=\"7\"/></w:p>"),
                   "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"}};
    auto document = model::Document::Open(docx.Write(folder.path(), "d.docx"));
    model::UniqueIds& ids = document->Ids();
    EXPECT_EQ(ids.NewDrawingId(), 10);
    EXPECT_EQ(ids.NewDrawingId(), 11);
    EXPECT_EQ(ids.NewParagraphId(), "0000000B");
    EXPECT_EQ(ids.NewMarkerId(0), 8);
    // The argument is a floor given by the caller: the answer lies above both it and the ids
    // handed out so far, here 21 and not 9.
    EXPECT_EQ(ids.NewMarkerId(20), 21) << "ids the main text has now count too";
    EXPECT_TRUE(ids.HasOtherStoryBookmark("inheader"));
    // "Main" exists, but in the main text, and the question covers only the other stories. The
    // line before shows that the names are compared without case.
    EXPECT_FALSE(ids.HasOtherStoryBookmark("Main"));
}

TEST(UniqueIds, BookmarksAddedToAnyStoryTakeDocumentWideIds)
{
    QTemporaryDir folder;
    test::RichDocx docx;
    docx.body = "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Main\"/><w:r><w:t>text</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>";
    docx.relationships = {{"rIdH", "header", "header1.xml"}};
    docx.parts = {{"word/header1.xml", test::HeaderXml("<w:p><w:r><w:t>head</w:t></w:r></w:p>"),
                   "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"}};
    auto document = model::Document::Open(docx.Write(folder.path(), "d.docx"));
    model::Story& header = document->PartStory("word/header1.xml");
    // The header gets its bookmark first and the main text second, so an id counted within one
    // story alone would be given out twice.
    model::AddBookmark(*document, header, QStringLiteral("InHeader"), 0, 2);
    model::AddBookmark(*document, document->Main(), QStringLiteral("Second"), 1, 2);

    std::set<std::string> ids;
    for (model::Story* story : {&document->Main(), &header})
        for (const model::BookmarkSpan& span : story->Bookmarks())
            EXPECT_TRUE(ids.insert(span.id).second) << span.name.toStdString() << " repeats id " << span.id;
    EXPECT_EQ(ids.size(), 3u);
    // Bookmarks added after the names were first read must be known as well, and a name added to
    // the main text must still not count as one of another story.
    EXPECT_TRUE(document->Ids().HasOtherStoryBookmark(QStringLiteral("inheader")));
    EXPECT_FALSE(document->Ids().HasOtherStoryBookmark(QStringLiteral("Second")));
}

TEST(UniqueIds, PartNamesAreNeverTakenTwice)
{
    QTemporaryDir folder;
    test::RichDocx docx;
    docx.parts = {{"word/media/image1.png", "one", ""}};
    auto document = model::Document::Open(docx.Write(folder.path(), "d.docx"));
    model::UniqueIds& ids = document->Ids();
    // A free name is given back as it was asked for; a number is only put in when the name is
    // taken.
    EXPECT_EQ(ids.NewPartName("word/media/picture.png"), "word/media/picture.png");
    EXPECT_EQ(ids.NewPartName("word/media/image1.png"), "word/media/image2.png");
    // A part someone else adds meanwhile keeps its name.
    document->GetPackage().SetBytes("word/media/image3.png", "three");
    // image1 and image3 are parts of the package, while image2 was only handed out and never
    // written, and is still not offered again. The next free number is therefore 4.
    EXPECT_EQ(ids.NewPartName("word/media/image1.png"), "word/media/image4.png");
    // IMAGE2 meets the image2 handed out above, and 3 and 4 are gone too, so the number becomes 5.
    // The spelling asked for is kept in the answer.
    EXPECT_EQ(ids.NewPartName("word/media/IMAGE2.png"), "word/media/IMAGE5.png") << "names compare without case";
}

}  // namespace
