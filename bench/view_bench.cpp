// view_bench [--keep FILE.docx] [--document FILE.docx | --paragraphs N | --runs N] [--no-edits] [--no-pages]:
// the editing view on a generated document of about 300 pages (300 headings, 3,000 Chinese
// paragraphs, 100 tables, 50 pictures, a header with a page number), on one of about N
// paragraphs made of the same chapters (--paragraphs), on one paragraph of N runs, bold and
// plain by turns (--runs), or on the document given, offscreen.
// Prints the time to the first paint, keystroke-to-repaint times at the start, middle and
// end and in the header band, a paste of 100 paragraphs (unless --no-edits), the page view's
// first pages and all pages with the office already started (unless --no-pages), and the
// peak memory.

#include "foundation/Commandline.h"
#include "wordproc/model/Document.h"
#include "wordproc/package/Package.h"
#include "office/LayoutBridge.h"
#include "wordproc/view/DocumentView.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Packs the entries, in their order, into a zip archive held in memory and returns its bytes. The
// archive is written into a growing libzip buffer source, which is then read back like a file.
std::string Zip(const Entries& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_open_from_source takes over one reference to the buffer and zip_close drops it. This
    // extra reference keeps the buffer alive to be read afterwards, until zip_source_free below.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes] : entries)
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), ZIP_FL_ENC_UTF_8);
    // The entries' bytes are only borrowed (the last 0 given to zip_source_buffer) and are read
    // here, when the archive is written. The entries must therefore stay unchanged until this call
    // is done.
    zip_close(archive);
    zip_stat_t stat;
    zip_source_stat(target, &stat);
    // The size is known only now: it is that of the finished archive, not the sum of the entries.
    std::string bytes(stat.size, '\0');
    zip_source_open(target);
    zip_source_read(target, bytes.data(), stat.size);
    zip_source_close(target);
    zip_source_free(target);
    return bytes;
}

// Draws the one picture that all 50 image parts share, as PNG bytes. Its 480 x 320 pixels have the
// same 3:2 shape as the 3048000 x 2032000 extent Body gives it, so it is shown undistorted.
std::string Picture()
{
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor(0xDD, 0xEE, 0xFF));
    QPainter painter(&image);
    painter.setPen(Qt::darkBlue);
    painter.drawEllipse(40, 40, 400, 240);
    // The painter lets go of the image before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// One run of text as WordprocessingML. The text goes in as it stands, so it must hold no XML
