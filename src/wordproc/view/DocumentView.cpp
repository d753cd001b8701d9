/*
 * Builds the editing window from a toolbar, a heading tree, the editor, a page preview and a
 * status line, and keeps them in step. What the user does goes from the controls to the editor,
 * whose signals update the status line and restart two timers that later rebuild the tree and lay
 * out the pages. Changes made through the engine arrive by way of the presenter and are gathered
 * into one queued catch-up that refreshes the same parts. The window state is compared with the
 * copy in shown_, so code here that writes the state has to update that copy too.
 */
#include "wordproc/view/DocumentView.h"

#include "wordproc/dialogs/BuiltinDialogs.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace praxel::wordproc::view {

namespace {

// The item data slot that holds a heading's position in the document; it lies above Qt::UserRole,
// clear of the roles Qt uses itself.
constexpr int kPositionRole = Qt::UserRole + 1;
// The zoom list's entry for the page width.
constexpr double kFitWidthEntry = 0.0;

// What the document reaches the view through; a view that has gone shows nothing.
class ViewPresenter : public model::DocumentPresenter {
public:
    explicit ViewPresenter(DocumentView& view) : view_(&view) {}
    int Show(int dialogId) override { return view_ ? view_->ShowDialog(dialogId) : model::dialog::kCancel; }
    void WindowStateChanged() override
    {
        if (view_)
            view_->FollowWindowState();
    }
    void ContentChanged() override
    {
        if (view_)
            view_->DocumentChanged();
    }

private:
    // Becomes null by itself when the widget is destroyed, so a presenter that outlives the view
    // does not reach a dead object.
    QPointer<DocumentView> view_;
};

// A command bar of the window state is enabled unless the state has it disabled.
bool BarEnabled(const model::WindowState& state, const char* name)
{
    // Names are compared without regard to case, and the first bar that matches decides.
    for (const model::WindowState::CommandBar& bar : state.commandBars)
        if (bar.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return bar.enabled;
    return true;
}

// Lines of text aligned as the button aligns paragraphs: drawn, since no font on the
// system is sure to hold symbols for all four.
QIcon AlignmentIcon(const std::string& alignment, const QColor& colour)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(colour, 1.5));
    const double lengths[] = {14, 9, 14, 9};
    for (int line = 0; line < 4; ++line) {
        // With "both" the four lines are equally long, so both edges line up. A short line of 9
        // starts at 15 - 9 = 6 when aligned right, at (16 - 9) / 2 = 3.5 when centred and at 1
        // when aligned left.
        const double length = alignment == "both" ? 14 : lengths[line];
        const double left = alignment == "right" ? 15 - length : alignment == "center" ? (16 - length) / 2 : 1;
        const double y = 2.5 + line * 3.7;
        painter.drawLine(QPointF(left, y), QPointF(left + length, y));
    }
    return QIcon(picture);
}

QToolButton* ToolButton(QWidget* parent, const QString& text, const QString& tip, bool checkable)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

