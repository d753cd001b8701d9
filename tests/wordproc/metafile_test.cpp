// Metafile pictures (EMF, WMF) drawn by the view's own reader: the right pixels at known
// places, damaged bytes giving a null image, and the metafiles of real documents.

#include "support/Corpus.h"
#include "wordproc/view/Metafile.h"

#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentBuilder.h"
#include "wordproc/view/DocumentEditor.h"

#include "support/DocxFixture.h"
#include "support/MetafileBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <string>
#include <vector>

namespace praxel::wordproc::view {
namespace {

// Pixels off white, so that a picture drawing nothing counts as blank.
int InkedPixels(const QImage& image)
{
    // Each comparison adds 1 or 0, and the mask drops the alpha byte, so a transparent white pixel
    // counts as blank. A null image has height 0 and gives 0.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return inked;
}

// A point to test and its colour; what is printed when the check fails.
struct PixelCase {
    const char* what;
    int x, y;
    QRgb colour;
};

// The points must lie inside the image, so callers assert its size first. Alpha is masked on both
// sides because qRgb sets it to 255 and the drawn image need not.
void ExpectPixels(const QImage& image, const std::vector<PixelCase>& cases)
{
    for (const PixelCase& expected : cases)
        EXPECT_EQ(image.pixel(expected.x, expected.y) & 0xFFFFFF, expected.colour & 0xFFFFFF) << expected.what;
}

// The text is found by subtraction. The area from (55, 70) contains the one from (60, 75) and both
// end at the image's corner, so what remains is ink in a strip 5 pixels wide along the left and
// top.
TEST(Metafile, WmfDrawsItsRectangleBitmapAndText)
{
    const std::string wmf = test::SmallWmf();
    ASSERT_TRUE(IsMetafile(wmf));
    const QImage image = DrawMetafile(wmf, 2000);
    // The limit of 2000 is far above 96, so this is the picture's own size. The coordinates below
    // hold only at this size, hence the assertion.
    ASSERT_EQ(image.size(), QSize(96, 96));
    ExpectPixels(image, {{"rectangle", 20, 20, qRgb(255, 0, 0)},
                         {"bitmap", 75, 75, qRgb(0, 0, 255)},
                         {"outside both", 75, 20, qRgb(255, 255, 255)},
                         {"outside both", 20, 75, qRgb(255, 255, 255)}});
    // The text sits left of the bitmap, near the bottom.
    EXPECT_GT(InkedPixels(image.copy(55, 70, 41, 26)) - InkedPixels(image.copy(60, 75, 36, 21)), 0);
}

TEST(Metafile, EmfDrawsItsPolygonBitmapAndText)
{
    const std::string emf = test::SmallEmf();
    ASSERT_TRUE(IsMetafile(emf));
    const QImage image = DrawMetafile(emf, 2000);
    ASSERT_EQ(image.size(), QSize(96, 96));
    ExpectPixels(image, {{"polygon", 20, 20, qRgb(0, 255, 0)},
                         {"bitmap", 75, 75, qRgb(0, 0, 255)},
                         {"outside both", 75, 20, qRgb(255, 255, 255)}});
    // Glyph shapes vary with the installed fonts, so ink is counted over x 0 to 39 and y 60 to 95
    // instead of testing single pixels.
    EXPECT_GT(InkedPixels(image.copy(0, 60, 40, 36)), 0) << "the text";
}

TEST(Metafile, ImageKeepsToTheLargestSide)
{
    const QImage image = DrawMetafile(test::SmallEmf(), 40);
    EXPECT_EQ(image.size(), QSize(40, 40));
    // At 40 of 96 pixels, (8, 8) stands for about (19, 19) at full size, next to the polygon point
    // tested above.
    EXPECT_EQ(image.pixel(8, 8) & 0xFFFFFF, 0x00FF00u);
}

TEST(Metafile, DamagedBytesGiveANullImageOrAPictureWithinBounds)
{
    const std::string wmf = test::SmallWmf();
    const std::string emf = test::SmallEmf();
    // The last two cases are spliced by offset. The WMF loses bytes 10 to 13 to zeros and bytes 40
    // to 59 altogether. The EMF has bytes 8 to 39 replaced by 8 + 24 others, so its later offsets
    // stay put. The explicit length 8 keeps the zero bytes, where a plain literal would end at the
    // first.
    const struct {
        const char* what;
        std::string bytes;
    } nulls[] = {
        {"nothing", ""},
        {"a PNG signature", "\x89PNG\r\n\x1a\n"},
        {"the WMF header alone", wmf.substr(0, 40)},
        {"the EMF header alone", emf.substr(0, 108)},
        // a box of no size and no window records to fall back on
        {"a WMF of no size", wmf.substr(0, 10) + std::string(4, '\0') + wmf.substr(14, 26) + wmf.substr(60)},
        {"an EMF of no size", emf.substr(0, 8) + std::string("\x0a\0\0\0\x0a\0\0\0", 8) + std::string(24, '\0') +
                                  emf.substr(40)},
    };
    for (const auto& damaged : nulls)
        EXPECT_TRUE(DrawMetafile(damaged.bytes, 500).isNull()) << damaged.what;

    // Every cut and every flipped byte: no crash, no picture beyond the cap.
    for (const std::string& whole : {wmf, emf}) {
        // A null image has width 0, so refusing a cut file passes as well as drawing part of it.
        for (std::size_t cut = 0; cut < whole.size(); ++cut)
            EXPECT_LE(DrawMetafile(whole.substr(0, cut), 200).width(), 200);
        for (std::size_t at = 0; at < whole.size(); ++at) {
            std::string flipped = whole;
            // Inverting all eight bits changes every byte value, for example 0x00 to 0xFF.
            flipped[at] = static_cast<char>(~flipped[at]);
            const QImage image = DrawMetafile(flipped, 200);
            EXPECT_TRUE(image.width() <= 200 && image.height() <= 200) << at;
        }
    }
}

// Where the view loads a document's pictures: a metafile part is drawn, a damaged one
// keeps the grey box.
TEST(Metafile, ViewLoadsMetafilePartsAndKeepsTheGreyBoxForDamagedOnes)
{
    QTemporaryDir folder;
    test::ZipEntries entries = test::DocxEntries(test::Para("x"));
    entries.emplace_back("word/media/image1.wmf", test::SmallWmf());
    // The same 108 bytes give a null image in the test above, which leads the view to its grey
    // box.
    entries.emplace_back("word/media/image2.emf", test::SmallEmf().substr(0, 108));
    const auto document = model::Document::Open(test::WriteDocx(folder.path(), "in.docx", entries));
    EngineTextDocument view(*document, nullptr);
    // The URL is the image scheme followed by the part name. A result that is no image becomes a
    // null QImage, which the size assertions catch.
    const auto picture = [&view](const char* part) {
        return view.resource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(kImageScheme) + part)).value<QImage>();
    };
    const QImage drawn = picture("word/media/image1.wmf");
    ASSERT_EQ(drawn.size(), QSize(96, 96));
    EXPECT_EQ(drawn.pixel(20, 20) & 0xFFFFFF, 0xFF0000u);
    const QImage grey = picture("word/media/image2.emf");
    ASSERT_EQ(grey.size(), QSize(32, 32));
    EXPECT_EQ(grey.pixel(10, 10) & 0xFFFFFF, 0xE4E4E4u);
}

