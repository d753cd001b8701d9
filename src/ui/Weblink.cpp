/*
 * Hands an address to the desktop only after WebAddress yields a valid URL.
 */
#include "ui/Weblink.h"

#include "foundation/Webaddress.h"

#include <QDesktopServices>

namespace praxel {

bool OpenWebLink(const QString& address)
{
    const QUrl url = WebAddress(address);
    return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace praxel
