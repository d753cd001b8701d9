#pragma once
// The office's side of the bridge, over LibreOffice's C++ UNO API: connecting to a running
// office, and the jobs it does on one document each. Only the bridge includes this header;
// callers never see UNO types.

#include "office/ContentsMatching.h"

#include <QString>

#include <com/sun/star/frame/XDesktop2.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace praxel::office::uno {

using Desktop = css::uno::Reference<css::frame::XDesktop2>;

// Where the office's progress in reading and writing documents (0 to 100) goes, for the
// jobs this thread runs while it lives. The office reports from threads of its own.
class ProgressReport {
public:
    explicit ProgressReport(std::function<void(int percent)> report);
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;
    ~ProgressReport();
};

// The desktop of the office listening on pipeName, with the program's Basic functions put
// into the office (UnoScripts.h). Raises css::uno::Exception (a NoConnectException while
// nothing listens there yet).
Desktop Connect(const QString& pipeName);

// A document loaded into the office, closed when the last holder lets it go. Only this
// module knows what it holds.
class LoadedDocument;
using LaidOutDocument = std::shared_ptr<LoadedDocument>;

struct PageNumbers {
    std::vector<QString> numbers;
    // The numbers come from a layout with the contents as they will be: setting them
    // moves no page.
    bool settled = false;
    // The document as laid out for the numbers, without anything put in to read them (its
    // page marks emptied): an export can follow without loading the file again.
    LaidOutDocument document;
    // document shows the file as it was read, less its page marks, but for contents
    // showing these numbers when settled; false when the office's own update of the
    // contents changed more, or a mark could not be emptied.
    bool asRead = false;
};
// The page numbers the office's own update of the contents of the .docx at docx shows, one
// for each heading of entries (the texts the contents list, in their order); nothing when
// the document has other than one contents or the update lists other entries.
std::optional<PageNumbers> PageNumbersByContents(const Desktop& desktop, const QString& docx,
                                                 const ContentsMatching& entries);
// For each mark of the .docx at docx (a bookmark holding only a page-number field), the
// page number printed on its page, as the page's footer shows it (with the document's
// restarts and number formats); empty for a mark the document lacks. entries: the headings
// the document's contents show for the marks, in their order.
PageNumbers PageNumbersAtMarks(const Desktop& desktop, const QString& docx, const std::vector<QString>& marks,
                               const ContentsMatching& entries);
// The .docx at docx loaded for a layout (heading styles with their outline levels).
LaidOutDocument LoadForLayout(const Desktop& desktop, const QString& docx);
// The document as a PDF with its fonts embedded; pages first..last alone when given (1 for
// the first page).
void StorePdf(const Desktop& desktop, const QString& docx, const QString& pdf);
void StorePdf(const LoadedDocument& document, const QString& pdf, int first = 0, int last = 0);
// The pages of the laid-out document, and the page the start of the bookmark named mark
// stands on (1 for the first; 0 for an empty name or a bookmark the document lacks).
struct PageCount {
    int pages = 0;
    int markPage = 0;
};
PageCount CountPages(const LoadedDocument& document, const QString& mark);
// A document of another format (.doc) as .docx.
void StoreDocx(const Desktop& desktop, const QString& source, const QString& docx);
// Prints the document on the default printer and returns once it is handed over; false,
// with nothing printed, when the office knows no default printer.
bool Print(const Desktop& desktop, const QString& docx);

// The text of a UNO exception, for messages.
QString MessageOf(const css::uno::Exception& error);

}  // namespace praxel::office::uno
