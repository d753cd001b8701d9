#pragma once
// The printed pages of a document, read only: a PDF of the document laid out by the office
// (through a maker the program installs), shown page by page with its own zoom and page
// navigation. It is brought up to
// date in the background after edits and never blocks typing; without a maker, or when the
// layout fails, it says why it is empty.

#include "office/LayoutBridge.h"
#include "wordproc/model/Document.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPdfDocument;
class QSpinBox;
class QPdfView;
class QStackedWidget;

namespace praxel::wordproc::view {

// Writes the .docx at its first path as a PDF to its second; raises with a sentence for
// the user when it cannot.
using PdfMaker = std::function<void(const QString& docx, const QString& pdf)>;

// What a layout made first, before the whole PDF (pages first..last of count, and the
// mark's page), written to the job's firstPdf.
using FirstPages = office::PdfFirstPages;

// A layout for the page view: the .docx (holding a bookmark named mark at the caret's
// paragraph, when mark is not empty) laid out as a PDF at pdf. The maker may tell
// firstWritten (from any thread) what it wrote to firstPdf before the whole is done.
struct LayoutJob {
    QString docx;
    QString mark;
    QString firstPdf;
    QString pdf;
    std::function<void(const FirstPages&)> firstWritten;
};
using SteppedPdfMaker = std::function<void(const LayoutJob& job)>;

// The program's maker: the office's layout through the layout bridge, the pages at the
// caret's first. Without an office it raises, saying that LibreOffice is missing.
SteppedPdfMaker OfficePdfMaker();

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    void SetPdfMaker(PdfMaker maker);
    void SetPdfMaker(SteppedPdfMaker maker);
    // Lays the document out again (its current state is copied now; the layout runs in
    // the background) and then shows the page of the caret (an engine position of the main
    // story) as the layout places it; page (1 for the first) when the layout does not tell.
    // The first pages are shown as soon as the layout has them.
    void Refresh(model::Document& document, int page, int caret = -1);
    void ShowPage(int page);
    // The pages of the layout (known before all of them are shown); 0 before the first.
    int PageCount() const;
    // The page shown at the top (1 for the first); 0 when none is shown.
    int CurrentPage() const;
    // The page the last whole layout put the main story's unit on (by the units as they
    // were when it was copied); 0 when no layout tells.
    int LaidOutPage(size_t unit) const;
    // Whether the pages shown are a first few of the layout, the rest still to come.
    bool ShowsFirstPagesOnly() const { return offset_ > 0 || partial_; }
    bool Busy() const { return running_; }
    // The page view's own zoom: a factor (1.0 is 100 %), or 0 for the whole page and -1 for
    // the page width.
    void SetZoom(double zoom);
    QString Message() const;

signals:
    // The first pages of a layout are shown (the rest follow with Refreshed).
    void FirstPagesShown();
    void Refreshed();

private:
    struct Outcome;
    void ShowFirstPages(const QString& pdf, const FirstPages& pages, int page);
    void Finished(Outcome outcome);
    bool Load(const QString& pdf, int offset);
    void ShowMessage(const QString& text);
    QWidget* BuildBar();
    void ShowPosition();

    SteppedPdfMaker maker_;
    QTemporaryDir folder_;
    QStackedWidget* stack_ = nullptr;
    QLabel* message_ = nullptr;
    QPdfDocument* pdf_ = nullptr;
    QPdfView* pages_ = nullptr;
    QComboBox* zoom_ = nullptr;
    QSpinBox* page_ = nullptr;
    QLabel* count_ = nullptr;
    bool running_ = false;
    // The page of the layout the loaded PDF starts with, less one; partial_ while it holds
    // only the first pages of the layout.
    int offset_ = 0;
    bool partial_ = false;
    int layoutPages_ = 0;
    int caretPage_ = 0;  // of the caret given to the layout running or last shown; 0 unknown
    std::vector<int> unitPages_;
    int generation_ = 0;
    // A refresh asked for while one runs: the document is copied again when it ends.
    std::function<void()> pending_;
};

}  // namespace praxel::wordproc::view
