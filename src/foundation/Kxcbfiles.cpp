/*
 * Works on files and folders through a mix of Qt, std::filesystem and direct POSIX calls, with
 * names converted by QFile::encodeName and decodeName at each crossing. The POSIX calls are used
 * where links must not be followed or a file must be created exclusively. WalkDirectory is the
 * recursive core, and DeleteDirectoryTree puts its refusals and link handling in front of it. File
 * times come from one statx call in GetFileTimes, from which GetFileDateNumber derives its number.
 * The temporary-file functions build on GetTempDirectory.
 */
#include "foundation/Kxcbfiles.h"

#include "foundation/Kxtime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace praxel {

namespace fs = std::filesystem;

namespace {

fs::path ToFsPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString FromFsName(const fs::path& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name.native()));
}

double ToDateTimeValue(const struct statx_timestamp& stamp)
{
    // Nanoseconds are cut down to whole milliseconds: 10 s and 250,999,999 ns give 10250. The
    // conversion to local time comes before DateTimeValue because the resulting double carries no
    // time zone.
    const qint64 msecs = stamp.tv_sec * 1000 + stamp.tv_nsec / 1000000;
    return DateTimeValue(QDateTime::fromMSecsSinceEpoch(msecs).toLocalTime());
}

// Lets the user interface breathe during long walks. Only the thread that
// owns the application may do this; elsewhere, and without an application,
// nothing happens.
void ProcessPendingEvents()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() == app->thread()) {
        QCoreApplication::processEvents();
    }
}

// True when anything, a dangling symbolic link included, has this name.
bool NameTaken(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString WithSeparator(const QString& folder)
{
    // An empty folder would come back as "/", so callers must rule that out first, as
    // WalkDirectory does.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool IsElfProgramOrLibrary(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    // 18 bytes cover the 16-byte ELF identification and the two-byte e_type after it. A shorter
    // file is rejected before bytes 16 and 17 are indexed.
    const QByteArray head = f.read(18);
    if (head.size() < 18 || !head.startsWith("\177ELF")) {
        return false;
    }
    // e_type: 1 relocatable, 2 executable, 3 shared object; byte order from
    // e_ident[EI_DATA] (1 little-endian, 2 big-endian).
    const auto lo = static_cast<unsigned char>(head[head[5] == 2 ? 17 : 16]);
    // Big-endian bytes 00 03 give lo = 3 and hi = 0, so type 3; little-endian 03 00 gives the
    // same.
    const auto hi = static_cast<unsigned char>(head[head[5] == 2 ? 16 : 17]);
    const int type = lo | (hi << 8);
    return type >= 1 && type <= 3;
}

} // namespace

