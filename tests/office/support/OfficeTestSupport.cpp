/*
 * Loads the office settings with a test time limit, and finds a program's running offices from the
 * command lines under /proc.
 */
#include "support/OfficeTestSupport.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace praxel::test {

office::OfficeSettings InstalledOffice()
{
    office::OfficeSettings settings = office::OfficeSettings::Load();
    settings.timeLimit = std::chrono::seconds(90);
    return settings;
}

QList<pid_t> OfficeProcessesOf(pid_t owner)
{
    // The underscores keep one id from matching inside another: 42 gives _42_, which praxel_142_
    // does not contain.
    const QByteArray marker = QStringLiteral("_%1_").arg(owner ? owner : getpid()).toUtf8();
    QList<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // A process may end after the listing; it is then skipped.
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = cmdline.readAll();
        const qsizetype pipe = text.indexOf("--accept=pipe,name=praxel_");
        if (pipe >= 0 && text.indexOf(marker, pipe) >= 0)
            found.append(pid);
    }
    return found;
}

}  // namespace praxel::test
