// Where a library lives: content ids in its database, its document and
// replacement-item files, and copying them into another library.

#include "store/Bookdatasource.h"
#include "store/Documenthost.h"
#include "support/Library.h"
#include "support/Testservices.h"

#include "foundation/Kxconnection.h"
#include "foundation/Kxtransaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace praxel {
namespace {

using test::TempLibrary;

void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int InUse(TBookDataSource& source, int32_t id)
{
    auto statement = source.Connection()->Prepare("SELECT blContent FROM book WHERE Id=:id");
    source.Connection()->Bind(statement.get(), {id});
    bool error = false;
    return source.Connection()->StepRow(statement.get(), error)
               ? TKxConnection::ColumnValue(statement.get(), 0).toInt()
               : -1;
}

struct FakeHost : TDocumentHost {
    bool saveWorks = true;
    bool saved = false;
    QStringList inserted;
    bool SaveDocumentAs(const QString& path) override
    {
        if (saveWorks)
            WriteFile(path, "saved document");
        return saveWorks;
    }
    void SetSaved(bool value) override { saved = value; }
    int InsertDocumentFile(const QString& path) override
    {
        inserted << path;
        return 1;
    }
};

TEST(BookDataSource, PathsOfALibrary)
{
    TBookDataSource source;
    source.Open("/libs/", "book");
    EXPECT_EQ(source.LsFile, "/libs/book.ls");
    EXPECT_EQ(source.MdbFile, "/libs/book.mdb");
    EXPECT_EQ(source.TableName, "book");
    EXPECT_EQ(source.GetDocumentFolder(), "/libs/book/");
    EXPECT_EQ(source.GetDocumentPath(7), "/libs/book/book7.doc");  // neither file exists
    EXPECT_EQ(source.MakeDocumentPath(7, ".docx"), "/libs/book/book7.docx");
    EXPECT_EQ(source.GetMacroFilePath(-1), "/libs/book/bsMarco.ini");
    EXPECT_EQ(source.GetMacroFilePath(0), "/libs/book/bsMarco0.ini");
    EXPECT_TRUE(source.IsTreeFile("/libs/book.ls"));
    EXPECT_FALSE(source.IsTreeFile("/libs/Book.ls"));
    // No database file: no connection, also in a copy.
    EXPECT_FALSE(source.DatabaseExists());
    const TBookDataSource copy(source);
    EXPECT_FALSE(copy.DatabaseExists());
    EXPECT_EQ(copy.Connection(), nullptr);
    EXPECT_FALSE(source.TryOpenLibraryFile(0x42));
}

TEST(BookDataSource, ContentIdsAreReusedAndStartClean)
{
    TempLibrary library;
    TBookDataSource& source = library.source;
    const int32_t id = source.AllocateContentId();
    EXPECT_EQ(id, 1);
    WriteFile(source.MakeDocumentPath(id, ".docx"), "doc");
    EXPECT_TRUE(source.HasDocumentFile(id));

    source.FreeContent(id);
    EXPECT_EQ(InUse(source, id), 0);  // the row stays
    EXPECT_FALSE(QFile::exists(source.MakeDocumentPath(id, ".docx")));
    WriteFile(source.MakeDocumentPath(id, ".docx"), "doc");
    EXPECT_FALSE(source.HasDocumentFile(id));  // free, though its file is there

    EXPECT_EQ(source.AllocateContentId(), id);
    EXPECT_EQ(InUse(source, id), 1);
    // An older .doc file behind the .docx goes with it, so the id's next
    // user does not get the deleted document.
    WriteFile(source.MakeDocumentPath(id, ".doc"), "older doc");
    source.FreeContent(id);
    EXPECT_FALSE(QFile::exists(source.MakeDocumentPath(id, ".docx")));
    EXPECT_FALSE(QFile::exists(source.MakeDocumentPath(id, ".doc")));
    EXPECT_EQ(source.AllocateContentId(), id);
    EXPECT_EQ(source.AllocateContentId(), 2);
    EXPECT_FALSE(source.HasDocumentFile(2));  // in use, no file

    // A copy has its own connection to the same database.
    TBookDataSource copy(source);
    EXPECT_NE(copy.Connection(), source.Connection());
    EXPECT_EQ(copy.AllocateContentId(), 3);
}

TEST(BookDataSource, OldStoredDocumentsAreReportedNeverShownBlank)
{
    TempLibrary library;
    TBookDataSource& source = library.source;
    ASSERT_TRUE(source.Connection()->Execute("INSERT INTO book (blContent, Content) VALUES (1, :c)",
                                             {QByteArray("\xD0\xCF\x11\xE0 object stream")}));
    test::TTestServices& services = test::TestServices();
    FakeHost host;
    EXPECT_EQ(source.InsertDocument(host, 1, "投标函"), 0);
    EXPECT_TRUE(host.inserted.isEmpty());
    ASSERT_EQ(services.Texts().size(), 1);
    EXPECT_TRUE(services.Texts()[0].contains("投标函"));

    TBookDataSource target = library.Make("other");
    EXPECT_EQ(source.CopyContent(1, target, &host, "投标函"), -1);
    EXPECT_EQ(services.Texts().size(), 2);
    EXPECT_EQ(target.AllocateContentId(), 1);  // nothing was allocated for it

    // A new row (no stored content) without a file is no old document.
    const int32_t fresh = source.AllocateContentId();
    EXPECT_EQ(source.InsertDocument(host, fresh, "x"), 0);
    EXPECT_EQ(services.Texts().size(), 2);

    // Freeing and reusing an id drops the old stored content.
    source.FreeContent(1);
    EXPECT_EQ(source.AllocateContentId(), 1);
    EXPECT_EQ(source.ReadLegacyContent(1), QByteArray());
    EXPECT_FALSE(source.ReadLegacyContent(99).has_value());
}

TEST(BookDataSource, DocumentsInTheHost)
{
    TempLibrary library;
    TBookDataSource& source = library.source;
    const int32_t id = source.AllocateContentId();
    FakeHost host;
    EXPECT_TRUE(source.SaveDocument(host, id));
    EXPECT_TRUE(host.saved);
    EXPECT_EQ(ReadFile(source.MakeDocumentPath(id, ".docx")), "saved document");
    EXPECT_EQ(source.InsertDocument(host, id), 1);
    EXPECT_EQ(host.inserted, QStringList{source.MakeDocumentPath(id, ".docx")});

    // A failed save leaves the edits marked unsaved.
    host.saveWorks = false;
    host.saved = false;
    EXPECT_FALSE(source.SaveDocument(host, id));
    EXPECT_FALSE(host.saved);
}

TEST(BookDataSource, CopyingDocumentsKeepsTheirExtension)
{
    TempLibrary library;
    TBookDataSource& source = library.source;
    TBookDataSource target = library.Make("other");
    for (int i = 0; i < 7; ++i)
        source.AllocateContentId();
    WriteFile(source.MakeDocumentPath(7, ".doc"), "old format");
    EXPECT_EQ(source.GetDocumentPath(7), source.MakeDocumentPath(7, ".doc"));
    target.AllocateContentId();

    test::TTestServices& services = test::TestServices();
    EXPECT_EQ(source.CopyContent(7, target, nullptr), 2);
    EXPECT_EQ(ReadFile(target.MakeDocumentPath(2, ".doc")), "old format");
    EXPECT_TRUE(target.HasDocumentFile(2));
    // Within one library too: a new id and a copy of the file.
    WriteFile(source.MakeDocumentPath(3, ".docx"), "three");
    EXPECT_EQ(source.CopyContent(3, source, nullptr), 8);
    EXPECT_EQ(ReadFile(source.MakeDocumentPath(8, ".docx")), "three");
    // Nothing to copy: no id is taken for it.
    EXPECT_EQ(source.CopyContent(5, target, nullptr), -1);
    EXPECT_EQ(target.AllocateContentId(), 3);
    EXPECT_TRUE(services.Texts().isEmpty());
}

// A copy made under an open transaction waits under a name no id answers
// for; the commit publishes it, a rollback drops it. A file left under a
// free id by a killed command never answers for that id's next document.
TEST(BookDataSource, DocumentsCopiedUnderATransactionWaitForTheCommit)
{
    TempLibrary library;
    TBookDataSource& source = library.source;
    TBookDataSource target = library.Make("other");
    source.AllocateContentId();
    WriteFile(source.MakeDocumentPath(1, ".doc"), "old format");
    WriteFile(target.MakeDocumentPath(1, ".docx"), "left by a killed import");

    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit);
        TKxTransaction transaction(target.Connection());
        ASSERT_EQ(source.CopyContent(1, target, nullptr), 1);
        EXPECT_TRUE(QFile::exists(target.MakeDocumentPath(1, ".doc.new")));
        EXPECT_EQ(ReadFile(target.GetDocumentPath(1)), "left by a killed import");
        if (commit) {
            ASSERT_TRUE(transaction.Commit());
            target.PublishPendingFiles();
        } else {
            transaction.Rollback();
            target.DiscardPendingFiles();
        }
        EXPECT_FALSE(QFile::exists(target.MakeDocumentPath(1, ".doc.new")));
    }
    EXPECT_EQ(target.GetDocumentPath(1), target.MakeDocumentPath(1, ".doc"));
    EXPECT_EQ(ReadFile(target.GetDocumentPath(1)), "old format");
    EXPECT_FALSE(QFile::exists(target.MakeDocumentPath(1, ".docx")));
}

