/*
 * Reads and writes zip packages, and manages the temporary folders they are worked on in. Open
 * lists an archive's entries without unpacking; CheckPackageEntries judges that list against the
 * limits and the free disk space; Extract then writes single entries and holds each to its
 * declared size. WriteZipPackage builds the archive under a side name and renames it into place. A
 * work folder is marked as in use by a file lock, which RemoveStaleWorkFolders tests before it
 * deletes anything.
 */
#include "store/Librarypackage.h"

#include "foundation/Kxcbfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <zip.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>

namespace praxel {

namespace {

const QString WorkLockName = QStringLiteral(".owner");
// A work folder without its lock file is still being made for this long.
constexpr qint64 LockMissingGraceSeconds = 60;

// Opens the lock file of a work folder and takes its lock without waiting:
// the descriptor, or -1 when another process holds it or it cannot be
// opened.
int TakeWorkLock(const QString& folder, bool create)
{
    const QByteArray path = QFile::encodeName(folder + WorkLockName);
    // O_EXCL makes creation fail if the lock file already exists, and O_NOFOLLOW refuses a
    // symbolic link in its place. O_CLOEXEC matters because a flock lock lasts as long as a
    // descriptor for it is open: a program started from here would otherwise inherit it and keep
    // the folder looking busy after this process has ended.
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
    const int fd = ::open(path.constData(), flags, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// With a lock file, the folder is stale only if the lock can be taken; a lock file that cannot be
// opened counts as in use, so the folder stays. Without one, age decides: 30 seconds after its
// last change a folder is kept, after 61 it is stale.
bool IsStaleWorkFolder(const QFileInfo& folder)
{
    const QString path = folder.absoluteFilePath() + QLatin1Char('/');
    if (!QFileInfo::exists(path + WorkLockName))
        return folder.lastModified().secsTo(QDateTime::currentDateTime()) > LockMissingGraceSeconds;
    const int fd = TakeWorkLock(path, false);
    if (fd < 0)
        return false;
    ::close(fd);  // the lock was free: its process is gone
    return true;
}

bool IsFolderEntry(const QString& name)
{
    return name.endsWith(u'/') || name.endsWith(u'\\');
}

}  // namespace

// Both slash kinds separate parts, whatever the platform. "docs/a.doc" gives "a.doc", while
// "docs/../a.doc", "C:a.doc", "docs/" and "docs/." give nothing.
std::optional<QString> PackageFileName(const QString& storedName)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    if (storedName.isEmpty() || storedName.contains(QChar(u'\0')) || storedName.contains(u':') ||
        storedName.startsWith(u'/') || storedName.startsWith(u'\\') || IsFolderEntry(storedName))
        return std::nullopt;
    const QStringList parts = storedName.split(separators);
    for (const QString& part : parts)
        if (part == QLatin1String(".."))
            return std::nullopt;
    const QString& bare = parts.constLast();
    if (bare.isEmpty() || bare == QLatin1String("."))
        return std::nullopt;
    return bare;
}

// Returns the reason for the first check that fails. A negative room, as FreeBytesIn reports when
// it does not know, skips the disk check; otherwise twice the unpacked total must fit, so 600 MB
// of files need 1200 MB free.
std::optional<QString> CheckPackageEntries(const std::vector<TPackageEntry>& entries, int64_t room)
{
    if (entries.size() > static_cast<size_t>(MaxPackageEntries))
        return QStringLiteral("备份文件中的文件太多（%1 个），没有导入！").arg(entries.size());
    QHash<QString, QString> seen;  // case-folded bare name -> stored name
    int64_t total = 0;
    int64_t packed = 0;  // -1 once an entry is stored unpacked
    for (const TPackageEntry& entry : entries) {
        const std::optional<QString> bare = PackageFileName(entry.name);
        if (!bare)
            return QStringLiteral("备份文件中的“%1”不是有效的文件名，没有导入！").arg(entry.name);
        if (entry.link)
            return QStringLiteral("备份文件中的“%1”是一个链接，没有导入！").arg(entry.name);
        // The key is the bare name, so entries from different folders clash as well: "a/Plan.doc"
        // and "b/plan.DOC" would end up as the same file on a disk that ignores case.
        const QString key = bare->toCaseFolded();
        if (seen.contains(key))
            return QStringLiteral("备份文件中的“%1”与“%2”是同名文件，没有导入！").arg(seen.value(key), entry.name);
        seen.insert(key, entry.name);
        if (entry.size < 0 || entry.size > MaxPackageEntrySize)
            return QStringLiteral("备份文件中的“%1”太大，没有导入！").arg(entry.name);
        // Dividing instead of multiplying avoids overflow. The division rounds down: for 1000
        // packed bytes, 1101099 unpacked bytes give 1000 and pass, 1101100 give 1001 and are
        // refused.
        if (entry.packedSize >= 0 && entry.size > 0 && entry.size / MaxPackedRatio > entry.packedSize)
            return QStringLiteral("备份文件中的“%1”已损坏，没有导入！").arg(entry.name);
        total += entry.size;
        packed = entry.packedSize >= 0 && packed >= 0 ? packed + entry.packedSize : -1;
    }
    // The ratio counts only above the 64 MB floor and when every packed size is known: 200 MB from
    // 1 MB is refused, since 200 is over 100, but 60 MB from 1 MB never reaches that test.
    if (total > MaxUnpackedBytes || (total > MaxUnpackedFloor && packed >= 0 && total / MaxPackageRatio > packed))
        return QStringLiteral("备份文件解压后太大（%1 MB），不是本系统的备份文件，没有导入！").arg(total / (1024 * 1024));
    // Every entry is unpacked twice at most (the tree file and the database
    // go beside the document folder as well).
    if (room >= 0 && total * 2 > room)
        return QStringLiteral("文件解压失败，磁盘空间是否足够或文件是否正确！");
    return std::nullopt;
}

// A folder whose lock cannot be taken is deleted again, so Made() is true only when the folder
// exists and is locked. Path() may be called only then, as it dereferences the optional.
TPackageWorkFolder::TPackageWorkFolder(const QString& prefix) : folder_(MakeStampedTempDir(prefix))
{
    if (!folder_)
        return;
    lock_ = TakeWorkLock(*folder_, true);
    if (lock_ < 0) {
        DeleteDirectoryTree(*folder_);
        folder_.reset();
    }
}

// The folder goes before the lock is released, so that another program's clean-up does not find
// the lock free while files are still being deleted here.
TPackageWorkFolder::~TPackageWorkFolder()
{
    if (folder_)
        DeleteDirectoryTree(*folder_);
    if (lock_ >= 0)
        ::close(lock_);
}

int RemoveStaleWorkFolders()
{
    const QDir temp(GetTempDirectory());
    const QStringList patterns{QLatin1String(kExportWorkPrefix) + QLatin1Char('*'),
                               QLatin1String(kImportWorkPrefix) + QLatin1Char('*')};
    int removed = 0;
    for (const QFileInfo& folder : temp.entryInfoList(patterns, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        if (folder.ownerId() != ::getuid() || !IsStaleWorkFolder(folder))
            continue;
        // Counted only when the folder is really gone afterwards.
        if (DeleteDirectoryTree(folder.absoluteFilePath()) && !QFileInfo::exists(folder.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

// Asked of the file system itself: the table of mounts that QStorageInfo reads does not list
// the folder's disk inside a chroot or a container, where it would not know the room.
int64_t FreeBytesIn(const QString& folder)
{
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    // f_bavail leaves out the blocks reserved for the superuser and is counted in units of
    // f_frsize: 1000 blocks of 4096 bytes give 4096000.
    return static_cast<int64_t>(disk.f_bavail) * static_cast<int64_t>(disk.f_frsize);
}

// ---- reading ----

struct TZipPackage::Archive {
    explicit Archive(zip_t* handle) : zip(handle) {}
    ~Archive() { zip_discard(zip); }
    zip_t* zip;
};

// Defined here and not in the header because unique_ptr needs the complete Archive type to destroy
// it.
TZipPackage::TZipPackage() = default;
TZipPackage::~TZipPackage() = default;

namespace {

bool IsLinkEntry(zip_t* zip, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0)
        return false;
    // Unix systems keep the file mode in the upper 16 bits: 0xA1FF0000 shifts to 0xA1FF, whose
    // type bits 0xA000 mean a symbolic link. For other systems these bits have no such meaning.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

}  // namespace

// Replaces whatever was open before. A failure part way through can leave some entries listed, so
// the list counts only after a true result.
bool TZipPackage::Open(const QString& path)
{
    archive_.reset();
    entries_.clear();
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip)
        return false;
    archive_ = std::make_unique<Archive>(zip);
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0)
        return false;
    // The entries are listed for the checks before anything is unpacked; a
    // count beyond the limit is refused there, after a look at one more.
    const zip_int64_t listed = std::min<zip_int64_t>(count, MaxPackageEntries + 1);
    entries_.reserve(static_cast<size_t>(listed));
    for (zip_int64_t i = 0; i < listed; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE))
            return false;
        TPackageEntry entry;
        entry.name = QString::fromUtf8(stat.name);
        // A size too large for int64_t becomes -1, which CheckPackageEntries refuses as out of
        // range.
        entry.size = stat.size > static_cast<zip_uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(stat.size);
        entry.packedSize = static_cast<int64_t>(std::min<zip_uint64_t>(stat.comp_size, INT64_MAX));
        entry.link = IsLinkEntry(zip, static_cast<zip_uint64_t>(i));
        entries_.push_back(std::move(entry));
    }
    return true;
}

int TZipPackage::Find(const QString& name) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool TZipPackage::Extract(int index, const QString& target) const
{
    if (!archive_ || index < 0 || static_cast<size_t>(index) >= entries_.size())
        return false;
    const int64_t size = entries_[static_cast<size_t>(index)].size;
    zip_file_t* entry = zip_fopen_index(archive_->zip, static_cast<zip_uint64_t>(index), 0);
    if (!entry)
        return false;
    QFile::remove(target);  // a link of that name goes, not what it points to
    QFile out(target);
    // NewOnly fails if something has appeared under that name since the removal, so existing data
    // is not written over.
    bool whole = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    int64_t written = 0;
    char buffer[64 * 1024];
    while (whole) {
        const zip_int64_t read = zip_fread(entry, buffer, sizeof buffer);
        if (read <= 0) {
            whole = read == 0;
            break;
        }
        // Counting comes before writing, so a block that would pass the declared size is not
        // written at all. An entry declared as 100000 bytes takes 65536 and then 34464; one byte
        // more ends the loop as a failure.
        written += read;
        whole = written <= size && out.write(buffer, read) == read;
    }
    zip_fclose(entry);
    // An entry that ends early is a failure too, and flush brings out write errors still hidden by
    // buffering.
    whole = whole && written == size && out.flush();
    out.close();
    if (!whole)
        QFile::remove(target);
    return whole;
}

// ---- writing ----

namespace {

QString ZipErrorText(zip_t* zip)
{
    return QString::fromLocal8Bit(zip_strerror(zip));
}

bool AddFiles(zip_t* zip, const QStringList& files, QString& error)
{
    for (const QString& file : files) {
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        zip_source_t* source = zip_source_file(zip, QFile::encodeName(file).constData(), 0, 0);
        if (!source) {
            error = file + ": " + ZipErrorText(zip);
            return false;
        }
        // Without ZIP_FL_OVERWRITE a second file with the same bare name is an error here. Once
        // added, the source belongs to the archive; only after a failed add must it be freed by
        // hand.
        const zip_int64_t index = zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            error = file + ": " + ZipErrorText(zip);
            return false;
        }
        if (zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0) {
            error = file + ": " + ZipErrorText(zip);
            return false;
        }
    }
    return true;
}

}  // namespace

// Works on path plus ".part" and renames at the end, which replaces an old package in one step.
bool WriteZipPackage(const QString& path, const QStringList& files, QString& error)
{
    const QString fresh = path + QStringLiteral(".part");
    // ZIP_EXCL refuses an existing file, so a leftover from an interrupted run has to go first.
    QFile::remove(fresh);
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(fresh).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!zip) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        error = fresh + ": " + QString::fromLocal8Bit(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return false;
    }
    if (!AddFiles(zip, files, error)) {
        zip_discard(zip);
        return false;
    }
    // Files are read only now, while the archive is written.
    if (zip_close(zip) != 0) {
        // A failed zip_close leaves the handle open: its error text can still be read, and it must
        // then be discarded.
        error = path + ": " + ZipErrorText(zip);
        zip_discard(zip);
        QFile::remove(fresh);
        return false;
    }
    // The new archive reaches the disk before it takes the old one's place.
    if (!SyncToDisk(fresh) || std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        error = path + ": " + QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(fresh);
        return false;
    }
    // Syncing the folder makes the rename itself last through a power loss. Its result is not
    // reported, as the new package is already in place.
    SyncToDisk(QFileInfo(path).absolutePath());
    return true;
}

}  // namespace praxel
