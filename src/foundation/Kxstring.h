#pragma once
// Conversions between the system's text (UTF-16) and narrow strings, each for
// the one role it serves.

#include <QString>

#include <string>
#include <string_view>

namespace praxel {

// Narrows a path for the file primitive table. Paths are UTF-8, the file
// system's own encoding, so every path can be opened.
std::string WStringToString(const QString& path);

// Widens the narrow text of an older record (ReadStdString), which is in the
// legacy code page (Kxcodepage.h). Not for paths.
QString StringToWString(std::string_view legacyText);

} // namespace praxel
