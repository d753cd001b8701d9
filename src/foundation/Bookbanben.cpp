/*
 * Reads the edition from one integer setting and lets it choose the file or page name that is
 * joined to the maker's web address.
 */
#include "foundation/Bookbanben.h"

#include "foundation/Bookfunction.h"
#include "foundation/Kxinifile.h"
#include "foundation/Kxsoftfunc.h"

namespace praxel {

int GetSoftType()
{
    const TKxIniFile ini(GetBookIniFileName());
    // -1 equals neither edition number, so a missing key takes the same branch as an unknown value
    // such as 7.
    const int type = ini.ReadInteger(QStringLiteral("SoftType"), QStringLiteral("iSoftType"), -1);
    return type == kTenderEdition ? kTenderEdition : kStandardEdition;
}

QString GetUpdateInfoUrl()
{
    if (IsRebrandedCopy()) {
        return {};
    }
    const QString file = GetSoftType() == kTenderEdition ? QStringLiteral("ZBBookbanben.txt")
                                                         : QStringLiteral("Bookbanben.txt");
    return GetSoftWebUrl() + QStringLiteral("/SoftNetchk/") + file;
}

QString GetAdPageUrl(int& refreshMs)
{
    // Set before the early return, so a re-branded copy gets a valid interval too.
    refreshMs = kAdPageRefreshMs;
    const QString page = GetSoftType() == kTenderEdition ? QStringLiteral("/kxzsZBbooktop.asp")
                                                         : QStringLiteral("/kxzsbooktop.asp");
    if (IsRebrandedCopy()) {
        return {};
    }
    return GetSoftWebUrl() + page;
}

} // namespace praxel
