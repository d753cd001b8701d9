/*
 * Ties the numbered document files of one library to the rows of its SQLite database, which say
 * whether an id is in use. Opening a path checks the database's content before the connection is
 * kept; allocating ids and tidying the documents need that connection. A document copied into a
 * library is first written under a pending name. It gets its final name at once, or, when the
 * target has a transaction open, after the commit, so whoever holds the transaction must end it
 * with publishing or discarding. Tidying compares the ids of the tree file, the rows and the files
 * on disk, and moves strays into a folder beside the documents.
 */
#include "store/Bookdatasource.h"

#include "store/Documenthost.h"

#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxcbfiles.h"
#include "foundation/Kxconnection.h"
#include "foundation/Kxfile.h"
#include "foundation/Kxstring.h"
#include "foundation/Kxtransaction.h"
#include "foundation/Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

namespace praxel {

namespace {

// This is also the stem of the document file names, because SetFiles makes it the TableName: row
// 12 belongs to book12.docx.
const QString BookTableName = QStringLiteral("book");
const QString MacroFileStem = QStringLiteral("bsMarco");
// Tidying puts the files of the document folder that nothing names into a
// folder beside it, whose name is the document folder's with this added:
// not inside it, where a backup would pack them and its restore put them
// back over the documents of the same names.
const QString MovedAsideSuffix = QStringLiteral("-已移出的文件");

bool FileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

void MakeFolderOf(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
}

// A document file copied in under a transaction waits under this name.
const QString PendingSuffix = QStringLiteral(".new");

QString PendingName(const QString& documentPath)
{
    return documentPath + PendingSuffix;
}

bool IsPendingName(const QString& name)
{
    return name.endsWith(PendingSuffix);
}

// The content id a document file name of the table stands for, pending or
// not: book12.docx, book12.doc, book12.docx.new; nothing for other names.
std::optional<int32_t> DocumentIdOf(const QString& name, const QString& table)
{
    // The first group is lazy, so the number takes all the digits it can: book12.docx gives "book"
    // and 12. A number with a leading zero is no id: book012.docx gives "book0" and 12, and the
    // stem then differs from the table. At most nine digits are taken, so toInt cannot overflow.
    static const QRegularExpression form(QStringLiteral("^(.+?)(0|[1-9][0-9]{0,8})\\.(docx|doc)(\\.new)?$"));
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch() || match.captured(1) != table)
        return std::nullopt;
    return match.captured(2).toInt();
}

bool CopyOrReport(const QString& source, const QString& destination)
{
    MakeFolderOf(destination);
    if (CopyFileByStream(source, destination))
        return true;
    Services().ShowMessage({QStringLiteral("文件复制出错！"), QStringLiteral("警告"), TMessageIcon::Warning,
                      TMessageOwner::Application});
    return false;
}

}  // namespace

TBookDataSource::TBookDataSource(const TBookDataSource& other)
{
    Assign(other);
}

