#include "foundation/Kxconnection.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace praxel {

namespace {

// Registry databases may be shared by several copies of the program; a
// writer waits this long for another one to finish before giving up.
constexpr int kBusyTimeoutMs = 5000;

// Every database may come from outside (a package someone sent), so no
// value or row may be larger than the largest document a library holds, and
// no statement may run for long: the progress handler looks at the clock
// every this many steps of the engine.
constexpr int kMaxValueBytes = 256 * 1024 * 1024;
constexpr int kProgressSteps = 1000;
constexpr int kCancelCheckMs = 100;
std::atomic<int> statementTimeLimitMs{kDefaultStatementTimeLimitMs};

// What the engine writes for the table counting AUTOINCREMENT ids; a
// schema row that names it otherwise is damage some engines crash on.
const QString kSequenceTableSql = QStringLiteral("CREATE TABLE sqlite_sequence(name,seq)");

const QByteArray kSqliteMark("SQLite format 3", 16);

constexpr int kAccessMarkOffset = 4;
const QByteArray kJetMark("Standard Jet DB");
const QByteArray kAceMark("Standard ACE DB");

bool IsIntegerType(int type) {
  switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}

// True when the text holds nothing but blanks and comments.
bool HoldsNoStatement(sqlite3* db, const char* text) {
  sqlite3_stmt* next = nullptr;
  const int rc = sqlite3_prepare_v2(db, text, -1, &next, nullptr);
  sqlite3_finalize(next);
  return rc == SQLITE_OK && next == nullptr;
}

// How a refusal names a schema object: by the kind its type word says.
QString SchemaObjectText(const QString& type, const QString& name) {
  const QString kind = type.toLower();
  const QString word = kind == QStringLiteral("view")      ? QStringLiteral("视图")
                       : kind == QStringLiteral("trigger") ? QStringLiteral("触发器")
                       : kind == QStringLiteral("index")   ? QStringLiteral("索引")
                                                           : QStringLiteral("对象");
  return word + QStringLiteral("“") + name + QStringLiteral("”");
}

bool HasSqliteHeader(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.read(kSqliteMark.size()) == kSqliteMark;
}

}  // namespace

void SetStatementTimeLimit(int milliseconds) {
  statementTimeLimitMs = milliseconds > 0 ? milliseconds : kDefaultStatementTimeLimitMs;
}

bool IsAccessDatabaseFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray head = file.read(kAccessMarkOffset + kJetMark.size());
  if (head.size() < kAccessMarkOffset + kJetMark.size()) {
    return false;
  }
  const QByteArray mark = head.mid(kAccessMarkOffset);
  return mark == kJetMark || mark == kAceMark;
}

void StatementDeleter::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

QString QuoteIdentifier(const QString& name) {
  QString inner = name;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString DbDateTimeText(const QDateTime& value) {
  if (!value.isValid()) {
    return QString();
  }
  const QDateTime local = value.toLocalTime();
  const QString format = local.time().msec() != 0
                             ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                             : QStringLiteral("yyyy-MM-dd HH:mm:ss");
  return local.toString(format);
}

QDateTime DbDateTimeValue(const QString& text) {
  QString normal = text.trimmed();
  if (normal.size() > 10 && normal.at(10) == QLatin1Char('T')) {
    normal[10] = QLatin1Char(' ');
  }
  for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                             "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
    const QDateTime value = QDateTime::fromString(normal, QLatin1String(format));
    if (value.isValid()) {
      return value;
    }
  }
  return QDateTime();
}

TKxConnection::~TKxConnection() { Close(); }

bool TKxConnection::Open(const QString& path, const QString& password) {
  Close();
  Error_.clear();
  if (!QFileInfo(path).isFile()) {
    return Fail(path + QStringLiteral("：该文件不存在！"));
  }
  if (IsAccessDatabaseFile(path)) {
    return Fail(path + QStringLiteral("：这是 Access 格式的数据库，本系统不能打开它；文件未作任何改动。"));
  }
  return Attach(path, password, SQLITE_OPEN_READWRITE);
}

