/*
 * Reads the whole result of a SELECT into memory, moves a cursor over the copied rows and writes
 * changes back to the table they came from. Open gets the statement from BuildSelect, which the
 * table, query and data set answer in their own ways, and notes where the columns originate; that
 * decides whether rows can be changed. Append and Edit fill a buffer that field writes alter, and
 * Post turns the touched cells into an INSERT or UPDATE, then reads the row back. Moving, locating
 * or starting another change first posts a pending one, while Cancel, Close and Delete drop it.
 */
#include "foundation/Kxdataset.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <limits>

namespace praxel {

namespace {

bool IsNumber(const QVariant& value) {
  const int type = value.metaType().id();
  return type == QMetaType::LongLong || type == QMetaType::Double;
}

// Full case folding can change the length, so ß equals ss when case is ignored; comparing
// character by character would miss that.
bool SameText(const QString& a, const QString& b, bool caseInsensitive) {
  if (!caseInsensitive) {
    return a == b;
  }
  UErrorCode status = U_ZERO_ERROR;
  const auto* first = reinterpret_cast<const UChar*>(a.constData());
  const auto* second = reinterpret_cast<const UChar*>(b.constData());
  const int order = u_strCaseCompare(first, static_cast<int32_t>(a.size()), second,
                                     static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &status);
  return U_SUCCESS(status) && order == 0;
}

// Whether a stored value equals a searched one: numbers by value, bytes by
// bytes, anything else as text.
bool SameValue(const QVariant& cell, const QVariant& value, bool caseInsensitive) {
  const bool cellNull = !cell.isValid() || cell.isNull();
  const bool valueNull = !value.isValid() || value.isNull();
  if (cellNull || valueNull) {
    return cellNull && valueNull;
  }
  // The cell's type decides the comparison. A cell 12 matches the text "12.0", while text that is
  // no number clears ok and matches nothing; a text cell "12.0" does not match the number 12.
  if (IsNumber(cell)) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && number == cell.toDouble();
  }
  if (cell.metaType().id() == QMetaType::QByteArray) {
    return cell.toByteArray() == value.toByteArray();
  }
  return SameText(cell.toString(), value.toString(), caseInsensitive);
}

QString TextOrEmpty(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

}  // namespace

// ---------------------------------------------------------------- fields

QVariant TKxField::Value() const { return Owner_ ? Owner_->CellValue(Column_) : QVariant(); }

// True for a stored NULL, for no current row and for a field the row set does not have. A field
// keeps only its owner and column, so one fetched before a loop follows the cursor.
bool TKxField::IsNull() const {
  const QVariant value = Value();
  return !value.isValid() || value.isNull();
}

QString TKxField::AsString() const { return IsNull() ? QString() : Value().toString(); }

qint64 TKxField::AsInteger() const { return IsNull() ? 0 : Value().toLongLong(); }

std::optional<int32_t> TKxField::AsId() const {
  const QVariant value = Value();
  // Text such as "5" or a double 5.0 is refused, not converted.
  if (value.metaType().id() != QMetaType::LongLong) {
    return std::nullopt;
  }
  const qint64 id = value.toLongLong();
  // Checked before narrowing: 4294967297 cut to 32 bits would read as id 1.
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(id);
}

QDateTime TKxField::AsDateTime() const {
  const QVariant value = Value();
  if (value.metaType().id() == QMetaType::QDateTime) {
    return value.toDateTime();
  }
  return IsNull() ? QDateTime() : DbDateTimeValue(value.toString());
}

QByteArray TKxField::AsBytes() const { return IsNull() ? QByteArray() : Value().toByteArray(); }

bool TKxField::SetValue(const QVariant& value) {
  return Owner_ != nullptr && Owner_->WriteCell(Column_, value);
}

// ---------------------------------------------------------------- row sets

bool TKxRecordSet::SetConnection(std::shared_ptr<TKxConnection> connection) {
  if (Active()) {
    return Fail(QStringLiteral("数据集打开时不能换连接"));
  }
  if (!connection) {
    return Fail(QStringLiteral("没有连接"));
  }
  Connection_ = std::move(connection);
  OwnDatabase_ = false;
  return true;
}

bool TKxRecordSet::SetDatabase(const QString& path, const QString& password) {
  if (Active()) {
    return Fail(QStringLiteral("数据集打开时不能换数据库"));
  }
  // Without this, ReadyConnection would go on using the earlier connection. The new file is not
  // opened here but when a connection is first needed.
  Connection_.reset();
  DbPath_ = path;
  DbPassword_ = password;
  OwnDatabase_ = true;
  return true;
}

TKxConnection* TKxRecordSet::ReadyConnection() {
  if (Connection_ && Connection_->Connected()) {
    return Connection_.get();
  }
  // A shared connection that was closed is an error, while an own database is opened again.
  if (!OwnDatabase_) {
    Fail(Connection_ ? QStringLiteral("连接已经关闭") : QStringLiteral("没有连接"));
    return nullptr;
  }
  auto connection = std::make_shared<TKxConnection>();
  if (!connection->Open(DbPath_, DbPassword_)) {
    Fail(connection->ErrorText());
    return nullptr;
  }
  Connection_ = std::move(connection);
  return Connection_.get();
}

// Answers false so that callers can return it directly. Open and ExecSQL empty the text at their
// start; after other calls an older reason may still stand.
bool TKxRecordSet::Fail(const QString& text) {
  Error_ = text;
  return false;
}

bool TKxRecordSet::Open() {
  if (Active()) {
    return true;
  }
  ClearError();
  TKxConnection* connection = ReadyConnection();
  QString sql;
  QVariantList values;
  if (connection == nullptr || !BuildSelect(*connection, sql, values)) {
    return false;
  }
  StatementPtr statement = connection->Prepare(sql);
  if (!statement || !connection->Bind(statement.get(), values)) {
    return Fail(connection->ErrorText());
  }
  ReadColumns(*connection, statement.get());
  // Collected aside and stored only after the last step, so a failure midway leaves the set closed
  // without partial rows.
  std::vector<QVariantList> rows;
  bool hasError = false;
  while (connection->StepRow(statement.get(), hasError)) {
    QVariantList row;
    row.reserve(static_cast<int>(Columns_.size()));
    for (int i = 0; i < static_cast<int>(Columns_.size()); ++i) {
      row.append(TKxConnection::ColumnValue(statement.get(), i));
    }
    rows.push_back(std::move(row));
  }
  if (hasError) {
    Columns_.clear();
    return Fail(connection->ErrorText());
  }
  Rows_ = std::move(rows);
  Current_ = 0;
  State_ = State::Browse;
  return true;
}

void TKxRecordSet::ReadColumns(TKxConnection& connection, sqlite3_stmt* statement) {
  Columns_.clear();
  BaseTable_.clear();
  KeyColumn_ = -1;
  QStringList tables;
  for (int i = 0; i < sqlite3_column_count(statement); ++i) {
    // SELECT id AS k FROM t gives Name k, OriginTable t and OriginName id: fields are found by the
    // first, and changes are written with the other two.
    Column column{TextOrEmpty(sqlite3_column_name(statement, i)),
                  TextOrEmpty(sqlite3_column_table_name(statement, i)),
                  TextOrEmpty(sqlite3_column_origin_name(statement, i))};
    if (!column.OriginTable.isEmpty() && !tables.contains(column.OriginTable)) {
      tables.append(column.OriginTable);
    }
    Columns_.push_back(column);
  }
  // Rows can be changed only when they all come from one table.
  if (tables.size() != 1) {
    // A join of two tables, or a select of expressions alone, leaves BaseTable_ empty and the rows
    // read-only. An expression beside columns of one table does not count.
    return;
  }
  BaseTable_ = tables.first();
  // KeyColumn_ stays -1 when the rowid column was not selected, which still allows Append but
  // neither Edit nor Delete.
  for (int i = 0; i < static_cast<int>(Columns_.size()) && KeyColumn_ < 0; ++i) {
    const Column& column = Columns_[i];
    if (column.OriginTable == BaseTable_ && connection.IsRowIdColumn(BaseTable_, column.OriginName)) {
      KeyColumn_ = i;
    }
  }
}

void TKxRecordSet::Close() {
  State_ = State::Inactive;
  Columns_.clear();
  Rows_.clear();
  Buffer_.clear();
  Modified_.clear();
  Current_ = 0;
}

// Leaves an open set in Browse state whether it answers true or false, so First and Next can
// ignore the result.
bool TKxRecordSet::CheckBrowseMode() {
  if (!Active()) {
    return Fail(QStringLiteral("数据集没有打开"));
  }
  if (State_ == State::Browse || Post()) {
    return true;
  }
  // A change that cannot be stored is dropped; ErrorText keeps the reason.
  const QString why = Error_;
  Cancel();
  return Fail(why);
}

void TKxRecordSet::First() {
  if (Active()) {
    CheckBrowseMode();
    Current_ = 0;
  }
}

void TKxRecordSet::Next() {
  if (Active()) {
    CheckBrowseMode();
    // Stops one past the last row, the Eof position. If the call above stored a new row, the
    // cursor is on that last row and this step reaches Eof.
    if (Current_ < static_cast<int>(Rows_.size())) {
      ++Current_;
    }
  }
}

// A row being inserted lives in Buffer_ and counts as current even when Rows_ is empty. A closed
// set answers true, so a loop over it ends at once.
bool TKxRecordSet::Eof() const {
  return State_ != State::Insert && Current_ >= static_cast<int>(Rows_.size());
}

bool TKxRecordSet::IsEmpty() const { return Rows_.empty() && State_ != State::Insert; }

int TKxRecordSet::RecordCount() const { return static_cast<int>(Rows_.size()); }

// When two columns share a name, such as id from both sides of a join, the first one is found.
int TKxRecordSet::ColumnIndex(const QString& name) const {
  for (int i = 0; i < static_cast<int>(Columns_.size()); ++i) {
    if (Columns_[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
      return i;
    }
  }
  return -1;
}

TKxField TKxRecordSet::FieldByName(const QString& name) {
  const int column = ColumnIndex(name);
  if (column < 0) {
    Fail(QStringLiteral("没有字段 ") + name);
  }
  return TKxField(this, column);
}

QVariant TKxRecordSet::CellValue(int column) const {
  if (column < 0 || column >= static_cast<int>(Columns_.size())) {
    return QVariant();
  }
  // Reads see unposted writes; in these two states Buffer_ holds one cell per column.
  if (State_ == State::Edit || State_ == State::Insert) {
    return Buffer_.at(column);
  }
  if (!Active() || Eof()) {
    return QVariant();
  }
  return Rows_[Current_].at(column);
}

bool TKxRecordSet::WriteCell(int column, const QVariant& value) {
  if (State_ != State::Edit && State_ != State::Insert) {
    return Fail(QStringLiteral("数据集不在添加或编辑状态"));
  }
  if (column < 0 || column >= static_cast<int>(Columns_.size())) {
    return Fail(QStringLiteral("没有这个字段"));
  }
  // Computed columns have an empty origin table, and BaseTable_ is never empty in these states, so
  // they are refused here.
  if (Columns_[column].OriginTable != BaseTable_) {
    return Fail(QStringLiteral("字段 ") + Columns_[column].Name + QStringLiteral(" 不能写入"));
  }
  Buffer_[column] = value;
  // Also marks a column set to null, which separates it from an untouched one that Post leaves
  // out.
  Modified_[column] = true;
  return true;
}

bool TKxRecordSet::Locate(const QString& field, const QVariant& value, TKxLocateOptions options) {
  // False here means a pending change could not be stored or the set is closed, with the reason in
  // ErrorText; a plain miss sets no text.
  if (!CheckBrowseMode()) {
    return false;
  }
  const int column = ColumnIndex(field);
  if (column < 0) {
    return Fail(QStringLiteral("没有字段 ") + field);
  }
  const bool caseInsensitive = (options & LocateCaseInsensitive) != 0;
  // Starts at the first row, not at the cursor, so repeating the call finds the same row: in 3, 7,
  // 7 a search for 7 stops at index 1.
  for (int row = 0; row < static_cast<int>(Rows_.size()); ++row) {
    if (SameValue(Rows_[row].at(column), value, caseInsensitive)) {
      Current_ = row;
      return true;
    }
  }
  return false;
}

bool TKxRecordSet::CanChangeRows() {
  if (BaseTable_.isEmpty()) {
    return Fail(QStringLiteral("这些行不是来自同一个表，不能修改"));
  }
  return true;
}

// Takes the key from Rows_, not Buffer_, so writing to the key field does not change which row is
// addressed. Not for the Insert state, where Eof is false even if Current_ has no row.
QVariant TKxRecordSet::RowIdOfCurrent() const {
  return KeyColumn_ >= 0 && !Eof() ? Rows_[Current_].at(KeyColumn_) : QVariant();
}

bool TKxRecordSet::Append() {
  if (!CheckBrowseMode() || !CanChangeRows()) {
    return false;
  }
  // Current_ stays put, so Cancel returns to the row that was current before.
  Buffer_ = QVariantList(static_cast<int>(Columns_.size()));
  Modified_.assign(Columns_.size(), false);
  State_ = State::Insert;
  return true;
}

bool TKxRecordSet::Edit() {
  if (!CheckBrowseMode() || !CanChangeRows()) {
    return false;
  }
  if (Eof()) {
    return Fail(QStringLiteral("没有当前行"));
  }
  if (KeyColumn_ < 0) {
    return Fail(QStringLiteral("没有整数主键，不能修改行"));
  }
  Buffer_ = Rows_[Current_];
  Modified_.assign(Columns_.size(), false);
  State_ = State::Edit;
  return true;
}

bool TKxRecordSet::Post() {
  if (!Active()) {
    return Fail(QStringLiteral("数据集没有打开"));
  }
  if (State_ == State::Browse) {
    return true;
  }
  TKxConnection* connection = ReadyConnection();
  if (connection == nullptr) {
    return false;
  }
  const bool stored = State_ == State::Insert ? PostInsert(*connection) : PostEdit(*connection);
  // On failure the state and buffer stay, so the caller can correct a field and post again. On
  // success Cancel only ends the change, as the row is already in Rows_.
  if (stored) {
    Cancel();
  }
  return stored;
}

bool TKxRecordSet::PostInsert(TKxConnection& connection) {
  QStringList names;
  QStringList marks;
  QVariantList values;
  // Untouched columns are left out so that the table's defaults apply. With name and note written,
  // the statement is INSERT INTO t(name,note) VALUES(?,?).
  for (int i = 0; i < static_cast<int>(Columns_.size()); ++i) {
    if (Modified_[i]) {
      names.append(QuoteIdentifier(Columns_[i].OriginName));
      marks.append(QStringLiteral("?"));
      values.append(Buffer_.at(i));
    }
  }
  const QString target = QStringLiteral("INSERT INTO ") + QuoteIdentifier(BaseTable_);
  const QString sql = names.isEmpty()
                          ? target + QStringLiteral(" DEFAULT VALUES")
                          : target + QLatin1Char('(') + names.join(QLatin1Char(',')) +
                                QStringLiteral(") VALUES(") + marks.join(QLatin1Char(',')) +
                                QLatin1Char(')');
  if (!connection.Execute(sql, values)) {
    return Fail(connection.ErrorText());
  }
  // The row must be in place and current before StoreRow, which overwrites the cells of
  // Rows_[Current_].
  Rows_.push_back(Buffer_);
  Current_ = static_cast<int>(Rows_.size()) - 1;
  StoreRow(connection, connection.LastInsertId());
  return true;
}

bool TKxRecordSet::PostEdit(TKxConnection& connection) {
  QStringList assignments;
  QVariantList values;
  for (int i = 0; i < static_cast<int>(Columns_.size()); ++i) {
    if (Modified_[i]) {
      assignments.append(QuoteIdentifier(Columns_[i].OriginName) + QStringLiteral("=?"));
      values.append(Buffer_.at(i));
    }
  }
  // Nothing was touched, and an UPDATE with an empty SET list would be a syntax error.
  if (assignments.isEmpty()) {
    return true;
  }
  const QVariant rowId = RowIdOfCurrent();
  // Bound last because its mark stands last: setting name to x in row 7 binds x, then 7.
  values.append(rowId);
  const QString sql = QStringLiteral("UPDATE ") + QuoteIdentifier(BaseTable_) +
                      QStringLiteral(" SET ") + assignments.join(QLatin1Char(',')) +
                      QStringLiteral(" WHERE rowid=?");
  if (!connection.Execute(sql, values)) {
    return Fail(connection.ErrorText());
  }
  Rows_[Current_] = Buffer_;
  StoreRow(connection, rowId.toLongLong());
  return true;
}

// Reads a written row back, so the row set shows what the table holds (the
// id the database gave, defaults, values converted to the column's type).
void TKxRecordSet::StoreRow(TKxConnection& connection, qint64 rowId) {
  StatementPtr statement = connection.Prepare(QStringLiteral("SELECT * FROM ") +
                                              QuoteIdentifier(BaseTable_) +
                                              QStringLiteral(" WHERE rowid=?"));
  bool hasError = false;
  if (!statement || !connection.Bind(statement.get(), {rowId}) ||
      !connection.StepRow(statement.get(), hasError)) {
    // The change itself is already stored, so Post still succeeds and the row keeps the values
    // from the buffer.
    return;
  }
  QVariantList& row = Rows_[Current_];
  for (int stored = 0; stored < sqlite3_column_count(statement.get()); ++stored) {
    const QString name = TextOrEmpty(sqlite3_column_name(statement.get(), stored));
    // Matches by origin name, since the select may rename, reorder or repeat columns: for SELECT
    // name AS n, id FROM t the table's id goes to cell 1. Computed cells are left as they were.
    for (int i = 0; i < static_cast<int>(Columns_.size()); ++i) {
      const Column& column = Columns_[i];
      if (column.OriginTable == BaseTable_ &&
          column.OriginName.compare(name, Qt::CaseInsensitive) == 0) {
        row[i] = TKxConnection::ColumnValue(statement.get(), stored);
      }
    }
  }
}

void TKxRecordSet::Cancel() {
  if (State_ == State::Edit || State_ == State::Insert) {
    State_ = State::Browse;
  }
  Buffer_.clear();
  Modified_.clear();
}

bool TKxRecordSet::Delete() {
  if (!Active()) {
    return Fail(QStringLiteral("数据集没有打开"));
  }
  const bool inserting = State_ == State::Insert;
  // A pending edit is dropped even when a check below then refuses the delete.
  Cancel();
  if (inserting) {
    return true;  // the new row was never stored
  }
  if (!CanChangeRows()) {
    return false;
  }
  if (Eof()) {
    return Fail(QStringLiteral("没有当前行"));
  }
  if (KeyColumn_ < 0) {
    return Fail(QStringLiteral("没有整数主键，不能删除行"));
  }
  TKxConnection* connection = ReadyConnection();
  if (connection == nullptr) {
    return false;
  }
  const QString sql = QStringLiteral("DELETE FROM ") + QuoteIdentifier(BaseTable_) +
                      QStringLiteral(" WHERE rowid=?");
  if (!connection->Execute(sql, {RowIdOfCurrent()})) {
    return Fail(connection->ErrorText());
  }
  // The cursor now stands on the following row or at Eof: removing index 1 of 5, 6, 7 leaves it on
  // 7. A loop that deletes must not also call Next for that row.
  Rows_.erase(Rows_.begin() + Current_);
  return true;
}

// ---------------------------------------------------------------- kinds

bool TKxTable::SetTableName(const QString& name) {
  if (Active()) {
    return Fail(QStringLiteral("表打开时不能换表名"));
  }
  TableName_ = name;
  return true;
}

bool TKxTable::BuildSelect(TKxConnection& connection, QString& sql, QVariantList& values) {
  values.clear();
  const QString quoted = connection.QuotedTableName(TableName_);
  // SetTableName accepts any text, so a name the connection refuses shows up only at Open.
  if (quoted.isEmpty()) {
    return Fail(connection.ErrorText());
  }
  sql = QStringLiteral("SELECT * FROM ") + quoted;
  return true;
}

// Closes an open query, where TKxDataSet refuses to change its text until it is closed.
void TKxQuery::SqlClear() {
  Close();
  Sql_.clear();
  Params_.clear();
}

void TKxQuery::SqlAdd(const QString& line) {
  Close();
  Sql_.append(line);
  // Add all lines before setting values, as each added line drops them.
  Params_.clear();
}

void TKxQuery::SetParamValue(int position, const QVariant& value) {
  if (position < 0) {
    return;
  }
  // Skipped positions become null: setting position 2 first gives null, null, value. An open query
  // uses new values only when it is run again.
  while (Params_.size() <= position) {
    Params_.append(QVariant());
  }
  Params_[position] = value;
}

bool TKxQuery::ExecSQL() {
  ClearError();
  TKxConnection* connection = ReadyConnection();
  if (connection == nullptr) {
    return false;
  }
  // The line breaks keep words of neighbouring lines apart and end a -- comment. Rows already read
  // are not refreshed.
  if (!connection->Execute(Sql_.join(QLatin1Char('\n')), Params_)) {
    return Fail(connection->ErrorText());
  }
  return true;
}

bool TKxQuery::BuildSelect(TKxConnection&, QString& sql, QVariantList& values) {
  sql = Sql_.join(QLatin1Char('\n'));
  values = Params_;
  return true;
}

bool TKxDataSet::SetCommandText(const QString& text) {
  if (Active()) {
    return Fail(QStringLiteral("数据集打开时不能换命令"));
  }
  CommandText_ = text;
  return true;
}

bool TKxDataSet::BuildSelect(TKxConnection&, QString& sql, QVariantList& values) {
  sql = CommandText_;
  values.clear();
  return true;
}

}  // namespace praxel
