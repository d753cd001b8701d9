#pragma once

// Where one library lives: its tree file, its database with an open
// connection, and its document folder, which holds the document files
// book<Id>.docx (older ones .doc) and the replacement-item files
// bsMarco<n>.ini. Content ids are the rows of the database's table "book";
// rows are never deleted, and a free row (blContent 0) is used again first.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

namespace praxel {

class TDocumentHost;
class TKxConnection;
class TProgress;
class TProgressWindow;

class TBookDataSource {
public:
    TBookDataSource() = default;
    // A copy opens its own connection to the same database.
    TBookDataSource(const TBookDataSource& other);
    TBookDataSource& operator=(const TBookDataSource& other);
    ~TBookDataSource();
    void Assign(const TBookDataSource& other);

    // folder ends with a separator.
    void Open(const QString& folder, const QString& name);
    void SetFiles(const QString& treePath, const QString& databasePath);
    // Opens a connection when the file exists; else none.
    void OpenDatabase(const QString& path);

    bool DatabaseExists() const;
    // A connection is open (the file exists and is a database of ours).
    bool DatabaseOpen() const;
    // Why the database could not be opened; empty when it could.
    const QString& DatabaseError() const { return databaseError_; }
    bool IsTreeFile(const QString& path) const { return LsFile == path; }
    // Opens and closes the tree file with the open mode: whether a library
    // could be opened that way now.
    bool TryOpenLibraryFile(int32_t mode) const;

    QString GetDocumentFolder() const;
    // Where tidying moves the files of the document folder that nothing
    // names (beside the document folder, ending with a separator).
    QString GetMovedAsideFolder() const;
    // The .docx file of the id when it exists, else the .doc name.
    QString GetDocumentPath(int32_t id) const;
    QString MakeDocumentPath(int32_t id, const QString& extension) const;
    // bsMarco<n>.ini for n >= 0, bsMarco.ini for n < 0.
    QString GetMacroFilePath(int32_t n) const;

    // The largest content id: the tree file holds 32-bit ids. A database
    // holding one beyond is not opened.
    static constexpr int32_t MaxContentId = 2147483647;

    // A content id marked in use; -1 when the database refused (reported).
    int32_t AllocateContentId();
    // Marks the id free and deletes its document file (.docx and .doc).
    void FreeContent(int32_t id);
    // The two halves of FreeContent: the row alone (false when the database
    // refused, reported), and the files alone.
    bool FreeContentRow(int32_t id);
    void DeleteDocumentFiles(int32_t id);
    // The database marks the id in use (false also when it cannot be read,
    // with the reason in the connection's ErrorText()).
    bool IdInUse(int32_t id);
    // The id is in use and its document file exists.
    bool HasDocumentFile(int32_t id);
    // The old program's stored document of the row; nothing when there is no
    // such row, an empty array when the row holds none.
    std::optional<QByteArray> ReadLegacyContent(int32_t id);

    // Saves the host's document as the id's .docx file and marks it saved;
    // false, the document still unsaved, when saving failed.
    bool SaveDocument(TDocumentHost& host, int32_t id);
    // Loads the id's document file into the host: 1, or 0 when it has none.
    // A document kept only in the old stored form is reported by name.
    int InsertDocument(TDocumentHost& host, int32_t id, const QString& name = QString());

    // What the copies below give when the database or a file copy failed
    // (reported; nothing stays allocated in the target).
    static constexpr int32_t CopyFailed = -2;

    // Copies document id into target under a new content id there and
    // returns that id; -1, allocating nothing, when the id has no document
    // file (one kept only in the old stored form is reported by name).
    int32_t CopyContent(int32_t id, TBookDataSource& target, TDocumentHost* host,
                        const QString& name = QString());
    // False when the file exists and could not be copied (reported). While a
    // transaction is open on target's database the copy waits under a
    // pending name, which no id answers for, until target publishes it.
    bool CopyContentFile(int32_t id, int32_t newId, TBookDataSource& target);

    // ---- document files of uncommitted ids ----
    // A killed command must leave no document file that a later holder of
    // the same id could meet. New document files copied in under a
    // transaction therefore keep a pending name until it is committed.

    // After the commit: the pending files take their ids' names (an older
    // file of the id, of either form, goes first). The paths that could not
    // be renamed; reported. progress, when given, is polled between files so
    // that the window keeps painting through hundreds of them; publishing
    // is never cancelled.
    void PublishPendingFiles(TProgress* progress = nullptr);
    // After a rollback: the pending files are removed.
    void DiscardPendingFiles();
    // When the library opens: a pending file whose id was committed takes
    // its name (the command was killed between commit and rename). named
    // are the ids the tree file names: one the database does not mark in
    // use (an older database put back beside a newer tree file) is marked
    // again, and the user told. With treeWhole, the tree file read whole by
    // the library's only user, a row in use that it does not name is freed
    // (a deletion or a new document was killed before its ids were given
    // back or named). Every other pending file, and every document file of
    // an id in use neither by the database nor by the tree, is moved aside
    // (GetMovedAsideFolder), never deleted. Done under the
    // database's write lock, so that no running command's files are
    // touched; skipped when the lock is not free. The number of files moved.
    int TidyDocumentFolder(const std::set<int32_t>& named = {}, bool treeWhole = false);
    // Moves aside the replacement-item files whose numbers are not in named,
    // and any one left half-written beside its file; the number moved.
    int TidyMacroFiles(const std::set<int32_t>& named);
    // Copies replacement-item file n into target under the first free number
    // there and returns it; -1, copying nothing, when file n does not exist.
    int32_t CopyMacroFile(int32_t n, TBookDataSource& target);

    // ---- package libraries (a library in a work folder) ----

    // Writes the tree file, the database and every file of the document
    // folder into a new zip package at zipPath. The connection is closed
    // while the database is packed. False when the package could not be
    // written (reported); a file that was at zipPath before stays as it was.
    bool Backup(const QString& zipPath);
    // Unpacks the zip package into folder (ending with a separator) and
    // takes the library it holds: 1, or 0 when the package is refused or
    // cannot be unpacked (reported), or when the user cancelled in progress,
    // which, when given, is stepped for every document unpacked.
    int RestoreBackup(const QString& folder, const QString& zipPath, TProgressWindow* progress = nullptr);
    // The same for a record package: 1 or 0 (entries refused are reported).
    int ImportPackage(const QString& folder, const QString& packagePath);
    // The database is an Access file of the old program. It is never
    // opened: the documents of such a library are the files it carries.
    bool IsAccessDatabase() const { return accessDatabase_; }

    const std::shared_ptr<TKxConnection>& Connection() const { return connection_; }

    QString LsFile;
    QString MdbFile;
    QString TableName;

private:
    QString RefusalOfContent(TKxConnection& connection) const;
    QString FarIdsRefusal() const;
    bool Execute(const QString& sql, int32_t id);
    std::optional<std::set<int32_t>> IdsInUse();
    bool MarkInUse(int32_t id);
    void ReportRepairedIds(const std::set<int32_t>& ids) const;
    bool MoveAside(const QString& name) const;
    bool HasLegacyContent(int32_t id);
    void ReportLegacyContent(int32_t id, const QString& name) const;
    void ReportDatabaseError(const QString& error) const;

    bool InTransaction() const;
    bool Publish(const QString& documentPath, int32_t id);

    std::shared_ptr<TKxConnection> connection_;
    // Final paths of the document files now under their pending names.
    QStringList pending_;
    QString databaseError_;
    bool accessDatabase_ = false;
};

}  // namespace praxel
