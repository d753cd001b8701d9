#pragma once
// The layout bridge: what the word processor engine asks of a real page layout. The engine
// writes its document to a temporary .docx and hands that over; the bridge gives back
// page numbers or a converted file and never writes over the engine's document.
//
// One headless office serves the whole program. A thread of the bridge's own owns it and
// does the calls one after the other: the office is started on the first call that needs
// it, reused, started again after it died, and ended with the program; it outlives the
// threads that call (a thread pool's included). A call that takes longer than the time
// limit, or is stopped, ends that office and fails; the next call starts a new one. A call
// during which the office ended is made once more in a new office (printing excepted);
// ending twice fails with a sentence saying the document is the cause.
//
// Each call returns at once with an OfficeCall to wait on (with a window's event loop
// running or blocking); Get() and Wait() are the blocking forms. Every failure raises
// OfficeError with a sentence for the user.

#include "office/ContentsMatching.h"
#include "office/OfficeCall.h"
#include "office/OfficeError.h"
#include "office/OfficeSettings.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace praxel::office {

// The page numbers of a document's headings.
struct HeadingPages {
    std::vector<QString> numbers;
    // They come from a layout with the contents already showing them: putting them into
    // the contents moves no page.
    bool settled = false;
    // The office laid out the document as handed over, less its page marks, but for
    // contents showing these numbers when settled (an empty number leaving its entry as it
    // was); false when its own update of the contents changed more.
    bool asHandedOver = false;
};

// The first step of a PDF written in steps: pages first..last (1 for the first page) of a
// layout of count pages (both 0 when the document has too few pages for a first step), in
// which the mark stands on markPage (0 when not found).
struct PdfFirstPages {
    int first = 0;
    int last = 0;
    int count = 0;
    int markPage = 0;
};

class LayoutBridge {
public:
    static LayoutBridge& Instance();

    // The page numbers the office's own update of the document's contents shows, one for
    // each heading of entries (the texts the contents list, in their order); nothing when
    // the document has other than one contents or its entries are not these.
    OfficeResult<std::optional<HeadingPages>> PageNumbersByContents(const QString& docx,
                                                                    std::shared_ptr<const ContentsMatching> entries);
    // For each mark (a bookmark holding only a page-number field), the page number its
    // page shows (with the document's restarts and number formats); empty for an empty
    // name or a mark the document lacks. entries are the headings the document's contents
    // show for the marks, in their order: the numbers are put into the office's copy of the
    // contents when they list exactly these, and the marks read again.
    OfficeResult<HeadingPages> PageNumbersAtMarks(const QString& docx, const std::vector<QString>& marks,
                                                  std::shared_ptr<const ContentsMatching> entries);
    // Writes the document as a PDF (Chinese text searchable, fonts embedded) to pdf.
    OfficeCall SavePdf(const QString& docx, const QString& pdf);
    // Writes the document as a PDF to pdf as SavePdf does, for a reader who wants to see
    // pages before the whole is written: once the document is laid out, firstPages pages
    // from the one mark (a bookmark) stands on go to firstPdf, and firstWritten is told (on
    // the office's thread) which they are and how many pages there are.
    OfficeCall SavePdfInSteps(const QString& docx, const QString& mark, int firstPages, const QString& firstPdf,
                              const QString& pdf, std::function<void(const PdfFirstPages&)> firstWritten);

    // The office keeps the document the last PageNumbers laid out, until the next one. The
    // caller tells when that document shows exactly what its own document holds, under a
    // key naming that content: an export of the same content then needs no new load.
    void KeepLaidOut(const QByteArray& key);
    // Writes the kept document as a PDF when it was kept under key; false, with nothing
    // written, when it was not (the caller then hands the document over).
    OfficeResult<bool> SaveLaidOutPdf(const QByteArray& key, const QString& pdf);
    // Prints the document on the default printer, without a dialog.
    OfficeCall Print(const QString& docx);
    // Writes a document of an older format (.doc) as .docx to docx.
    OfficeCall ConvertToDocx(const QString& source, const QString& docx);

    // Starts the office without waiting for it, so that the first page view or contents
    // update finds it running; nothing when it runs already.
    OfficeCall StartInBackground();

    // Stops the call the office works on and every call waiting (OfficeCall::Stop of each),
    // from any thread: for a caller that waits on engine work doing several calls.
    void Stop();
    // Stops every call and ends the office; the next call starts a new one.
    void Shutdown();
    // Replaces the settings read from Praxelini.ini (they are read on the first call).
    void SetSettings(const OfficeSettings& settings);
    // The running office's process id; -1 when none runs.
    pid_t OfficeProcessId();

private:
    struct State;
    struct Connection;  // the office's desktop, reached over UNO
    // What the office does for a call: output is where it writes the call's file (empty
    // when it writes none).
    using Job = std::function<void(const Connection&, const QString& output)>;
    struct Request {
        std::shared_ptr<CallState> call;
        Job job;
        // The file the call writes, through a file beside it renamed over it once complete,
        // so that a failure leaves an existing file as it was; empty when it writes none.
        QString target;
        // Asked on the office's thread before anything is done: false leaves the call
        // done with nothing done.
        std::function<bool()> wanted;
        // Made once more, in a new office, when the office ends while it works on it.
        bool repeatable = true;
    };

    LayoutBridge();
    ~LayoutBridge();
    OfficeCall Submit(const QString& task, Job job, const QString& target = {}, std::function<bool()> wanted = {},
                      bool repeatable = true);
    // The office's thread: takes the calls one after the other, for ever.
    void Serve();
    Request NextRequest();
    void Execute(const Request& request);
    void ExecuteInto(const Request& request);
    // Does the request's work, once more when the office ended while it worked on it.
    void Run(const Request& request, const QString& output);
    void Attempt(const std::shared_ptr<CallState>& call, const Job& job, const QString& output,
                 std::chrono::steady_clock::time_point deadline);
    // Lets the document kept for an export go.
    void ForgetLaidOut();
    void StartOffice(const QString& task);
    void EndOffice();
    void EndOfficeAtExit();

    // Held by the office's thread through each call, and by whoever reads or changes the
    // state between calls.
    std::mutex mutex_;
    std::unique_ptr<State> state_;

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<Request> queue_;
    std::shared_ptr<CallState> current_;
};

}  // namespace praxel::office