// The metafiles in the shared corpus's documents.
std::vector<std::pair<std::string, std::string>> CorpusMetafiles(const QDir& corpus)
{
    std::vector<std::pair<std::string, std::string>> found;
    for (const QString& name : corpus.entryList({QStringLiteral("*.docx")})) {
        zip_t* archive = zip_open(corpus.filePath(name).toLocal8Bit().constData(), ZIP_RDONLY, nullptr);
        if (!archive)
            continue;
        // The index is signed like the count, which libzip gives as -1 for a null archive.
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
            // Lower case serves the suffix test and the label only; the entry is opened by index.
            const QString entry = QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0)).toLower();
            zip_stat_t stat;
            if (!(entry.endsWith(QLatin1String(".emf")) || entry.endsWith(QLatin1String(".wmf"))) ||
                zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0)
                continue;
            std::string bytes(static_cast<std::size_t>(stat.size), '\0');
            zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
            // A short or failed read leaves the entry out, so callers get whole metafiles only.
            if (file && zip_fread(file, bytes.data(), stat.size) == static_cast<zip_int64_t>(stat.size))
                found.emplace_back((name + ":" + entry).toStdString(), bytes);
            if (file)
                zip_fclose(file);
        }
        zip_close(archive);
    }
    return found;
}

TEST(MetafileCorpus, MostRealMetafilesDraw)
{
    if (!test::HasCorpus())
        GTEST_SKIP() << test::NoCorpus();
    const QDir corpus = test::Corpus();
    const auto metafiles = CorpusMetafiles(corpus);
    // With no metafiles the last check would pass as 0 >= 0.
    ASSERT_FALSE(metafiles.empty());
    std::size_t drawn = 0;
    for (const auto& [name, bytes] : metafiles) {
        const QImage image = DrawMetafile(bytes, 600);
        if (!image.isNull() && InkedPixels(image) > 0)
            ++drawn;
        else
            std::printf("draws nothing: %s\n", name.c_str());
    }
    std::printf("%zu of %zu corpus metafiles draw\n", drawn, metafiles.size());
    // At least nine in ten must draw, in whole numbers: 9 of 10 gives 90 >= 90, while 8 of 10
    // gives 80 and fails.
    EXPECT_GE(drawn * 10, metafiles.size() * 9);
}

}  // namespace
}  // namespace praxel::wordproc::view

int main(int argc, char** argv)
{
    // Qt needs the application object before text can be drawn, and it must live until the tests
    // end.
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
