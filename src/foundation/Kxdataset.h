#pragma once
// Row sets over a database: an open table, a query and a data set. Opening
// one reads all its rows (the program's tables hold a few dozen rows) and a
// cursor moves over them. Rows are changed through Append / Edit, field
// writes and Post, or removed by Delete; such changes go to the one table
// the rows come from and need its integer primary key among the columns.
//
// A row set either uses a connection it shares with others (SetConnection)
// or opens its own one on a database file when it is first opened
// (SetDatabase). Nothing here raises: failures answer false or an empty
// value and leave the reason in ErrorText().

#include "foundation/Kxconnection.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace praxel {

class TKxRecordSet;

enum TKxLocateOptions { LocateExact = 0, LocateCaseInsensitive = 1 };

// One field of the current row, found by name. A field of a name the row
// set does not have is not valid: it reads as empty and refuses writes.
class TKxField {
 public:
  TKxField(TKxRecordSet* owner, int column) : Owner_(owner), Column_(column) {}

  bool IsValid() const { return Column_ >= 0; }
  bool IsNull() const;
  QVariant Value() const;
  QString AsString() const;
  // The value as stored: 64 bits, never cut.
  qint64 AsInteger() const;
  // The value as one of the program's ids, which are 32 bits wide (the tree
  // file holds no more): nothing when it is null, not an integer, or does
  // not fit, so that a far id never reads as a near one.
  std::optional<int32_t> AsId() const;
  QDateTime AsDateTime() const;
  QByteArray AsBytes() const;

  // Writes need the row set in Append or Edit state.
  bool SetValue(const QVariant& value);
  bool SetAsString(const QString& value) { return SetValue(value); }
  bool SetAsInteger(qint64 value) { return SetValue(value); }
  bool SetAsDateTime(const QDateTime& value) { return SetValue(DbDateTimeText(value)); }
  bool SetAsBytes(const QByteArray& value) { return SetValue(value); }
  bool Clear() { return SetValue(QVariant()); }

 private:
  TKxRecordSet* Owner_;
  int Column_;
};

class TKxRecordSet {
 public:
  TKxRecordSet() = default;
  virtual ~TKxRecordSet() = default;
  TKxRecordSet(const TKxRecordSet&) = delete;
  TKxRecordSet& operator=(const TKxRecordSet&) = delete;

  // Where the rows come from; only while the row set is closed.
  bool SetConnection(std::shared_ptr<TKxConnection> connection);
  bool SetDatabase(const QString& path, const QString& password);
  const std::shared_ptr<TKxConnection>& Connection() const { return Connection_; }

  // Runs the statement and reads its rows; the cursor is on the first row.
  // Opening an open row set changes nothing.
  bool Open();
  void Close();
  bool Active() const { return State_ != State::Inactive; }

  // Moving posts a pending change first, as Append and Edit do.
  void First();
  void Next();
  bool Eof() const;
  bool IsEmpty() const;
  int RecordCount() const;

  TKxField FieldByName(const QString& name);

  // Moves to the first row whose field equals the value and says whether
  // there is one; the cursor stays where it was when there is none. Text is
  // compared after full Unicode case folding with LocateCaseInsensitive.
  bool Locate(const QString& field, const QVariant& value,
              TKxLocateOptions options = LocateExact);

  bool Append();
  bool Edit();
  bool Post();
  void Cancel();
  bool Delete();

  const QString& ErrorText() const { return Error_; }

 protected:
  // The SELECT statement and its parameter values.
  virtual bool BuildSelect(TKxConnection& connection, QString& sql, QVariantList& values) = 0;
  // The connection to work on, opened on the database file when needed.
  TKxConnection* ReadyConnection();
  bool Fail(const QString& text);
  void ClearError() { Error_.clear(); }

 private:
  friend class TKxField;
  enum class State { Inactive, Browse, Edit, Insert };
  struct Column {
    QString Name;
    QString OriginTable;
    QString OriginName;
  };

  int ColumnIndex(const QString& name) const;
  QVariant CellValue(int column) const;
  bool WriteCell(int column, const QVariant& value);
  void ReadColumns(TKxConnection& connection, sqlite3_stmt* statement);
  bool CheckBrowseMode();
  bool CanChangeRows();
  bool PostInsert(TKxConnection& connection);
  bool PostEdit(TKxConnection& connection);
  void StoreRow(TKxConnection& connection, qint64 rowId);
  QVariant RowIdOfCurrent() const;

  std::shared_ptr<TKxConnection> Connection_;
  QString DbPath_;
  QString DbPassword_;
  bool OwnDatabase_ = false;

  State State_ = State::Inactive;
  std::vector<Column> Columns_;
  std::vector<QVariantList> Rows_;
  int Current_ = 0;
  QVariantList Buffer_;
  std::vector<bool> Modified_;
  QString BaseTable_;
  int KeyColumn_ = -1;
  QString Error_;
};

// All rows of one table.
class TKxTable : public TKxRecordSet {
 public:
  bool SetTableName(const QString& name);
  const QString& TableName() const { return TableName_; }

 protected:
  bool BuildSelect(TKxConnection& connection, QString& sql, QVariantList& values) override;

 private:
  QString TableName_;
};

// An SQL text of one statement whose parameters are written :name and get
// their values by position (0 is the first distinct name in the text).
// ExecSQL runs a statement that returns no rows, Open one that returns rows.
class TKxQuery : public TKxRecordSet {
 public:
  // Changing the text drops the parameter values.
  void SqlClear();
  void SqlAdd(const QString& line);
  const QStringList& SqlLines() const { return Sql_; }
  void SetParamValue(int position, const QVariant& value);
  bool ExecSQL();

 protected:
  bool BuildSelect(TKxConnection& connection, QString& sql, QVariantList& values) override;

 private:
  QStringList Sql_;
  QVariantList Params_;
};

// A command text run over a connection.
class TKxDataSet : public TKxRecordSet {
 public:
  bool SetCommandText(const QString& text);
  const QString& CommandText() const { return CommandText_; }

 protected:
  bool BuildSelect(TKxConnection& connection, QString& sql, QVariantList& values) override;

 private:
  QString CommandText_;
};

}  // namespace praxel
