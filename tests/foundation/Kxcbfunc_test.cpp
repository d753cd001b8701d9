// Substrings, the complement transform and the UUE-then-Base64 codec.

#include "foundation/Kxcbfunc.h"

#include <gtest/gtest.h>

using namespace praxel;

namespace {

TEST(SubStrTest, Cases)
{
    const struct {
        qsizetype start, count;
        const char* expected;
    } cases[] = {
        {3, 2, "cd"}, {5, 10, "ef"}, {0, 2, "ab"}, {-4, 3, "abc"}, {1, 6, "abcdef"},
        {6, 1, "f"},  {7, 1, ""},    {2, 0, ""},   {2, -1, ""},   {100, 5, ""},
        {2, std::numeric_limits<qsizetype>::max(), "bcdef"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubStr("abcdef", c.start, c.count), c.expected) << c.start << "," << c.count;
    EXPECT_EQ(SubStr("", 1, 1), "");
}

TEST(ComplementTextTest, FlipsEveryUnitAndIsItsOwnInverse)
{
    EXPECT_EQ(ComplementText(QString(QChar(0x0041))), QString(QChar(0xFFBE)));
    EXPECT_EQ(ComplementText(""), "");
    const QString text = QString::fromUtf8("Ab1 操作员😀") + QChar(0) + QChar(0xFFFF);
    const QString once = ComplementText(text);
    ASSERT_EQ(once.size(), text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        EXPECT_EQ(once[i].unicode(), text[i].unicode() ^ 0xFFFF);
    EXPECT_EQ(ComplementText(once), text);
}

TEST(UueBase64Test, KnownVectors)
{
    // "abc": uu line "#86)C". "A": 0x41 padded gives 6-bit values 16 16 and
    // two unused places, so the uu line is "!00``", whose Base64 is ITAwYGA=.
    const struct {
        QString text;
        const char* encoded;
    } cases[] = {{"abc", "Izg2KUM="}, {"A", "ITAwYGA="}, {"", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeUueBase64(c.text), c.encoded) << c.text.toStdString();
        EXPECT_EQ(DecodeUueBase64(c.encoded), c.text) << c.encoded;
    }
}

TEST(UueBase64Test, RoundTripsUpToOneLine)
{
    QString allBytes;
    for (int i = 0; i < 63; ++i)
        allBytes += QChar(static_cast<char16_t>(i * 4 + 3));
    for (const QString& text : {QString("p"), QString("pa"), QString("pas"), QString("pass word!"),
                                QString::fromUtf8("mötley"), QString(QChar(0)), allBytes})
        EXPECT_EQ(DecodeUueBase64(EncodeUueBase64(text)), text) << text.toStdString();
}

TEST(UueBase64Test, LongTextsAndWideCharacters)
{
    const QString longText = QString(64, QChar('x'));
    const QString encoded = EncodeUueBase64(longText);
    // Lines of 63 and 1 bytes: "_" + 84 chars, CR LF, "!" + 4 chars = 92
    // bytes, 124 Base64 characters broken after the 76th. Each "xxx" group
    // is ">'AX".
    EXPECT_EQ(encoded.size(), 124 + 2);
    EXPECT_EQ(encoded.mid(76, 2), "\r\n");
    EXPECT_EQ(QByteArray::fromBase64(encoded.toLatin1()).mid(84, 4), QByteArray("X\r\n!"));
    EXPECT_EQ(DecodeUueBase64(encoded), QString(63, QChar('x')));

    EXPECT_EQ(DecodeUueBase64(EncodeUueBase64(QString::fromUtf8("a中b"))), "a?b");
}

TEST(UueBase64Test, DamagedInputDecodesWithoutFailing)
{
    const char* inputs[] = {"!!!", "Iz g2\r\nKUM=", "@", "Xw==", "////", "LLLLLLLLLLLL"};
    EXPECT_EQ(DecodeUueBase64("Iz g2\r\nKUM="), "abc") << "non-alphabet characters are skipped";
    for (const char* input : inputs)
        EXPECT_LE(DecodeUueBase64(input).size(), 63) << input;
    // A count of 63 with a single group yields only that group's bytes.
    EXPECT_EQ(DecodeUueBase64(QString::fromLatin1(QByteArray("_86)C").toBase64())), "abc");
}

} // namespace
