#include "ui/Makebookdriver.h"

#include "foundation/Services.h"
#include "office/LayoutBridge.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "ui/Backgroundstep.h"
#include "ui/Nodetreemodel.h"
#include "ui/Stylesetcommands.h"
#include "ui/dfmPraxelmain.h"
#include "ui/dfmStopMakebook.h"
#include "ui/services/Messagebox.h"
#include "word/Olecontainer.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace praxel {

namespace {

// The document's SaveAs formats.
constexpr int32_t kFormatDocx = 16;
constexpr int32_t kFormatPdf = 17;
constexpr int32_t kFormatWord2003Xml = 11;

const QString kSaveFilter = QStringLiteral("docx (*.docx);;pdf (*.pdf);;XML (*.xml *.XML)");
const QString kCloseCaption = QStringLiteral("退出");
// How often a step after a confirmed stop ends the office calls it makes.
constexpr int kOfficeStopMs = 50;

int32_t SaveAsFormat(TMadeBookFormat format)
{
    switch (format) {
    case TMadeBookFormat::Pdf: return kFormatPdf;
    case TMadeBookFormat::Xml: return kFormatWord2003Xml;
    default: return kFormatDocx;
    }
}

// The document's SaveAs with every argument, as the word processor takes it.
void SaveDocument(const AutomationValue& document, const QString& path, int32_t format)
{
    document.Call(QStringLiteral("SaveAs"), {path, format, false, "", false, "", false, false, false, false, false});
}

// Whether the save left a file at path, written since started.
bool WrittenSince(const QString& path, const QDateTime& started)
{
    const QFileInfo file(path);
    // Times of a file system may be kept to the second only.
    return file.exists() && file.size() > 0 && file.lastModified().toSecsSinceEpoch() >= started.toSecsSinceEpoch();
}

}  // namespace

TMadeBookFormat MadeBookFormatOf(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("docx"))
        return TMadeBookFormat::Docx;
    if (extension == QLatin1String("pdf"))
        return TMadeBookFormat::Pdf;
    if (extension == QLatin1String("xml"))
        return TMadeBookFormat::Xml;
    // .doc included: the engine writes no binary documents, and a .docx under that name
    // would not open as one.
    return TMadeBookFormat::Refused;
}

TMakeBookDriver::TMakeBookDriver(TPraxelmainfm& window) : QObject(&window), window_(window)
{
    window_.OnClicked(QStringLiteral("makebookbut"), [this]() {
        if (window_.blEditing)
            window_.EndEditDoc();
        MakeBook();
    });
    window_.OnTriggered(QStringLiteral("popmmakebook"), [this]() { MakeBook(); });
    window_.OnClicked(QStringLiteral("booksavebut"), [this]() { SaveMadeBookAs(); });
    window_.OnClicked(QStringLiteral("bookprintbut"), [this]() { PrintMadeBook(); });
    window_.OnClicked(QStringLiteral("bookclosebut"), [this]() { CloseMadeBook(); });
    // A run under way keeps the window, and closing it asks as the stop button
    // does; a generated document is closed first.
    window_.AddCloseQuestion([this]() {
        if (window_.BookMaker.State != 0)
            return CloseMadeBook();
        if (stopWindow_)
            stopWindow_->btnStop()->click();
        return false;
    });
}

TMakeBookDriver::~TMakeBookDriver() = default;

TTreeNode* TMakeBookDriver::OutlineBook() const
{
    TTreeNode* root = window_.EditNodes().GetFirstNode();
    return root ? root->GetFirstChild() : nullptr;
}

void TMakeBookDriver::MakeBook()
{
    if (window_.blEditing || !window_.BookMaker.IsIdle() || !window_.BookDbc)
        return;
    TTreeNode* book = OutlineBook();
    if (!book || !ShowFormatSettings(window_))
        return;
    Generate(book);
}

