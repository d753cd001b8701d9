/*
 * Compares two Word files and lets the user settle the differences. The dialog checks both paths
 * and creates a result window, whose constructor runs the comparison into one container and loads
 * the source into the other. The list of changes mirrors the document's Revisions collection by
 * position, so each accept or reject is followed by a rebuild of both the view and the list.
 * Engine failures arrive as AutomationError and are shown in a box. Closing asks first while the
 * result is unsaved or has changed since it was saved.
 */
#include "ui/dfmCompdoc.h"

#include "ui/services/Messagebox.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"
#include "wordproc/view/DocumentView.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace praxel {

namespace {

// The Type value of an insertion in Word's revision numbering; ShowChanges tells insertions apart
// by it.
constexpr int kRevisionInsert = 1;
// Counted in QChar units: a text of 60 is shown whole, one of 61 becomes its first 60 and an
// ellipsis.
constexpr int kTextShown = 60;

QString DefaultOpenPicker(QWidget* parent, const QString& caption)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), QStringLiteral("Word 文档 (*.doc *.docx)"));
}

QString DefaultSavePicker(QWidget* parent, const QString& caption)
{
    return QFileDialog::getSaveFileName(parent, caption, QString(), QStringLiteral("Word 文档 (*.docx)"));
}

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter in a path
    // box could press one of them.
    button->setAutoDefault(false);
    return button;
}

// A change as the list shows it: marks spelt out, long texts cut.
QString ShownText(QString text)
{
    // A change that consists of nothing but a mark would show as an empty cell, so it gets a name
    // instead.
    if (text == QStringLiteral("\r"))
        return QStringLiteral("（段落标记）");
    if (text == QStringLiteral("\a"))
        return QStringLiteral("（表格行）");
    // Tabs and manual line breaks become spaces to keep the entry on one line. The replacement is
    // one for one, so it does not affect the length tested next.
    text.replace(u'\t', u' ').replace(u'\v', u' ');
    return text.size() > kTextShown ? text.left(kTextShown) + QStringLiteral("…") : text;
}

}  // namespace

// ---- choosing the files ----

