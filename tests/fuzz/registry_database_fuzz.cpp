// Hostile registry databases: the input is SQL run on a fresh registry
// (operators, stored passwords of any form, login log, template libraries,
// views and triggers). Every registry operation either works or fails
// cleanly, no stored value stalls a login, a login changes no operator, and
// a refused database changes nothing. An input whose first byte is odd is a
// recipe for the SQL: operators whose stored passwords are of the
// program's own form (now and then changed in one place), ids at the edges
// of 32 bits in every id column, and triggers whose schema rows are typed
// in any case, so that a login gets past the stored form to the compare.

#include "store/Bookdbcmanage.h"
#include "store/Peoplepassword.h"
#include "support/DatabaseInput.h"
#include "support/FuzzSupport.h"
#include "support/Recipe.h"

#include "foundation/Kxconnection.h"
#include "foundation/Kxfilecb.h"

#include <QDir>
#include <QFile>

using namespace praxel;

namespace {

QString Quoted(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString Text(fuzz::TRecipe& recipe, std::size_t maxLength)
{
    const std::string_view piece = recipe.Piece(maxLength);
    return QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size()));
}

// The program's stored form of "pw", of another password, or either with
// one character changed.
QString StoredPassword(fuzz::TRecipe& recipe)
{
    QString stored = MakeStoredPassword(recipe.Byte() % 2 ? QStringLiteral("pw") : Text(recipe, 8));
    if (recipe.Byte() % 3 == 0 && !stored.isEmpty())
        stored[recipe.Byte() % stored.size()] = QChar(recipe.Byte());
    return stored;
}

QString Trigger(fuzz::TRecipe& recipe)
{
    static const char* const words[] = {"trigger", "Trigger", "TRIGGER", "tRIGGER"};
    static const char* const bodies[] = {"DELETE FROM PeopleInf; DELETE FROM mobandbc;",
                                         "UPDATE PeopleInf SET PeopleType = 'ManageUse';",
                                         "UPDATE PeopleInf SET password = NULL;"};
    return QStringLiteral("CREATE TRIGGER t%1 AFTER INSERT ON Logindtm BEGIN %2 END; PRAGMA writable_schema=ON; "
                          "UPDATE sqlite_master SET type = '%3' WHERE type = 'trigger'; PRAGMA writable_schema=OFF;")
        .arg(recipe.Byte())
        .arg(QLatin1String(bodies[recipe.Byte() % 3]))
        .arg(QLatin1String(words[recipe.Byte() % 4]));
}

std::string RecipeSql(fuzz::TRecipe& recipe)
{
    QString sql;
    for (int step = 0; step < 12 && !recipe.Done(); ++step) {
        switch (recipe.Byte() % 4) {
        case 0:
            sql += QStringLiteral("INSERT INTO PeopleInf(id, peoplename, password, PeopleType) VALUES(%1, %2, %3, %4);")
                       .arg(recipe.Id())
                       .arg(Quoted(recipe.Byte() % 2 ? QStringLiteral("someone") : Text(recipe, 12)),
                            Quoted(StoredPassword(recipe)),
                            Quoted(recipe.Byte() % 2 ? QStringLiteral("ManageUse") : QStringLiteral("GeneralUse")));
            break;
        case 1:
            sql += QStringLiteral("INSERT INTO Logindtm(Id, PeopleId, LogStartDtm) VALUES(%1, %2, '2026-12-18 08:00:00');")
                       .arg(recipe.Id())
                       .arg(recipe.Id());
            break;
        case 2:
            sql += QStringLiteral("INSERT INTO mobandbc(ID, mobanname) VALUES(%1, %2);")
                       .arg(recipe.Id())
                       .arg(Quoted(Text(recipe, 12)));
            break;
        default:
            sql += Trigger(recipe);
            break;
        }
    }
    return sql.toStdString();
}

}  // namespace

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
    fuzz::TRecipe recipe(fuzz::Input(data, size));
    const std::string sql = recipe.Byte() % 2 == 1 ? RecipeSql(recipe) : std::string(fuzz::Input(data, size));
    fuzz::BuildHostileDatabase(registryFile, fuzz::BuiltInSchema("registry.sql"), sql);

    TBookDbcmanage registry;
    const QStringList people = registry.GetPeopleNames();
    const auto managers = [&registry, &people] {
        QStringList names;
        for (const QString& name : people)
            if (registry.IsManager(name))
                names << name;
        return names;
    };
    const QStringList managersBefore = managers();
    const QString someone = people.isEmpty() ? QStringLiteral("nobody") : people.first();
    registry.CheckLogin(someone, QStringLiteral("pw"));
    registry.IsManager(someone);
    registry.RecordLogin(someone);
    fuzz::Require(registry.GetPeopleNames() == people && managers() == managersBefore,
                  "a login changes no operator");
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
