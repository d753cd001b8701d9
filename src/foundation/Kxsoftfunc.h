#pragma once
// The re-branding test. The optional file kxsoftname.ini in the program home
// marks a re-branded copy: its [softname] name replaces the product title
// and its [TEL] tel the telephone text; the copy has no update check, no
// notice panel and no About or Help menu entries. The program only reads it.

#include <QString>

namespace praxel {

// ExeDir() + "kxsoftname.ini".
QString GetRebrandingFileName();

// True when the re-branding file exists.
bool IsRebrandedCopy();

} // namespace praxel
