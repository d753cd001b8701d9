#pragma once
// LibreOffice, headless, for tests that check what it makes of the engine's documents.

#include <QString>

namespace praxel::test {

// Converts file with LibreOffice (a profile of its own under folder, so that parallel runs
// do not meet) to format ("txt:Text (encoded):UTF8", "pdf", "docx:MS Word 2007 XML" ...)
// into folder; answers the converted file's path, or an empty string with a test failure.
QString ConvertWithOffice(const QString& file, const QString& folder, const QString& format);

// The text of each page of a PDF, by pdftotext; empty with a test failure when it fails.
QStringList PdfPages(const QString& pdf);
// text without any white space (pdftotext puts spaces between Chinese and Latin text).
QString Squeezed(const QString& text);
// The number a page's footer shows: its last line with text.
QString FooterNumber(const QString& page);

}  // namespace praxel::test