bool GetFileTimes(const QString& path, double& creation, double& lastAccess, double& lastWrite)
{
    // The file is opened first and then queried through its descriptor, so a file that exists but
    // may not be read counts as a failure.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct statx st;
    const unsigned int wanted = STATX_ATIME | STATX_MTIME | STATX_CTIME | STATX_BTIME;
    // The kernel reports in stx_mask which fields it filled in. Access and write time are
    // required; the birth time may be absent and is replaced by the status-change time below. The
    // outputs are assigned only after this check, so a failure leaves them untouched.
    const bool read = ::statx(fd, "", AT_EMPTY_PATH, wanted, &st) == 0
        && (st.stx_mask & (STATX_ATIME | STATX_MTIME)) == (STATX_ATIME | STATX_MTIME);
    ::close(fd);
    if (!read) {
        return false;
    }
    creation = ToDateTimeValue((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime);
    lastAccess = ToDateTimeValue(st.stx_atime);
    lastWrite = ToDateTimeValue(st.stx_mtime);
    return true;
}

void DecodeDateTimeParts(double value, std::uint16_t& year, std::uint16_t& month,
    std::uint16_t& day, std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
    std::uint16_t& millisecond)
{
    TKxTime(value).DecodeDateTime(year, month, day, hour, minute, second, millisecond);
}

int GetFileDateNumber(const QString& path)
{
    double creation = 0, lastAccess = 0, lastWrite = 0;
    if (!GetFileTimes(path, creation, lastAccess, lastWrite)) {
        return -1;
    }
    std::uint16_t y, m, d, hh, mm, ss, ms;
    DecodeDateTimeParts(lastWrite, y, m, d, hh, mm, ss, ms);
    // 7 March 2024 becomes 20240000 + 300 + 7 = 20240307, so comparing two numbers compares the
    // dates.
    return y * 10000 + m * 100 + d;
}

// Goes depth first: a sub-folder is added to folders before its contents are walked, and is
// removed only after they are gone. The lists record what was found, not what was deleted, so a
// file whose deletion failed still appears in files.
void WalkDirectory(const QString& folder, int mode, QStringList& files, QStringList& folders)
{
    if (folder.isEmpty()) {
        return; // names no folder; with a separator added it would be the root
    }
    const QString base = WithSeparator(folder);
    std::error_code ec;
    // The error_code overloads keep the iterator from throwing. Each recursion level has its own
    // ec, so an unreadable sub-folder ends only its own level and the parent goes on with its next
    // entry.
    fs::directory_iterator it(ToFsPath(base), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const QString name = FromFsName(it->path().filename());
        // symlink_status: a link is never taken for the folder it points to.
        std::error_code typeError;
        // When the type cannot be read, the result is not a directory and the entry is treated as
        // a file.
        const bool isFolder = it->symlink_status(typeError).type() == fs::file_type::directory;
        if (isFolder) {
            const QString sub = base + name + QLatin1Char('/');
            folders.append(sub);
            WalkDirectory(sub, mode, files, folders);
            if (mode == WalkDeleteAll) {
                ::rmdir(QFile::encodeName(sub).constData());
            }
        } else {
            const QString file = base + name;
            files.append(file);
            ProcessPendingEvents();
            if (mode == WalkDeleteFiles || mode == WalkDeleteAll) {
                ::unlink(QFile::encodeName(file).constData());
            }
        }
        ProcessPendingEvents();
    }
    // rmdir removes only empty folders, so one that still holds an entry that could not be deleted
    // stays in place.
    if (mode == WalkDeleteAll) {
        ::rmdir(QFile::encodeName(base).constData());
        ProcessPendingEvents();
    }
}

namespace {

// The folders no caller may ever mean to delete whole.
bool IsProtectedFolder(const QString& folder)
{
    // Made absolute and cleaned before comparing, so that spellings such as "/usr/.." or "//" are
    // recognised as the root, and relative paths are judged by where they lead.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return path == QDir::rootPath() || path == QDir::cleanPath(QDir::homePath());
}

} // namespace

bool DeleteDirectoryTree(const QString& folder, QString* error)
{
    const auto refuse = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (folder.isEmpty()) {
        return refuse(QStringLiteral("没有指定要删除的文件夹。"));
    }
    if (IsProtectedFolder(folder)) {
        return refuse(QStringLiteral("不能删除文件夹“%1”：它是根文件夹或用户的主文件夹。").arg(folder));
    }
    QString bare = folder;
    // With a trailing slash lstat would follow a link to its target and the test below would miss
    // it. "/tmp/link//" becomes "/tmp/link"; the size check keeps a lone "/" from becoming empty.
    while (bare.size() > 1 && bare.endsWith(QLatin1Char('/'))) {
        bare.chop(1);
    }
    struct stat st;
    if (::lstat(QFile::encodeName(bare).constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        ::unlink(QFile::encodeName(bare).constData());
        // Returning here keeps the walk from entering the link's target, which the separator added
        // to the path would otherwise lead it into.
        return true;
    }
    // The walk needs the lists to write into; their contents are not used here.
    QStringList files, folders;
    WalkDirectory(folder, WalkDeleteAll, files, folders);
    ::rmdir(QFile::encodeName(bare).constData());
    return true;
}

bool CopyFileByStream(const QString& source, const QString& destination)
{
    if (!QFileInfo::exists(source)) {
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Written beside the destination and renamed over it only when complete,
    // so a failed copy leaves an existing destination as it was.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray chunk;
    // Copies in pieces of 65536 bytes, so memory use does not grow with the file. An empty source
    // skips the loop and is committed as an empty destination.
    while (!(chunk = in.read(1 << 16)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    // read gives an empty array both at the end and on an error. Without this test a source that
    // failed halfway would be committed as if complete.
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool SyncToDisk(const QString& path)
{
    // Opening read-only is enough for fsync and is the mode that works for folders too.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

int MakeUniqueFileName(QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString name = QFileInfo(absolute).fileName();
    // The dot is sought in the file name alone, so "/a.b/report" has no extension and becomes
    // "/a.b/report1". "/a/x.txt" becomes "/a/x1.txt", and "/a/.conf" becomes "/a/1.conf".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? name.mid(dot) : QString();
    const QString base = absolute.left(absolute.size() - extension.size());
    int n = 0;
    QString candidate;
    // The number is raised before each try, so the unnumbered path itself is never a candidate,
    // even when it is free.
    do {
        ++n;
        candidate = base + QString::number(n) + extension;
    } while (NameTaken(candidate));
    path = candidate;
    return n;
}

void GetFileVersionString(const QString& file, QString& text)
{
    if (!IsElfProgramOrLibrary(file)) {
        return;
    }
    const QDateTime written = QFileInfo(file).lastModified();
    if (written.isValid()) {
        text = written.toLocalTime().toString(QStringLiteral("yyyy.MM.dd"));
    }
}

QString GetTempDirectory()
{
    // Taken as the environment gives it, even when it does not exist, so that
    // creating something there fails rather than landing somewhere else.
    QString folder = qEnvironmentVariable("TMPDIR");
    if (folder.isEmpty()) {
        folder = QStringLiteral("/tmp");
    }
    // cleanPath drops a trailing slash and doubled ones before the separator is put back:
    // "/var//tmp/" gives "/var/tmp/".
    return WithSeparator(QDir::cleanPath(folder));
}

std::optional<QString> MakeStampedTempDir(const QString& prefix)
{
    const QString stamp
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss-zzz"));
    const QByteArray path = QFile::encodeName(GetTempDirectory() + prefix + stamp);
    ::rmdir(path.constData()); // only an empty folder goes
    // mkdir fails on an existing name of whatever type, so success proves that this call made the
    // folder. Mode 0700 keeps other users out.
    if (::mkdir(path.constData(), 0700) != 0) {
        return std::nullopt;
    }
    return QFile::decodeName(path) + QLatin1Char('/');
}

std::optional<QString> MakeTempFileWithExt(const QString& prefix, const QString& extension)
{
    const QByteArray suffix = QFile::encodeName(extension);
    // left(3) counts characters before encoding, so a prefix outside ASCII may take more than
    // three bytes. mkstemps needs exactly six X before the suffix and overwrites them in this
    // buffer, so the name must be read back after the call.
    QByteArray name = QFile::encodeName(GetTempDirectory() + prefix.left(3)) + "XXXXXX" + suffix;
    const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
        return std::nullopt;
    }
    ::close(fd);
    return QFile::decodeName(name);
}

} // namespace praxel
