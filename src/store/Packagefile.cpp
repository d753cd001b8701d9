// Subtree packages: a subtree written into a small library of its own in a
// work folder and packed as a zip file, and a package (zip or record
// package) unpacked into a work folder and read under a node. Members of
// TWordDocumentDbc and TBookDataSource kept apart from their life cycle.

#include "store/Worddocdbc.h"

#include "store/Librarypackage.h"
#include "store/Librarytreefile.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"

#include "foundation/Bookfunction.h"
#include "foundation/Bookpackage.h"
#include "foundation/Kxcbfiles.h"
#include "foundation/Kxconnection.h"
#include "foundation/Kxfilecb.h"
#include "foundation/Kxstring.h"
#include "foundation/Kxstringrec.h"
#include "foundation/Kxtransaction.h"
#include "foundation/Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace praxel {

namespace {

const QString PackageTreeName = QStringLiteral("book.ls");
const QString PackageDatabaseName = QStringLiteral("book.mdb");
const QString PackageLibraryName = QStringLiteral("book");
const QString ZipPackageExtension = QStringLiteral("qnrz");
constexpr int32_t SubtreeHeader = 0;

void Inform(const QString& text, TMessageOwner owner = TMessageOwner::Application)
{
    Services().ShowMessage({text, QStringLiteral("提示"), TMessageIcon::Information, owner});
}

void Warn(const QString& text)
{
    Services().ShowMessage({text, QStringLiteral("警告"), TMessageIcon::Warning, TMessageOwner::Application});
}

// The work folder of one export or import; a folder that cannot be made is
// reported.
class TWorkFolder : public TPackageWorkFolder {
public:
    explicit TWorkFolder(const char* prefix) : TPackageWorkFolder(QLatin1String(prefix))
    {
        if (!Made())
            Warn(QStringLiteral("不能建立临时文件夹：%1").arg(GetTempDirectory() + QLatin1String(prefix)));
    }
};

class TFileCloser {
public:
    explicit TFileCloser(FileHandle handle) : handle_(handle) {}
    ~TFileCloser() { FileCallbackTable.close(handle_); }
    TFileCloser(const TFileCloser&) = delete;
    TFileCloser& operator=(const TFileCloser&) = delete;

private:
    FileHandle handle_;
};

// Copies the material of the nodes between a library and a package library
// under new numbers. It keeps the files it wrote, so that a failed import
// can take them back, and the names of documents an old package holds only
// inside its Access database, which is never opened.
class TPackageCopier : public TNodeCopier {
public:
    TPackageCopier(TBookDataSource& from, TBookDataSource& to)
        : from_(from), to_(to), hadFolder_(QFileInfo(to.GetDocumentFolder()).isDir())
    {
    }

    int32_t CopyContent(int32_t docId, const QString& name) override
    {
        if (failed_)
            return -1;
        const int32_t newId = from_.CopyContent(docId, to_, nullptr, name);
        if (newId == TBookDataSource::CopyFailed) {
            failed_ = true;
            return -1;
        }
        if (newId >= 0)
            written_ << to_.GetDocumentPath(newId);
        else if (docId >= 0 && from_.IsAccessDatabase())
            onlyInDatabase_ << name;
        else if (docId >= 0 && !from_.IdInUse(docId))
            return Refuse(QStringLiteral("备份文件中的文档“%1”（编号 %2）在备份的数据库中没有登记，整个备份没有导入。")
                              .arg(name)
                              .arg(docId));
        return newId;
    }

    int32_t CopyMacroFile(int32_t marcoNo) override
    {
        if (failed_)
            return -1;
        const int32_t number = from_.CopyMacroFile(marcoNo, to_);
        if (number == TBookDataSource::CopyFailed) {
            failed_ = true;
            return -1;
        }
        if (number >= 0)
            written_ << to_.GetMacroFilePath(number);
        return number;
    }

    // A copy failed (reported).
    bool Failed() const { return failed_; }
    void RemoveWritten() const
    {
        for (const QString& file : written_)
            QFile::remove(file);
        // The documents folder the copies made goes too (only while it is empty).
        if (!hadFolder_)
            QDir().rmdir(to_.GetDocumentFolder());
    }
    const QStringList& OnlyInDatabase() const { return onlyInDatabase_; }

private:
    // A document the package names but cannot give would arrive as an
    // empty node: the whole package is refused instead.
    int32_t Refuse(const QString& why)
    {
        failed_ = true;
        Warn(why);
        return -1;
    }

