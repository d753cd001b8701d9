/*
 * Edits the list of named replacement texts that belongs to the open bid file, and ties those
 * names to bookmarks in the document being edited. Rows are loaded by InitGrid, changed in the
 * grid and written back by SaveMarco, with modified_ recording whether anything is unsaved. A
 * timer and the commands that touch the document or leave the window call Follow, which reloads or
 * closes the window when another bid file is open. Document commands run through OnHost, which
 * requires an active host and reports engine errors.
 */
#include "ui/dfmMarcoSet.h"

#include "store/Nodekind.h"
#include "ui/services/Messagebox.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"
#include "wordproc/view/DocumentView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace praxel {

namespace {

constexpr int kNameColumn = 1;
constexpr int kTextColumn = 2;
constexpr int kRowHeight = 24;
// How long, at most, the window normally shows the old items after another bid file has been
// opened.
constexpr int kFollowIntervalMs = 500;
// Word's DefaultSorting value for bookmarks by position, as opposed to by name.
constexpr int kSortByLocation = 1;

QPushButton* AddButton(QLayout* row, QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Keeps Enter in the name box from pressing a button of the dialog.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

}  // namespace

TfmMarcoSet::TfmMarcoSet(TMarcoTarget target, QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      target_(std::move(target))
{
    setObjectName(QStringLiteral("fmMarcoSet"));
    setWindowTitle(QStringLiteral("批量替换设置"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The target's functions may be unset; an unset one counts as no bid file or no library.
    fileNode_ = target_.bidFile ? target_.bidFile() : nullptr;
    library_ = target_.library ? target_.library() : nullptr;
    BuildControls();
    followTimer_ = new QTimer(this);
    followTimer_->setInterval(kFollowIntervalMs);
    connect(followTimer_, &QTimer::timeout, this, [this]() { Follow(); });
    followTimer_->start();
    resize(500, 380);
}

void TfmMarcoSet::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("替换项："), this));
    edtMarcoName = new QLineEdit(this);
    edtMarcoName->setObjectName(QStringLiteral("edtMarcoName"));
    top->addWidget(edtMarcoName, 1);
    connect(AddButton(top, this, QStringLiteral("btnAdd"), QStringLiteral("添加")), &QPushButton::clicked, this,
            &TfmMarcoSet::btnAddClick);
    connect(AddButton(top, this, QStringLiteral("btnEdit"), QStringLiteral("修改")), &QPushButton::clicked, this,
            &TfmMarcoSet::btnEditClick);
    connect(AddButton(top, this, QStringLiteral("btnDel"), QStringLiteral("删除")), &QPushButton::clicked, this,
            &TfmMarcoSet::btnDelClick);
    layout->addLayout(top);

    gridMarco = new QTableWidget(0, 3, this);
    gridMarco->setObjectName(QStringLiteral("gridMarco"));
    gridMarco->setHorizontalHeaderLabels({QString(), QStringLiteral("替换项"), QStringLiteral("替换内容")});
    gridMarco->verticalHeader()->hide();
    gridMarco->verticalHeader()->setDefaultSectionSize(kRowHeight);
    gridMarco->setColumnWidth(0, 10);
    gridMarco->setColumnWidth(kNameColumn, 134);
    gridMarco->setColumnWidth(kTextColumn, 316);
    gridMarco->horizontalHeader()->setStretchLastSection(true);
    gridMarco->setSelectionMode(QAbstractItemView::SingleSelection);
    // Names change only through the edit box; texts are typed into the grid.
    gridMarco->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Moving to a row copies its name into the edit box, ready for the edit command. Landing in
    // the text column opens the cell at once, so typing needs no extra click.
    connect(gridMarco, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        gridMarcoSelectCell(row);
        if (column == kTextColumn && gridMarco->item(row, column))
            gridMarco->editItem(gridMarco->item(row, column));
    });
    // Catches texts typed straight into the grid. Loading blocks this signal, otherwise freshly
    // read items would count as edits.
    connect(gridMarco, &QTableWidget::itemChanged, this, [this]() { modified_ = true; });
    layout->addWidget(gridMarco, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    connect(AddButton(bottom, this, QStringLiteral("btnBangding"), QStringLiteral("绑定")), &QPushButton::clicked, this,
            &TfmMarcoSet::btnBangdingClick);
    connect(AddButton(bottom, this, QStringLiteral("btnRemove"), QStringLiteral("解除")), &QPushButton::clicked, this,
            &TfmMarcoSet::btnRemoveClick);
    connect(AddButton(bottom, this, QStringLiteral("btnGotobookmark"), QStringLiteral("查找")), &QPushButton::clicked,
            this, &TfmMarcoSet::btnGotobookmarkClick);
    connect(AddButton(bottom, this, QStringLiteral("btnExit"), QStringLiteral("退出")), &QPushButton::clicked, this,
            &TfmMarcoSet::btnExitClick);
    layout->addLayout(bottom);
}

void TfmMarcoSet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window. Reloading then would throw away unsaved edits.
    if (event->spontaneous())
        return;
    InitGrid();
}

