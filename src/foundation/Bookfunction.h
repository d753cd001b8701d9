#pragma once
// The program home, the main settings file, the product title, the
// telephone text and the maker's home page. Nothing is cached: every call
// reads its files anew, so a change takes effect on the next call.

#include <QString>

namespace praxel {

// The program home, ending with '/': the folder named by the environment
// variable PRAXEL_HOME when it is set, else the folder of the executable.
QString ExeDir();

// ExeDir() + "Praxelini.ini", the main settings file.
QString GetBookIniFileName();

// The built-in title of the edition ("墨岚招标编制系统" for the tender
// edition, else "墨岚标书文档系统"); in a re-branded copy the [softname]
// name of the re-branding file instead, "" when it has none.
QString GetProductName();

// The title the program runs under: the same text as GetProductName.
QString GetProductTitle();

// The telephone text of the About box: the DefaultSoftTel setting; in a
// re-branded copy the [TEL] tel of the re-branding file instead, "" when it
// has none.
QString GetSoftTel();

// The maker's home page: the MakerWebAddress setting, without a trailing
// slash. Every web address of the program is formed from it.
QString GetSoftWebUrl();

// Where the two maker settings live: section [Maker] of Praxelini.ini,
// keys MakerWebAddress and DefaultSoftTel; the program never writes them.
inline constexpr const char* kMakerSection = "Maker";
inline constexpr const char* kMakerWebAddressKey = "MakerWebAddress";
inline constexpr const char* kDefaultSoftTelKey = "DefaultSoftTel";
// Used when the setting is missing.
inline constexpr const char* kDefaultMakerWebAddress = "https://www.praxel.example";
inline constexpr const char* kDefaultSoftTel = "TEL:";

} // namespace praxel
