#pragma once
// Web addresses that come from settings or from outside (the maker's home
// page, the links of an update): only http and https addresses with a host
// are taken, so that nothing read can make the desktop open a local file or
// program.

#include <QString>
#include <QUrl>

namespace praxel {

// The address as a web link; an invalid URL for anything else.
QUrl WebAddress(const QString& address);

}  // namespace praxel