DocumentView::DocumentView(std::shared_ptr<model::Document> document, QWidget* parent)
    : QWidget(parent), document_(document)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    layout->addWidget(bar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    map_ = new QTreeWidget(splitter);
    map_->setHeaderHidden(true);
    map_->setMinimumWidth(120);
    // The parameter is moved from here and empty afterwards; document_ has its own share, which
    // the rest of the class uses.
    editor_ = new DocumentEditor(std::move(document), splitter);
    pages_ = new PageView(splitter);
    pages_->SetPdfMaker(OfficePdfMaker());
    // Hidden explicitly, so that showing the window does not show it too. While it stays hidden,
    // the timer below starts no layout.
    pages_->hide();
    splitter->addWidget(map_);
    splitter->addWidget(editor_);
    splitter->addWidget(pages_);
    splitter->setStretchFactor(1, 4);
    splitter->setStretchFactor(2, 3);
    // The widths follow the order in which the widgets stand: map, editor, page view.
    splitter->setSizes({200, 800, 500});
    layout->addWidget(splitter, 1);

    auto* status = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(6, 2, 6, 2);
    position_ = new QLabel(status);
    message_ = new QLabel(status);
    message_->setStyleSheet(QStringLiteral("color: #a03000"));
    statusLayout->addWidget(position_);
    statusLayout->addSpacing(24);
    statusLayout->addWidget(message_, 1);
    layout->addWidget(status);

    // The style list is filled from the editor's formats, so the editor has to exist before the
    // toolbar is built.
    BuildToolbar(bar);
    connect(editor_, &DocumentEditor::StatusMessage, this, &DocumentView::ShowMessage);
    connect(editor_, &DocumentEditor::CaretMoved, this, &DocumentView::ShowCaretState);
    // The map follows edits a moment later, so typing never waits for it.
    auto* mapTimer = new QTimer(this);
    // An edit during the wait starts it again: edits at 0, 300 and 600 ms lead to a single refresh
    // at about 1400 ms.
    mapTimer->setSingleShot(true);
    mapTimer->setInterval(800);
    connect(mapTimer, &QTimer::timeout, this, &DocumentView::RefreshMap);
    connect(editor_, &DocumentEditor::Edited, mapTimer, qOverload<>(&QTimer::start));
    // The position is the one stored when the map was last filled, so it can lag behind edits made
    // since then.
    connect(map_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        editor_->ScrollToPosition(item->data(0, kPositionRole).toInt());
        editor_->setFocus();
    });
    // The page view follows edits once typing pauses; the layout runs in the background.
    pagesTimer_ = new QTimer(this);
    pagesTimer_->setSingleShot(true);
    pagesTimer_->setInterval(1500);
    // Visibility is tested when the time is up, not when the timer starts, so a page view closed
    // in between costs no layout. ShowPages catches up when it is opened again.
    connect(pagesTimer_, &QTimer::timeout, this, [this]() {
        if (pages_->isVisible())
            pages_->Refresh(editor_->EngineDocument(), editor_->PageOfCaret(), editor_->Caret());
    });
    connect(editor_, &DocumentEditor::Edited, pagesTimer_, qOverload<>(&QTimer::start));
    // The status line takes the pages from the layout once it tells them.
    connect(pages_, &PageView::FirstPagesShown, this, &DocumentView::ShowCaretState);
    connect(pages_, &PageView::Refreshed, this, &DocumentView::ShowCaretState);
    RefreshMap();
    ShowCaretState();
    // What the toolbar, zoom and map show as built; then the document's own window state.
    shown_.documentMap = true;
    // The copy has to say that the map is visible, as it was built: a document whose state has the
    // map off then differs from it, and the map is hidden here.
    FollowWindowState();
    // Keys go to the text from the start, not to the map or the toolbar.
    setFocusProxy(editor_);
    editor_->setFocus();
    // The view keeps a share of the presenter, so the presenter lives at least as long as the view
    // does, however the document holds it.
    presenter_ = std::make_shared<ViewPresenter>(*this);
    document_->SetPresenter(presenter_);
}

// Checks the right to edit before the dialog opens, so the user fills in nothing that would then
// be refused; a refusal answers as cancel does. Page setup concerns the whole main text, font and
// paragraph just the selection.
int DocumentView::ShowDialog(int dialogId)
{
    const auto [start, end] = editor_->Selection();
    if (dialogId == model::dialog::kPageSetup && !editor_->MayEdit(0, document_->Main().Length() - 1))
        return model::dialog::kCancel;
    if ((dialogId == model::dialog::kFont || dialogId == model::dialog::kParagraph) && !editor_->MayEdit(start, end))
        return model::dialog::kCancel;
    const int answer = dialogs::ShowBuiltinDialog(dialogId, document_, this);
    // An accepted dialog may have changed the document directly, so the editor, the status line
    // and the map are built anew. The zoom dialog is left out, as it concerns the display and not
    // the text.
    if (answer == model::dialog::kOk && dialogId != model::dialog::kZoom) {
        editor_->Rebuild();
        ShowCaretState();
        RefreshMap();
    }
    return answer;
}

// The queued call runs from the event loop, after the engine code now at work has returned, and Qt
// drops it if the view is destroyed first.
void DocumentView::DocumentChanged()
{
    // Changes through the engine come many at a time: the view follows once they are done.
    if (editor_->MarkStale())
        QMetaObject::invokeMethod(this, &DocumentView::FollowDocument, Qt::QueuedConnection);
}

// Stops when CatchUp reports nothing to do. The pages go through their timer instead of being laid
// out at once, so several catch-ups in a row share one layout.
void DocumentView::FollowDocument()
{
    if (!editor_->CatchUp())
        return;
    RefreshMap();
    ShowCaretState();
    pagesTimer_->start();
}

QWidget& DocumentView::Map()
{
    return *map_;
}