// What killed commands leave is tidied when the library opens: files of ids
// not in use are moved aside, and a copy whose commit went through but whose rename did
// not takes its name.
TEST(BookDataSource, TidyingKeepsOnlyTheFilesOfIdsInUse)
{
    TempLibrary library;
    TBookDataSource& source = library.source;
    for (int i = 0; i < 3; ++i)
        source.AllocateContentId();
    ASSERT_TRUE(source.FreeContentRow(3));
    const struct {
        const char* name;
        const char* kept;  // the name it has afterwards; null when moved aside
    } files[] = {
        {"book1.docx", "book1.docx"},          {"book1.docx.new", nullptr},  // published already
        {"book2.doc.new", "book2.doc"},        {"book3.doc", nullptr},       // id given back
        {"book4.docx", nullptr},               {"book5.docx.new", nullptr},  // never committed
        {"bsMarco1.ini", "bsMarco1.ini"},      {"book012.docx", "book012.docx"},
        {"notes.txt", "notes.txt"},
    };
    for (const auto& file : files)
        WriteFile(source.GetDocumentFolder() + file.name, file.name);
    EXPECT_EQ(source.TidyDocumentFolder(), 4);
    QStringList expected;
    for (const auto& file : files)
        if (file.kept)
            expected << file.kept;
    expected.sort();
    EXPECT_EQ(QDir(source.GetDocumentFolder()).entryList(QDir::Files, QDir::Name), expected);
    EXPECT_EQ(ReadFile(source.MakeDocumentPath(2, ".doc")), "book2.doc.new");
    EXPECT_EQ(QDir(source.GetMovedAsideFolder()).entryList(QDir::Files).size(), 4);  // moved, not deleted
}

