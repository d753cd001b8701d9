/*
 * Sets up a temporary program home and gives tests direct access to its registry database. The
 * constructor installs the file callbacks, points PRAXEL_HOME at the folder and lowers the
 * password rounds before it makes any database. The helpers open a connection of their own per
 * call, so they work only on a home made with its databases.
 */
#include "support/Home.h"

#include "store/Peoplepassword.h"
#include "store/Registrysettings.h"

#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxconnection.h"
#include "foundation/Kxfilecb.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <stdexcept>

namespace praxel::test {

namespace {

constexpr int QuickRounds = 1000;

QString Asset(const QString& name)
{
    QFile file(QStringLiteral(PRAXEL_ASSETS "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("asset missing");
    return QString::fromUtf8(file.readAll());
}

void MakeDatabase(const QString& path, const QString& schema, const QString& password)
{
    QString error;
    // A fresh home is empty, so the subfolder has to be made before the database file.
    QDir().mkpath(QFileInfo(path).path());
    if (!CreateDatabaseFile(path, schema, password, &error))
        throw std::runtime_error(error.toStdString());
}

}  // namespace

TempHome::TempHome(Databases databases)
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder for the home");
    InstallFileCallbacks();
    homeVariable_.emplace("PRAXEL_HOME", QFile::encodeName(dir_.path()));
    SetPasswordRounds(QuickRounds);
    if (databases == Databases::None)
        return;
    MakeDatabase(Dir() + QStringLiteral("booktmp/book.mdb"), Asset(QStringLiteral("booktmp/book.sql")), QString());
    MakeDatabase(Registry(), Asset(QStringLiteral("模板库/模板库.sql")), GetRegistryDbPassword());
}

TempHome::~TempHome()
{
    // Goes back to the default rounds, not to an earlier value. The variable and then the folder
    // are released after this, in reverse order of their declaration.
    SetPasswordRounds(kDefaultPasswordRounds);
}

void TempHome::WriteIni(const QByteArray& text) const
{
    QFile file(Dir() + QStringLiteral("Praxelini.ini"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("settings not written");
}

void TempHome::Execute(const QString& sql, const QVariantList& values) const
{
    TKxConnection connection;
    if (!connection.Open(Registry(), GetRegistryDbPassword()) || !connection.Execute(sql, values))
        throw std::runtime_error(connection.ErrorText().toStdString());
}

int TempHome::AddOperator(const QString& name, const QString& storedPassword, const QString& type) const
{
    // The password is stored exactly as given, so callers pass the form the table should hold. The
    // id is read on the connection that did the insert.
    TKxConnection connection;
    if (!connection.Open(Registry(), GetRegistryDbPassword()) ||
        !connection.Execute(QStringLiteral("INSERT INTO PeopleInf(peoplename, password, PeopleType) VALUES(?, ?, ?)"),
                            {name, storedPassword, type}))
        throw std::runtime_error(connection.ErrorText().toStdString());
    return static_cast<int>(connection.LastInsertId());
}

QString TempHome::StoredPassword(const QString& name) const
{
    // An unknown name, a failed query and a database that cannot be opened all give a null string.
    TKxConnection connection;
    if (!connection.Open(Registry(), GetRegistryDbPassword()))
        return QString();
    StatementPtr statement = connection.Prepare(QStringLiteral("SELECT password FROM PeopleInf WHERE peoplename = ?"));
    bool hasError = false;
    if (!statement || !connection.Bind(statement.get(), {name}) || !connection.StepRow(statement.get(), hasError))
        return QString();
    return TKxConnection::ColumnValue(statement.get(), 0).toString();
}

}  // namespace praxel::test
