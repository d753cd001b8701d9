#include "wordproc/view/PageView.h"

#include "wordproc/layout/PageLayout.h"
#include "wordproc/model/Inline.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSelection>
#include <QPdfView>
#include <QSpinBox>
#include <QStackedWidget>
#include <QThread>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace praxel::wordproc::view {

namespace {

QThread* layoutThread = nullptr;

// A layout still running when the program ends must finish before the objects it uses
// (the bridge, the application) are torn down around it.
void StopLayoutThread()
{
    layoutThread->quit();
    layoutThread->wait();
}

// Where layouts run: one thread for the program's whole life. The office the bridge starts
// is bound to the thread that started it and would end with a thread that ends.
QObject* LayoutThread()
{
    static QObject* const context = [] {
        layoutThread = new QThread;
        layoutThread->setObjectName(QStringLiteral("page layout"));
        layoutThread->start(QThread::LowPriority);
        qAddPostRoutine(StopLayoutThread);
        auto* object = new QObject;
        object->moveToThread(layoutThread);
        return object;
    }();
    return context;
}

// How many pages a layout shows before the whole PDF is written.
constexpr int kFirstPages = 3;
// The bookmark that tells the layout where the caret is.
const QString kCaretMark = QStringLiteral("_PraxelCaret");

// Text as both the document and the PDF's text give it: without white space, control
// characters or marks of objects, ligatures taken apart.
QString Comparable(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control || c == QChar::ObjectReplacementCharacter ||
                                       c == QChar::SoftHyphen; });
    return text.normalized(QString::NormalizationForm_KC);
}

// The first characters of each unit of the main story (enough to tell a paragraph from its
// neighbours); empty for row ends.
std::vector<QString> Probes(model::Story& story)
{
    constexpr int kProbeLength = 16;
    std::vector<QString> probes(story.UnitCount());
    for (size_t i = 0; i < story.UnitCount(); ++i)
        if (story.Unit(i).kind == model::StoryUnit::Kind::Paragraph)
            probes[i] = Comparable(model::VisibleText(story.Names(), story.Unit(i).node)).left(kProbeLength);
    return probes;
}

// The page of each unit, found by the units' text in the pages' text in turn: a unit whose
// text is not found near where the one before it stood (a field's result, text the PDF
// holds otherwise) is put on that one's page.
std::vector<int> PagesOfUnits(const QString& pdf, const std::vector<QString>& probes)
{
    constexpr int kPagesAhead = 3;  // how far a unit's text is looked for
    QPdfDocument document;
    if (document.load(pdf) != QPdfDocument::Error::None)
        return {};
    QString text;
    std::vector<qsizetype> pageEnds;
    for (int page = 0; page < document.pageCount(); ++page) {
        text += Comparable(document.getAllText(page).text());
        pageEnds.push_back(text.size());
    }
    const auto pageAt = [&pageEnds](qsizetype at) {
        return static_cast<int>(std::upper_bound(pageEnds.begin(), pageEnds.end(), at) - pageEnds.begin());
    };
    std::vector<int> pages(probes.size(), 1);
    qsizetype from = 0;
    int page = 0;  // counted from 0 here
    for (size_t i = 0; i < probes.size(); ++i) {
        // A character or two is found anywhere: such a paragraph stays with the one before.
        if (probes[i].size() > 2) {
            const size_t limit = std::min(pageEnds.size(), static_cast<size_t>(page + kPagesAhead + 1));
            const qsizetype found = QStringView(text).left(limit > 0 ? pageEnds[limit - 1] : 0).indexOf(probes[i], from);
            if (found >= 0) {
                page = pageAt(found);
                from = found + probes[i].size();
            }
        }
        pages[i] = std::min(page, std::max(0, document.pageCount() - 1)) + 1;
    }
    return pages;
}

}  // namespace

SteppedPdfMaker OfficePdfMaker()
{
    return [](const LayoutJob& job) {
        office::LayoutBridge::Instance()
            .SavePdfInSteps(job.docx, job.mark, kFirstPages, job.firstPdf, job.pdf, job.firstWritten)
            .Wait();
    };
}

struct PageView::Outcome {
    QString pdf;
    QString error;
    int page = 1;
    int caretUnit = -1;
    std::vector<int> unitPages;
};

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    message_ = new QLabel(stack_);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    pdf_ = new QPdfDocument(this);
    pages_ = new QPdfView(stack_);
    pages_->setDocument(pdf_);
    pages_->setPageMode(QPdfView::PageMode::MultiPage);
    pages_->setZoomMode(QPdfView::ZoomMode::FitInView);
    stack_->addWidget(message_);
    stack_->addWidget(pages_);
    layout->addWidget(BuildBar());
    layout->addWidget(stack_);
    ShowMessage(QStringLiteral("页面视图需要 LibreOffice 排版，当前没有可用的排版程序。"));
}

