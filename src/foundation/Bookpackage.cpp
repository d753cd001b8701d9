/*
 * Walks a package with one forward-moving file position: a reader object opens it, measures it,
 * and then either skips or extracts the record at the current position. The three public functions
 * differ in how they drive that walk: two fixed records, a run of records, or a listing that
 * writes nothing. A failed step leaves the position inside a record, so each of them gives up at
 * the first failure.
 */
#include "foundation/Bookpackage.h"

#include "foundation/Kxfilecb.h"
#include "foundation/Kxstring.h"
#include "foundation/Kxstringrec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace praxel {

namespace {

// Names come from the old systems: a drive, '\' or '/' may precede the name.
QString BareFileName(const QString& storedName)
{
    static const QRegularExpression kSeparators(QStringLiteral("[\\\\/:]"));
    const QString bare = storedName.split(kSeparators).constLast();
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String("..")) {
        return {};
    }
    return bare;
}

// One package opened for reading, walked record by record.
class RecordPackageReader {
public:
    // The size is measured by seeking to the end and back. If the rewind fails, the size returns
    // to -1 and IsOpen reports false, so no record is read from a wrong position.
    explicit RecordPackageReader(const QString& package)
        : handle_(FileCallbackTable.open(WStringToString(package), kOpenReadDenyWrite))
    {
        if (handle_ != nullptr) {
            size_ = FileCallbackTable.seek(handle_, 0, 2);
            if (FileCallbackTable.seek(handle_, 0, 0) != 0) {
                size_ = -1;
            }
        }
    }
    ~RecordPackageReader()
    {
        if (handle_ != nullptr) {
            FileCallbackTable.close(handle_);
        }
    }
    RecordPackageReader(const RecordPackageReader&) = delete;
    RecordPackageReader& operator=(const RecordPackageReader&) = delete;

    bool IsOpen() const { return handle_ != nullptr && size_ >= 0; }

    // A package of zero bytes is at its end at once: UnpackFiles then succeeds without writing,
    // and ListRecords gives an empty list.
    bool AtEnd() const { return Position() >= size_; }

    // Reads the next record's name and length and steps over its data.
    bool SkipNextRecord(TPackageRecord& record)
    {
        bool ok = false;
        const std::string name = ReadStdString(handle_, &ok);
        std::int32_t length = -1;
        // Position is taken after both lengths and the name are read, so the difference is what
        // remains for data: at 40 of 100 bytes, 60 passes and 61 fails. Comparing with a
        // difference also avoids overflow from adding a huge length to the position.
        if (!ok || !ReadInt32Rec(handle_, length) || length < 0 || length > size_ - Position()) {
            return false;
        }
        record.name = StringToWString(name);
        record.size = length;
        return FileCallbackTable.seek(handle_, length, 1) >= 0;
    }

    // Reads the next record and writes it into folder; path gets its file.
    bool WriteNextRecord(const QString& folder, QString& path)
    {
        bool ok = false;
        // The name is reduced before a path is formed, which keeps the target directly in folder.
        // Two records with the same bare name share one target, and the later replaces the
        // earlier.
        const QString name = BareFileName(StringToWString(ReadStdString(handle_, &ok)));
        std::int32_t length = -1;
        if (!ok || name.isEmpty() || !ReadInt32Rec(handle_, length) || length < 0
            || length > size_ - Position()) {
            return false;
        }
        const QString target = QDir(folder).filePath(name);
        if (!CopyInto(target, length)) {
            QFile::remove(target);
            return false;
        }
        path = target;
        return true;
    }

private:
    std::int32_t Position() const { return FileCallbackTable.seek(handle_, 0, 1); }

    bool CopyInto(const QString& target, std::int32_t length)
    {
        QFile::remove(target); // a link of that name goes, not what it points to
        QFile out(target);
        // NewOnly makes the open fail if the name still exists, for instance because the removal
        // above did not succeed.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return false;
        }
        std::vector<char> buffer(64 * 1024);
        // 150000 bytes are copied as 65536, 65536 and 18928; a length of 0 skips the loop and
        // leaves an empty file.
        for (std::int32_t left = length; left > 0;) {
            const auto want
                = std::min<std::int32_t>(left, static_cast<std::int32_t>(buffer.size()));
            if (FileCallbackTable.read(handle_, buffer.data(), want) != want
                || out.write(buffer.data(), want) != want) {
                return false;
            }
            left -= want;
        }
        // QFile buffers its writes, so a full disk may show up no earlier than this flush.
        return out.flush();
    }

    FileHandle handle_;
    std::int32_t size_ = -1;
};

} // namespace

bool UnpackLibraryHead(
    const QString& package, const QString& folder, QString& treePath, QString& databasePath)
{
    RecordPackageReader reader(package);
    QString tree, database;
    // Both paths are held in locals until both records are written, so a failure leaves the
    // caller's strings untouched.
    if (!reader.IsOpen() || !reader.WriteNextRecord(folder, tree)
        || !reader.WriteNextRecord(folder, database)) {
        return false;
    }
    treePath = tree;
    databasePath = database;
    return true;
}

bool UnpackFiles(const QString& package, const QString& folder, int count)
{
    RecordPackageReader reader(package);
    if (!reader.IsOpen()) {
        return false;
    }
    QString written;
    // A package with fewer records than count ends the loop here and still counts as success.
    for (int i = 1; !reader.AtEnd(); ++i) {
        if (!reader.WriteNextRecord(folder, written)) {
            return false;
        }
        if (count != -1 && i >= count) {
            break;
        }
    }
    return true;
}

std::optional<std::vector<TPackageRecord>> ListRecords(const QString& package, int maxRecords)
{
    RecordPackageReader reader(package);
    if (!reader.IsOpen()) {
        return std::nullopt;
    }
    std::vector<TPackageRecord> records;
    while (!reader.AtEnd()) {
        TPackageRecord record;
        // The limit is tested while data remain, so exactly maxRecords records pass and one more
        // makes the whole listing fail.
        if (static_cast<int>(records.size()) >= maxRecords || !reader.SkipNextRecord(record)) {
            return std::nullopt;
        }
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace praxel