void DocumentView::FollowWindowState()
{
    const model::WindowState& state = document_->Window();
    if (state.zoomPercentage != shown_.zoomPercentage || state.pageFit != shown_.pageFit)
        ShowZoom(state);
    if (state.documentMap != shown_.documentMap)
        map_->setVisible(state.documentMap);
    // Applied on each call without a comparison, as enabling a control that is enabled already
    // changes nothing.
    EnableBars(state);
    // Has to come last: ShowZoom reads the old pageFit from shown_ to tell that the full page is
    // being left.
    shown_ = state;
}

void DocumentView::ShowZoom(const model::WindowState& state)
{
    // The whole page is the page view; leaving it goes back to the editing view alone.
    if (state.pageFit == model::WindowState::kPageFitFullPage) {
        ShowPages(true);
        return;
    }
    if (shown_.pageFit == model::WindowState::kPageFitFullPage)
        ShowPages(false);
    if (state.pageFit == model::WindowState::kPageFitBestFit) {
        editor_->SetFitWidth(true);
        zoom_->setCurrentIndex(zoom_->findData(kFitWidthEntry));
        return;
    }
    // Without a page fit the percentage counts. A zoom missing from the list is put before its
    // last entry, the page width: 110 gives "110%" with the value 1.1. The later search finds it
    // because both sides use the same quotient.
    const double zoom = state.zoomPercentage / 100.0;
    editor_->SetZoom(zoom);
    if (zoom_->findData(zoom) < 0)
        zoom_->insertItem(zoom_->count() - 1, QString::number(state.zoomPercentage) + QLatin1Char('%'), zoom);
    // Setting the index from code does not emit activated, so ZoomChosen is not called and the
    // state is not written back.
    zoom_->setCurrentIndex(zoom_->findData(zoom));
}

void DocumentView::ZoomChosen(int index)
{
    // The engine's window state says what the user chose, as the word processor's does.
    model::WindowState& state = document_->Window();
    const double zoom = zoom_->itemData(index).toDouble();
    // The page width is stored as 0, which no real zoom uses. The percentage in the state then
    // keeps its former value.
    if (zoom <= kFitWidthEntry) {
        editor_->SetFitWidth(true);
        state.pageFit = model::WindowState::kPageFitBestFit;
    } else {
        editor_->SetZoom(zoom);
        state.pageFit = model::WindowState::kPageFitNone;
        // Rounded, not cut off: 1.15 * 100 comes out just below 115 in floating point and would be
        // stored as 114.
        state.zoomPercentage = static_cast<int>(std::lround(zoom * 100));
    }
    // The choice is already on show, so it is noted here; otherwise the next FollowWindowState
    // would see a difference and apply it again.
    shown_.pageFit = state.pageFit;
    shown_.zoomPercentage = state.zoomPercentage;
}

void DocumentView::EnableBars(const model::WindowState& state)
{
    for (QWidget* control : formattingBar_)
        control->setEnabled(BarEnabled(state, "Formatting"));
    for (QWidget* control : standardBar_)
        control->setEnabled(BarEnabled(state, "Standard"));
}

// Serves both the button and the window state. Checking the button from code emits toggled but not
// clicked, so this does not call itself. The pages are laid out at once, since edits made while
// they were hidden were skipped.
void DocumentView::ShowPages(bool shown)
{
    pages_->setVisible(shown);
    pagesButton_->setChecked(shown);
    if (shown)
        pages_->Refresh(editor_->EngineDocument(), editor_->PageOfCaret(), editor_->Caret());
}

