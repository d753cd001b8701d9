/*
 * Trims the text, parses it strictly and returns the parsed URL only when its scheme and host pass
 * both checks.
 */
#include "foundation/Webaddress.h"

namespace praxel {

QUrl WebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

}  // namespace praxel