// ---- the items ----

void TfmMarcoSet::InitGrid()
{
    ShowItems(TMarcoFile(fileNode_, library_).Load());
}

void TfmMarcoSet::ShowItems(const TMarcoItems& items)
{
    // Filling the grid would otherwise raise itemChanged and currentCellChanged for rows the user
    // has not touched.
    const QSignalBlocker quiet(gridMarco);
    gridMarco->setRowCount(0);
    for (const TMarcoItem& item : items)
        AddRow(item);
    edtMarcoName->clear();
    // The grid now matches what was loaded, so anything left over from a previous bid file no
    // longer counts.
    modified_ = false;
}

void TfmMarcoSet::AddRow(const TMarcoItem& item)
{
    const int row = gridMarco->rowCount();
    gridMarco->insertRow(row);
    auto* fixed = new QTableWidgetItem;
    // The narrow first column can be neither selected nor edited.
    fixed->setFlags(Qt::NoItemFlags);
    gridMarco->setItem(row, 0, fixed);
    auto* name = new QTableWidgetItem(item.name);
    // Without the editable flag the grid's edit triggers have no effect on names. The text item
    // below keeps the default flags, which include editing.
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    gridMarco->setItem(row, kNameColumn, name);
    gridMarco->setItem(row, kTextColumn, new QTableWidgetItem(item.text));
}

TMarcoItems TfmMarcoSet::Items() const
{
    TMarcoItems items;
    // Takes every row, including ones blanked by deletion, so an index in the result equals the
    // grid row. btnEditClick relies on that when it passes the current row to the search.
    for (int row = 0; row < gridMarco->rowCount(); ++row) {
        const QTableWidgetItem* name = gridMarco->item(row, kNameColumn);
        const QTableWidgetItem* text = gridMarco->item(row, kTextColumn);
        items.push_back({name ? name->text() : QString(), text ? text->text() : QString()});
    }
    return items;
}

void TfmMarcoSet::gridMarcoSelectCell(int row)
{
    // A row of -1 means that no cell is current; the edit box is then emptied.
    const QTableWidgetItem* name = row >= 0 ? gridMarco->item(row, kNameColumn) : nullptr;
    edtMarcoName->setText(name ? name->text() : QString());
}

void TfmMarcoSet::Warn(const QString& text, const QString& caption)
{
    ShowBox(TBox::OwnedBy(this, text, caption, QMessageBox::Warning));
}

void TfmMarcoSet::btnAddClick()
{
    const QString name = edtMarcoName->text().trimmed();
    if (const QString problem = MarcoNameProblem(name); !problem.isEmpty())
        return Warn(problem);
    // Names that differ only in letter case are one key of the file.
    if (FindMarcoItem(Items(), name) >= 0)
        return Warn(QStringLiteral("该替换名已存在（替换名不区分大小写）！"));
    AddRow({name, QString()});
    // Selects the new last row, which also writes the trimmed name back into the edit box. The
    // name column is chosen, so the text cell does not open for editing yet.
    gridMarco->setCurrentCell(gridMarco->rowCount() - 1, kNameColumn);
    modified_ = true;
}

void TfmMarcoSet::btnEditClick()
{
    const QString name = edtMarcoName->text().trimmed();
    if (const QString problem = MarcoNameProblem(name); !problem.isEmpty())
        return Warn(problem);
    const int row = gridMarco->currentRow();
    // The current row is passed along with the name, and the search comes before the test for a
    // row. With no row current, a name already in the list is therefore still reported.
    if (FindMarcoItem(Items(), name, row) >= 0)
        return Warn(QStringLiteral("该替换名已存在（替换名不区分大小写）！"));
    if (row < 0)
        return;
    gridMarco->item(row, kNameColumn)->setText(name);
    modified_ = true;
}

