#pragma once
// The one place where the program builds its data-access objects. A
// database is a file path; databases are never encrypted, and a password
// only explains the refusal of one that an earlier build encrypted (see
// TKxConnection::Open). No helper raises: a
// failure gives null, and nothing a helper created is left behind then.
// The caller owns what it gets.

#include "foundation/Kxconnection.h"
#include "foundation/Kxdataset.h"

#include <QString>

#include <memory>

namespace praxel {

// A new table or query bound to nothing yet.
std::unique_ptr<TKxTable> NewAdoTable();
std::unique_ptr<TKxQuery> NewAdoQuery();

// An open table of the database, or null when the file is missing, is an
// Access file, is no database, the password does not fit or the table does
// not exist. errorText, when given, receives the reason.
std::unique_ptr<TKxTable> OpenMdbTable(const QString& path, const QString& tableName,
                                       const QString& password,
                                       QString* errorText = nullptr);

// A query on the database holding the SQL text as its one line, not yet run;
// it opens its own connection when it is opened or executed.
std::unique_ptr<TKxQuery> NewMdbQuery(const QString& path, const QString& sql,
                                      const QString& password);

// A query or data set over the shared connection, not yet run; null
// without a connection.
std::unique_ptr<TKxQuery> NewConnQuery(const std::shared_ptr<TKxConnection>& connection,
                                       const QString& sql);
std::unique_ptr<TKxDataSet> NewConnDataSet(const std::shared_ptr<TKxConnection>& connection,
                                           const QString& commandText);

// Creates a new database file from a schema script (fixed statements only).
// False, with nothing left at path, when the file exists already or any
// statement fails.
bool CreateDatabaseFile(const QString& path, const QString& schema, const QString& password,
                        QString* errorText = nullptr);

}  // namespace praxel