    TBookDataSource& from_;
    TBookDataSource& to_;
    QStringList written_;
    QStringList onlyInDatabase_;
    bool hadFolder_;
    bool failed_ = false;
};

// Passes the progress window on and remembers whether the user cancelled,
// which tells a cancelled read from a damaged one.
class TCancelWatch : public TProgress {
public:
    explicit TCancelWatch(TProgress& window) : window_(window) {}
    void StepBy(int count) override { window_.StepBy(count); }
    bool ProcessMessagesAndCancelled() override
    {
        cancelled_ = window_.ProcessMessagesAndCancelled() || cancelled_;
        return cancelled_;
    }
    bool Cancelled() const { return cancelled_; }

private:
    TProgress& window_;
    bool cancelled_ = false;
};

std::unique_ptr<TProgressWindow> ShowCancellableProgress(int maximum)
{
    auto progress = Services().CreateProgressWindow();
    progress->SetMaximum(std::max(maximum, 0));
    progress->SetCancelVisible(true);
    progress->Show();
    return progress;
}

bool IsExportable(const TTreeNode* node)
{
    if (!node)
        return false;
    const int kind = GetNodeKind(node);
    return kind == NodeKindBiaoshu || kind == NodeKindFolder || kind == NodeKindRoot;
}

// The node's text as a file name: a separator would name a folder.
QString ProposedPackageName(const TTreeNode* node)
{
    QString name = TrimNodeText(node->Text());
    name.replace(u'/', u'_');
    return name + "." + ZipPackageExtension;
}

void ReportOnlyInDatabase(const QStringList& names)
{
    if (names.isEmpty())
        return;
    Warn(QStringLiteral("下列文档只保存在旧版本的数据库中，没有导入：\n%1").arg(names.join('\n')));
}

// Why the package's tree may not go below node, read whole without its
// material before anything is written; nothing when it may.
std::optional<QString> RefusedPackageTree(const QString& treeFile, const TTreeNode* node)
{
    QFile file(treeFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("备份文件中的目录不能读出，没有导入：%1").arg(treeFile);
    const QByteArray bytes = file.readAll();
    constexpr qsizetype HeadBytes = 8;  // the subtree header and the document count
    const QString damaged = QStringLiteral("备份文件中的目录已损坏，没有导入：%1").arg(treeFile);
    if (bytes.size() < HeadBytes)
        return damaged;
    TTreeNodes scratch;
    TTreeNode* top = scratch.Add(QString());
    TTreeFileReader reader(std::string_view(bytes.constData() + HeadBytes, bytes.size() - HeadBytes), {});
    const bool read = reader.ReadNode(top);
    if (reader.TooDeep() || (read && !FitsTreeDepth(node, SubtreeHeight(top))))
        return TreeTooDeepMessage();
    // Bytes after the subtree are nodes a damaged child count left out.
    if (!read || reader.Position() != bytes.size() - HeadBytes)
        return damaged;
    return std::nullopt;
}

std::vector<TPackageEntry> EntriesOf(const std::vector<TPackageRecord>& records)
{
    std::vector<TPackageEntry> entries;
    entries.reserve(records.size());
    for (const TPackageRecord& record : records)
        entries.push_back({record.name, record.size, -1, false});
    return entries;
}

}  // namespace

// ---- export ----

int TWordDocumentDbc::ExportToPackage(TTreeNode* node)
{
    if (!IsExportable(node))
        return 0;
    const std::optional<QString> path = Services().AskSaveFileName(
        {ZipPackageExtension, QStringLiteral("qnrz (*.qnrz)"), ProposedPackageName(node), QString()});
    if (!path)
        return 0;
    ExportToPackageFile(node, *path);
    return 1;
}

bool TWordDocumentDbc::ExportToPackageFile(TTreeNode* node, const QString& path)
{
    if (!IsExportable(node))
        return false;
    const TWorkFolder work(kExportWorkPrefix);
    if (!work.Made())
        return false;
    TBookDataSource package;  // released before the work folder goes
    if (!CreateTempLibrary(work.Path(), package))
        return false;
    if (!ExportSubtree(node, package)) {
        Inform(QStringLiteral("数据备份被中止！"), TMessageOwner::Topmost);
        return false;
    }
    if (!package.Backup(path))
        return false;
    Inform(QStringLiteral("数据备份完成！"), TMessageOwner::Topmost);
    return true;
}

int TWordDocumentDbc::CreateTempLibrary(const QString& folder, TBookDataSource& target)
{
    if (!CopyFileByStream(ExeDir() + QStringLiteral("booktmp/book.mdb"), folder + PackageDatabaseName)) {
        Warn(QStringLiteral("文件复制出错！"));
        return 0;
    }
    target.Open(folder, PackageLibraryName);
    return 1;
}

bool TWordDocumentDbc::ExportSubtree(TTreeNode* node, TBookDataSource& target)
{
    if (!node)
        return false;
    QFile::remove(target.LsFile);
    FileHandle file = FileCallbackTable.create(WStringToString(target.LsFile));
    if (!file)
        return false;
    const TFileCloser closer(file);
    const int documents = CountDocuments(node);
    TRecordWriter head;
    head.WriteInt32(SubtreeHeader);
    head.WriteInt32(documents);
    if (!FileWriteAll(file, head.Bytes()))
        return false;
    auto progress = ShowCancellableProgress(documents);
    // The package library's new ids go to its disk in one write.
    TKxTransaction transaction(target.Connection());
    TPackageCopier copier(DataSource, target);
    const bool whole = WriteNodeWith(node, file, &copier, progress.get());
    if (!whole || copier.Failed() || !transaction.Commit()) {
        transaction.Rollback();
        target.DiscardPendingFiles();
        return false;
    }
    target.PublishPendingFiles(progress.get());
    return true;
}

bool TBookDataSource::Backup(const QString& zipPath)
{
    QStringList files{LsFile, MdbFile};
    const QString documents = GetDocumentFolder();
    if (QFileInfo(documents).isDir()) {
        QStringList found;
        QStringList folders;
        WalkDirectory(documents, WalkListOnly, found, folders);
        found.sort();  // the same library packs into the same package
        files += found;
    }
    // The database file is read while its connection is closed, so that
    // nothing of it is still on its way to the file.
    const QString database = MdbFile;
    connection_.reset();
    QString error;
    const bool written = WriteZipPackage(zipPath, files, error);
    OpenDatabase(database);
    if (!written)
        Warn(QStringLiteral("数据备份文件不能写入，原有的文件没有改动：%1").arg(error));
    return written;
}

// ---- import ----

int TBookDataSource::RestoreBackup(const QString& folder, const QString& zipPath, TProgressWindow* progress)
{
    TZipPackage zip;
    if (!zip.Open(zipPath)) {
        Inform(QStringLiteral("不是有效的备份压缩文件！"));
        return 0;
    }
    if (const std::optional<QString> refused = CheckPackageEntries(zip.Entries(), FreeBytesIn(folder))) {
        Inform(*refused);
        return 0;
    }
    const int tree = zip.Find(PackageTreeName);
    const int database = zip.Find(PackageDatabaseName);
    if (tree < 0 || database < 0 || !zip.Extract(tree, folder + PackageTreeName) ||
        !zip.Extract(database, folder + PackageDatabaseName)) {
        Inform(QStringLiteral("目录或数据库文件解压失败！"));
        return 0;
    }
    SetFiles(folder + PackageTreeName, folder + PackageDatabaseName);
    const QString documents = GetDocumentFolder();
    QDir().mkpath(documents);
    const std::vector<TPackageEntry>& entries = zip.Entries();
    if (progress)
        progress->SetMaximum(static_cast<int>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!zip.Extract(static_cast<int>(i), documents + *PackageFileName(entries[i].name))) {
            Inform(QStringLiteral("文件解压失败，磁盘空间是否足够或文件是否正确！"));
            return 0;
        }
        // The window repaints between files, and a cancel here imports nothing.
        if (progress) {
            progress->StepBy(1);
            if (progress->ProcessMessagesAndCancelled())
                return 0;
        }
    }
    return 1;
}

