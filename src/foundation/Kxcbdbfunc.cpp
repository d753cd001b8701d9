/*
 * Builds the data-access objects and hands each one to the caller as a unique_ptr, or null when a
 * step failed. A builder allocates first, then binds the database or connection, then sets the SQL
 * or command text, and an early return destroys the half-built object. Queries and data sets are
 * handed over not yet run, while OpenMdbTable also opens its table. CreateDatabaseFile works alone
 * on a local connection and deletes its file again if the schema does not go through.
 */
#include "foundation/Kxcbdbfunc.h"

#include <QFile>

#include <new>

namespace praxel {

namespace {

template <typename T>
std::unique_ptr<T> NewObject() {
  // The nothrow form of new gives null when memory runs out, which is why the builders test the
  // pointer before using it.
  return std::unique_ptr<T>(new (std::nothrow) T());
}

void Report(QString* errorText, const QString& text) {
  if (errorText != nullptr) {
    *errorText = text;
  }
}

}  // namespace

std::unique_ptr<TKxTable> NewAdoTable() { return NewObject<TKxTable>(); }

std::unique_ptr<TKxQuery> NewAdoQuery() { return NewObject<TKxQuery>(); }

std::unique_ptr<TKxTable> OpenMdbTable(const QString& path, const QString& tableName,
                                       const QString& password, QString* errorText) {
  std::unique_ptr<TKxTable> table = NewAdoTable();
  if (!table) {
    return nullptr;
  }
  // The || chain stops at the first step that fails, so the text reported next belongs to that
  // step. It has to be copied out before the return destroys the table.
  if (!table->SetDatabase(path, password) || !table->SetTableName(tableName) || !table->Open()) {
    Report(errorText, table->ErrorText());
    return nullptr;
  }
  return table;
}

std::unique_ptr<TKxQuery> NewMdbQuery(const QString& path, const QString& sql,
                                      const QString& password) {
  std::unique_ptr<TKxQuery> query = NewAdoQuery();
  if (!query || !query->SetDatabase(path, password)) {
    return nullptr;
  }
  query->SqlAdd(sql);
  return query;
}

std::unique_ptr<TKxQuery> NewConnQuery(const std::shared_ptr<TKxConnection>& connection,
                                       const QString& sql) {
  std::unique_ptr<TKxQuery> query = NewAdoQuery();
  if (!query || !query->SetConnection(connection)) {
    return nullptr;
  }
  query->SqlAdd(sql);
  return query;
}

std::unique_ptr<TKxDataSet> NewConnDataSet(const std::shared_ptr<TKxConnection>& connection,
                                           const QString& commandText) {
  std::unique_ptr<TKxDataSet> dataSet = NewObject<TKxDataSet>();
  if (!dataSet || !dataSet->SetConnection(connection) || !dataSet->SetCommandText(commandText)) {
    return nullptr;
  }
  return dataSet;
}

bool CreateDatabaseFile(const QString& path, const QString& schema, const QString& password,
                        QString* errorText) {
  TKxConnection connection;
  if (!connection.Create(path, password)) {
    Report(errorText, connection.ErrorText());
    return false;
  }
  // The schema runs between BEGIN and COMMIT, and && skips the remaining steps after a failure. No
  // rollback follows, because the whole file is removed instead.
  const bool made = connection.Execute(QStringLiteral("BEGIN")) &&
                    connection.ExecuteScript(schema) &&
                    connection.Execute(QStringLiteral("COMMIT"));
  if (made) {
    return true;
  }
  Report(errorText, path + QStringLiteral("：") + connection.ErrorText());
  // The connection is closed first so that the file is no longer in use when it is removed.
  connection.Close();
  QFile::remove(path);
  return false;
}

}  // namespace praxel
