#pragma once
// Text helpers: narrowing for process arguments, substrings and the two
// reversible transforms of the older stored password forms.

#include <QString>

#include <string>

namespace praxel {

// Narrows text handed to another program (its parameters). Programs take
// UTF-8 arguments here, so no character is lost.
std::string UnicodeToStdString(const QString& text);

// The count characters of text that begin at the 1-based position start.
// A start below 1 counts as 1; a start past the end or a count below 1 gives
// the empty text; a count reaching past the end stops at the end.
QString SubStr(const QString& text, qsizetype start, qsizetype count);

// Every UTF-16 unit replaced by its bitwise complement; its own inverse.
QString ComplementText(const QString& text);

// The older form of remembered login passwords: each unit as one byte (units
// above 0xFF become "?"), uuencoded in lines of at most 63 bytes separated by
// CR LF, then Base64 with a CR LF after every 76 characters.
QString EncodeUueBase64(const QString& text);
// Reverses EncodeUueBase64 for its first uuencoded line, that is for at most
// 63 characters. Damaged input gives a shorter or empty text, never a failure.
QString DecodeUueBase64(const QString& text);

} // namespace praxel