// The row stays, empty, and is left out when saving.
void TfmMarcoSet::btnDelClick()
{
    const int row = gridMarco->currentRow();
    if (row < 0)
        return;
    gridMarco->item(row, kNameColumn)->setText(QString());
    gridMarco->item(row, kTextColumn)->setText(QString());
    edtMarcoName->clear();
    modified_ = true;
}

bool TfmMarcoSet::SaveMarco()
{
    // True here means that the caller may go on, not that something was written: without a node of
    // this kind or a library there is no place to save to.
    if (!fileNode_ || !library_ || GetNodeKind(fileNode_) != NodeKindBiaoshu)
        return true;
    QString reason;
    if (!TMarcoFile(fileNode_, library_).Save(Items(), reason)) {
        Warn(QStringLiteral("替换项没有保存：%1").arg(reason));
        return false;
    }
    // Cleared only after a successful save, so a failure leaves the edits marked and the question
    // at closing in force.
    modified_ = false;
    return true;
}

// ---- binding to the document in the host ----

bool TfmMarcoSet::HostActive() const
{
    return target_.container && target_.container->State() == osUIActive;
}

AutomationValue TfmMarcoSet::Selection() const
{
    // Needs a container, which OnHost has checked before its step runs. The selection is fetched
    // anew on each call.
    return target_.container->OleObject().Get(QStringLiteral("Application")).Get(QStringLiteral("Selection"));
}

// The editing view shows the selection the engine was given.
void TfmMarcoSet::ShowSelection()
{
    auto* view = qobject_cast<wordproc::view::DocumentView*>(target_.container->View());
    if (!view)
        return;
    const AutomationValue selection = Selection();
    view->Editor().Select(selection.Get(QStringLiteral("Start")).ToInt(), selection.Get(QStringLiteral("End")).ToInt());
}

// Runs a step on the document in the host while the window still follows an
// open bid file and the host edits its document; an engine failure is told.
void TfmMarcoSet::OnHost(const std::function<void()>& step)
{
    // Follow goes first because it may close the window or switch to another bid file. A host that
    // is not being edited ends the command without a message.
    if (!Follow() || !HostActive())
        return;
    try {
        step();
    } catch (const AutomationError& error) {
        Warn(error.Message());
    }
}

void TfmMarcoSet::btnBangdingClick()
{
    OnHost([this]() {
        // The checks run from row to name to selection, and each stops at the first problem, so
        // the document is changed only when all of them pass.
        const int row = gridMarco->currentRow();
        if (row < 0)
            return;
        const QString name = gridMarco->item(row, kNameColumn)->text().trimmed();
        if (name.isEmpty())
            return Warn(QStringLiteral("请先选择要绑定的替换项！"), QStringLiteral("警告"));
        if (const QString problem = MarcoNameProblem(name); !problem.isEmpty())
            return Warn(problem, QStringLiteral("警告"));
        const AutomationValue selection = Selection();
        const int32_t start = selection.Get(QStringLiteral("Start")).ToInt();
        const int32_t end = selection.Get(QStringLiteral("End")).ToInt();
        // A bare cursor has equal ends: 57 to 57 is refused, 57 to 63 is bound.
        if (start >= end)
            return Warn(QStringLiteral("请先选择要修改的文本！"), QStringLiteral("警告"));
        TOleWordCommand().AddMacroBookmark(*target_.container, start, end, name);
    });
}

void TfmMarcoSet::btnRemoveClick()
{
    OnHost([this]() {
        // The start of the selection decides which bookmark is meant, so a bare cursor inside the
        // bound text is enough.
        const int32_t position = Selection().Get(QStringLiteral("Start")).ToInt();
        if (TOleWordCommand().DeleteBookmarkAt(*target_.container, position) == -1)
            ShowBox(TBox::Topmost(QStringLiteral("选择点要位于书签之间！"), QStringLiteral("提示"),
                                  QMessageBox::Information));
    });
}