QWidget* PageView::BuildBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    auto* previous = new QToolButton(bar);
    previous->setText(QStringLiteral("◀"));
    previous->setToolTip(QStringLiteral("上一页"));
    auto* next = new QToolButton(bar);
    next->setText(QStringLiteral("▶"));
    next->setToolTip(QStringLiteral("下一页"));
    page_ = new QSpinBox(bar);
    page_->setRange(1, 1);
    page_->setObjectName(QStringLiteral("page"));
    count_ = new QLabel(bar);
    zoom_ = new QComboBox(bar);
    zoom_->setObjectName(QStringLiteral("pageZoom"));
    zoom_->addItem(QStringLiteral("整页"), 0.0);
    zoom_->addItem(QStringLiteral("页宽"), -1.0);
    for (int percent : {50, 75, 100, 125, 150, 200})
        zoom_->addItem(QString::number(percent) + QLatin1Char('%'), percent / 100.0);
    row->addWidget(previous);
    row->addWidget(page_);
    row->addWidget(count_);
    row->addWidget(next);
    row->addStretch(1);
    row->addWidget(zoom_);
    connect(previous, &QToolButton::clicked, this, [this]() { ShowPage(CurrentPage() - 1); });
    connect(next, &QToolButton::clicked, this, [this]() { ShowPage(CurrentPage() + 1); });
    connect(page_, &QSpinBox::editingFinished, this, [this]() { ShowPage(page_->value()); });
    connect(zoom_, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { SetZoom(zoom_->itemData(index).toDouble()); });
    connect(pages_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &PageView::ShowPosition);
    connect(pdf_, &QPdfDocument::pageCountChanged, this, &PageView::ShowPosition);
    ShowPosition();
    return bar;
}

void PageView::ShowPosition()
{
    page_->setRange(1, std::max(1, PageCount()));
    page_->setValue(std::max(1, CurrentPage()));
    count_->setText(partial_ ? QStringLiteral("/ %1 页（其余正在排版）").arg(PageCount()) : QStringLiteral("/ %1 页").arg(PageCount()));
}

void PageView::SetZoom(double zoom)
{
    if (zoom == 0.0) {
        pages_->setZoomMode(QPdfView::ZoomMode::FitInView);
    } else if (zoom < 0) {
        pages_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    } else {
        pages_->setZoomMode(QPdfView::ZoomMode::Custom);
        pages_->setZoomFactor(zoom);
    }
    const int index = zoom_->findData(zoom);
    if (index >= 0)
        zoom_->setCurrentIndex(index);
}

PageView::~PageView()
{
    // A layout still running finds this view gone and drops its result.
    ++generation_;
}

void PageView::SetPdfMaker(PdfMaker maker)
{
    if (!maker) {
        SetPdfMaker(SteppedPdfMaker());
        return;
    }
    SetPdfMaker([maker = std::move(maker)](const LayoutJob& job) { maker(job.docx, job.pdf); });
}

void PageView::SetPdfMaker(SteppedPdfMaker maker)
{
    maker_ = std::move(maker);
    if (maker_ && pdf_->pageCount() == 0)
        ShowMessage(QStringLiteral("正在排版……"));
}

QString PageView::Message() const
{
    return stack_->currentWidget() == message_ ? message_->text() : QString();
}

void PageView::ShowMessage(const QString& text)
{
    message_->setText(text);
    stack_->setCurrentWidget(message_);
}

int PageView::PageCount() const
{
    return partial_ ? layoutPages_ : pdf_->pageCount();
}

int PageView::CurrentPage() const
{
    return pdf_->pageCount() == 0 ? 0 : pages_->pageNavigator()->currentPage() + 1 + offset_;
}

int PageView::LaidOutPage(size_t unit) const
{
    return unit < unitPages_.size() ? unitPages_[unit] : 0;
}

void PageView::ShowPage(int page)
{
    if (pdf_->pageCount() == 0)
        return;
    pages_->pageNavigator()->jump(std::clamp(page - offset_, 1, pdf_->pageCount()) - 1, {});
}