// markup characters; properties is ready-made XML for w:rPr, which is left out when empty. The
// preserve attribute keeps spaces at the ends of a run, as in " 页" of the header.
std::string Run(const std::string& text, const std::string& properties = {})
{
    return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>") +
           "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// The body of the generated document, chapter by chapter. With 300 chapters it comes to 300
// headings, 3,000 paragraphs, 100 tables and 50 pictures; with more, the text goes on growing but
// tables and pictures stop at those numbers. It refers to style "1" and to the rIdImage
// relationships, both of which GeneratedDocument supplies.
std::string Body(int chapters)
{
    const std::string sentence =
        "投标人应按招标文件的要求提供完整的技术方案，包括系统架构、实施计划、质量保证措施和售后服务承诺，"
        "并对 Performance、Security 与 Availability 指标作出明确响应。";
    std::string body;
    int tables = 0;
    int pictures = 0;
    for (int chapter = 0; chapter < chapters; ++chapter) {
        body += "<w:p><w:pPr><w:pStyle w:val=\"1\"/></w:pPr>" + Run("第" + std::to_string(chapter + 1) + "部分 技术响应") + "</w:p>";
        for (int paragraph = 0; paragraph < 10; ++paragraph) {
            // Three runs, with the bold one in the middle, so that a paragraph has changes of
            // format within it. The indent is in hundredths of a character: 200 is two characters.
            body += "<w:p><w:pPr><w:ind w:firstLineChars=\"200\"/></w:pPr>" + Run(sentence) +
                    Run("重点内容", "<w:b/>") + Run(sentence) + "</w:p>";
            // After the fifth paragraph of chapters 0, 3, 6 and so on. Of 300 chapters, 0 to 297
            // in steps of three give exactly 100 tables.
            if (paragraph == 4 && chapter % 3 == 0 && tables < 100) {
                ++tables;
                body += "<w:tbl><w:tblPr><w:tblBorders><w:top w:val=\"single\"/><w:left w:val=\"single\"/>"
                        "<w:bottom w:val=\"single\"/><w:right w:val=\"single\"/><w:insideH w:val=\"single\"/>"
                        "<w:insideV w:val=\"single\"/></w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/>"
                        "<w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
                for (int row = 0; row < 5; ++row) {
                    body += "<w:tr>";
                    for (int cell = 0; cell < 3; ++cell)
                        body += "<w:tc><w:p>" + Run("单元格 " + std::to_string(row) + "-" + std::to_string(cell)) + "</w:p></w:tc>";
                    body += "</w:tr>";
                }
                body += "</w:tbl>";
            }
            // After the eighth paragraph of every sixth chapter from 0: 300 chapters give 50
            // pictures. The limit must not exceed the number of image relationships
            // GeneratedDocument writes, or a picture would refer to an id that does not exist.
            if (paragraph == 7 && chapter % 6 == 0 && pictures < 50) {
                // Counted before use, so the ids run from rIdImage1 to rIdImage50, as the
                // relationships do.
                ++pictures;
                body += "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"3048000\" cy=\"2032000\"/>"
                        "<wp:docPr id=\"" + std::to_string(pictures) + "\" name=\"图片\"/><a:graphic><a:graphicData>"
                        "<pic:pic><pic:blipFill><a:blip r:embed=\"rIdImage" + std::to_string(pictures) +
                        "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
            }
        }
        // The break stands in a paragraph of its own, so each chapter starts on a new page however
        // long the one before it was.
        body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    }
    return body;
}

// One paragraph of runs, bold and plain by turns: no two neighbours share a format.
std::string RunsBody(int runs)
{
    std::string body = "<w:p>";
    for (int i = 0; i < runs; ++i)
        body += i % 2 == 0 ? Run("字", "<w:b/>") : Run("a");
    return body + "</w:p>";
}

// Wraps a body in the parts of a .docx package and returns the zipped bytes. The parts are tied
// together by name and id: the content types name the document, styles and header parts, the
// package relationships lead to the document, and the document's own relationships resolve the ids
// used in the body and in the section properties. A change to a part's name or id has to be made
// in each of these places.
std::string GeneratedDocument(const std::string& body)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    std::string relationships = head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                       "<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                                       "<Relationship Id=\"rIdHeader\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>";
    // All 50 are written whatever the body holds: a short body, or one made by RunsBody, just
    // leaves some or all of them unreferenced.
    for (int i = 1; i <= 50; ++i)
        relationships += "<Relationship Id=\"rIdImage" + std::to_string(i) +
                         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/image" +
                         std::to_string(i) + ".png\"/>";
    relationships += "</Relationships>";
    Entries entries;
    entries.emplace_back("[Content_Types].xml",
                         head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
                                "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                                "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
                                "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/></Types>");
    // The page number is a PAGE field; the "1" within it is only the stored result, which a layout
    // replaces with the real number.
    entries.emplace_back("word/header1.xml",
                         head + "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>" + Run("某某项目投标文件 第 ") +
                                "<w:fldSimple w:instr=\" PAGE \">" + Run("1") + "</w:fldSimple>" + Run(" 页") + "</w:p></w:hdr>");
    entries.emplace_back("_rels/.rels", head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    entries.emplace_back("word/_rels/document.xml.rels", relationships);
    // Sizes are in half points, so the text is 12 pt and the headings 16 pt; a line value of 360
    // with the auto rule is one and a half lines. The heading style is based on the default one
    // and takes over its line spacing.
    entries.emplace_back("word/styles.xml",
                         head + "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:eastAsia=\"宋体\"/>"
                                "<w:sz w:val=\"24\"/></w:rPr></w:rPrDefault></w:docDefaults>"
                                "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/>"
                                "<w:pPr><w:spacing w:line=\"360\" w:lineRule=\"auto\"/><w:jc w:val=\"both\"/></w:pPr></w:style>"
                                "<w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"a\"/>"
                                "<w:next w:val=\"a\"/><w:pPr><w:spacing w:before=\"340\" w:after=\"330\"/><w:outlineLvl w:val=\"0\"/></w:pPr>"
                                "<w:rPr><w:rFonts w:eastAsia=\"黑体\"/><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style></w:styles>");
    // The page is A4 in twentieths of a point. With 1800 at each side, 11906 - 3600 = 8306 are
    // left for the text, so the tables of 2000 + 3000 + 3000 = 8000 fit in.
    entries.emplace_back("word/document.xml",
                         head + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                                "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                                "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>" +
                                body + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:left=\"1800\" w:right=\"1800\"/>"
                                         "</w:sectPr></w:body></w:document>");
    // Encoded once and stored 50 times under different names, so that the package has 50 separate
    // image parts.
    const std::string picture = Picture();
    for (int i = 1; i <= 50; ++i)
        entries.emplace_back("word/media/image" + std::to_string(i) + ".png", picture);
    return Zip(entries);
}

// The most resident memory this process has had so far, from the VmHWM line of Linux's /proc; 0
// where there is no such line. The line gives kB, and stod skips the blanks before the number and
// stops at the unit: 524288 kB comes out as 512. Being a peak, it does not fall again, so a later
// figure includes all that went before.
double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Times in milliseconds.
struct Figures {
    double median = 0;
    double worst = 0;
};

// Sorts its own copy of the times, which must not be empty. The 41 keystrokes of each series make
// the median a true middle value, index 20 with 20 on either side; an even number would give the
// upper of the two middle ones.
Figures Summarise(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// Types keystrokes where the caret stands and times each until the view has repainted.
Figures TimedKeystrokes(praxel::wordproc::view::DocumentEditor& editor, int count)
{
    // Scrolling to the caret and painting what is still outstanding come before the clock starts,
    // or the first keystroke would be charged for them.
    editor.ensureCursorVisible();
    editor.viewport()->repaint();
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The key code is 0 and only the text is set, as the character typed is what matters here.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("字"));
        // sendEvent returns when the editor has handled the key, and repaint paints at once
        // instead of queueing an update. The time thus covers both, without any wait in the event
        // loop between them.
        QApplication::sendEvent(&editor, &press);
        editor.viewport()->repaint();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Summarise(times);
}

// Places the caret with an empty selection, so that the first keystroke replaces nothing, and
// brings the place into view before any timing.
Figures Keystrokes(praxel::wordproc::view::DocumentEditor& editor, int position, int count)
{
    editor.Select(position, position);
    editor.ScrollToPosition(position);
    return TimedKeystrokes(editor, count);
}

// Shows the page view and waits for its first pages and for all of them (ms each; -1 when
// they did not come within ten minutes).
std::pair<double, double> PageViewTimes(praxel::wordproc::view::DocumentView& view)
{
    praxel::wordproc::view::PageView& pages = view.Pages();
    QElapsedTimer timer;
    double first = -1;
    double all = -1;
    QEventLoop loop;
    // Both signals only end the current turn of the loop; what has been reached is worked out
    // after exec returns. They are connected before ShowPages, so that none sent later is missed.
    QObject::connect(&pages, SIGNAL(FirstPagesShown()), &loop, SLOT(quit()));
    QObject::connect(&pages, &praxel::wordproc::view::PageView::Refreshed, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    // Started just before ShowPages, so the work done within that call counts as well.
    timer.start();
    view.ShowPages(true);
    while (all < 0 && timer.elapsed() < 600000) {
        loop.exec();
        const double now = timer.nsecsElapsed() / 1e6;
        // One turn can set both figures: if the view is no longer busy when the loop first
        // returns, they are the same.
        if (first < 0)
            first = now;
        if (!pages.Busy())
            all = now;
    }
    // Printed whether or not the pages came, since the message may explain the figures.
    if (!pages.Message().isEmpty())
        std::printf("page view: %s\n", pages.Message().toStdString().c_str());
    return {first, all};
}

// Lets the event loop run until the view has built the whole document, as a window does:
// the time that took (ms) and the longest time between two turns of the loop.
std::pair<double, double> WaitForWholeView(praxel::wordproc::view::DocumentEditor& editor)
{
    QElapsedTimer timer;
    timer.start();
    double longest = 0;
    double turn = 0;
    // When the view is complete already, the loop is not entered and the longest wait is 0. The
    // limit of ten minutes keeps a view that never finishes from holding up the run.
    while (editor.Building() && timer.elapsed() < 600000) {
        QApplication::processEvents(QEventLoop::AllEvents);
        const double now = timer.nsecsElapsed() / 1e6;
        // The time since the previous turn ended, which is how long a click could have waited.
        // Turns ending at 12, 30 and 95 ms took 12, 18 and 65, so the longest is 65.
        longest = std::max(longest, now - turn);
        turn = now;
    }
    // This last paint is part of the total but not of the longest wait.
    editor.viewport()->repaint();
    return {timer.nsecsElapsed() / 1e6, longest};
}

// Keystrokes at the start, middle and end and in the header band, and a paste of 100
// paragraphs with its undo and redo.
void TimeEdits(praxel::wordproc::view::DocumentEditor& editor, int length)
{
    // The length is the one from before any edit, so the later places are reckoned in the original
    // text and not moved on by what was typed at the earlier ones.
    for (const auto& [name, position] : {std::pair{"start", 5}, std::pair{"middle", length / 2}, std::pair{"end", length - 3}}) {
        const Figures figures = Keystrokes(editor, position, 41);
        std::printf("keystroke to repaint at the %s: median %.1f ms, worst %.1f ms\n", name, figures.median, figures.worst);
    }

    // The text is put together before the clock starts. Each line ends in a line break, which
    // makes the 100 paragraphs.
    QString lines;
    for (int i = 0; i < 100; ++i)
        lines += QStringLiteral("粘贴的第 %1 段文字，内容用于测试。\n").arg(i + 1);
    QMimeData pasted;
    pasted.setText(lines);
    // An empty selection a third of the way in: the paste replaces nothing and falls between the
    // places typed at above.
    editor.Select(length / 3, length / 3);
    QElapsedTimer timer;
    timer.start();
    editor.PasteMimeData(pasted);
    editor.viewport()->repaint();
    std::printf("paste of 100 paragraphs: %.0f ms\n", timer.nsecsElapsed() / 1e6);
    // Restarted after the printing, which is thus not counted. The undo takes back the latest edit
    // and the redo brings it again, so no other edit may come between these three steps.
    timer.restart();
    editor.UndoStep();
    editor.viewport()->repaint();
    std::printf("undo of that paste: %.0f ms\n", timer.nsecsElapsed() / 1e6);
    timer.restart();
    editor.RedoStep();
    editor.viewport()->repaint();
    std::printf("redo of it: %.0f ms\n", timer.nsecsElapsed() / 1e6);

    // The first band (the first section's header) takes the keystrokes, as a user typing there.
    editor.SetBandCaret(0, 0);
    // A document given by the user may have no header to type in; the figure is then left out.
    if (editor.CaretInBand()) {
        const Figures band = TimedKeystrokes(editor, 41);
        std::printf("keystroke to repaint in the header band: median %.1f ms, worst %.1f ms\n", band.median, band.worst);
    }
}

// The number after option in the arguments; 0 when it is not given.
int NumberAfter(const QStringList& arguments, const QString& option)
{
    // Index 0 is the program's name, hence the test for more than 0. An option at the very end, or
    // one followed by something that is not a number, also gives 0, so callers treat 0 as not
    // given.
    const int at = arguments.indexOf(option);
    return at > 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (praxel::AnswerHelp(argc, argv, "view_bench [--keep FILE.docx] [--document FILE.docx | --paragraphs N | --runs N] [--no-edits] "
                                       "[--no-pages]\nTimes the editing view and the page view on a generated 300-page document, one "
                                       "of about N paragraphs, one paragraph of N runs (or the document given), offscreen."))
        return 0;
    // Line by line even into a pipe or a file, so each figure is there as soon as it is measured,
    // and the earlier ones remain if a later step fails.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Has to be set before the QApplication is made, which chooses its platform while being
    // constructed. It also replaces a value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    // Removed with the temporary folder at the end of main; --keep writes the generated document
    // to a lasting place instead.
    QString path = folder.filePath(QStringLiteral("bench.docx"));
    const QStringList arguments = application.arguments();
    const int keep = arguments.indexOf(QStringLiteral("--keep"));
    if (keep > 0 && keep + 1 < arguments.size())
        path = arguments[keep + 1];
    // A document given is only opened: nothing is generated, and --keep then has no effect.
    const int given = arguments.indexOf(QStringLiteral("--document"));
    if (given > 0 && given + 1 < arguments.size())
        path = arguments[given + 1];
    else {
        // A chapter is a heading, ten paragraphs and a page break: twelve paragraphs.
        const int paragraphs = NumberAfter(arguments, QStringLiteral("--paragraphs"));
        const int runs = NumberAfter(arguments, QStringLiteral("--runs"));
        // --runs goes before --paragraphs. The chapters are rounded up: 100 paragraphs give 111 /
        // 12 = 9 chapters, that is 108 paragraphs, and even 1 gives a whole chapter. Paragraphs in
        // tables and those holding pictures come on top.
        const std::string body = runs > 0 ? RunsBody(runs) : Body(paragraphs > 0 ? (paragraphs + 11) / 12 : 300);
        // Closed at the end of this block, which writes out what is still buffered before
        // Document::Open reads the same path.
        QFile file(path);
        const std::string bytes = GeneratedDocument(body);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) {
            std::cerr << "cannot write " << path.toStdString() << '\n';
            return 1;
        }
    }

    QElapsedTimer timer;
    timer.start();
    auto document = praxel::wordproc::model::Document::Open(path);
    const double opened = timer.nsecsElapsed() / 1e6;
    praxel::wordproc::view::DocumentView view(document);
    view.resize(1200, 900);
    view.show();
    // Paints now, without waiting for the event loop, so that the next reading of the clock is the
    // first screen.
    view.Editor().viewport()->repaint();
    const double firstPaint = timer.nsecsElapsed() / 1e6;
    praxel::wordproc::view::DocumentEditor& editor = view.Editor();
    std::printf("document: %d characters, %zu paragraphs and row ends, about %d pages\n", document->Main().Length(),
                document->Main().UnitCount(), editor.PageCount());
    std::printf("open: %.0f ms; first screen (open included): %.0f ms\n", opened, firstPaint);
    // Timed by a clock of its own, started after the lines above were printed; adding it to
    // firstPaint leaves the printing and the PageCount call out of the total.
    const auto [built, longestWait] = WaitForWholeView(editor);
    std::printf("whole document shown (open included): %.0f ms; the longest the window waited meanwhile: %.0f ms\n",
                firstPaint + built, longestWait);

    // Only after the wait for the whole view, so that the building still going on does not mix
    // into the keystroke times.
    if (!arguments.contains(QStringLiteral("--no-edits")))
        TimeEdits(editor, document->Main().Length());

    // Taken before the page view is shown, because a peak read later could not be told apart from
    // the page view's.
    std::printf("peak memory of the editing view: %.0f MB\n", PeakMegabytes());
    if (!arguments.contains(QStringLiteral("--no-pages"))) {
        // The program starts the office in the background when it starts.
        try {
            // Waiting here keeps the start of the office out of the page times. If it cannot be
            // started, the exception is reported below and the program still ends normally with
            // the figures it has.
            praxel::office::LayoutBridge::Instance().StartInBackground().Wait();
            const auto [first, all] = PageViewTimes(view);
            std::printf("page view (office already started): first pages %.0f ms, all %d pages %.0f ms\n", first,
                        view.Pages().PageCount(), all);
        } catch (const std::exception& error) {
            std::printf("page view: no office (%s)\n", error.what());
        }
    }
    // Printed with --no-pages too; it is then simply the peak so far, with no page view in it.
    std::printf("peak memory with the page view: %.0f MB\n", PeakMegabytes());
    return 0;
}
