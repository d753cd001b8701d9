#include "wordproc/view/PageView.h"

#include "office/LayoutBridge.h"
#include "wordproc/layout/PageLayout.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QSpinBox>
#include <QStackedWidget>
#include <QThread>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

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

}  // namespace

PdfMaker OfficePdfMaker()
{
    return [](const QString& docx, const QString& pdf) { office::LayoutBridge::Instance().SavePdf(docx, pdf); };
}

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
    page_->setRange(1, std::max(1, pdf_->pageCount()));
    page_->setValue(std::max(1, CurrentPage()));
    count_->setText(QStringLiteral("/ %1 页").arg(pdf_->pageCount()));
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
    return pdf_->pageCount();
}

int PageView::CurrentPage() const
{
    return pdf_->pageCount() == 0 ? 0 : pages_->pageNavigator()->currentPage() + 1;
}

void PageView::ShowPage(int page)
{
    if (pdf_->pageCount() == 0)
        return;
    pages_->pageNavigator()->jump(std::clamp(page, 1, pdf_->pageCount()) - 1, {});
}

void PageView::Refresh(model::Document& document, int page)
{
    if (!maker_) {
        ShowMessage(QStringLiteral("页面视图需要 LibreOffice 排版，当前没有可用的排版程序。"));
        return;
    }
    if (running_) {
        pending_ = [this, &document, page]() { Refresh(document, page); };
        return;
    }
    if (!folder_.isValid()) {
        ShowMessage(QStringLiteral("页面视图无法建立临时文件夹。"));
        return;
    }
    const int generation = ++generation_;
    const QString docx = folder_.filePath(QStringLiteral("page-%1.docx").arg(generation));
    const QString pdf = folder_.filePath(QStringLiteral("page-%1.pdf").arg(generation));
    try {
        // The document's state now; the layout of this copy runs beside the typing.
        layout::SaveCopyForLayout(document, docx);
    } catch (const std::exception& error) {
        ShowMessage(QStringLiteral("页面视图无法保存临时文档：") + QString::fromUtf8(error.what()));
        return;
    }
    running_ = true;
    QPointer<PageView> self(this);
    PdfMaker maker = maker_;
    QMetaObject::invokeMethod(
        LayoutThread(),
        [self, maker, docx, pdf, generation, page]() {
            QString error;
            try {
                maker(docx, pdf);
            } catch (const std::exception& failure) {
                error = QString::fromUtf8(failure.what());
            }
            QFile::remove(docx);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, pdf, error, generation, page]() {
                    if (!self || self->generation_ != generation) {
                        QFile::remove(pdf);
                        return;
                    }
                    self->Finished(pdf, error, page);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void PageView::Finished(const QString& pdf, const QString& error, int page)
{
    running_ = false;
    if (!error.isEmpty()) {
        ShowMessage(QStringLiteral("页面视图排版失败：") + error);
    } else if (pdf_->load(pdf) != QPdfDocument::Error::None) {
        ShowMessage(QStringLiteral("页面视图无法读取排版结果。"));
    } else {
        stack_->setCurrentWidget(pages_);
        ShowPage(page);
    }
    // The loaded PDF stays readable after its name goes (the document holds it open).
    QFile::remove(pdf);
    emit Refreshed();
    if (pending_) {
        auto next = std::move(pending_);
        pending_ = nullptr;
        next();
    }
}

}  // namespace praxel::wordproc::view