bool TKxConnection::Create(const QString& path, const QString& password) {
  Close();
  Error_.clear();
  if (QFileInfo::exists(path)) {
    return Fail(path + QStringLiteral("：文件已经存在！"));
  }
  return Attach(path, password, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool TKxConnection::Attach(const QString& path, const QString& password, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    sqlite3_close(db);
    return Fail(path + QStringLiteral("：") + why);
  }
  Db_ = db;
  Path_ = path;
  GuardAgainstHostileContent();
  // Reading the schema proves that the file is a database.
  if (Execute(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
    if (!IsIntact()) {
      Close();
      return Fail(path + QStringLiteral("：数据库文件已损坏，不能打开！"));
    }
    const QString foreign = ForeignSchemaObject();
    if (!foreign.isEmpty()) {
      Close();
      return Fail(path + QStringLiteral("：数据库中有本系统不使用的%1，不能打开！文件未作任何改动。").arg(foreign));
    }
    Error_.clear();
    return true;
  }
  const int code = sqlite3_errcode(Db_);
  const bool notDatabase = code == SQLITE_NOTADB;
  const QString why = Error_;
  Close();
  if (code == SQLITE_CORRUPT) {
    return Fail(path + QStringLiteral("：数据库文件已损坏，不能打开！"));
  }
  if (notDatabase && !password.isEmpty() && !HasSqliteHeader(path)) {
    return Fail(path + QStringLiteral("：这个数据库是早期版本加密保存的，本版本不再加密数据库，不能打开它；"
                                      "文件未作任何改动。请按说明书把它转换为不加密的数据库。"));
  }
  return Fail(notDatabase ? path + QStringLiteral("：不是本系统的数据库！")
                          : path + QStringLiteral("：") + why);
}

// No database is trusted: its schema may hold views and triggers that run
// when the program reads or writes, or values far larger than any document.
void TKxConnection::GuardAgainstHostileContent() {
  sqlite3_busy_timeout(Db_, kBusyTimeoutMs);
  sqlite3_db_config(Db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(Db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(Db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_limit(Db_, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
  sqlite3_limit(Db_, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_progress_handler(Db_, kProgressSteps, &TKxConnection::OnProgress, this);
}

int TKxConnection::OnProgress(void* self) {
  return static_cast<TKxConnection*>(self)->ShouldInterrupt() ? 1 : 0;
}

bool TKxConnection::ShouldInterrupt() {
  if (!StepClock_.isValid()) {
    return false;
  }
  if (StepClock_.hasExpired(statementTimeLimitMs)) {
    Interruption_ = Interruption::TimedOut;
    return true;
  }
  if (CancelCheck_ && CancelClock_.hasExpired(kCancelCheckMs)) {
    CancelClock_.restart();
    if (CancelCheck_()) {
      Interruption_ = Interruption::Cancelled;
      return true;
    }
  }
  return false;
}

void TKxConnection::StartStatementClock() {
  Interruption_ = Interruption::None;
  StepClock_.start();
  CancelClock_.start();
}

void TKxConnection::SetCancelCheck(std::function<bool()> cancelled) {
  CancelCheck_ = std::move(cancelled);
}

// The program's schemas define tables only: any other object in a database
// (a view, trigger or index) was put there by someone else, and would run
// on our reads and writes. The engine makes an object from the statement
// its schema row holds and compares no type word, so both are read, and
// the type word without case: "Trigger" and "VIEW" rows run too.
QString TKxConnection::ForeignSchemaObject() {
  StatementPtr objects = Prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
  if (!objects) {
    return QStringLiteral("对象“?”");
  }
  bool hasError = false;
  while (StepRow(objects.get(), hasError)) {
    const QString type = ColumnValue(objects.get(), 0).toString();
    const QString name = ColumnValue(objects.get(), 1).toString();
    const QString sql = ColumnValue(objects.get(), 2).toString().simplified();
    const bool table = type.compare(QStringLiteral("table"), Qt::CaseInsensitive) == 0 &&
                       sql.startsWith(QStringLiteral("CREATE TABLE "), Qt::CaseInsensitive);
    if (!table) {
      return SchemaObjectText(type, name);
    }
  }
  return hasError ? QStringLiteral("对象“?”") : QString();
}

QString TKxConnection::TableOutside(const QStringList& tables) {
  StatementPtr objects = Prepare(QStringLiteral("SELECT name FROM sqlite_master"));
  if (!objects) {
    return ErrorText();
  }
  bool hasError = false;
  while (StepRow(objects.get(), hasError)) {
    const QString name = ColumnValue(objects.get(), 0).toString();
    if (!tables.contains(name, Qt::CaseInsensitive) &&
        name.compare(QStringLiteral("sqlite_sequence"), Qt::CaseInsensitive) != 0) {
      return Path_ + QStringLiteral("：数据库中有本系统不使用的表“%1”，不能打开！文件未作任何改动。").arg(name);
    }
  }
  return hasError ? ErrorText() : QString();
}

// The database library can crash on some damaged files where it should fail
// (a damaged page, or a schema entry whose statement makes another table
// than it names, reached by a later statement), so pages and schema are
// checked once when the file is opened, and cell sizes on every later read.
bool TKxConnection::IsIntact() {
  Execute(QStringLiteral("PRAGMA cell_size_check=ON"));
  StatementPtr check = Prepare(QStringLiteral("PRAGMA quick_check(1)"));
  bool hasError = false;
  if (!check || !StepRow(check.get(), hasError) ||
      ColumnValue(check.get(), 0).toString() != QStringLiteral("ok")) {
    return false;
  }
  return EveryTableDefined() && SequenceTableReadable();
}

// A table counting with AUTOINCREMENT needs the sequence table, which an
// insert into it reaches without checking that it exists, and whose schema
// row the engine always writes the same way. The statements are searched
// here, not in SQL: a damaged schema may compare oddly.
bool TKxConnection::SequenceTableReadable() {
  StatementPtr schema = Prepare(QStringLiteral("SELECT name, sql FROM sqlite_master"));
  if (!schema) {
    return false;
  }
  bool hasError = false;
  bool counted = false;
  bool sequence = false;
  while (StepRow(schema.get(), hasError)) {
    const QString name = ColumnValue(schema.get(), 0).toString();
    const QString sql = ColumnValue(schema.get(), 1).toString();
    if (name.compare(QStringLiteral("sqlite_sequence"), Qt::CaseInsensitive) == 0) {
      if (sql != kSequenceTableSql) {
        return false;
      }
      sequence = true;
    }
    counted = counted || sql.contains(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive);
  }
  if (hasError) {
    return false;
  }
  return !counted || (sequence && Prepare(QStringLiteral("SELECT count(*) FROM sqlite_sequence")));
}

// Every table the schema lists has the columns of a table of that name.
bool TKxConnection::EveryTableDefined() {
  StatementPtr tables = Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
  if (!tables) {
    return false;
  }
  bool hasError = false;
  while (StepRow(tables.get(), hasError)) {
    const QString name = ColumnValue(tables.get(), 0).toString();
    StatementPtr columns = Prepare(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(name)));
    bool columnError = false;
    if (!columns || !StepRow(columns.get(), columnError)) {
      return false;
    }
  }
  return !hasError;
}

void TKxConnection::Close() {
  if (Db_ != nullptr) {
    sqlite3_close(Db_);
    Db_ = nullptr;
  }
}

bool TKxConnection::Fail(const QString& text) {
  Error_ = text;
  return false;
}

bool TKxConnection::FailFromDb() {
  if (Db_ == nullptr) {
    return Fail(QStringLiteral("数据库没有打开"));
  }
  switch (Interruption_) {
    case Interruption::TimedOut:
      return Fail(QStringLiteral("数据库语句运行超过 %1 秒，已被中止").arg(statementTimeLimitMs / 1000.0));
    case Interruption::Cancelled:
      return Fail(QStringLiteral("数据库操作已被取消"));
    case Interruption::None:
      break;
  }
  return Fail(QString::fromUtf8(sqlite3_errmsg(Db_)));
}

StatementPtr TKxConnection::Prepare(const QString& sql) {
  if (Db_ == nullptr) {
    FailFromDb();
    return nullptr;
  }
  const QByteArray text = sql.toUtf8();
  StartStatementClock();
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(Db_, text.constData(), static_cast<int>(text.size()) + 1,
                                    &raw, &tail);
  StatementPtr statement(raw);
  if (rc != SQLITE_OK) {
    FailFromDb();
    return nullptr;
  }
  if (!statement) {
    Fail(QStringLiteral("SQL 文本中没有语句"));
    return nullptr;
  }
  if (tail != nullptr && !HoldsNoStatement(Db_, tail)) {
    Fail(QStringLiteral("SQL 文本只能有一条语句"));
    return nullptr;
  }
  return statement;
}

bool TKxConnection::Bind(sqlite3_stmt* statement, const QVariantList& values) {
  if (values.size() > sqlite3_bind_parameter_count(statement)) {
    return Fail(QStringLiteral("参数值多于 SQL 文本中的参数"));
  }
  for (int i = 0; i < values.size(); ++i) {
    const QVariant& value = values.at(i);
    const int position = i + 1;
    const int type = value.metaType().id();
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
      rc = sqlite3_bind_null(statement, position);
    } else if (IsIntegerType(type)) {
      rc = sqlite3_bind_int64(statement, position, value.toLongLong());
    } else if (type == QMetaType::Double || type == QMetaType::Float) {
      rc = sqlite3_bind_double(statement, position, value.toDouble());
    } else if (type == QMetaType::QByteArray) {
      const QByteArray bytes = value.toByteArray();
      rc = sqlite3_bind_blob(statement, position, bytes.constData(),
                             static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    } else {
      const QString text = type == QMetaType::QDateTime ? DbDateTimeText(value.toDateTime())
                                                        : value.toString();
      const QByteArray utf8 = text.toUtf8();
      rc = sqlite3_bind_text(statement, position, utf8.constData(),
                             static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) {
      return FailFromDb();
    }
  }
  return true;
}

bool TKxConnection::StepRow(sqlite3_stmt* statement, bool& hasError) {
  StartStatementClock();
  const int rc = sqlite3_step(statement);
  hasError = rc != SQLITE_ROW && rc != SQLITE_DONE;
  if (hasError) {
    FailFromDb();
  }
  return rc == SQLITE_ROW;
}

bool TKxConnection::Execute(const QString& sql, const QVariantList& values) {
  StatementPtr statement = Prepare(sql);
  if (!statement || !Bind(statement.get(), values)) {
    return false;
  }
  bool hasError = false;
  while (StepRow(statement.get(), hasError)) {
  }
  return !hasError;
}

bool TKxConnection::ExecuteScript(const QString& script) {
  if (Db_ == nullptr) {
    return FailFromDb();
  }
  char* message = nullptr;
  StartStatementClock();
  const int rc = sqlite3_exec(Db_, script.toUtf8().constData(), nullptr, nullptr, &message);
  if (rc == SQLITE_INTERRUPT) {
    FailFromDb();
  } else if (rc != SQLITE_OK) {
    Fail(QString::fromUtf8(message ? message : sqlite3_errmsg(Db_)));
  }
  sqlite3_free(message);
  return rc == SQLITE_OK;
}

QVariant TKxConnection::ColumnValue(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return QVariant::fromValue<qint64>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
      const int size = sqlite3_column_bytes(statement, column);
      return size > 0 ? QByteArray(bytes, size) : QByteArray("");
    }
    default:
      return QVariant();
  }
}

QString TKxConnection::QuotedTableName(const QString& table) {
  StatementPtr statement = Prepare(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE"));
  if (!statement || !Bind(statement.get(), {table})) {
    return QString();
  }
  bool hasError = false;
  if (!StepRow(statement.get(), hasError)) {
    if (!hasError) {
      Fail(Path_ + QStringLiteral("：没有表 ") + table);
    }
    return QString();
  }
  return QuoteIdentifier(ColumnValue(statement.get(), 0).toString());
}

bool TKxConnection::IsRowIdColumn(const QString& table, const QString& column) {
  const QString quoted = QuotedTableName(table);
  if (quoted.isEmpty()) {
    return false;
  }
  const QByteArray tableName = table.toUtf8();
  auto isKey = [&](const QByteArray& name, bool& integerKey) {
    const char* declaredType = nullptr;
    int primaryKey = 0;
    const int rc = sqlite3_table_column_metadata(Db_, nullptr, tableName.constData(),
                                                 name.constData(), &declaredType, nullptr,
                                                 nullptr, &primaryKey, nullptr);
    integerKey = declaredType != nullptr && qstricmp(declaredType, "INTEGER") == 0;
    return rc == SQLITE_OK && primaryKey != 0;
  };
  bool integerKey = false;
  if (!isKey(column.toUtf8(), integerKey) || !integerKey) {
    return false;
  }
  // Only a key made of that one column is the row id.
  StatementPtr statement = Prepare(QStringLiteral("SELECT * FROM ") + quoted + QStringLiteral(" LIMIT 0"));
  if (!statement) {
    return false;
  }
  int keyColumns = 0;
  for (int i = 0; i < sqlite3_column_count(statement.get()); ++i) {
    bool ignored = false;
    keyColumns += isKey(QByteArray(sqlite3_column_name(statement.get(), i)), ignored) ? 1 : 0;
  }
  return keyColumns == 1;
}

bool TKxConnection::InAutocommit() const {
  return Db_ == nullptr || sqlite3_get_autocommit(Db_) != 0;
}

qint64 TKxConnection::LastInsertId() const {
  return Db_ ? sqlite3_last_insert_rowid(Db_) : 0;
}

}  // namespace praxel