void TMakeBookDriver::Generate(TTreeNode* book)
{
    TOleContainer& host = window_.oleBookdoc();
    // The host's document stops being the outline node's.
    window_.CurDocContent.Clear();
    TMakeBookReport report;
    {
        TDisabledWindow disabled(window_);
        stopWindow_ = std::make_unique<TfmStopMakebook>(&window_.BookMaker.Stopped);
        walkEnded_ = false;
        officeStopped_ = false;
        // After the window's own answer to the click, which sets the run's flag.
        connect(stopWindow_->btnStop(), &QPushButton::clicked, this, [this]() {
            if (walkEnded_ && window_.BookMaker.Stopped)
                StopOfficeWork();
        });
        stopWindow_->show();
        window_.StatusPanel(1)->setText(QStringLiteral("正在生成..."));
        try {
            report = window_.BookMaker.MakeBook(*window_.BookDbc, host, book, window_.MakeStyle, *this);
        } catch (const std::exception& error) {
            report = window_.BookMaker.Report();
            report.problems << QString::fromUtf8(error.what());
            window_.BookMaker.State = report.begun ? 1 : -1;
        }
        stopWindow_.reset();
        // Shown again also when the run ended before the document was.
        host.SetVisible(true);
        EndProgress();
    }
    if (!report.begun) {
        ShowBox(TBox::Topmost(report.Text(), QStringLiteral("提示"), QMessageBox::Warning));
        return;
    }
    ShowMadeBook(report);
}

void TMakeBookDriver::ShowMadeBook(const TMakeBookReport& report)
{
    window_.panelbook()->show();
    window_.MainCtr.SetTitleVisible(window_, false);
    ShowBox(TBox::Topmost(report.Text(), QStringLiteral("提示"),
                          report.Complete() ? QMessageBox::Information : QMessageBox::Warning));
}

void TMakeBookDriver::EndProgress()
{
    // Empty, as at the start: a range of 0 to 0 would show Qt's busy bar.
    window_.pgbarjindu()->setRange(0, 100);
    window_.pgbarjindu()->setValue(0);
    window_.StatusPanel(1)->clear();
}

void TMakeBookDriver::RunStarts(int nodes)
{
    // Qt shows a busy bar for a maximum of 0; a run without nodes shows an empty one.
    window_.pgbarjindu()->setRange(0, std::max(nodes, 1));
    window_.pgbarjindu()->setValue(0);
}

void TMakeBookDriver::DocumentBegun(TOleContainer& container)
{
    // No view while the document is built: the document changes on another thread, and the
    // view would only show the style document. Finishing the run shows the document.
    container.Close();
    container.SetVisible(false);
}

bool TMakeBookDriver::NodeReached(TTreeNode* node)
{
    QProgressBar* bar = window_.pgbarjindu();
    bar->setValue(std::min(bar->value() + 1, bar->maximum()));
    if (GetNodeKind(node) == NodeKindDoc) {
        // The selection only shows how far the run is: the node's document is not shown.
        QTreeView* outline = window_.treebookedit();
        window_.RestoreSelection(outline, node);
        outline->scrollTo(window_.ModelOf(outline).IndexOf(node));
    }
    QCoreApplication::processEvents();
    // The stop window sets the run's own flag.
    return false;
}

void TMakeBookDriver::WalkEnded()
{
    walkEnded_ = true;
}

void TMakeBookDriver::StopOfficeWork()
{
    officeStopped_ = true;
    office::LayoutBridge::Instance().Stop();
}

void TMakeBookDriver::Run(const std::function<void()>& step)
{
    // Once stopped, every office call the step makes is ended as soon as it is made.
    QTimer stopper;
    if (officeStopped_) {
        connect(&stopper, &QTimer::timeout, this, []() { office::LayoutBridge::Instance().Stop(); });
        stopper.start(kOfficeStopMs);
    }
    RunInBackground(step);
}

void TMakeBookDriver::RunOnShownDocument(const std::function<void()>& work)
{
    TOleContainer& host = window_.oleBookdoc();
    TDisabledWindow disabled(window_);
    // The view keeps what it shows without reading the document, which the work uses.
    host.setUpdatesEnabled(false);
    try {
        RunInBackground(work);
    } catch (...) {
        host.setUpdatesEnabled(true);
        throw;
    }
    host.setUpdatesEnabled(true);
}

