// Hostile registry databases: the input is SQL run on a fresh registry
// (operators, stored passwords of any form, login log, template libraries,
// views and triggers). Every registry operation either works or fails
// cleanly, no stored value stalls a login, and a refused database changes
// nothing.

#include "store/Bookdbcmanage.h"
#include "store/Peoplepassword.h"
#include "support/DatabaseInput.h"
#include "support/FuzzSupport.h"

#include "foundation/Kxconnection.h"
#include "foundation/Kxfilecb.h"

#include <QDir>
#include <QFile>

using namespace praxel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready =
        (InstallFileCallbacks(), fuzz::SilenceStoreMessages(), SetStatementTimeLimit(2000), SetPasswordRounds(1), true);
    (void)ready;
    fuzz::ClearScratch();
    const QString home = fuzz::ScratchFolder();
    qputenv("PRAXEL_HOME", QFile::encodeName(home));
    QDir().mkpath(home + "模板库");
    const QString registryFile = home + "模板库/模板库.mdb";
    fuzz::BuildHostileDatabase(registryFile, fuzz::BuiltInSchema("registry.sql"), fuzz::Input(data, size));

    TBookDbcmanage registry;
    const QStringList people = registry.GetPeopleNames();
    const QString someone = people.isEmpty() ? QStringLiteral("nobody") : people.first();
    registry.CheckLogin(someone, QStringLiteral("pw"));
    registry.IsManager(someone);
    registry.RecordLogin(someone);
    QStringList history;
    registry.GetLoginHistory(someone, history);
    const QStringList libraries = registry.GetMobanNames();
    if (!libraries.isEmpty())
        registry.GetMobanDataSource(libraries.first());
    if (registry.AddPeople(QStringLiteral("新人"), QStringLiteral("pw")) == 1)
        fuzz::Require(registry.CheckLogin(QStringLiteral("新人"), QStringLiteral("pw")) == LoginOk,
                      "an operator added logs in with his password");
    registry.SetPassword(someone, QStringLiteral("other"));
    registry.RenamePeople(someone, QStringLiteral("renamed"));
    registry.ClearLoginHistory(QStringLiteral("renamed"));
    registry.DeletePeople(QStringLiteral("renamed"));
    return 0;
}
