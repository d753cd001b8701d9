#include "store/Registrysettings.h"

#include "foundation/Bookfunction.h"
#include "foundation/Kxinifile.h"

namespace praxel {

namespace {

// The values an installation starts with; the README asks to change them.
const char* const DefaultDbPassword = "vextrolium";
const char* const DefaultInitialPassword = "90817263";
const char* const DefaultManagerName = "管理员";

QString ReadSetting(const char* key, const QString& defaultValue)
{
    const TKxIniFile ini(GetBookIniFileName());
    return ini.ReadString(QLatin1String(kRegistrySection), QLatin1String(key), defaultValue);
}

}  // namespace

QString GetRegistryDbPassword()
{
    return ReadSetting("DbPassword", QString::fromUtf8(DefaultDbPassword));
}

QString GetInitialPassword()
{
    return ReadSetting("InitialPassword", QString::fromUtf8(DefaultInitialPassword));
}

QString GetFirstManagerName()
{
    return ReadSetting("ManagerName", QString::fromUtf8(DefaultManagerName));
}

QString GetFirstManagerPassword()
{
    return ReadSetting("ManagerPassword", GetInitialPassword());
}

bool ForgetFirstManagerPassword()
{
    // Every occurrence goes, also one in a second [Registry] that reading
    // never sees; with none the file stays untouched.
    TKxIniFile ini(GetBookIniFileName());
    ini.DeleteKey(QLatin1String(kRegistrySection), QStringLiteral("ManagerPassword"));
    return ini.UpdateFile();
}

}  // namespace praxel
