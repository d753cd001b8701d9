/*
 * Builds throwaway library databases: the schema is read from the shipped SQL file at each call,
 * and any failure surfaces as a std::runtime_error.
 */
#include "support/Library.h"

#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxfilecb.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace praxel::test {

namespace {

QString LibrarySchema()
{
    QFile schema(QStringLiteral(PRAXEL_ASSETS "/booktmp/book.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("library schema missing");
    return QString::fromUtf8(schema.readAll());
}

}  // namespace

TempLibrary::TempLibrary()
{
    InstallFileCallbacks();
    // Assigned here, not in an initializer list, because dir_ is declared after source and is
    // constructed later.
    source = Make("book");
}

TBookDataSource MakeLibrary(const QString& folder, const QString& name)
{
    QString error;
    // If mkpath fails, the database step is skipped and error stays empty.
    if (!QDir().mkpath(folder) || !CreateDatabaseFile(folder + name + ".mdb", LibrarySchema(), QString(), &error))
        throw std::runtime_error("library " + name.toStdString() + " not made: " + error.toStdString());
    TBookDataSource made;
    made.Open(folder, name);
    return made;
}

TBookDataSource TempLibrary::Make(const QString& name) const
{
    return MakeLibrary(dir_.path() + "/", name);
}

}  // namespace praxel::test