void PageView::Refresh(model::Document& document, int page, int caret)
{
    if (!maker_) {
        ShowMessage(QStringLiteral("页面视图需要 LibreOffice 排版，当前没有可用的排版程序。"));
        return;
    }
    if (running_) {
        pending_ = [this, &document, page, caret]() { Refresh(document, page, caret); };
        return;
    }
    if (!folder_.isValid()) {
        ShowMessage(QStringLiteral("页面视图无法建立临时文件夹。"));
        return;
    }
    const int generation = ++generation_;
    caretPage_ = 0;
    LayoutJob job;
    job.docx = folder_.filePath(QStringLiteral("page-%1.docx").arg(generation));
    job.firstPdf = folder_.filePath(QStringLiteral("page-%1-first.pdf").arg(generation));
    job.pdf = folder_.filePath(QStringLiteral("page-%1.pdf").arg(generation));
    Outcome outcome;
    outcome.pdf = job.pdf;
    outcome.page = page;
    try {
        // The document's state now; the layout of this copy runs beside the typing.
        if (caret >= 0) {
            job.mark = kCaretMark;
            layout::SaveCopyForLayout(document, job.docx, caret, job.mark);
            outcome.caretUnit = static_cast<int>(document.Main().Locate(caret).unit);
        } else {
            layout::SaveCopyForLayout(document, job.docx);
        }
    } catch (const std::exception& error) {
        ShowMessage(QStringLiteral("页面视图无法保存临时文档：") + QString::fromUtf8(error.what()));
        return;
    }
    running_ = true;
    QPointer<PageView> self(this);
    // Back on the view's thread, for the layout of this generation only.
    auto tell = [self, generation](std::function<void(PageView&)> step) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, step = std::move(step)]() {
                if (self && self->generation_ == generation)
                    step(*self);
            },
            Qt::QueuedConnection);
    };
    job.firstWritten = [tell, firstPdf = job.firstPdf, page](const FirstPages& pages) {
        tell([firstPdf, pages, page](PageView& view) { view.ShowFirstPages(firstPdf, pages, page); });
    };
    QMetaObject::invokeMethod(
        LayoutThread(),
        [maker = maker_, job = std::move(job), outcome = std::move(outcome), probes = Probes(document.Main()), tell]() mutable {
            try {
                maker(job);
                outcome.unitPages = PagesOfUnits(job.pdf, probes);
            } catch (const std::exception& failure) {
                outcome.error = QString::fromUtf8(failure.what());
            }
            QFile::remove(job.docx);
            QFile::remove(job.firstPdf);
            tell([outcome = std::move(outcome)](PageView& view) mutable { view.Finished(std::move(outcome)); });
        },
        Qt::QueuedConnection);
}

bool PageView::Load(const QString& pdf, int offset)
{
    if (pdf_->load(pdf) != QPdfDocument::Error::None)
        return false;
    // The loaded PDF stays readable after its name goes (the document holds it open).
    QFile::remove(pdf);
    offset_ = offset;
    stack_->setCurrentWidget(pages_);
    return true;
}

void PageView::ShowFirstPages(const QString& pdf, const FirstPages& pages, int page)
{
    layoutPages_ = pages.count;
    caretPage_ = pages.markPage;
    // An earlier layout shown stays until the whole of this one is there.
    if (pages.first < 1 || (pdf_->pageCount() > 0 && !partial_) || !Load(pdf, pages.first - 1))
        return;
    partial_ = true;
    ShowPage(pages.markPage > 0 ? pages.markPage : page);
    ShowPosition();
    emit FirstPagesShown();
}

void PageView::Finished(Outcome outcome)
{
    running_ = false;
    partial_ = false;
    if (!outcome.error.isEmpty()) {
        offset_ = 0;
        ShowMessage(QStringLiteral("页面视图排版失败：") + outcome.error);
    } else if (!Load(outcome.pdf, 0)) {
        ShowMessage(QStringLiteral("页面视图无法读取排版结果。"));
    } else {
        unitPages_ = std::move(outcome.unitPages);
        layoutPages_ = pdf_->pageCount();
        // The caret's mark tells its page exactly; else the page its paragraph's text is on.
        if (caretPage_ <= 0 && outcome.caretUnit >= 0)
            caretPage_ = LaidOutPage(static_cast<size_t>(outcome.caretUnit));
        ShowPage(caretPage_ > 0 ? caretPage_ : outcome.page);
    }
    QFile::remove(outcome.pdf);
    ShowPosition();
    emit Refreshed();
    if (pending_) {
        auto next = std::move(pending_);
        pending_ = nullptr;
        next();
    }
}

}  // namespace praxel::wordproc::view
