#pragma once
// The legacy code page: the narrow text stored inside older tree files,
// node records, packages and INI files written on the old systems. Paths are
// not legacy text; they are UTF-8, the file system's own encoding.
//
// The code page is one process-wide setting that defaults to GBK (CP936).
// The conversions use converters of their own and never touch the process
// locale.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace praxel {

inline constexpr const char* kDefaultLegacyCodePage = "GBK";

// Sets the legacy code page by its converter name ("GBK", "windows-1252",
// "Big5" ...). False, and the setting unchanged, when no such code page exists.
bool SetLegacyCodePage(const std::string& name);
std::string LegacyCodePage();

// Legacy bytes to text. Byte sequences the code page does not define become
// U+FFFD; the result is always complete.
QString DecodeLegacyText(std::string_view bytes);
// Text to legacy bytes. Characters the code page lacks become its
// substitution character.
std::string EncodeLegacyText(const QString& text);

// Bytes that start with a byte-order mark (UTF-8, UTF-16 LE or BE) decoded
// without it; nothing when they carry no mark, so the caller picks its own
// fallback. Only that one mark is taken off: a second one is text (U+FEFF).
// Unpaired surrogates in UTF-16 read as U+FFFD.
std::optional<QString> DecodeMarkedText(std::string_view bytes);

// The text with every half of a surrogate pair that stands alone replaced by
// U+FFFD: what it becomes once written as UTF-8 and read again. Text
// searches do not work on such halves, and they cannot be stored.
QString ReplaceUnpairedSurrogates(QString text);

} // namespace praxel
