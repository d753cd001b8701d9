// The legacy code page setting and the two narrow-string roles.

#include "foundation/Kxcodepage.h"
#include "foundation/Kxstring.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

using namespace praxel;

namespace {

class LegacyCodePageTest : public testing::Test {
protected:
    // The code page is one setting for the whole process, so it is reset after each test,
    // including a failed one.
    void TearDown() override { SetLegacyCodePage(kDefaultLegacyCodePage); }
};

TEST_F(LegacyCodePageTest, DefaultsToGbkAndRoundTrips)
{
    EXPECT_EQ(LegacyCodePage(), "GBK");
    const QString text = QString::fromUtf8("新文件夹 abc");
    // Each of the four characters takes two bytes. The space also ends the last hex escape, which
    // would swallow a directly following a.
    const std::string bytes = "\xd0\xc2\xce\xc4\xbc\xfe\xbc\xd0 abc";
    EXPECT_EQ(EncodeLegacyText(text), bytes);
    EXPECT_EQ(DecodeLegacyText(bytes), text);
    EXPECT_EQ(DecodeLegacyText(""), "");
}

TEST_F(LegacyCodePageTest, UnconvertibleInputGivesCompleteText)
{
    // A lead byte without its trail byte, then a character GBK lacks.
    EXPECT_EQ(DecodeLegacyText("ab\x81"), QString("ab") + QChar(0xFFFD));
    // What replaces the emoji is left open. The neighbours must survive and no zero byte may
    // appear, as it would cut the text short for C string users.
    const std::string encoded = EncodeLegacyText(QString::fromUtf8("a😀b"));
    EXPECT_EQ(encoded.front(), 'a');
    EXPECT_EQ(encoded.back(), 'b');
    EXPECT_EQ(encoded.find('\0'), std::string::npos);
}

TEST_F(LegacyCodePageTest, CanBeChangedButNotToAnUnknownName)
{
    EXPECT_TRUE(SetLegacyCodePage("windows-1252"));
    EXPECT_EQ(DecodeLegacyText("\x80"), QString(QChar(0x20AC)));
    EXPECT_FALSE(SetLegacyCodePage("no-such-code-page"));
    EXPECT_FALSE(SetLegacyCodePage(""));
    // A refused name leaves the earlier choice in force.
    EXPECT_EQ(LegacyCodePage(), "windows-1252");
}

TEST_F(LegacyCodePageTest, PathsAreUtf8AndTheLocaleIsLeftAlone)
{
    // A null locale only queries. The result is copied because a later setlocale call may
    // overwrite it.
    const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
    const QString path = QString::fromUtf8("/tmp/模板库/book.ls");
    EXPECT_EQ(WStringToString(path), "/tmp/\xe6\xa8\xa1\xe6\x9d\xbf\xe5\xba\x93/book.ls");
    // These bytes are GBK, while the path above came out as UTF-8, so the two functions are not
    // inverses of each other.
    EXPECT_EQ(StringToWString("\xc4\xa3\xb0\xe5"), QString::fromUtf8("模板"));
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), localeBefore);
}

} // namespace