TBookDataSource& TBookDataSource::operator=(const TBookDataSource& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

TBookDataSource::~TBookDataSource() = default;

// The connection is not shared: the path is opened and its content checked again, so the copy can
// end up without a connection although the other has one. The list of pending files is not carried
// over either; those stay with the object whose transaction they belong to.
void TBookDataSource::Assign(const TBookDataSource& other)
{
    LsFile = other.LsFile;
    TableName = other.TableName;
    OpenDatabase(other.MdbFile);
}

void TBookDataSource::Open(const QString& folder, const QString& name)
{
    SetFiles(folder + name + ".ls", folder + name + ".mdb");
}

void TBookDataSource::SetFiles(const QString& treePath, const QString& databasePath)
{
    LsFile = treePath;
    OpenDatabase(databasePath);
    TableName = BookTableName;
}

// All state of the former database is dropped first, so every early return leaves no connection. A
// missing file leaves the error text empty as well; a file that exists but is refused leaves the
// reason in it.
void TBookDataSource::OpenDatabase(const QString& path)
{
    MdbFile = path;
    connection_.reset();
    databaseError_.clear();
    accessDatabase_ = false;
    if (path.isEmpty() || !FileExists(path))
        return;
    auto connection = std::make_shared<TKxConnection>();
    if (!connection->Open(path)) {
        databaseError_ = connection->ErrorText();
        accessDatabase_ = IsAccessDatabaseFile(path);
        return;
    }
    // The connection is kept only after its content has passed, so a non-null connection_ means
    // that the tables and ids were checked when it was opened.
    databaseError_ = RefusalOfContent(*connection);
    if (databaseError_.isEmpty())
        connection_ = std::move(connection);
}

// A library database holds the one table of its schema, and ids the tree
// file can name: an id beyond 32 bits would be cut to the id of another
// document, and so would the next one handed out after the largest.
QString TBookDataSource::RefusalOfContent(TKxConnection& connection) const
{
    const QString outside = connection.TableOutside({BookTableName});
    if (!outside.isEmpty())
        return outside;
    QStringList checks{QStringLiteral("SELECT 1 FROM %1 WHERE Id < 0 OR Id > %2")
                           .arg(QuoteIdentifier(BookTableName))
                           .arg(MaxContentId)};
    // SQLite has this table only where an AUTOINCREMENT table was made, and asking for it
    // elsewhere would be an error. Its seq is the largest id handed out so far. A seq of exactly
    // 2147483647 still passes here; the next insert then yields 2147483648, which
    // AllocateContentId turns away.
    if (!connection.QuotedTableName(QStringLiteral("sqlite_sequence")).isEmpty())
        checks << QStringLiteral("SELECT 1 FROM sqlite_sequence WHERE name = '%1' COLLATE NOCASE AND "
                                 "NOT (typeof(seq) = 'integer' AND seq BETWEEN 0 AND %2)")
                      .arg(BookTableName)
                      .arg(MaxContentId);
    // Each check selects offending rows, so a single row found is a refusal. A check that cannot
    // be prepared or stepped refuses the database too, with the connection's own error text.
    for (const QString& check : checks) {
        StatementPtr rows = connection.Prepare(check);
        bool hasError = false;
        if (!rows || connection.StepRow(rows.get(), hasError) || hasError)
            return rows && !hasError ? FarIdsRefusal() : connection.ErrorText();
    }
    return QString();
}

QString TBookDataSource::FarIdsRefusal() const
{
    return QStringLiteral("%1：数据库中的文档编号超出了标书库文件能记录的范围（0 至 %2），不能打开！文件未作任何改动。")
        .arg(MdbFile)
        .arg(MaxContentId);
}

bool TBookDataSource::DatabaseExists() const
{
    return !MdbFile.isEmpty() && FileExists(MdbFile);
}

bool TBookDataSource::DatabaseOpen() const
{
    return connection_ != nullptr;
}

// The answer holds only for the moment of the call, since the handle is closed again at once;
// another user may take the file before the real open, which must therefore handle failure itself.
bool TBookDataSource::TryOpenLibraryFile(int32_t mode) const
{
    if (LsFile.isEmpty() || !FileExists(LsFile))
        return false;
    FileHandle handle = FileCallbackTable.open(WStringToString(LsFile), mode);
    if (!handle)
        return false;
    FileCallbackTable.close(handle);
    return true;
}

// Only the last extension is cut off: D:/lib/a.b.mdb has its documents in D:/lib/a.b/. The
// trailing slash is relied on by the methods that append file names and by those that chop one
// character off.
QString TBookDataSource::GetDocumentFolder() const
{
    const QFileInfo database(MdbFile);
    return database.path() + "/" + database.completeBaseName() + "/";
}

// The .doc name is returned even when neither file exists, so a caller has to test the path before
// using it.
QString TBookDataSource::GetDocumentPath(int32_t id) const
{
    const QString docx = MakeDocumentPath(id, ".docx");
    return FileExists(docx) ? docx : MakeDocumentPath(id, ".doc");
}

QString TBookDataSource::MakeDocumentPath(int32_t id, const QString& extension) const
{
    return GetDocumentFolder() + TableName + QString::number(id) + extension;
}

QString TBookDataSource::GetMacroFilePath(int32_t n) const
{
    return GetDocumentFolder() + MacroFileStem + (n >= 0 ? QString::number(n) : QString()) + ".ini";
}

// ---- content ids ----

bool TBookDataSource::Execute(const QString& sql, int32_t id)
{
    // The sql text carries %1 for the quoted table name and a single parameter for the id.
    // Failures are reported to the user here, so callers need only pass the false on.
    if (!connection_) {
        ReportDatabaseError(databaseError_);
        return false;
    }
    if (connection_->Execute(sql.arg(QuoteIdentifier(TableName)), {id}))
        return true;
    ReportDatabaseError(connection_->ErrorText());
    return false;
}

namespace {

// The first row of a one-row select on the table, with the id as its value.
std::unique_ptr<TKxQuery> SelectById(const std::shared_ptr<TKxConnection>& connection, const QString& sql,
                                     const QString& table, int32_t id)
{
    auto query = NewConnQuery(connection, sql.arg(QuoteIdentifier(table)));
    if (!query)
        return nullptr;
    query->SetParamValue(0, id);
    if (!query->Open() || query->IsEmpty())
        return nullptr;
    return query;
}

}  // namespace

int32_t TBookDataSource::AllocateContentId()
{
    if (!connection_) {
        ReportDatabaseError(databaseError_);
        return -1;
    }
    // The lowest free id is taken before a new row is made: with rows 1 and 4 free, 1 is handed
    // out. Only when no free row is found does the insert below let the database choose the id.
    auto freeRow = NewConnQuery(connection_,
                                QStringLiteral("SELECT Id FROM %1 WHERE blContent=0 ORDER BY Id LIMIT 1")
                                    .arg(QuoteIdentifier(TableName)));
    if (freeRow && freeRow->Open() && !freeRow->IsEmpty()) {
        const std::optional<int32_t> id = freeRow->FieldByName("Id").AsId();
        if (!id || *id < 0) {
            ReportDatabaseError(FarIdsRefusal());
            return -1;
        }
        // A reused id starts without the old program's stored document.
        return Execute(QStringLiteral("UPDATE %1 SET blContent=1, Content=NULL WHERE Id=:id"), *id) ? *id : -1;
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (blContent, Content) VALUES (:blcontent, :content)");
    if (!connection_->Execute(insert.arg(QuoteIdentifier(TableName)), {1, QVariant()})) {
        ReportDatabaseError(connection_->ErrorText());
        return -1;
    }
    const qint64 id = connection_->LastInsertId();
    if (id >= 0 && id <= MaxContentId)
        return static_cast<int32_t>(id);
    // The row stays, free: the database has no id left that the tree file
    // can name, and every later allocation says so too.
    connection_->Execute(QStringLiteral("UPDATE %1 SET blContent=0 WHERE Id=?").arg(QuoteIdentifier(TableName)), {id});
    ReportDatabaseError(FarIdsRefusal());
    return -1;
}

void TBookDataSource::FreeContent(int32_t id)
{
    FreeContentRow(id);
    DeleteDocumentFiles(id);
}

bool TBookDataSource::FreeContentRow(int32_t id)
{
    return Execute(QStringLiteral("UPDATE %1 SET blContent=0, Content=NULL WHERE Id=:id"), id);
}

void TBookDataSource::DeleteDocumentFiles(int32_t id)
{
    // An older .doc file of the id goes too: hidden behind the .docx file
    // until now, it would otherwise come back as the document of the id's
    // next user.
    QFile::remove(MakeDocumentPath(id, ".docx"));
    QFile::remove(MakeDocumentPath(id, ".doc"));
}

// Without a connection there are no rows to ask, so the files alone decide, and only for an Access
// database. With one, a file whose row is marked free does not count as a document.
bool TBookDataSource::HasDocumentFile(int32_t id)
{
    if (!connection_)
        return accessDatabase_ && id >= 0 && FileExists(GetDocumentPath(id));
    return IdInUse(id) && FileExists(GetDocumentPath(id));
}

bool TBookDataSource::IdInUse(int32_t id)
{
    return connection_ &&
           SelectById(connection_, QStringLiteral("SELECT Id FROM %1 WHERE blContent=1 AND Id=:id"), TableName, id);
}

// Nothing is returned for a missing connection, a failed query and a missing row alike; only an
// existing row gives an array, empty when its Content is.
std::optional<QByteArray> TBookDataSource::ReadLegacyContent(int32_t id)
{
    if (!connection_)
        return std::nullopt;
    auto row = SelectById(connection_, QStringLiteral("SELECT Id, Content FROM %1 WHERE Id=:id"), TableName, id);
    if (!row)
        return std::nullopt;
    return row->FieldByName("Content").AsBytes();
}

bool TBookDataSource::HasLegacyContent(int32_t id)
{
    const std::optional<QByteArray> content = ReadLegacyContent(id);
    return content && !content->isEmpty();
}

void TBookDataSource::ReportLegacyContent(int32_t id, const QString& name) const
{
    const QString shown = name.isEmpty() ? TableName + QString::number(id) : name;
    Services().ShowMessage({QStringLiteral("文档“%1”只保存在旧版本的数据库中，不能读出！").arg(shown), QStringLiteral("警告"),
                      TMessageIcon::Warning, TMessageOwner::Application});
}

void TBookDataSource::ReportDatabaseError(const QString& error) const
{
    Services().ShowMessage({QStringLiteral("标书库数据库出错：%1\n%2").arg(MdbFile, error), QStringLiteral("警告"),
                      TMessageIcon::Warning, TMessageOwner::Application});
}

// ---- documents in the host ----

bool TBookDataSource::SaveDocument(TDocumentHost& host, int32_t id)
{
    // Saving always writes the .docx form. An older .doc file of the same id may stay behind, but
    // GetDocumentPath prefers the .docx from now on.
    const QString path = MakeDocumentPath(id, ".docx");
    MakeFolderOf(path);
    const bool saved = host.SaveDocumentAs(path);
    // A document whose save failed keeps its unsaved mark, so that leaving it
    // asks again instead of dropping the edits.
    if (saved)
        host.SetSaved(true);
    return saved;
}

int TBookDataSource::InsertDocument(TDocumentHost& host, int32_t id, const QString& name)
{
    if (!HasDocumentFile(id)) {
        if (HasLegacyContent(id))
            ReportLegacyContent(id, name);
        return 0;
    }
    return host.InsertDocumentFile(GetDocumentPath(id));
}

// ---- copying into another library ----

int32_t TBookDataSource::CopyContent(int32_t id, TBookDataSource& target, TDocumentHost* host, const QString& name)
{
    (void)host;  // the host cannot read the old program's stored documents
    // This test comes before the allocation, so that a missing document uses up no id in the
    // target.
    if (!HasDocumentFile(id)) {
        if (HasLegacyContent(id))
            ReportLegacyContent(id, name);
        return -1;
    }
    const int32_t newId = target.AllocateContentId();
    if (newId < 0)
        return CopyFailed;
    if (CopyContentFile(id, newId, target))
        return newId;
    // The id was marked in use just above, so it is given back; otherwise the target would hold a
    // row in use that no tree node names.
    target.FreeContent(newId);
    return CopyFailed;
}

bool TBookDataSource::CopyContentFile(int32_t id, int32_t newId, TBookDataSource& target)
{
    const QString source = GetDocumentPath(id);
    // An id without a file has nothing to copy, which counts as success; CopyContent has ruled
    // this case out before it calls.
    if (!FileExists(source))
        return true;
    // The copy keeps the form of its source: a .doc stays a .doc under the new id.
    const QString destination = target.MakeDocumentPath(newId, "." + QFileInfo(source).suffix());
    // The copy is written under the pending name even outside a transaction, so a copy broken off
    // halfway never stands under a name that an id answers for.
    const QString pending = PendingName(destination);
    QFile::remove(pending);
    if (!CopyOrReport(source, pending)) {
        QFile::remove(pending);
        return false;
    }
    if (target.InTransaction()) {
        // The path goes on the target's list, not this object's, because the target's transaction
        // decides whether the new id exists. The final path is stored, and the pending name is
        // derived from it again later.
        target.pending_ << destination;
        return true;
    }
    return target.Publish(destination, newId);
}

// ---- document files of uncommitted ids ----

bool TBookDataSource::InTransaction() const
{
    // SQLite leaves autocommit mode between BEGIN and the commit or rollback, so this also sees a
    // transaction begun elsewhere on the same connection.
    return connection_ && connection_->Handle() && !connection_->InAutocommit();
}

bool TBookDataSource::Publish(const QString& documentPath, int32_t id)
{
    // QFile::rename does not overwrite an existing file, so the old one must go first. Both forms
    // go, because a .docx left behind would hide a newly published .doc.
    DeleteDocumentFiles(id);
    if (QFile::rename(PendingName(documentPath), documentPath))
        return true;
    Services().ShowMessage({QStringLiteral("文件不能改名，请检查文件夹：%1").arg(PendingName(documentPath)),
                            QStringLiteral("警告"), TMessageIcon::Warning, TMessageOwner::Application});
    return false;
}

void TBookDataSource::PublishPendingFiles(TProgress* progress)
{
    // The list is emptied before the loop, because the progress call processes messages: whatever
    // runs in them finds no file listed that is already being published here.
    const QStringList pending = std::exchange(pending_, {});
    for (const QString& path : pending) {
        if (progress)
            progress->ProcessMessagesAndCancelled();
        // A file whose id was given back within the transaction would be a
        // stray under its final name.
        const std::optional<int32_t> id = DocumentIdOf(QFileInfo(path).fileName(), TableName);
        if (id && IdInUse(*id))
            Publish(path, *id);
        else
            QFile::remove(PendingName(path));
    }
}

void TBookDataSource::DiscardPendingFiles()
{
    const QStringList pending = std::exchange(pending_, {});
    for (const QString& path : pending)
        QFile::remove(PendingName(path));
}

int TBookDataSource::TidyDocumentFolder(const std::set<int32_t>& named, bool treeWhole)
{
    const QDir folder(GetDocumentFolder());
    if (!connection_ || !folder.exists())
        return 0;
    // The write lock is taken before the rows are read and held until the files are moved, so the
    // rows cannot change between the decision and the move.
    TKxTransaction lock(connection_);
    if (!lock.Active())
        return 0;
    std::optional<std::set<int32_t>> inUse = IdsInUse();
    if (!inUse)
        return 0;
    std::set<int32_t> unregistered;
    // For example, with the tree naming 3 and 5 and the database marking 5 and 8, unregistered
    // becomes {3}. With treeWhole, row 8 is then freed and dropped from inUse, which ends as {3,
    // 5}, so book8.docx is moved aside.
    std::ranges::set_difference(named, *inUse, std::inserter(unregistered, unregistered.end()));
    // Ids that could not be marked are taken out again, so the message at the end lists only those
    // really repaired.
    std::erase_if(unregistered, [&](int32_t id) { return id < 0 || !MarkInUse(id); });
    // An id leaves the set only when its row was freed, so a refused update keeps its file in
    // place. Just the row is freed, not the files, which are still there for the loop below to
    // move.
    if (treeWhole)
        std::erase_if(*inUse, [&](int32_t id) { return !named.contains(id) && FreeContentRow(id); });
    // A file the tree names stays even when the database could not be
    // mended.
    inUse->insert(named.begin(), named.end());
    int moved = 0;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const std::optional<int32_t> id = DocumentIdOf(name, TableName);
        if (!id)
            continue;
        const bool used = inUse->contains(*id);
        if (IsPendingName(name)) {
            const QString final = folder.filePath(name.chopped(PendingSuffix.size()));
            // A pending file takes its final name only when the id has no document in either form;
            // otherwise it is moved aside, and the existing document stays.
            if (used && !FileExists(MakeDocumentPath(*id, ".docx")) && !FileExists(MakeDocumentPath(*id, ".doc")) &&
                QFile::rename(folder.filePath(name), final))
                continue;
        } else if (used) {
            continue;
        }
        moved += MoveAside(name) ? 1 : 0;
    }
    // Without the commit the repaired rows are not kept, so the user is not told of them, but the
    // files already moved are still counted.
    if (!lock.Commit())
        return moved;
    if (!unregistered.empty())
        ReportRepairedIds(unregistered);
    return moved;
}

std::optional<std::set<int32_t>> TBookDataSource::IdsInUse()
{
    auto rows = NewConnQuery(connection_, QStringLiteral("SELECT Id FROM %1 WHERE blContent=1").arg(QuoteIdentifier(TableName)));
    // A failed read must differ from an empty set: taken for one, it would make documents in use
    // look like strays.
    if (!rows || !rows->Open())
        return std::nullopt;
    std::set<int32_t> ids;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (const std::optional<int32_t> id = rows->FieldByName("Id").AsId())
            ids.insert(*id);
    }
    return ids;
}

