// Database helpers on real database files made from the shipped schemas.

#include "foundation/Kxcbdbfunc.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace praxel;

namespace {

// PRAXEL_FIXTURES has to be a string literal, because it is joined to the text after it at compile
// time. cleanPath then folds the three steps up purely as text: fixtures at /r/a/b/c and the name
// x.sql give /r/assets/x.sql.
QString AssetPath(const QString& relative) {
  return QDir::cleanPath(QStringLiteral(PRAXEL_FIXTURES "/../../../assets/") + relative);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A file that fails
// to open is therefore recorded as a failure, and the caller goes on with an empty string.
QString ReadAsset(const QString& relative) {
  QFile file(AssetPath(relative));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
  return QString::fromUtf8(file.readAll());
}

// A file that cannot be opened gives the same empty result as a file of no bytes, so a comparison
// proves something only when the expected bytes are not empty.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so the file ends up holding exactly these bytes. QFile closes on return,
// which makes them visible to whatever opens the path next. A failed ASSERT leaves only this
// helper; the calling test carries on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The first bytes of an Access database, padded like a real page.
QByteArray AccessHeader(const char* mark) {
  // The length is given because the literal begins with a zero byte; read as a C string it would
  // be empty.
  QByteArray bytes("\x00\x01\x00\x00", 4);
  bytes += mark;
  // Fills up to 2048 bytes whatever the length of the mark: the 15 letters of "Standard Jet DB"
  // after the 4 leading bytes leave 2029 to add.
  bytes += QByteArray(2048 - bytes.size(), '\x5a');
  return bytes;
}

// Both paths are relative to the assets folder. The registry schema makes PeopleInf, Logindtm and
// mobandbc; the book schema makes the single table book.
const QString kRegistrySchema = QStringLiteral("模板库/模板库.sql");
const QString kBookSchema = QStringLiteral("booktmp/book.sql");

// GoogleTest builds a new fixture object for each test, so every test starts with an empty folder
// of its own and fixed file names cannot collide between tests. The folder and what is in it go
// away with the fixture.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString PathOf(const QString& name) const { return dir_.filePath(name); }

  // Returns the path even when creation failed, with the failure already recorded. Tests that
  // reuse one name in a loop remove the old file before calling this again.
  QString MakeDatabase(const QString& name, const QString& schema,
                       const QString& password = QString()) {
    const QString path = PathOf(name);
    QString error;
    EXPECT_TRUE(CreateDatabaseFile(path, ReadAsset(schema), password, &error))
        << error.toStdString();
    return path;
  }

  // A registry database holding the given operators, in this order.
  QString MakeRegistry(const QStringList& names, const QString& password = QString()) {
    // The file name is fixed, so a second call in the same test would aim at the same file.
    const QString path = MakeDatabase(QStringLiteral("模板库.mdb"), kRegistrySchema, password);
    auto table = OpenMdbTable(path, QStringLiteral("PeopleInf"), password);
    EXPECT_TRUE(table);
    for (const QString& name : names) {
      // Append opens a new row, the fields are filled while it is pending, and Post writes it. In
      // a new table the ids follow the order of the names, starting at 1, which later tests rely
      // on.
      EXPECT_TRUE(table->Append());
      table->FieldByName(QStringLiteral("peoplename")).SetAsString(name);
      table->FieldByName(QStringLiteral("PeopleType")).SetAsString(QStringLiteral("GeneralUse"));
      EXPECT_TRUE(table->Post()) << table->ErrorText().toStdString();
    }
    return path;
  }

  // Moves the cursor of the set it is given and leaves it at the end, so a caller that needs a
  // current row must position it again. Values come back as text, numbers included: ids 1 and 2
  // give "1" and "2".
  static QStringList Column(TKxRecordSet& set, const QString& field) {
    QStringList values;
    for (set.First(); !set.Eof(); set.Next()) {
      values.append(set.FieldByName(field).AsString());
    }
    return values;
  }

  QTemporaryDir dir_;
};

// ------------------------------------------------------------ opening

TEST_F(DatabaseTest, OpenMdbTableGivesNullOnEveryFailure) {
  const QString plain = MakeRegistry({QStringLiteral("a")});
  const QString garbage = PathOf(QStringLiteral("garbage.mdb"));
  WriteBytes(garbage, QByteArray(4096, '\x13'));
  const QString empty = PathOf(QStringLiteral("empty.mdb"));
  WriteBytes(empty, QByteArray());
  const QString missing = PathOf(QStringLiteral("missing.mdb"));

  struct Case {
    const char* what;
    QString path;
    QString table;
  };
  // Each row fails for another reason: no file, no such table in a good file, a table name that
  // would be two statements if pasted into SQL, and bytes without a database header. All must end
  // the same way, with a null result and a filled error text.
  const Case cases[] = {
      {"missing file", missing, "PeopleInf"},
      {"missing table", plain, "NoSuchTable"},
      {"table name holding SQL", plain, "PeopleInf; DROP TABLE mobandbc"},
      {"not a database", garbage, "PeopleInf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    EXPECT_EQ(OpenMdbTable(c.path, c.table, QString(), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
  }
  // SQLite creates an absent file when it is opened in its default mode, so this has to be ruled
  // out explicitly.
  EXPECT_FALSE(QFile::exists(missing)) << "opening must not create the file";
  // Also proves that the DROP TABLE carried in the table name above did not run, since mobandbc is
  // the table it aimed at.
  EXPECT_TRUE(OpenMdbTable(plain, QStringLiteral("mobandbc"), QString()));
  // A password is no key: databases are never encrypted.
  EXPECT_TRUE(OpenMdbTable(plain, QStringLiteral("peopleinf"), QStringLiteral("s3cr'et;=")));
  // The header can be read in the raw bytes although a password was given at creation. The quote,
  // semicolon and equals sign in the password used above would show up any place where it is
  // pasted into a command or connection string.
  const QString keyed = PathOf(QStringLiteral("keyed.mdb"));
  ASSERT_TRUE(CreateDatabaseFile(keyed, ReadAsset(kRegistrySchema), QStringLiteral("key")));
  EXPECT_TRUE(FileBytes(keyed).startsWith("SQLite format 3"));
}

// Earlier builds encrypted the registry with its password; such a file
// looks like noise, and the message says what it is.
TEST_F(DatabaseTest, EncryptedRegistryOfAnEarlierBuildIsRefusedWithItsReason) {
  const QString path = PathOf(QStringLiteral("模板库.mdb"));
  // Fills the file with a fixed pattern rather than random bytes, so that each run sees the same
  // file. The values start 13, 151, 38 and repeat every 251 bytes; the file begins with neither a
  // SQLite nor an Access header.
  QByteArray noise(8192, '\0');
  for (int i = 0; i < noise.size(); ++i) {
    noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  }
  WriteBytes(path, noise);
  TKxConnection connection;
  // The same bytes give two different messages. With a password the text speaks of encryption, as
  // the caller evidently expects a protected file; without one it must not, because nothing then
  // points to encryption.
  EXPECT_FALSE(connection.Open(path, QStringLiteral("vextrolium")));
  EXPECT_TRUE(connection.ErrorText().contains(QStringLiteral("加密"))) << connection.ErrorText().toStdString();
  EXPECT_FALSE(connection.Open(path));
  EXPECT_FALSE(connection.ErrorText().contains(QStringLiteral("加密")));
  // Both refusals must leave the file as it was, so that its content is still there for whoever
  // can read it.
  EXPECT_EQ(FileBytes(path), noise);
}

// The name is Chinese on purpose: the message must hold the whole path unchanged, so a conversion
// that lost those characters would be caught.
TEST_F(DatabaseTest, MissingFileMessageNamesIt) {
  const QString missing = PathOf(QStringLiteral("无此库.mdb"));
  QString error;
  EXPECT_EQ(OpenMdbTable(missing, QStringLiteral("book"), QString(), &error), nullptr);
  EXPECT_TRUE(error.contains(missing)) << error.toStdString();
}

TEST_F(DatabaseTest, AccessFileIsRefusedAndLeftUntouched) {
  for (const char* mark : {"Standard Jet DB", "Standard ACE DB"}) {
    SCOPED_TRACE(mark);
    const QString path = PathOf(QStringLiteral("旧库.mdb"));
    QFile::remove(path);
    // Kept for the comparison at the end of the loop, after every way of opening or creating has
    // been tried on the file.
    const QByteArray original = AccessHeader(mark);
    WriteBytes(path, original);

    QString error;
    EXPECT_EQ(OpenMdbTable(path, QStringLiteral("book"), QString(), &error), nullptr);
    EXPECT_TRUE(error.contains(path) && error.contains(QStringLiteral("Access")))
        << error.toStdString();

    // Building the query succeeds because it does not run anything yet; the refusal comes from
    // ExecSQL and Open. The statement is a CREATE TABLE since it would have to write to the file
    // if it got through.
    auto query = NewMdbQuery(path, QStringLiteral("CREATE TABLE book(Id INTEGER)"), QString());
    ASSERT_TRUE(query);
    EXPECT_FALSE(query->ExecSQL());
    EXPECT_TRUE(query->ErrorText().contains(path));
    EXPECT_FALSE(query->Open());

    auto connection = std::make_shared<TKxConnection>();
    EXPECT_FALSE(connection->Open(path, QStringLiteral("any")));
    // Creation must refuse the path as well, or it would put a new database in place of the user's
    // old one.
    EXPECT_FALSE(CreateDatabaseFile(path, ReadAsset(kBookSchema), QString()));

    EXPECT_EQ(FileBytes(path), original);
    // SQLite keeps its rollback journal beside the database under this suffix. One left here would
    // mean that a write had been started.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
  }
}

// Damages the database library would crash on in a later statement.
TEST_F(DatabaseTest, DamagedDatabaseIsRefusedAndLeftUntouched) {
  // The lambdas capture nothing, so they convert to plain function pointers. Each one changes
  // bytes in place without changing the length of the file, which keeps all other page and record
  // offsets valid and limits the damage to the one thing named in the row.
  const struct {
    const char* what;
    void (*damage)(QByteArray& bytes);
  } cases[] = {
      {"a page that no longer says what kind of page it is",
       [](QByteArray& bytes) { bytes[2 * 4096] = '\0'; }},
      {"a schema entry whose statement makes another table than it names",
       [](QByteArray& bytes) {
         // Only the statement text changes, while the name column of the same row still says
         // sqlite_sequence. The two then disagree about which table the row describes.
         bytes.replace("CREATE TABLE sqlite_sequence(", "CREATE TABLE s0lite_sequence(");
       }},
      {"the sequence table's schema row spelled with another letter case",
       [](QByteArray& bytes) {
         // SQLite compares table names without regard to case, so this row is easily mistaken for
         // a sound one. It must be refused all the same.
         bytes.replace("CREATE TABLE sqlite_sequence(", "CREATE TABLE sqlite_Sequence(");
       }},
      {"a counting table without its sequence table",
       [](QByteArray& bytes) {
         // Here the statement and the row's columns are changed together, so the row agrees with
         // itself. What is wrong is that no sequence table is left for the book table, whose ids
         // are counted through it.
         bytes.replace("CREATE TABLE sqlite_sequence(", "CREATE TABLE s0lite_sequence(");
         // SQLite stores the text columns of a record back to back, so type, name and table name
         // appear in the file as one run of letters.
         bytes.replace("tablesqlite_sequencesqlite_sequence", "tables0lite_sequences0lite_sequence");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = PathOf(QStringLiteral("book.mdb"));
    QFile::remove(path);
    MakeDatabase(QStringLiteral("book.mdb"), kBookSchema);
    QByteArray bytes = FileBytes(path);
    // The first damage writes at offset 8192, the start of the third 4096-byte page, so the file
    // must have at least 12288 bytes.
    ASSERT_GE(bytes.size(), 3 * 4096);
    const QByteArray made = bytes;
    c.damage(bytes);
    // QByteArray::replace does nothing when the text is not found. Without this check a change in
    // the schema's wording would leave the file undamaged and the case would test the wrong thing.
    ASSERT_NE(bytes, made);
    WriteBytes(path, bytes);

    TKxConnection connection;
    EXPECT_FALSE(connection.Open(path));
    // The message must name the file and say that it is damaged, so that it can be told apart from
    // a wrong path or an Access file.
    EXPECT_TRUE(connection.ErrorText().contains(path) &&
                connection.ErrorText().contains(QStringLiteral("损坏")))
        << connection.ErrorText().toStdString();
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(FileBytes(path), bytes);
  }
}

// Any database may come from outside. A view, trigger or index beside the
// tables would run on the program's own reads and writes: the file is
// refused. The engine makes what a schema row's statement says whatever
// case its type word is written in, so no case of it passes.
TEST_F(DatabaseTest, DatabaseWithAnObjectButTablesIsRefusedAndLeftUntouched) {
  // The script plants the object, name is what the refusal must mention, and typeWord is the
  // spelling then written into the schema row. Cases that share a script differ only in that
  // spelling.
  const struct {
    const char* what;
    const char* script;
    const char* name;
    QByteArray typeWord;  // what the schema row's type word becomes
  } cases[] = {
      {"an endless view in place of the table",
       "DROP TABLE book; CREATE VIEW book AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
       "SELECT x+1 FROM c) SELECT x AS Id, 0 AS blContent, NULL AS Content FROM c",
       "book", "view"},
      {"the same view typed VIEW",
       "DROP TABLE book; CREATE VIEW book AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
       "SELECT x+1 FROM c) SELECT x AS Id, 0 AS blContent, NULL AS Content FROM c",
       "book", "VIEW"},
      {"a trigger on the program's writes",
       "CREATE TRIGGER overwrite AFTER INSERT ON book BEGIN UPDATE book SET Content = x'00'; END",
       "overwrite", "trigger"},
      {"the same trigger typed Trigger",
       "CREATE TRIGGER overwrite AFTER INSERT ON book BEGIN UPDATE book SET Content = x'00'; END",
       "overwrite", "Trigger"},
      {"the same trigger typed TRIGGER",
       "CREATE TRIGGER overwrite AFTER INSERT ON book BEGIN UPDATE book SET Content = x'00'; END",
       "overwrite", "TRIGGER"},
      {"an index", "CREATE INDEX contents ON book(Content)", "contents", "index"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = PathOf(QStringLiteral("book.mdb"));
    QFile::remove(path);
    MakeDatabase(QStringLiteral("book.mdb"), kBookSchema);
    {
      // The objects can be planted because the file holds only tables when this connection opens
      // it. The block closes the connection before the raw bytes are read and edited, so no open
      // handle is left on the file.
      TKxConnection planting;
      ASSERT_TRUE(planting.Open(path));
      ASSERT_TRUE(planting.ExecuteScript(QString::fromUtf8(c.script))) << planting.ErrorText().toStdString();
    }
    // The type word sits just before the name and the table in the schema
    // row, and keeps its length in another case.
    QByteArray bytes = FileBytes(path);
    // SQLite itself writes the type in lower case, so the search uses that form. The first trigger
    // case looks for "triggeroverwritebook", the view case for "viewbookbook", as the view has the
    // table's own name.
    const QByteArray written = c.typeWord.toLower() + c.name + "book";
    const qsizetype at = bytes.indexOf(written);
    ASSERT_GE(at, 0);
    // Overwrites only the type word. For the rows given in lower case this writes the same letters
    // again, and the file stays as SQLite made it.
    bytes.replace(at, c.typeWord.size(), c.typeWord);
    WriteBytes(path, bytes);

    TKxConnection connection;
    EXPECT_FALSE(connection.Open(path));
    // The text has to name the file and the object and say that the object is of a kind the
    // program does not use.
    EXPECT_TRUE(connection.ErrorText().contains(path) &&
                connection.ErrorText().contains(QString::fromUtf8(c.name)) &&
                connection.ErrorText().contains(QStringLiteral("不使用的")))
        << connection.ErrorText().toStdString();
    EXPECT_EQ(FileBytes(path), bytes);
  }
}

// No statement grows a value beyond the bound, writes the schema, or runs
// without end; a long one can be cancelled.
TEST_F(DatabaseTest, StatementsAreBoundedInSizeAndTime) {
  const QString path = MakeDatabase(QStringLiteral("book.mdb"), kBookSchema);
  TKxConnection connection;
  ASSERT_TRUE(connection.Open(path));
  // SQLite's own default limit on a value is a thousand million bytes, so 300,000,000 would pass
  // without a lower bound set by the connection. Both a value merely computed and one to be stored
  // must be stopped.
  for (const char* sql : {"SELECT zeroblob(300000000)",
                          "INSERT INTO book(blContent, Content) VALUES(1, zeroblob(300000000))"}) {
    SCOPED_TRACE(sql);
    EXPECT_FALSE(connection.Execute(QString::fromUtf8(sql)));
    EXPECT_TRUE(connection.ErrorText().contains(QStringLiteral("too big"))) << connection.ErrorText().toStdString();
  }
  // A value of 1,000,000 bytes must still fit, so the bound lies between this and 300,000,000.
  EXPECT_TRUE(connection.Execute(QStringLiteral("INSERT INTO book(blContent, Content) VALUES(1, zeroblob(1000000))")));

  ASSERT_TRUE(connection.Execute(QStringLiteral("PRAGMA writable_schema=ON")));
  EXPECT_FALSE(connection.Execute(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE book(x)'")));

  // The recursion has no end condition, and count(*) gives its row only once all input is read.
  // The statement therefore returns nothing between steps, and it can be stopped only from inside
  // its run.
  const QString endless = QStringLiteral(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c");
  // The limit is set by a free function, not on this connection, so it is put back to 0 below;
  // otherwise it could cut off the statements that follow.
  SetStatementTimeLimit(300);
  EXPECT_FALSE(connection.Execute(endless));
  EXPECT_TRUE(connection.ErrorText().contains(QStringLiteral("中止"))) << connection.ErrorText().toStdString();
  SetStatementTimeLimit(0);

  int asked = 0;
  // The check is asked repeatedly during one statement and answers false, false, true. The count
  // of exactly 3 shows that the first true ends the run and that the check is not asked again
  // afterwards.
  connection.SetCancelCheck([&asked] { return ++asked == 3; });
  EXPECT_FALSE(connection.ExecuteScript(endless));
  EXPECT_TRUE(connection.ErrorText().contains(QStringLiteral("取消"))) << connection.ErrorText().toStdString();
  EXPECT_EQ(asked, 3);
  // The check holds a reference to asked, which is destroyed before the connection because it was
  // declared later. Taking the check off also lets the last statement show that the connection
  // still works after two aborted runs.
  connection.SetCancelCheck({});
  EXPECT_TRUE(connection.Execute(QStringLiteral("SELECT count(*) FROM book")));
}

// ------------------------------------------------------------ builders

TEST_F(DatabaseTest, QueriesHoldOneLineAndRunNothingUntilAsked) {
  const QString path = MakeRegistry({QStringLiteral("a"), QStringLiteral("b")});
  // A DELETE makes any early run visible: if one of the builders executed its text, the count of 2
  // below would already be 0.
  const QString sql = QStringLiteral("DELETE FROM PeopleInf");

  auto fileQuery = NewMdbQuery(path, sql, QString());
  auto connection = std::make_shared<TKxConnection>();
  ASSERT_TRUE(connection->Open(path));
  auto connQuery = NewConnQuery(connection, sql);
  auto dataSet = NewConnDataSet(connection, sql);
  ASSERT_TRUE(fileQuery && connQuery && dataSet);
  EXPECT_EQ(fileQuery->SqlLines(), QStringList{sql});
  EXPECT_EQ(connQuery->SqlLines(), QStringList{sql});
  EXPECT_FALSE(dataSet->Active());
  EXPECT_EQ(OpenMdbTable(path, QStringLiteral("PeopleInf"), QString())->RecordCount(), 2);

  EXPECT_TRUE(dataSet->Open()) << "opening runs the command over the shared connection";
  // Reads through a separate opening of the file, so the deletion must have reached the file and
  // not just the shared connection.
  EXPECT_EQ(OpenMdbTable(path, QStringLiteral("PeopleInf"), QString())->RecordCount(), 0);

  // A null connection gives a null object right away. A connection that exists but is closed is
  // treated differently: the object is built and its Open fails.
  EXPECT_EQ(NewConnQuery(nullptr, sql), nullptr);
  EXPECT_EQ(NewConnDataSet(nullptr, sql), nullptr);
}

TEST_F(DatabaseTest, ValuesWithQuotesAndKeywordsStayValues) {
  // Each name would change the meaning of a statement if it were pasted into the text: it closes a
  // quote, adds a statement, widens a condition, or looks like a placeholder or a bracketed
  // column.
  const QStringList names = {
      QStringLiteral("O'Brien"),
      QStringLiteral("\"; DROP TABLE PeopleInf; --"),
      QStringLiteral("x') OR 1=1; DELETE FROM mobandbc; --"),
      QStringLiteral("SELECT * FROM PeopleInf"),
      QStringLiteral(":name ?1 [id]"),
      QStringLiteral("张'三\""),
  };
  const QString path = MakeRegistry({});
  for (const QString& name : names) {
    auto insert = NewMdbQuery(
        path, QStringLiteral("INSERT INTO PeopleInf(peoplename, PeopleType) VALUES(:name, :type)"),
        QString());
    ASSERT_TRUE(insert);
    // Values are numbered from 0 in the order of the placeholders, so 0 fills :name and 1 fills
    // :type.
    insert->SetParamValue(0, name);
    insert->SetParamValue(1, QStringLiteral("GeneralUse"));
    ASSERT_TRUE(insert->ExecSQL()) << insert->ErrorText().toStdString();
  }
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    auto select = NewMdbQuery(
        path, QStringLiteral("SELECT * FROM PeopleInf WHERE peoplename = :name"), QString());
    select->SetParamValue(0, name);
    ASSERT_TRUE(select->Open()) << select->ErrorText().toStdString();
    // Exactly one row must match. A value taken as SQL, such as the one with OR 1=1, would give a
    // syntax error or a different number of rows.
    ASSERT_EQ(select->RecordCount(), 1);
    EXPECT_EQ(select->FieldByName(QStringLiteral("peoplename")).AsString(), name);
  }
  auto people = OpenMdbTable(path, QStringLiteral("PeopleInf"), QString());
  ASSERT_TRUE(people);
  // Comparing the whole column shows that no row was lost, added or altered by any of the inserts.
  EXPECT_EQ(Column(*people, QStringLiteral("peoplename")), names);
  EXPECT_TRUE(OpenMdbTable(path, QStringLiteral("mobandbc"), QString()));
}

TEST_F(DatabaseTest, SecondStatementAndSurplusValuesAreRefused) {
  const QString path = MakeRegistry({QStringLiteral("a")});
  // Both ways of running the text must refuse it as a whole. The final count of 1 shows that the
  // DELETE behind the semicolon was not reached.
  auto twoStatements = NewMdbQuery(
      path, QStringLiteral("SELECT 1; DELETE FROM PeopleInf"), QString());
  EXPECT_FALSE(twoStatements->ExecSQL());
  EXPECT_FALSE(twoStatements->Open());

  auto surplus = NewMdbQuery(path, QStringLiteral("DELETE FROM PeopleInf WHERE id = :id"), QString());
  // The first value matches the existing row with id 1, so the DELETE would take effect if the
  // extra value were simply ignored. Setting it is accepted; the mismatch is reported when the
  // statement runs.
  surplus->SetParamValue(0, 1);
  surplus->SetParamValue(1, 2);
  EXPECT_FALSE(surplus->ExecSQL());

  // Text after the semicolon counts as a second statement only if it holds one; a comment does
  // not.
  auto trailingComment = NewMdbQuery(path, QStringLiteral("SELECT 1; -- done"), QString());
  EXPECT_TRUE(trailingComment->Open()) << trailingComment->ErrorText().toStdString();
  EXPECT_EQ(OpenMdbTable(path, QStringLiteral("PeopleInf"), QString())->RecordCount(), 1);
}

// ------------------------------------------------------------ cursor

TEST_F(DatabaseTest, LocateMatchesNamesWithAndWithoutCase) {
  const QStringList stored = {
      QStringLiteral("Admin"),  QStringLiteral("张三"),    QStringLiteral("王Wei"),
      QStringLiteral("Émile"),  QStringLiteral("Straße"), QStringLiteral("ΣΟΦΙΑ"),
      QStringLiteral("ＡＢＣ"),
  };
  const QString path = MakeRegistry(stored);
  auto people = OpenMdbTable(path, QStringLiteral("PeopleInf"), QString());
  ASSERT_TRUE(people);

  struct Case {
    QString sought;
    TKxLocateOptions options;
    QString found;  // empty: no row
  };
  // Ignoring case works on full Unicode, which SQLite's NOCASE does not do as it folds only ASCII:
  // ß matches SS, and Greek and full-width letters match their other case. Nothing else is folded.
  // E does not match É, normal width does not match full width, a prefix does not match the whole,
  // and an empty text finds nothing.
  const Case cases[] = {
      {"Admin", LocateExact, "Admin"},
      {"admin", LocateExact, ""},
      {"ADMIN", LocateCaseInsensitive, "Admin"},
      {"张三", LocateExact, "张三"},
      {"张三", LocateCaseInsensitive, "张三"},
      {"张四", LocateCaseInsensitive, ""},
      {"王WEI", LocateCaseInsensitive, "王Wei"},
      {"王WEI", LocateExact, ""},
      {"éMILE", LocateCaseInsensitive, "Émile"},
      {"Emile", LocateCaseInsensitive, ""},
      {"STRASSE", LocateCaseInsensitive, "Straße"},
      {"σοφια", LocateCaseInsensitive, "ΣΟΦΙΑ"},
      {"ａｂｃ", LocateCaseInsensitive, "ＡＢＣ"},
      {"abc", LocateCaseInsensitive, ""},
      {"Admi", LocateCaseInsensitive, ""},
      {"", LocateCaseInsensitive, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sought.toStdString());
    // Puts the cursor on the second row, 张三, so that a miss which resets it to the first row or
    // runs to the end is noticed.
    people->First();
    people->Next();  // a miss must leave the cursor here
    const QString before = people->FieldByName(QStringLiteral("peoplename")).AsString();
    const bool found = people->Locate(QStringLiteral("peoplename"), c.sought, c.options);
    // An empty found marks an expected miss, which works because none of the stored names is
    // empty.
    EXPECT_EQ(found, !c.found.isEmpty());
    EXPECT_EQ(people->FieldByName(QStringLiteral("peoplename")).AsString(),
              found ? c.found : before);
  }

  // Numbers are found by value, also when given as text.
  ASSERT_TRUE(people->Locate(QStringLiteral("id"), 3));
  EXPECT_EQ(people->FieldByName(QStringLiteral("peoplename")).AsString(), QStringLiteral("王Wei"));
  ASSERT_TRUE(people->Locate(QStringLiteral("ID"), QStringLiteral("2")));
  EXPECT_EQ(people->FieldByName(QStringLiteral("PEOPLENAME")).AsString(), QStringLiteral("张三"));
  // An unknown field is an ordinary miss and gives false.
  EXPECT_FALSE(people->Locate(QStringLiteral("nosuchfield"), 1));
}

TEST_F(DatabaseTest, AppendEditPostDeleteReachTheFile) {
  const QString path = MakeRegistry({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  {
    // The block releases this table before the file is opened again, so the last checks read what
    // was stored and not what this cursor remembers.
    auto people = OpenMdbTable(path, QStringLiteral("PeopleInf"), QString());
    ASSERT_TRUE(people);
    EXPECT_FALSE(people->FieldByName(QStringLiteral("peoplename")).SetAsString("x"))
        << "writing needs Edit or Append";

    // Stored as a small b and sought as a capital one; the edit then applies to the row that
    // Locate made current.
    ASSERT_TRUE(people->Locate(QStringLiteral("peoplename"), QStringLiteral("B"),
                               LocateCaseInsensitive));
    ASSERT_TRUE(people->Edit());
    people->FieldByName(QStringLiteral("peoplename")).SetAsString(QStringLiteral("乙"));
    ASSERT_TRUE(people->Post());

    ASSERT_TRUE(people->Locate(QStringLiteral("peoplename"), QStringLiteral("c")));
    ASSERT_TRUE(people->Delete());
    EXPECT_TRUE(people->Eof()) << "deleting the last row leaves no current row";

    // The pending row becomes the current one, which is why Eof turns false before anything is
    // posted.
    ASSERT_TRUE(people->Append());
    EXPECT_FALSE(people->Eof());
    people->FieldByName(QStringLiteral("peoplename")).SetAsString(QStringLiteral("d"));
    ASSERT_TRUE(people->Post());
    // With plain row ids SQLite would take the highest id left plus one, 2 + 1 = 3. The 4 shows
    // that the schema counts ids separately and that Post reads the new row back.
    EXPECT_EQ(people->FieldByName(QStringLiteral("id")).AsInteger(), 4)
        << "the new row shows the id the database gave it; 3 is never handed out again";
    EXPECT_EQ(people->RecordCount(), 3);

    // Cancel throws the pending row away, so the count stays at the rows a, 乙 and d.
    ASSERT_TRUE(people->Append());
    people->Cancel();
    EXPECT_EQ(people->RecordCount(), 3);
  }
  auto people = OpenMdbTable(path, QStringLiteral("PeopleInf"), QString());
  EXPECT_EQ(Column(*people, QStringLiteral("peoplename")),
            (QStringList{QStringLiteral("a"), QStringLiteral("乙"), QStringLiteral("d")}));
  EXPECT_EQ(Column(*people, QStringLiteral("id")),
            (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));
}

TEST_F(DatabaseTest, EmptyTableAndMovesAtTheEnd) {
  const QString path = MakeRegistry({});
  auto people = OpenMdbTable(path, QStringLiteral("PeopleInf"), QString());
  ASSERT_TRUE(people);
  EXPECT_TRUE(people->IsEmpty());
  EXPECT_TRUE(people->Eof());
  EXPECT_EQ(people->RecordCount(), 0);
  // Moving on in an empty set must do nothing, and reading a field without a current row gives
  // null. Whatever needs a row, such as Edit or Delete, reports false.
  people->Next();
  EXPECT_TRUE(people->FieldByName(QStringLiteral("peoplename")).IsNull());
  EXPECT_FALSE(people->Edit());
  EXPECT_FALSE(people->Delete());
  EXPECT_FALSE(people->Locate(QStringLiteral("peoplename"), QStringLiteral("a")));
}

TEST_F(DatabaseTest, DateTimesKeepTheirOrderAndBytesRoundTrip) {
  const QString path = MakeRegistry({});
  // The first two dates show whether stored values sort by time: written without leading zeros,
  // "2026-12-9" would sort after "2026-12-10" as text, and the order below would come out wrong.
  const QList<QDateTime> times = {
      QDateTime(QDate(2026, 12, 9), QTime(9, 5, 0)),
      QDateTime(QDate(2026, 12, 10), QTime(8, 0, 0)),
      QDateTime(QDate(2025, 1, 31), QTime(23, 59, 59)),
  };
  {
    auto log = OpenMdbTable(path, QStringLiteral("Logindtm"), QString());
    ASSERT_TRUE(log);
    for (const QDateTime& time : times) {
      ASSERT_TRUE(log->Append());
      // Written as text here and sought as the integer 7 below; the two must still match.
      log->FieldByName(QStringLiteral("PeopleId")).SetAsString(QStringLiteral("7"));
      log->FieldByName(QStringLiteral("LogStartDtm")).SetAsDateTime(time);
      ASSERT_TRUE(log->Post()) << log->ErrorText().toStdString();
    }
  }
  auto newest = NewMdbQuery(
      path, QStringLiteral("SELECT * FROM Logindtm WHERE PeopleId = :id ORDER BY LogStartDtm DESC"),
      QString());
  newest->SetParamValue(0, 7);
  ASSERT_TRUE(newest->Open()) << newest->ErrorText().toStdString();
  QList<QDateTime> read;
  for (; !newest->Eof(); newest->Next()) {
    read.append(newest->FieldByName(QStringLiteral("LogStartDtm")).AsDateTime());
  }
  // Newest first: 10 December 2026, then 9 December 2026, then January 2025. Equal values also
  // show that no seconds were lost on the way.
  EXPECT_EQ(read, (QList<QDateTime>{times[1], times[0], times[2]}));

  const QString library = MakeDatabase(QStringLiteral("book.mdb"), kBookSchema);
  // The length is given since the first byte is zero: three raw bytes and the seven characters of
  // " legacy" make 10. The bytes are not valid UTF-8, so a detour through text would alter them.
  const QByteArray blob("\x00\xff\x01 legacy", 10);
  auto book = OpenMdbTable(library, QStringLiteral("book"), QString());
  ASSERT_TRUE(book->Append());
  book->FieldByName(QStringLiteral("Content")).SetAsBytes(blob);
  ASSERT_TRUE(book->Post());
  EXPECT_EQ(book->FieldByName(QStringLiteral("Content")).AsBytes(), blob);
  // This field was not set before Post, so the 0 comes from the schema and shows again that the
  // row is read back after writing.
  EXPECT_EQ(book->FieldByName(QStringLiteral("blContent")).AsInteger(), 0) << "the default";
}

// ------------------------------------------------------------ shared connection

// Content ids of a library: the first free row is taken again, else a new
// row is inserted; ids of deleted rows never come back.
int AllocateId(const std::shared_ptr<TKxConnection>& connection) {
  // Every failure on the way gives -1, which cannot be mistaken for an id since those start at 1.
  // blContent is 0 for a free row and 1 for one in use.
  auto free = NewConnDataSet(connection, QStringLiteral("SELECT * FROM book WHERE blContent=0"));
  if (!free || !free->Open()) {
    return -1;
  }
  if (!free->IsEmpty()) {
    // Open leaves the cursor on the first free row. The id is returned only if Post succeeds,
    // because otherwise the row would still count as free.
    const int id = free->FieldByName(QStringLiteral("Id")).AsInteger();
    free->Edit();
    free->FieldByName(QStringLiteral("blContent")).SetAsInteger(1);
    return free->Post() ? id : -1;
  }
  auto insert = NewConnQuery(
      connection, QStringLiteral("INSERT INTO book([Blcontent],[Content]) VALUES(:blcontent,:content)"));
  // Only the first placeholder gets a value; SQLite treats an unbound one as NULL, so the new row
  // has no content yet.
  insert->SetParamValue(0, 1);
  if (!insert->ExecSQL()) {
    return -1;
  }
  // last_insert_rowid belongs to the connection, so it must be asked over the one that did the
  // insert. The old text is cleared first because SqlAdd adds a line to what is there.
  insert->SqlClear();
  insert->SqlAdd(QStringLiteral("SELECT last_insert_rowid() AS Id"));
  return insert->Open() ? insert->FieldByName(QStringLiteral("Id")).AsInteger() : -1;
}

TEST_F(DatabaseTest, DataSetsOverOneConnectionShareItsRows) {
  const QString path = MakeDatabase(QStringLiteral("book.mdb"), kBookSchema);
  auto connection = std::make_shared<TKxConnection>();
  ASSERT_TRUE(connection->Open(path));

  // The table is empty, so a row is inserted. The second call finds row 1 marked as in use and
  // inserts row 2.
  EXPECT_EQ(AllocateId(connection), 1);
  EXPECT_EQ(AllocateId(connection), 2);
  auto release = NewConnQuery(connection, QStringLiteral("UPDATE book SET blContent=0 WHERE Id=:id"));
  release->SetParamValue(0, 1);
  ASSERT_TRUE(release->ExecSQL());
  EXPECT_EQ(AllocateId(connection), 1) << "a free row is taken again";

  // Only row 1 is left, and it is in use. Taking the highest id plus one would give 2 again, hence
  // the check for 3.
  auto remove = NewConnQuery(connection, QStringLiteral("DELETE FROM book WHERE Id=2"));
  ASSERT_TRUE(remove->ExecSQL());
  EXPECT_EQ(AllocateId(connection), 3) << "a deleted id is never handed out again";

  // A row set that is not one table's rows with their key cannot be changed.
  auto counted = NewConnDataSet(connection, QStringLiteral("SELECT count(*) AS n FROM book"));
  ASSERT_TRUE(counted->Open());
  // Rows 1 and 3 remain. The aggregate has no key that leads back to a stored row, so neither Edit
  // nor Append has anything to write to.
  EXPECT_EQ(counted->FieldByName(QStringLiteral("n")).AsInteger(), 2);
  EXPECT_FALSE(counted->Edit());
  EXPECT_FALSE(counted->Append());

  // A closed connection gives an error, not a crash.
  connection->Close();
  auto late = NewConnDataSet(connection, QStringLiteral("SELECT * FROM book"));
  ASSERT_TRUE(late);
  EXPECT_FALSE(late->Open());
  EXPECT_FALSE(late->ErrorText().isEmpty());
}

// ------------------------------------------------------------ shipped schemas

TEST_F(DatabaseTest, ShippedSchemasMakeTheirTables) {
  struct Case {
    QString schema;
    QStringList tables;
  };
  const Case cases[] = {
      {kBookSchema, {"book"}},
      {kRegistrySchema, {"PeopleInf", "Logindtm", "mobandbc"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schema.toStdString());
    // The counter gives each schema a file of its own, db0.mdb and db1.mdb.
    const QString path = MakeDatabase(QStringLiteral("db%1.mdb").arg(n++), c.schema);
    for (const QString& table : c.tables) {
      EXPECT_TRUE(OpenMdbTable(path, table, QString())) << table.toStdString();
    }
  }
  // A failing schema leaves no file behind.
  const QString broken = PathOf(QStringLiteral("broken.mdb"));
  // The first statement is valid and the second is not, so creation fails partway, at a point
  // where there is already something to clean up.
  EXPECT_FALSE(CreateDatabaseFile(broken, QStringLiteral("CREATE TABLE t(a); NOT SQL"), QString()));
  EXPECT_FALSE(QFile::exists(broken));
}

// The tool that lays out shipped databases never replaces an existing file.
TEST_F(DatabaseTest, MakeDatabaseToolNeverReplaces) {
  const QString tool = QStringLiteral(PRAXEL_BIN_DIR "/praxel-mkdb");
  ASSERT_TRUE(QFile::exists(tool)) << "build the praxel-mkdb target first";
  const QString output = PathOf(QStringLiteral("模板库.mdb"));
  // Gives the tool's exit code, or -1 if it crashed. The test tells three results apart: 0 for a
  // file made, another code for a refusal, and 2 for a wrong number of arguments.
  auto run = [&](const QStringList& args) {
    QProcess process;
    process.start(tool, args);
    process.waitForFinished();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  };
  const QStringList args = {AssetPath(kRegistrySchema), output};
  ASSERT_EQ(run(args), 0);
  EXPECT_TRUE(OpenMdbTable(output, QStringLiteral("mobandbc"), QString()));

  const QByteArray made = FileBytes(output);
  // The same arguments now meet the file made by the first run. The exit code must report the
  // refusal, and the bytes must not change.
  EXPECT_NE(run(args), 0);
  EXPECT_EQ(FileBytes(output), made);
  EXPECT_EQ(run({AssetPath(kRegistrySchema)}), 2);
}

}  // namespace
