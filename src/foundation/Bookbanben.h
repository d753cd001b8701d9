#pragma once
// The edition of this installation and the addresses on the maker's web
// server that depend on it. Every call reads the settings anew.

#include <QString>

namespace praxel {

inline constexpr int kStandardEdition = 1;
inline constexpr int kTenderEdition = 2;

// Refresh interval of the notice page, in milliseconds.
inline constexpr int kAdPageRefreshMs = 120000;

// kTenderEdition when [SoftType] iSoftType of Praxelini.ini is 2; every
// other value, a missing key or file, or a value that is no number gives
// kStandardEdition. The program never writes this key.
int GetSoftType();

// The update information address of the edition; "" in a re-branded copy,
// which checks for no updates.
QString GetUpdateInfoUrl();

// The notice page address of the edition; "" in a re-branded copy, which
// has no notice panel. refreshMs is set to kAdPageRefreshMs in every case.
QString GetAdPageUrl(int& refreshMs);

} // namespace praxel