bool TBookDataSource::MarkInUse(int32_t id)
{
    // A missing row is inserted with exactly this id; an existing one is only marked again and
    // keeps its stored Content.
    return Execute(QStringLiteral("INSERT INTO %1 (Id, blContent) VALUES (:id, 1) ON CONFLICT(Id) DO UPDATE SET blContent=1"),
                   id);
}

void TBookDataSource::ReportRepairedIds(const std::set<int32_t>& ids) const
{
    QStringList shown;
    for (const int32_t id : ids)
        shown << QString::number(id);
    Services().ShowMessage({QStringLiteral("标书库的数据库比标书库文件旧（可能放回了早先的副本）：标书库文件中的文档编号 %1 "
                                           "在数据库中没有登记，现已按标书库文件重新登记，这些文档都没有删除。\n%2")
                                .arg(shown.join(QStringLiteral("、")), MdbFile),
                            QStringLiteral("提示"), TMessageIcon::Information, TMessageOwner::Application});
}

QString TBookDataSource::GetMovedAsideFolder() const
{
    return GetDocumentFolder().chopped(1) + MovedAsideSuffix + "/";
}

// A file no one names is never deleted when a library opens: it goes into a
// folder beside the documents, where it can still be found.
bool TBookDataSource::MoveAside(const QString& name) const
{
    const QDir folder(GetDocumentFolder());
    const QString aside = GetMovedAsideFolder().chopped(1);
    if (!QDir().mkpath(aside))
        return false;
    QString target = aside + "/" + name;
    // A file moved aside earlier is not replaced: a second book8.docx becomes book8.docx.1, a
    // third book8.docx.2.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = aside + "/" + name + "." + QString::number(n);
    return QFile::rename(folder.filePath(name), target);
}

int TBookDataSource::TidyMacroFiles(const std::set<int32_t>& named)
{
    static const QRegularExpression form(
        QStringLiteral("^%1(0|[1-9][0-9]{0,8})\\.ini(\\.new)?$").arg(MacroFileStem));
    const QDir folder(GetDocumentFolder());
    int moved = 0;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = form.match(name);
        // A plain bsMarco.ini has no number, does not match and stays. bsMarco4.ini stays when 4
        // is named, while bsMarco4.ini.new goes aside even then.
        if (!match.hasMatch() || (named.contains(match.captured(1).toInt()) && !IsPendingName(name)))
            continue;
        moved += MoveAside(name) ? 1 : 0;
    }
    return moved;
}

int32_t TBookDataSource::CopyMacroFile(int32_t n, TBookDataSource& target)
{
    const QString source = GetMacroFilePath(n);
    if (!FileExists(source))
        return -1;
    // The search for a free number starts from the unnumbered name bsMarco.ini in the target's
    // folder; the call changes destination to the name to copy to and returns its number.
    QString destination = target.GetMacroFilePath(-1);
    const int number = MakeUniqueFileName(destination);
    return CopyOrReport(source, destination) ? number : CopyFailed;
}

}  // namespace praxel