// Steps through every bookmark of the document in the order of the text,
// and from the last back to the first.
void TfmMarcoSet::btnGotobookmarkClick()
{
    OnHost([this]() {
        const AutomationValue bookmarks = target_.container->OleObject().Get(QStringLiteral("Bookmarks"));
        // Set before any item is fetched, since the numbering used below follows the sorting.
        bookmarks.Put(QStringLiteral("DefaultSorting"), kSortByLocation);
        const int count = bookmarks.Get(QStringLiteral("Count")).ToInt();
        if (count == 0) {
            ShowBox(
                TBox::Topmost(QStringLiteral("没有找到绑定项！"), QStringLiteral("提示"), QMessageBox::Information));
            return;
        }
        // With three bookmarks, four clicks visit 1, 2, 3 and 1 again. The comparison also covers
        // a count that has shrunk since the last click, when the old position would lie past the
        // end.
        if (foundCount_ >= count)
            foundCount_ = 0;
        // foundCount_ is the number already visited, and items are numbered from 1, so the next
        // one is one higher.
        bookmarks.CallWith(QStringLiteral("Item"), foundCount_ + 1)
            .Get(QStringLiteral("Range"))
            .Call(QStringLiteral("Select"));
        ++foundCount_;
        // Range.Select changes the engine's selection; the view has to be told separately.
        ShowSelection();
    });
}

// ---- following the open bid file, and closing ----

bool TfmMarcoSet::Follow()
{
    // A hidden or closed window has nothing to follow, so a late call neither reloads nor asks.
    if (!isVisible())
        return true;
    TTreeNode* open = target_.bidFile ? target_.bidFile() : nullptr;
    TWordDocumentDbc* library = target_.library ? target_.library() : nullptr;
    // A different library object counts as gone too, even when a bid file is open in it.
    if (!fileNode_ || !library_ || library != library_.Get()) {
        // The bid file or its library is gone: nothing is left to save into.
        const bool dropped = modified_;
        CloseWithoutQuestion();
        if (dropped)
            ShowBox(TBox::Topmost(QStringLiteral("标书文件已关闭，未保存的替换项已放弃。"), QStringLiteral("提示"),
                                  QMessageBox::Information));
        return false;
    }
    if (open == fileNode_.Get())
        return true;
    // The question runs its own event loop; a timer tick during it would enter Follow again and
    // ask a second time.
    followTimer_->stop();
    // No Cancel is offered, because the bid file has already changed. This must come before
    // fileNode_ is replaced, as SaveMarco writes to the node held there.
    const bool keep = AskSaveEdits(false);
    followTimer_->start();
    if (!open || !keep) {
        CloseWithoutQuestion();
        return false;
    }
    fileNode_ = open;
    // The position belonged to the bookmarks of the previous bid file's document.
    foundCount_ = 0;
    InitGrid();
    return true;
}

// False when the user cancels, or when the edits could not be saved and the
// window stays for them.
bool TfmMarcoSet::AskSaveEdits(bool canCancel)
{
    if (!modified_)
        return true;
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (canCancel)
        buttons |= QMessageBox::Cancel;
    const QMessageBox::StandardButton answer = ShowBox(
        TBox::OwnedBy(this, QStringLiteral("替换项已修改，是否保存？"), QStringLiteral("提示"), QMessageBox::Question)
            .Buttons(buttons, QMessageBox::Yes));
    if (answer == QMessageBox::Cancel)
        return false;
    // A failed save yields false when cancelling is allowed, which keeps the window open. When it
    // is not, the result is true and the caller goes on after the warning.
    if (answer == QMessageBox::Yes)
        return SaveMarco() || !canCancel;
    return true;
}

void TfmMarcoSet::CloseWithoutQuestion()
{
    // Must be set before close(), which calls closeEvent directly and would otherwise ask about
    // unsaved edits.
    closingChecked_ = true;
    followTimer_->stop();
    close();
}

void TfmMarcoSet::btnExitClick()
{
    // False means that Follow has already closed the window, so there is nothing left to save or
    // close.
    if (!Follow())
        return;
    // This button saves without asking; a failed save keeps the window and its edits. Closing by
    // the title bar goes through the question in closeEvent instead.
    if (!SaveMarco())
        return;
    CloseWithoutQuestion();
}

void TfmMarcoSet::closeEvent(QCloseEvent* event)
{
    // The question is skipped when the close was already settled or when the bid file or library
    // is gone.
    if (!closingChecked_ && fileNode_ && library_ && !AskSaveEdits(true)) {
        event->ignore();
        return;
    }
    // Reached only when the window really closes; a cancelled close leaves the timer running.
    followTimer_->stop();
    event->accept();
}

}  // namespace praxel
