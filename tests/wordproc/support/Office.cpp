/*
 * Runs soffice and pdftotext as child processes and prepares their output for comparison in tests.
 * A document goes through ConvertWithOffice to a PDF, PdfPages splits that into page texts, and
 * Squeezed and FooterNumber reduce those to what a test compares. A failing program is recorded as
 * a test failure and gives an empty result, while the test itself runs on, so callers must cope
 * with empty values.
 */
#include "support/Office.h"

#include "office/OfficeHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

namespace praxel::test {

QString ConvertWithOffice(const QString& file, const QString& folder, const QString& format)
{
    const QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty()) {
        ADD_FAILURE() << "LibreOffice (soffice) is not installed; scripts/setup installs it";
        return {};
    }
    // A folder of its own keeps a docx-to-docx conversion from landing on a source file that lies
    // in folder.
    const QString outFolder = QDir(folder).filePath("converted");
    QDir().mkpath(outFolder);
    // The office alone, with the faces the program's font table gives the documents' fonts,
    // as a word processor with those fonts lays the file out.
    const QString fonts = QDir(folder).filePath("fonts.conf");
    // The configuration appears under its name only on commit, which must come before soffice
    // starts and reads it.
    QSaveFile config(fonts);
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(office::FontConfigText(QStringLiteral("/etc/fonts/fonts.conf")).toUtf8()) < 0 || !config.commit()) {
        ADD_FAILURE() << "the font configuration cannot be written into " << folder.toStdString();
        return {};
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), fonts);
    process.setProcessEnvironment(environment);
    process.start(office, {"-env:UserInstallation=" + QUrl::fromLocalFile(folder + "/profile").toString(),
                           "--headless", "--norestore", "--convert-to", format, "--outdir", outFolder, file});
    // waitForFinished is also false when the program could not start or runs longer than three
    // minutes.
    if (!process.waitForFinished(180000) || process.exitCode() != 0) {
        ADD_FAILURE() << "soffice failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    // The part before the first colon is the file extension: "txt:Text (encoded):UTF8" gives
    // "txt", and "pdf" stays "pdf".
    const QString extension = format.section(QChar(':'), 0, 0);
    // Only the last suffix is replaced, so "a.b.docx" is looked for as "a.b.pdf".
    const QString converted = QDir(outFolder).filePath(QFileInfo(file).completeBaseName() + "." + extension);
    if (!QFileInfo::exists(converted)) {
        ADD_FAILURE() << "soffice wrote no " << extension.toStdString() << " file";
        return {};
    }
    return converted;
}

QStringList PdfPages(const QString& pdf)
{
    QProcess process;
    process.start("pdftotext", {"-layout", pdf, "-"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed (poppler-utils): " << process.readAllStandardError().toStdString();
        return {};
    }
    // pdftotext ends each page with a form feed, so "one\ftwo\f" splits into "one", "two" and an
    // empty piece, which is removed below. Just one piece goes, so a blank last page still counts.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString Squeezed(const QString& text)
{
    QString squeezed = text;
    squeezed.removeIf([](QChar c) { return c.isSpace(); });
    return squeezed;
}

QString FooterNumber(const QString& page)
{
    const QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Lines holding only spaces survive the split, hence the trim test. The whole line is
    // returned: "Page 3" stays "Page 3", and a page without text gives an empty string.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (!line->trimmed().isEmpty())
            return line->trimmed();
    return {};
}

}  // namespace praxel::test
