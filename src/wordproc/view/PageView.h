#pragma once
// The printed pages of a document, read only: a PDF of the document laid out by the office
// (through a maker the program installs), shown page by page with its own zoom and page
// navigation. It is brought up to
// date in the background after edits and never blocks typing; without a maker, or when the
// layout fails, it says why it is empty.

#include "wordproc/model/Document.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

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

// The program's maker: the office's layout through the layout bridge. Without an office
// it raises, saying that LibreOffice is missing.
PdfMaker OfficePdfMaker();

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    void SetPdfMaker(PdfMaker maker);
    // Lays the document out again (its current state is copied now; the layout runs in
    // the background) and then shows page (1 for the first).
    void Refresh(model::Document& document, int page);
    void ShowPage(int page);
    int PageCount() const;
    // The page shown at the top (1 for the first); 0 when none is shown.
    int CurrentPage() const;
    bool Busy() const { return running_; }
    // The page view's own zoom: a factor (1.0 is 100 %), or 0 for the whole page and -1 for
    // the page width.
    void SetZoom(double zoom);
    QString Message() const;

signals:
    void Refreshed();

private:
    void Finished(const QString& pdf, const QString& error, int page);
    void ShowMessage(const QString& text);
    QWidget* BuildBar();
    void ShowPosition();

    PdfMaker maker_;
    QTemporaryDir folder_;
    QStackedWidget* stack_ = nullptr;
    QLabel* message_ = nullptr;
    QPdfDocument* pdf_ = nullptr;
    QPdfView* pages_ = nullptr;
    QComboBox* zoom_ = nullptr;
    QSpinBox* page_ = nullptr;
    QLabel* count_ = nullptr;
    bool running_ = false;
    int generation_ = 0;
    // A refresh asked for while one runs: the document is copied again when it ends.
    std::function<void()> pending_;
};

}  // namespace praxel::wordproc::view
