#pragma once

// Opens a web address in the user's browser, only when it is an http or
// https address (foundation/Webaddress.h); false, and nothing opened, for
// anything else.

#include <QString>

namespace praxel {

bool OpenWebLink(const QString& address);

}  // namespace praxel