int TBookDataSource::ImportPackage(const QString& folder, const QString& packagePath)
{
    const std::optional<std::vector<TPackageRecord>> records = ListRecords(packagePath, MaxPackageEntries);
    if (!records || records->size() < 2)
        return 0;
    if (const std::optional<QString> refused = CheckPackageEntries(EntriesOf(*records), FreeBytesIn(folder))) {
        Inform(*refused);
        return 0;
    }
    QString tree;
    QString database;
    if (!UnpackLibraryHead(packagePath, folder, tree, database))
        return 0;
    SetFiles(tree, database);
    const QString documents = GetDocumentFolder();
    if (!QDir().mkpath(documents))
        return 0;
    return UnpackFiles(packagePath, documents, -1) ? 1 : 0;
}

int TWordDocumentDbc::ImportSubtree(TTreeNode* node, TBookDataSource& source)
{
    if (!node || !QFileInfo(source.LsFile).isFile())
        return 0;
    FileHandle file = FileCallbackTable.open(WStringToString(source.LsFile), kOpenReadDenyWrite);
    if (!file)
        return 0;
    const TFileCloser closer(file);
    FileCallbackTable.seek(file, 0, 0);
    int32_t header = -1;
    if (!ReadInt32Rec(file, header) || header != SubtreeHeader)
        return 0;
    int32_t documents = 0;
    ReadInt32Rec(file, documents);
    if (const std::optional<QString> refused = RefusedPackageTree(source.LsFile, node)) {
        Warn(*refused);
        return 0;
    }

    TKxTransaction transaction(DataSource.Connection());
    if (!transaction.Active()) {
        Warn(QStringLiteral("标书库数据库出错，没有导入：%1").arg(DataSource.MdbFile));
        return 0;
    }
    auto progress = ShowCancellableProgress(documents);
    TCancelWatch watch(*progress);
    TPackageCopier copier(source, DataSource);
    TTreeNodeRef child = node->Owner()->AddChild(node, QString());
    // The package's database is read while it runs: a long statement there
    // can be cancelled too.
    if (source.Connection())
        source.Connection()->SetCancelCheck([&watch] { return watch.ProcessMessagesAndCancelled(); });
    const bool read = ReadNodeWith(child, file, &copier, &watch);
    if (source.Connection())
        source.Connection()->SetCancelCheck({});

    // A cancel keeps what was read whole; damage or a failed copy keeps
    // nothing of the package.
    const bool keep = (read || watch.Cancelled()) && !copier.Failed();
    if (!keep || !transaction.Commit()) {
        progress.reset();
        const QString why = DataSource.Connection()->ErrorText();
        transaction.Rollback();
        DataSource.DiscardPendingFiles();
        if (child)
            child->Owner()->Remove(child);
        copier.RemoveWritten();
        if (!keep && !copier.Failed())
            Warn(QStringLiteral("备份文件中的目录已损坏，没有导入：%1").arg(source.LsFile));
        else if (keep)
            Warn(QStringLiteral("标书库数据库出错，没有导入：%1\n%2").arg(DataSource.MdbFile, why));
        return 0;
    }
    DataSource.PublishPendingFiles(progress.get());
    progress.reset();
    ReportOnlyInDatabase(copier.OnlyInDatabase());
    return read ? 1 : 0;
}

int TWordDocumentDbc::ImportFromPackage(TTreeNode* node, const QString& path)
{
    if (!node)
        return 0;
    const TWorkFolder work(kImportWorkPrefix);
    if (!work.Made())
        return 0;
    TBookDataSource package;  // released before the work folder goes
    const bool zip = QFileInfo(path).suffix().compare(ZipPackageExtension, Qt::CaseInsensitive) == 0;
    int unpacked = 0;
    if (zip) {
        auto progress = ShowCancellableProgress(0);
        unpacked = package.RestoreBackup(work.Path(), path, progress.get());
    } else {
        unpacked = package.ImportPackage(work.Path(), path);
    }
    if (!unpacked)
        return 0;
    // Only the old program's Access database is left closed on purpose.
    if (!package.DatabaseOpen() && !package.IsAccessDatabase()) {
        Warn(QStringLiteral("备份文件中的数据库不能使用，没有导入：\n%1").arg(package.DatabaseError()));
        return 0;
    }
    return ImportSubtree(node, package);
}

}  // namespace praxel
