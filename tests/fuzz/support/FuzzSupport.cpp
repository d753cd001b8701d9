#include "support/FuzzSupport.h"

#include "foundation/Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace praxel::fuzz {

namespace {

// In memory where the machine offers it: the readers save safely, and a
// flush to disk for every input would slow a campaign down many times over.
QString ScratchTemplate()
{
    const QString memory = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
    return base + QStringLiteral("/praxel-fuzz-XXXXXX");
}

QTemporaryDir& Scratch()
{
    static QTemporaryDir folder(ScratchTemplate());
    Require(folder.isValid(), "scratch folder");
    return folder;
}

// The defaults, without the messages: questions still answer No.
class DroppedMessages : public TDefaultServices {
public:
    void ShowMessage(const TMessage&) override {}
};

}  // namespace

void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

QString ScratchFolder()
{
    return Scratch().path() + "/";
}

QString ScratchPath(const QString& name)
{
    return Scratch().filePath(name);
}

void ClearScratch()
{
    QDir folder(Scratch().path());
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

void WriteFile(const QString& path, std::string_view bytes)
{
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    Require(written, "writing the input to a scratch file");
}

void SilenceStoreMessages()
{
    static DroppedMessages dropped;
    InstallServices(&dropped);
}

}  // namespace praxel::fuzz
