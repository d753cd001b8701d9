/*
 * Cuts, complements and encodes short texts. The encoding runs in two layers: EncodeUueBase64
 * turns the text into bytes, uuencodes them line by line and wraps the result in Base64, with
 * JoinLines doing the line splitting for both layers. DecodeUueBase64 undoes the layers in reverse
 * order but hands everything to UuDecodeLine, which reads a single line. No state is kept between
 * calls.
 */
#include "foundation/Kxcbfunc.h"

#include <QByteArray>

#include <algorithm>

namespace praxel {

namespace {

// A line starts with its byte count in one six-bit character, so 63 is the most it can announce.
constexpr qsizetype kUuLineBytes = 63;
constexpr qsizetype kBase64LineChars = 76;

// The uuencode alphabet: 0 is the grave accent, v from 1 to 63 is 32 + v.
char UuChar(unsigned value)
{
    value &= 63u;
    return value == 0 ? '`' : static_cast<char>(32 + value);
}

unsigned UuValue(char16_t character)
{
    // The mask folds the grave accent (96 - 32 = 64) to 0, the same value a space gives.
    // Characters outside the alphabet also yield some value from 0 to 63 instead of failing.
    return (static_cast<unsigned>(character) - 32u) & 63u;
}

// Three bytes form a 24-bit group that is written as four six-bit characters after the count.
// "Cat" gives 16, 54, 5, 52 and so the line "#0V%T".
QByteArray UuEncodeLine(const QByteArray& bytes)
{
    QByteArray line(1, UuChar(static_cast<unsigned>(bytes.size())));
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const qsizetype present = std::min<qsizetype>(3, bytes.size() - i);
        unsigned group = 0;
        for (qsizetype k = 0; k < 3; ++k)
            group = group << 8 | (k < present ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (qsizetype k = 0; k < 4; ++k) // one byte needs two characters, two bytes three
            line += k <= present ? UuChar(group >> (18 - 6 * k)) : '`';
    }
    return line;
}

QByteArray UuDecodeLine(const QString& line)
{
    if (line.isEmpty())
        return {};
    const unsigned count = UuValue(line[0].unicode());
    QString body = line.mid(1);
    // Tops the body up to a multiple of four with spaces, which read as 0: five characters get
    // three more, eight get none.
    body.append(QString((4 - body.size() % 4) % 4, QChar(' ')));
    QByteArray bytes;
    // Stops once count bytes are reached, so the line break and any later lines are ignored.
    for (qsizetype i = 0; i + 3 < body.size() && bytes.size() < count; i += 4) {
        unsigned group = 0;
        for (qsizetype k = 0; k < 4; ++k)
            group = group << 6 | UuValue(body[i + k].unicode());
        for (int shift : {16, 8, 0})
            bytes += static_cast<char>((group >> shift) & 0xFFu);
    }
    // Drops the filler bytes of the last group. A body too short for its count stays short.
    bytes.truncate(count);
    return bytes;
}

// The bytes cut into pieces of at most width, each made into a line by
// makeLine, the lines joined by CR LF (none after the last).
template <typename MakeLine>
QByteArray JoinLines(const QByteArray& bytes, qsizetype width, MakeLine makeLine)
{
    QByteArray lines;
    for (qsizetype i = 0; i < bytes.size(); i += width) {
        if (i > 0)
            lines += "\r\n";
        lines += makeLine(bytes.mid(i, width));
    }
    return lines;
}

} // namespace

std::string UnicodeToStdString(const QString& text)
{
    return text.toStdString();
}

QString SubStr(const QString& text, qsizetype start, qsizetype count)
{
    if (count < 1 || start > text.size())
        return {};
    // Position 1 is index 0 for mid, so start 3 with count 2 takes "cd" from "abcde".
    return text.mid(std::max<qsizetype>(start, 1) - 1, count);
}

QString ComplementText(const QString& text)
{
    QString result(text.size(), Qt::Uninitialized);
    // 0x0041 becomes 0xFFBE. The result need not be valid UTF-16, since 0x2741 becomes the lone
    // surrogate 0xD8BE, so a conversion to UTF-8 could lose units.
    for (qsizetype i = 0; i < text.size(); ++i)
        result[i] = QChar(static_cast<char16_t>(~text[i].unicode()));
    return result;
}

QString EncodeUueBase64(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Units up to 0xFF keep their value as one byte. A larger one is lost here, and decoding gives
    // back "?" in its place.
    for (QChar unit : text)
        bytes += unit.unicode() <= 0xFF ? static_cast<char>(unit.unicode()) : '?';
    const QByteArray uuencoded = JoinLines(bytes, kUuLineBytes, UuEncodeLine);
    const auto asIs = [](const QByteArray& piece) { return piece; };
    return QString::fromLatin1(JoinLines(uuencoded.toBase64(), kBase64LineChars, asIs));
}

QString DecodeUueBase64(const QString& text)
{
    // Characters outside the Base64 alphabet (line breaks) are skipped.
    const QByteArray uuencoded = QByteArray::fromBase64(text.toUtf8());
    // Each decoded byte becomes the unit of the same value, mirroring the narrowing in
    // EncodeUueBase64.
    return QString::fromLatin1(UuDecodeLine(QString::fromUtf8(uuencoded)));
}

} // namespace praxel