bool TMakeBookDriver::SaveMadeBookAs()
{
    TOleContainer& host = window_.oleBookdoc();
    if (window_.BookMaker.IsIdle() || host.State() == osEmpty)
        return false;
    TTreeNode* book = OutlineBook();
    const std::optional<QString> chosen = Services().AskSaveFileName(
        {QStringLiteral("docx"), kSaveFilter, book ? book->Text().trimmed() : QString(), QString()});
    if (!chosen)
        return false;
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".docx");
    const TMadeBookFormat format = MadeBookFormatOf(path);
    if (format == TMadeBookFormat::Refused) {
        ShowBox(TBox::Application(
            QStringLiteral("不能保存为“%1”：标书只能保存为 docx、pdf 或 XML 文件。").arg(QFileInfo(path).fileName()),
            QStringLiteral("保存"), QMessageBox::Warning));
        return false;
    }
    const AutomationValue document = host.OleObject();
    const QDateTime started = QDateTime::currentDateTime();
    QString failure;
    RunOnShownDocument([&]() {
        try {
            SaveDocument(document, path, SaveAsFormat(format));
        } catch (const AutomationError& error) {
            failure = error.Message();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
    });
    if (failure.isEmpty() && !WrittenSince(path, started))
        failure = QStringLiteral("文件没有写出。");
    if (!failure.isEmpty()) {
        ShowBox(TBox::Application(QStringLiteral("标书没有保存到“%1”：%2").arg(path, failure), QStringLiteral("保存"),
                                  QMessageBox::Warning));
        return false;
    }
    document.Put(QStringLiteral("Saved"), true);
    return true;
}

void TMakeBookDriver::PrintMadeBook()
{
    TOleContainer& host = window_.oleBookdoc();
    if (window_.BookMaker.IsIdle() || host.State() != osUIActive)
        return;
    const AutomationValue application = host.OleObject().Get(QStringLiteral("Application"));
    QString failure;
    RunOnShownDocument([&]() {
        try {
            application.Call(QStringLiteral("PrintOut"));
        } catch (const AutomationError& error) {
            failure = error.Message();
        }
    });
    if (!failure.isEmpty())
        ShowBox(TBox::Application(QStringLiteral("标书没有打印：%1").arg(failure), QStringLiteral("打印"),
                                  QMessageBox::Warning));
}

bool TMakeBookDriver::CloseMadeBook()
{
    if (window_.BookMaker.IsIdle())
        return true;
    TOleContainer& host = window_.oleBookdoc();
    const bool saved = host.State() == osEmpty || host.OleObject().Get(QStringLiteral("Saved")).ToBool();
    if (!saved) {
        const QMessageBox::StandardButton answer =
            ShowBox(TBox::Application(QStringLiteral("是否保存?"), kCloseCaption, QMessageBox::Question)
                        .Buttons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes));
        // A save given up or failed keeps the document: the user asked for it to be kept.
        if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton ||
            (answer == QMessageBox::Yes && !SaveMadeBookAs()))
            return false;
    } else if (ShowBox(TBox::Application(QStringLiteral("真的要退出吗?"), kCloseCaption, QMessageBox::Question)
                           .Buttons(QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)) != QMessageBox::Yes) {
        return false;
    }
    window_.BookMaker.Close(host);
    QTreeView* outline = window_.treebookedit();
    outline->setVisible(true);
    window_.panelbook()->hide();
    window_.MainCtr.SetTitleVisible(window_, true);
    window_.pagebook()->setTabVisible(0, true);
    // The library panel back at its stored height, as its show button sets it.
    window_.Button(QStringLiteral("btnShowMobantree"))->click();
    window_.OpenStartDoc(host);
    // The outline's selected node shows its document again.
    if (TTreeNode* selected = window_.SelectedNode(outline))
        window_.SelectNode(outline, selected);
    return true;
}

}  // namespace praxel