void DocumentView::BuildToolbar(QWidget* bar)
{
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    styles_ = new QComboBox(bar);
    // Long style names would push the rest of the bar out of the window.
    styles_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    styles_->setMinimumContentsLength(10);
    const xml::WordXml& names = editor_->Formats().StyleNames();
    // The parent of the default paragraph style is taken as the list of styles. If that style is
    // not found, pugixml's null node has no children and the box stays empty.
    pugi::xml_node root = editor_->Formats().FindStyle(editor_->Formats().DefaultParagraphStyle().value_or("")).parent();
    for (pugi::xml_node style : root.children()) {
        if (!names.Is(style, "style") || names.Value(style, "type").value_or("") != "paragraph")
            continue;
        // The name is what the user reads; the id stored beside it is what the editor is given and
        // what ShowCaretState searches for.
        styles_->addItem(QString::fromUtf8(names.ChildVal(style, "name").value_or("").c_str()),
                         QString::fromStdString(names.Value(style, "styleId").value_or("")));
    }
    font_ = new QComboBox(bar);
    font_->setEditable(true);
    font_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    font_->setMinimumContentsLength(8);
    font_->addItems({QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("仿宋"), QStringLiteral("楷体"),
                     QStringLiteral("微软雅黑"), QStringLiteral("Times New Roman"), QStringLiteral("Arial")});
    size_ = new QComboBox(bar);
    size_->setEditable(true);
    // The texts are made by QString::number, as in ShowCaretState, so 10.5 reads "10.5" and 12.0
    // reads "12" in both places.
    for (double points : {5.0, 7.5, 9.0, 10.5, 12.0, 14.0, 15.0, 16.0, 18.0, 22.0, 24.0, 26.0, 36.0, 42.0})
        size_->addItem(QString::number(points));
    bold_ = ToolButton(bar, QStringLiteral("B"), QStringLiteral("加粗"), true);
    italic_ = ToolButton(bar, QStringLiteral("I"), QStringLiteral("倾斜"), true);
    underline_ = ToolButton(bar, QStringLiteral("U"), QStringLiteral("下划线"), true);
    auto* colour = ToolButton(bar, QStringLiteral("A"), QStringLiteral("字体颜色"), false);
    zoom_ = new QComboBox(bar);
    // The stored value is the factor, 1.25 for 125%, since the editor's zoom and the searches in
    // ShowZoom work with factors.
    for (int percent : {50, 75, 100, 125, 150, 200})
        zoom_->addItem(QString::number(percent) + QLatin1Char('%'), percent / 100.0);
    zoom_->addItem(QStringLiteral("页宽"), kFitWidthEntry);
    zoom_->setCurrentIndex(2);
    formattingBar_ = {styles_, font_, size_, bold_, italic_, underline_, colour};
    // These stand in the same order as formattingBar_ and must be as many as it holds at this
    // point, since the loop indexes both.
    const char* const objectNames[] = {"styleList", "fontName", "fontSize", "bold", "italic", "underline", "colour"};
    for (size_t i = 0; i < formattingBar_.size(); ++i)
        formattingBar_[i]->setObjectName(QLatin1String(objectNames[i]));
    for (QWidget* control : formattingBar_)
        row->addWidget(control);
    for (const auto& [tip, alignment] : {std::pair{"左对齐", "left"}, std::pair{"居中", "center"},
                                         std::pair{"右对齐", "right"}, std::pair{"两端对齐", "both"}}) {
        auto* button = ToolButton(bar, QString(), QString::fromUtf8(tip), false);
        button->setIcon(AlignmentIcon(alignment, button->palette().color(QPalette::ButtonText)));
        const std::string value = alignment;
        connect(button, &QToolButton::clicked, this, [this, value]() { editor_->SetAlignment(value); });
        row->addWidget(button);
        // Added after the object names were given out, so the alignment buttons have no name, yet
        // they are enabled and disabled with their bar.
        formattingBar_.push_back(button);
    }
    row->addStretch(1);
    row->addWidget(zoom_);
    pagesButton_ = ToolButton(bar, QStringLiteral("页面视图"), QStringLiteral("按打印的页面显示（只读）"), true);
    row->addWidget(pagesButton_);
    connect(pagesButton_, &QToolButton::clicked, this, &DocumentView::ShowPages);
    standardBar_ = {zoom_, pagesButton_};
    zoom_->setObjectName(QStringLiteral("zoom"));
    pagesButton_->setObjectName(QStringLiteral("pageView"));

    // The activated signal comes from a choice by the user alone. ShowCaretState can therefore set
    // style, font and size in these boxes without formatting the text. Focus then returns to the
    // editor, so typing goes on there.
    connect(styles_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        editor_->SetParagraphStyle(styles_->itemData(index).toString().toStdString());
        editor_->setFocus();
    });
    connect(font_, qOverload<int>(&QComboBox::activated), this, [this](int) {
        editor_->SetFontFamily(font_->currentText());
        editor_->setFocus();
    });
    connect(size_, qOverload<int>(&QComboBox::activated), this, [this](int) {
        bool ok = false;
        // The box takes free text: "12pt" is no number and is ignored, as is a size of 0 or one
        // from 1639 up.
        const double points = size_->currentText().toDouble(&ok);
        if (ok && points > 0 && points < 1639)
            editor_->SetFontSize(points);
        editor_->setFocus();
    });
    // The clicked signal carries the button's new state and is not sent by setChecked, so showing
    // the caret's look does not change the text.
    connect(bold_, &QToolButton::clicked, this, [this](bool on) { editor_->SetBold(on); });
    connect(italic_, &QToolButton::clicked, this, [this](bool on) { editor_->SetItalic(on); });
    connect(underline_, &QToolButton::clicked, this, [this](bool on) { editor_->SetUnderline(on); });
    connect(colour, &QToolButton::clicked, this, [this]() {
        // A cancelled colour dialog returns an invalid colour, which leaves the text as it is.
        const QColor chosen = QColorDialog::getColor(Qt::black, this, QStringLiteral("字体颜色"));
        if (chosen.isValid())
            editor_->SetColour(chosen);
    });
    connect(zoom_, qOverload<int>(&QComboBox::activated), this, &DocumentView::ZoomChosen);
}