// A library database older than its tree file (an earlier copy put back)
// does not mark every id the tree names: opening the library marks them
// again and says so, and no file either names is lost. A file neither
// names is moved aside, never deleted.
TEST(BookDataSource, TidyingRepairsTheDatabaseFromTheTreeAndDeletesNothing)
{
    for (const bool treeWhole : {false, true}) {
        SCOPED_TRACE(treeWhole ? "the only user" : "one of several users");
        test::TestServices().Reset();
        TempLibrary library;
        TBookDataSource& source = library.source;
        for (int i = 0; i < 4; ++i)
            source.AllocateContentId();
        for (int id = 1; id <= 7; ++id)
            WriteFile(source.MakeDocumentPath(id, ".docx"), "document " + QByteArray::number(id));
        WriteFile(source.GetMacroFilePath(2), "items");

        EXPECT_EQ(source.TidyDocumentFolder({1, 2, 3, 4, 5, 6}, treeWhole), 1);
        for (int id = 1; id <= 6; ++id) {
            EXPECT_EQ(InUse(source, id), 1) << id;
            EXPECT_EQ(ReadFile(source.MakeDocumentPath(id, ".docx")), "document " + QByteArray::number(id));
        }
        EXPECT_EQ(ReadFile(source.GetMovedAsideFolder() + "book7.docx"), "document 7");
        ASSERT_EQ(test::TestServices().Texts().size(), 1);
        EXPECT_TRUE(test::TestServices().Texts()[0].contains("5、6")) << test::TestServices().Texts()[0].toStdString();
        EXPECT_EQ(source.AllocateContentId(), 7);

        EXPECT_EQ(source.TidyMacroFiles({}), 1);
        EXPECT_EQ(ReadFile(source.GetMovedAsideFolder() + "bsMarco2.ini"), "items");
    }
}

