#pragma once
// What the office tests share: the office under test, the pages of a PDF as text, the
// offices this program runs, and LibreOffice's own converter for making fixtures.

#include "office/LayoutBridge.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace praxel::test {

// The settings of the installed office, with a time limit fit for tests.
office::OfficeSettings InstalledOffice();
// The text of each page of a PDF (pdftotext), in order; empty when it cannot be read.
QStringList PdfPages(const QString& pdf);
// text without any white space (pdftotext puts spaces between Chinese and Latin text).
QString Squeezed(const QString& text);
// The processes whose command line names an office pipe of the program with process id
// owner (this program by default).
QList<pid_t> OfficeProcessesOf(pid_t owner = 0);
// Converts a document with LibreOffice's command line (a profile of its own in folder)
// to format (an extension such as "doc"); the converted file's path, empty on failure.
QString ConvertWithSoffice(const QString& document, const QString& format, const QString& folder);

}  // namespace praxel::test