void DocumentView::RefreshMap()
{
    map_->clear();
    // Holds the latest item of each level. Slot 0 stays unused so that levels 1 to 9 index
    // directly; a heading's level has to lie in that range.
    std::vector<QTreeWidgetItem*> parents(10, nullptr);
    for (const Heading& heading : editor_->Headings()) {
        QTreeWidgetItem* parent = nullptr;
        // Takes the nearest higher level present, so a level 3 straight after a level 1 hangs
        // under that level 1.
        for (int level = heading.level - 1; level >= 1 && !parent; --level)
            parent = parents[static_cast<size_t>(level)];
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(map_);
        item->setText(0, heading.text);
        item->setData(0, kPositionRole, heading.position);
        parents[static_cast<size_t>(heading.level)] = item;
        // Forgets deeper items of the branch just left. After levels 1, 2 and 1, a level 3 thus
        // goes under the second level 1 and not under the old level 2.
        for (size_t deeper = static_cast<size_t>(heading.level) + 1; deeper < parents.size(); ++deeper)
            parents[deeper] = nullptr;
    }
    // Opens the top two levels. The items are new after each refresh, so folding done by hand is
    // not kept.
    map_->expandToDepth(1);
}

void DocumentView::ShowCaretState()
{
    const auto [start, end] = editor_->Selection();
    QString text = PagesText() + QStringLiteral("  位置 %1").arg(start);
    if (end > start)
        text += QStringLiteral("–%1").arg(end);
    position_->setText(text);
    updating_ = true;
    const model::RunLook look = editor_->LookAtCaret();
    bold_->setChecked(look.bold);
    italic_->setChecked(look.italic);
    underline_->setChecked(!look.underline.isEmpty());
    // Both boxes are editable, so a size or font missing from their lists still shows. The East
    // Asian font goes first, and the other one stands in when it is empty.
    size_->setCurrentText(QString::number(look.size));
    font_->setCurrentText(look.eastAsiaFont.isEmpty() ? look.asciiFont : look.eastAsiaFont);
    const int style = styles_->findData(QString::fromStdString(editor_->ParagraphAtCaret().styleId));
    if (style >= 0)
        styles_->setCurrentIndex(style);
    updating_ = false;
}

QString DocumentView::PagesText()
{
    // The laid-out page is exact once the page view has placed the caret's unit. If it has pages
    // but not this unit, the page is estimated and capped: an estimate of 12 in 10 pages reads 10.
    // Before a layout both numbers are estimates.
    const size_t unit = document_->Main().Locate(editor_->Caret()).unit;
    const int laidOut = pages_->LaidOutPage(unit);
    if (laidOut > 0 && pages_->PageCount() > 0)
        return QStringLiteral("第 %1 页，共 %2 页").arg(laidOut).arg(pages_->PageCount());
    if (pages_->PageCount() > 0)
        return QStringLiteral("第 %1 页（估计），共 %2 页").arg(std::min(editor_->PageOfCaret(), pages_->PageCount())).arg(pages_->PageCount());
    return QStringLiteral("第 %1 页，共 %2 页（估计）").arg(editor_->PageOfCaret()).arg(editor_->PageCount());
}

void DocumentView::ShowMessage(const QString& text)
{
    message_->setText(text);
}

QString DocumentView::StatusText() const
{
    return position_->text() + QLatin1Char(' ') + message_->text();
}

}  // namespace praxel::wordproc::view
