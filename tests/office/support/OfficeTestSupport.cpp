#include "support/OfficeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <unistd.h>

namespace praxel::test {

office::OfficeSettings InstalledOffice()
{
    office::OfficeSettings settings = office::OfficeSettings::Load();
    settings.timeLimit = std::chrono::seconds(90);
    return settings;
}

QStringList PdfPages(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString Squeezed(const QString& text)
{
    QString squeezed = text;
    squeezed.removeIf([](QChar c) { return c.isSpace(); });
    return squeezed;
}

QList<pid_t> OfficeProcessesOf(pid_t owner)
{
    const QByteArray marker = QStringLiteral("_%1_").arg(owner ? owner : getpid()).toUtf8();
    QList<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = cmdline.readAll();
        const qsizetype pipe = text.indexOf("--accept=pipe,name=praxel_");
        if (pipe >= 0 && text.indexOf(marker, pipe) >= 0)
            found.append(pid);
    }
    return found;
}

QString ConvertWithSoffice(const QString& document, const QString& format, const QString& folder)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return {};
    QProcess process;
    process.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(folder + QStringLiteral("/profile")).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
                            QStringLiteral("--outdir"), folder, document});
    if (!process.waitForFinished(180000) || process.exitCode() != 0)
        return {};
    const QString converted = folder + QLatin1Char('/') + QFileInfo(document).completeBaseName() + QLatin1Char('.') + format;
    return QFileInfo::exists(converted) ? converted : QString();
}

}  // namespace praxel::test