// Ids are 32 bits wide in the tree file: a database holding one beyond (or
// a sequence that would hand one out) is not opened, so that no far id is
// cut to the id of another document; the file stays as it was.
TEST(BookDataSource, DatabaseWithIdsTheTreeCannotHoldIsRefused)
{
    const struct {
        const char* what;
        const char* sql;
        const char* said;
    } cases[] = {
        {"a sequence at 2^32+5", "UPDATE sqlite_sequence SET seq = 4294967301", "超出"},
        {"a free row 2^32+1", "INSERT INTO book (Id, blContent) VALUES (4294967297, 0)", "超出"},
        {"a negative row", "INSERT INTO book (Id, blContent) VALUES (-1, 1)", "超出"},
        {"a sequence of text", "UPDATE sqlite_sequence SET seq = 'x'", "超出"},
        {"a table the schema does not define", "CREATE TABLE extra (x)", "“extra”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempLibrary library;
        library.source.AllocateContentId();
        ASSERT_TRUE(library.source.Connection()->Execute(c.sql)) << library.source.Connection()->ErrorText().toStdString();
        const QByteArray before = ReadFile(library.source.MdbFile);
        TBookDataSource reopened;
        reopened.SetFiles(library.source.LsFile, library.source.MdbFile);
        EXPECT_FALSE(reopened.DatabaseOpen());
        EXPECT_TRUE(reopened.DatabaseError().contains(c.said)) << reopened.DatabaseError().toStdString();
        EXPECT_EQ(ReadFile(library.source.MdbFile), before);
    }

    // The last id that fits is handed out; the one after is refused, every time.
    TempLibrary library;
    library.source.AllocateContentId();
    ASSERT_TRUE(library.source.Connection()->Execute("UPDATE sqlite_sequence SET seq = 2147483646"));
    EXPECT_EQ(library.source.AllocateContentId(), 2147483647);
    EXPECT_EQ(library.source.AllocateContentId(), -1);
    EXPECT_EQ(library.source.AllocateContentId(), -1);
    EXPECT_EQ(InUse(library.source, 1), 1);
    EXPECT_EQ(test::TestServices().Texts().size(), 2);
}

TEST(BookDataSource, ReplacementItemFilesGetTheFirstFreeNumber)
{
    TempLibrary library;
    TBookDataSource& source = library.source;
    TBookDataSource target = library.Make("other");
    WriteFile(target.GetMacroFilePath(1), "one");
    WriteFile(target.GetMacroFilePath(2), "two");
    WriteFile(source.GetMacroFilePath(3), "[bsMarco]\r\nA=1\r\n");
    EXPECT_EQ(source.CopyMacroFile(3, target), 3);
    EXPECT_EQ(ReadFile(target.GetMacroFilePath(3)), "[bsMarco]\r\nA=1\r\n");
    EXPECT_EQ(source.CopyMacroFile(9, target), -1);
    EXPECT_FALSE(QFile::exists(target.GetMacroFilePath(4)));
}

TEST(BookDataSource, AFailedCopyIsReported)
{
    TempLibrary library;
    TBookDataSource& source = library.source;
    TBookDataSource target = library.Make("other");
    WriteFile(source.GetMacroFilePath(1), "one");
    // The target's document folder cannot be made: a file stands in its place.
    WriteFile(library.Path("other"), "not a folder");
    WriteFile(source.MakeDocumentPath(1, ".docx"), "one");
    source.AllocateContentId();
    test::TTestServices& services = test::TestServices();
    EXPECT_EQ(source.CopyMacroFile(1, target), TBookDataSource::CopyFailed);
    // The document's new id is given back.
    EXPECT_EQ(source.CopyContent(1, target, nullptr), TBookDataSource::CopyFailed);
    EXPECT_EQ(services.Texts(), QStringList({"文件复制出错！", "文件复制出错！"}));
    EXPECT_EQ(target.AllocateContentId(), 1);
}

}  // namespace
}  // namespace praxel