TfmCompdoc::TfmCompdoc(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint), pickFile_(DefaultOpenPicker)
{
    setObjectName(QStringLiteral("fmCompdoc"));
    setWindowTitle(QStringLiteral("文档比较"));
    auto* layout = new QGridLayout(this);
    // Builds one line of the form. The edit is passed as a reference to the pointer, so the call
    // also sets the member edtSrcfile_ or edtCompfile_.
    const auto row = [&](int at, const QString& label, QLineEdit*& edit, const QString& editName,
                         const QString& buttonName, const QString& hint) {
        layout->addWidget(new QLabel(label, this), at, 0);
        edit = new QLineEdit(this);
        edit->setObjectName(editName);
        edit->setMinimumWidth(360);
        layout->addWidget(edit, at, 1);
        auto* choose = new QToolButton(this);
        choose->setObjectName(buttonName);
        choose->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        choose->setToolTip(hint);
        layout->addWidget(choose, at, 2);
        QLineEdit* target = edit;
        // The handler runs long after row has returned, so it holds the edit's pointer and the
        // hint by value.
        connect(choose, &QToolButton::clicked, this, [this, target, hint]() { ChooseFile(target, hint); });
    };
    row(0, QStringLiteral("源文件："), edtSrcfile_, QStringLiteral("edtSrcfile"), QStringLiteral("btnSrc"),
        QStringLiteral("打开源文件"));
    row(1, QStringLiteral("比较文件："), edtCompfile_, QStringLiteral("edtCompfile"), QStringLiteral("btnComp"),
        QStringLiteral("打开比较文件"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* compare = NewButton(this, QStringLiteral("btnCompfile"), QStringLiteral("比较文件"));
    QPushButton* exit = NewButton(this, QStringLiteral("btnExit"), QStringLiteral("退出"));
    buttons->addWidget(compare);
    buttons->addWidget(exit);
    layout->addLayout(buttons, 2, 0, 1, 3);
    connect(compare, &QPushButton::clicked, this, [this]() { btnCompfileClick(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfmCompdoc::ChooseFile(QLineEdit* edit, const QString& caption)
{
    // An empty path means the user cancelled; the box then keeps what it held.
    const QString path = pickFile_(this, caption);
    if (!path.isEmpty())
        edit->setText(QFileInfo(path).absoluteFilePath());
}

// The same text twice, a missing file, or one file reached by two spellings
// of its path leave nothing to compare.
bool TfmCompdoc::CheckPaths(const QString& source, const QString& revised)
{
    // Shows the reason and yields false, so each check below can refuse in a single return.
    const auto refuse = [this](const QString& text) {
        ShowBox(TBox::OwnedBy(this, text, QStringLiteral("提示"), QMessageBox::Warning));
        return false;
    };
    // Compares the bare texts before the disk is consulted; two empty boxes stop here as well.
    if (source == revised)
        return refuse(QStringLiteral("选取的文件不能为同一个文件！"));
    if (!QFileInfo(source).isFile())
        return refuse(QStringLiteral("源文件不存在！"));
    if (!QFileInfo(revised).isFile())
        return refuse(QStringLiteral("比较文件不存在！"));
    // Canonical paths resolve links and dot segments, so "a/../b.docx" and "b.docx" count as one
    // file. The existence checks must come first, because the canonical path of a missing file is
    // empty.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(revised).canonicalFilePath())
        return refuse(QStringLiteral("选取的文件不能为同一个文件！"));
    return true;
}

TfmCompResult* TfmCompdoc::btnCompfileClick()
{
    const QString source = edtSrcfile_->text().trimmed();
    const QString revised = edtCompfile_->text().trimmed();
    if (!CheckPaths(source, revised))
        return nullptr;
    try {
        // The window has no parent and deletes itself on closing, so it outlives this dialog, and
        // the returned pointer is good only until the user closes it. If the constructor throws,
        // the language frees the memory and show is not reached.
        auto* result = new TfmCompResult(source, revised);
        result->show();
        return result;
    } catch (const AutomationError& error) {
        ShowBox(TBox::OwnedBy(this, QStringLiteral("文档比较没有完成：%1").arg(error.Message()), QStringLiteral("提示"),
                              QMessageBox::Warning));
    }
    return nullptr;
}

// ---- the result ----

TfmCompResult::TfmCompResult(const QString& source, const QString& revised, QWidget* parent)
    : QWidget(parent, Qt::Window), pickFile_(DefaultSavePicker)
{
    setObjectName(QStringLiteral("fmCompResult"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(
        QStringLiteral("比较结果 - %1 与 %2").arg(QFileInfo(source).fileName(), QFileInfo(revised).fileName()));
    // Creates result_, source_ and changes_; everything after this line dereferences them.
    BuildControls(source);
    TOleWordCommand command;
    // Runs before anything is displayed, so a failed comparison leaves the constructor by
    // exception with no window on screen.
    command.CompareDocuments(source, revised, *result_);
    source_->CreateObjectFromFile(source, false);
    result_->DoVerb(word::kPrimaryVerb);
    source_->DoVerb(word::kPrimaryVerb);
    // Needs the finished comparison, since the list is read from the result document.
    ShowChanges();
    const QSize room = screen()->availableGeometry().size();
    // At most nine tenths of the free screen area: a width of 1920 would allow 1728 and is capped
    // at 1400, while a width of 1440 gives 1296.
    resize(std::min(1400, room.width() * 9 / 10), std::min(860, room.height() * 9 / 10));
}

TfmCompResult::~TfmCompResult() = default;

// The result and the source side by side, the list of changes below them.
void TfmCompResult::BuildControls(const QString& source)
{
    auto* layout = new QVBoxLayout(this);
    auto* parts = new QSplitter(Qt::Vertical, this);
    auto* documents = new QSplitter(Qt::Horizontal, parts);
    // Makes one captioned half of the upper splitter and stores the new container in the member
    // passed by reference.
    const auto pane = [&](const QString& caption, TOleContainer*& container, const QString& name) {
        auto* holder = new QWidget(documents);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(caption, holder));
        container = new TOleContainer(holder);
        container->setObjectName(name);
        column->addWidget(container, 1);
        documents->addWidget(holder);
    };
    pane(QStringLiteral("比较结果"), result_, QStringLiteral("oleResult"));
    pane(QStringLiteral("源文件：%1").arg(QFileInfo(source).fileName()), source_, QStringLiteral("oleSource"));
    parts->addWidget(documents);

    auto* bottom = new QWidget(parts);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    auto* list = new QVBoxLayout;
    list->addWidget(new QLabel(QStringLiteral("修订列表"), bottom));
    changes_ = new QTreeWidget(bottom);
    changes_->setObjectName(QStringLiteral("lstChanges"));
    changes_->setHeaderLabels({QStringLiteral("类型"), QStringLiteral("内容"), QStringLiteral("作者")});
    changes_->setRootIsDecorated(false);
    changes_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would otherwise set this one back. The content
    // column takes the spare width, the other two fit their text.
    changes_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    list->addWidget(changes_, 1);
    row->addLayout(list, 1);
    auto* buttons = new QGridLayout;
    const auto add = [&](const QString& name, const QString& text, int at, int column, auto handler) {
        QPushButton* button = NewButton(bottom, name, text);
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button, at, column);
    };
    add(QStringLiteral("btnAccept"), QStringLiteral("接受"), 0, 0, [this]() { AcceptSelected(true); });
    add(QStringLiteral("btnReject"), QStringLiteral("拒绝"), 0, 1, [this]() { AcceptSelected(false); });
    add(QStringLiteral("btnAcceptAll"), QStringLiteral("全部接受"), 1, 0, [this]() { ResolveAll(true); });
    add(QStringLiteral("btnRejectAll"), QStringLiteral("全部拒绝"), 1, 1, [this]() { ResolveAll(false); });
    add(QStringLiteral("btnSave"), QStringLiteral("保存"), 2, 0, [this]() { Save(); });
    add(QStringLiteral("btnClose"), QStringLiteral("关闭"), 2, 1, [this]() { close(); });
    // The empty row below the buttons takes the spare height and keeps them at the top.
    buttons->setRowStretch(3, 1);
    row->addLayout(buttons);
    parts->addWidget(bottom);
    parts->setStretchFactor(0, 3);
    parts->setStretchFactor(1, 1);
    parts->setSizes({600, 200});
    layout->addWidget(parts, 1);
}

void TfmCompResult::ShowChanges()
{
    changes_->clear();
    const AutomationValue revisions = result_->OleObject().Get(QStringLiteral("Revisions"));
    const int count = revisions.Get(QStringLiteral("Count")).ToInt();
    // Revisions are numbered from 1 and list rows from 0, so revision 1 sits in row 0.
    // AcceptSelected depends on this order, so the list must not be sorted or filtered without
    // changing the lookup there.
    for (int i = 1; i <= count; ++i) {
        const AutomationValue revision = revisions.CallWith(QStringLiteral("Item"), i);
        const bool inserted = revision.Get(QStringLiteral("Type")).ToInt() == kRevisionInsert;
        auto* item = new QTreeWidgetItem(changes_, {inserted ? QStringLiteral("插入") : QStringLiteral("删除"),
                                                    ShownText(revision.Get(QStringLiteral("Text")).ToText()),
                                                    revision.Get(QStringLiteral("Author")).ToText()});
        item->setForeground(0, inserted ? QColor(0x00, 0x40, 0xC0) : QColor(0xC0, 0x00, 0x00));
    }
}

// The view is built anew from the changed document.
void TfmCompResult::ShowResultAgain()
{
    // The cast yields null when the container has no view of this type; the list is still
    // refreshed.
    if (auto* view = qobject_cast<wordproc::view::DocumentView*>(result_->View()))
        view->Editor().Rebuild();
    ShowChanges();
}

void TfmCompResult::AcceptSelected(bool accept)
{
    // Gives -1 when no row is current, which ends the call without touching the document.
    const int row = changes_->indexOfTopLevelItem(changes_->currentItem());
    if (row < 0)
        return;
    try {
        // Row 0 stands for Item 1, hence the added one.
        result_->OleObject()
            .Get(QStringLiteral("Revisions"))
            .CallWith(QStringLiteral("Item"), row + 1)
            .Call(accept ? QStringLiteral("Accept") : QStringLiteral("Reject"));
    } catch (const AutomationError& error) {
        ShowBox(TBox::OwnedBy(this, error.Message(), QStringLiteral("提示"), QMessageBox::Warning));
    }
    // Runs after a failure too, so that view and list show whatever state the document is really
    // in.
    ShowResultAgain();
    // The settled change has left the list, so the same row now holds the next one. After settling
    // row 4 of five, four rows remain and row 3 is chosen. With an empty list the index is -1, no
    // item is found and nothing is selected.
    if (QTreeWidgetItem* next = changes_->topLevelItem(std::min(row, changes_->topLevelItemCount() - 1)))
        changes_->setCurrentItem(next);
}

void TfmCompResult::ResolveAll(bool accept)
{
    // A failure is reported but does not skip the refresh below, as some changes may already have
    // been settled.
    try {
        result_->OleObject()
            .Get(QStringLiteral("Revisions"))
            .Call(accept ? QStringLiteral("AcceptAll") : QStringLiteral("RejectAll"));
    } catch (const AutomationError& error) {
        ShowBox(TBox::OwnedBy(this, error.Message(), QStringLiteral("提示"), QMessageBox::Warning));
    }
    ShowResultAgain();
}

bool TfmCompResult::Save()
{
    QString path = pickFile_(this, QStringLiteral("保存比较结果"));
    if (path.isEmpty())
        return false;
    // A name typed without an extension gets one: "result" is saved as "result.docx".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".docx");
    QString reason;
    if (!TOleWordCommand().SaveDocumentAs(*result_, path, &reason)) {
        ShowBox(TBox::OwnedBy(this, QStringLiteral("比较结果没有保存：%1").arg(reason), QStringLiteral("提示"),
                              QMessageBox::Warning));
        return false;
    }
    // Set only after a successful save; a cancelled or failed one leaves the question at closing
    // in force.
    saved_ = true;
    return true;
}

void TfmCompResult::closeEvent(QCloseEvent* event)
{
    // The document is asked about later edits only once it has been saved. The close button
    // arrives here too, through close().
    if (!saved_ || TOleWordCommand().IsDocumentModified(*result_)) {
        const QMessageBox::StandardButton answer =
            ShowBox(TBox::OwnedBy(this, QStringLiteral("比较结果还没有保存，确定关闭吗？"), QStringLiteral("提示"),
                                  QMessageBox::Question)
                        .Buttons(QMessageBox::Yes | QMessageBox::No, QMessageBox::No));
        // No is the default button, so a hasty Enter keeps the window and its result.
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

}  // namespace praxel
