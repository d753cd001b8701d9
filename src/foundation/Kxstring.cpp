/*
 * Narrows paths as UTF-8 and widens old record text through the legacy code page.
 */
#include "foundation/Kxstring.h"

#include "foundation/Kxcodepage.h"

namespace praxel {

std::string WStringToString(const QString& path)
{
    return path.toStdString();
}

QString StringToWString(std::string_view legacyText)
{
    return DecodeLegacyText(legacyText);
}

} // namespace praxel
