#pragma once
// One open database file. A database here is an SQLite file (the names keep
// their old ".mdb" ending), never encrypted. Any database may come from
// outside, so each is opened defensively: its schema cannot be written
// through SQL, schema code runs no unsafe functions, any schema object but
// a table (the program's schemas define no other) refuses the file, values
// and rows are bounded, and a statement that runs too long is ended.
// Objects bound to a connection share it through a std::shared_ptr, so it
// stays open while any of them needs it.
//
// Nothing here raises: every operation that can fail answers false (or an
// empty value) and leaves the reason in ErrorText().

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace praxel {

// True when the file's header marks it as an Access database. The file is
// only opened for reading.
bool IsAccessDatabaseFile(const QString& path);

// Owns one compiled statement and finalizes it.
struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const;
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// How long one step of a statement may run before it is ended.
inline constexpr int kDefaultStatementTimeLimitMs = 20000;
// Changes that limit for every connection; 0 restores the default. Tests
// shorten it.
void SetStatementTimeLimit(int milliseconds);

class TKxConnection {
 public:
  TKxConnection() = default;
  ~TKxConnection();
  TKxConnection(const TKxConnection&) = delete;
  TKxConnection& operator=(const TKxConnection&) = delete;

  // Opens an existing database file; it is never created here. password is
  // no key: earlier builds encrypted databases that had one, and such a file
  // is refused with a message saying so. False, closed, when the file is
  // missing, is an Access database (refused before anything opens it for
  // writing), is no database, is damaged, or holds any schema object but
  // a table.
  bool Open(const QString& path, const QString& password = QString());
  // Creates a new, empty database file; false when the path already exists
  // or cannot be written. password is ignored, as above.
  bool Create(const QString& path, const QString& password = QString());
  void Close();
  bool Connected() const { return Db_ != nullptr; }
  const QString& DatabasePath() const { return Path_; }
  const QString& ErrorText() const { return Error_; }

  // Compiles exactly one statement; text after it other than blanks and
  // comments is refused. Null on failure.
  StatementPtr Prepare(const QString& sql);
  // Binds values to the statement's parameters by position (a parameter
  // written :name takes the position of its first appearance). Parameters
  // without a value stay NULL.
  bool Bind(sqlite3_stmt* statement, const QVariantList& values);
  // Steps the statement once: true with a row, false at the end or on an
  // error (then hasError is set and ErrorText() says why).
  bool StepRow(sqlite3_stmt* statement, bool& hasError);
  // Prepares, binds and runs a statement, discarding any rows.
  bool Execute(const QString& sql, const QVariantList& values = QVariantList());
  // Runs a script of fixed statements (a schema), none of which takes values.
  bool ExecuteScript(const QString& script);
  // Value of a result column: null, qint64, double, QString or QByteArray.
  static QVariant ColumnValue(sqlite3_stmt* statement, int column);

  // The table's name as the schema spells it, as a quoted identifier ready
  // for SQL text; empty (with ErrorText) when no table of that name exists.
  QString QuotedTableName(const QString& table);
  // Whether the column of the table is its integer primary key (the row id).
  bool IsRowIdColumn(const QString& table, const QString& column);
  // Why the database is not one of a schema made of these tables (and the
  // engine's sequence table): the message naming a table it does not
  // define; empty when it is. Views, triggers and indexes are refused by
  // Open already.
  QString TableOutside(const QStringList& tables);
  qint64 LastInsertId() const;
  // No transaction is open on the connection (true when it is closed).
  bool InAutocommit() const;

  // Asked about every tenth of a second while a statement runs: true ends
  // the statement, which then fails as cancelled. Empty to stop asking.
  void SetCancelCheck(std::function<bool()> cancelled);

  sqlite3* Handle() const { return Db_; }

 private:
  enum class Interruption { None, TimedOut, Cancelled };

  void GuardAgainstHostileContent();
  QString ForeignSchemaObject();
  static int OnProgress(void* self);
  bool ShouldInterrupt();
  void StartStatementClock();

  bool Fail(const QString& text);
  bool FailFromDb();
  bool Attach(const QString& path, const QString& password, int flags);
  bool IsIntact();
  bool EveryTableDefined();
  bool SequenceTableReadable();

  sqlite3* Db_ = nullptr;
  QString Path_;
  QString Error_;
  std::function<bool()> CancelCheck_;
  QElapsedTimer StepClock_;
  QElapsedTimer CancelClock_;
  Interruption Interruption_ = Interruption::None;
};

// Identifier quoted for SQL text, inner quotes doubled.
QString QuoteIdentifier(const QString& name);

// How date-times are stored: local time as "yyyy-MM-dd HH:mm:ss" (with
// ".zzz" when there are milliseconds), so that text order is time order.
QString DbDateTimeText(const QDateTime& value);
// Reads that form (also with 'T' between date and time, or a date alone);
// an invalid QDateTime for anything else.
QDateTime DbDateTimeValue(const QString& text);

}  // namespace praxel
