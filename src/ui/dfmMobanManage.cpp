/*
 * Lists the registered template libraries in a grid and creates, renames or unregisters them
 * through the registry. The grid is only a copy: the handlers take a name from it or from the edit
 * field, change the registry and call FillGrid again to show the result. Rename and delete open
 * the registry table afresh through RowOf for each operation, so no table cursor is held between
 * clicks. Rows are found by name, and RowOf ignores letter case.
 */
#include "ui/dfmMobanManage.h"

#include "foundation/Kxdataset.h"
#include "store/Bookdbcmanage.h"
#include "ui/services/Messagebox.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace praxel {

namespace {

const QString kNameColumn = QStringLiteral("mobanname");
// RefuseName compares its text with this constant to choose the kind of box, so the taken-name
// warning must be passed as this very string.
const QString kNameTaken = QStringLiteral("该模板名称重复！");

QPushButton* Button(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // In a QDialog a push button is auto-default unless told otherwise, and Enter in the name
    // field would then click one of them.
    button->setAutoDefault(false);
    return button;
}

// The registry table positioned on the row of that name (any letter case);
// null when the table is missing or no row has the name.
std::unique_ptr<TKxTable> RowOf(const TBookDbcmanage& registry, const QString& name)
{
    std::unique_ptr<TKxTable> table = registry.OpenMobanTable();
    if (!table || table->IsEmpty())
        return nullptr;
    table->First();
    return table->Locate(kNameColumn, name, LocateCaseInsensitive) ? std::move(table) : nullptr;
}

}  // namespace

TfmMobanManage::TfmMobanManage(TBookDbcmanage& registry, QWidget* parent) : QDialog(parent), registry_(registry)
{
    setObjectName(QStringLiteral("fmMobanManage"));
    setWindowTitle(QStringLiteral("文档库管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    gridMoban = new QTableWidget(0, 2, this);
    gridMoban->setObjectName(QStringLiteral("gridMoban"));
    gridMoban->setHorizontalHeaderLabels({QString(), QStringLiteral("模板名称")});
    gridMoban->setColumnWidth(0, 10);
    gridMoban->setColumnWidth(1, 200);
    gridMoban->horizontalHeader()->setStretchLastSection(true);
    gridMoban->verticalHeader()->hide();
    gridMoban->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridMoban->setSelectionMode(QAbstractItemView::SingleSelection);
    gridMoban->setEditTriggers(QAbstractItemView::NoEditTriggers);
    edtMobanName = new QLineEdit(QStringLiteral("新模板库"), this);
    edtMobanName->setObjectName(QStringLiteral("edtMobanName"));
    QPushButton* btnNew = Button(this, QStringLiteral("btnNew"), QStringLiteral("新建文档库"));
    QPushButton* btnEdit = Button(this, QStringLiteral("btnEdit"), QStringLiteral("重命名"));
    QPushButton* btnDel = Button(this, QStringLiteral("btnDel"), QStringLiteral("删除"));
    QPushButton* btnExit = Button(this, QStringLiteral("btnExit"), QStringLiteral("退出"));
    connect(btnNew, &QPushButton::clicked, this, &TfmMobanManage::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfmMobanManage::btnEditClick);
    connect(btnDel, &QPushButton::clicked, this, &TfmMobanManage::btnDelClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(gridMoban, 0, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("库名："), this), 1, 0);
    layout->addWidget(edtMobanName, 1, 1, 1, 3);
    layout->addWidget(btnNew, 2, 0);
    layout->addWidget(btnEdit, 2, 1);
    layout->addWidget(btnDel, 2, 2);
    layout->addWidget(btnExit, 2, 3);
    resize(447, 396);
    FillGrid();
}

void TfmMobanManage::FillGrid()
{
    const QStringList names = registry_.GetMobanNames();
    // Shrinking the row count drops surplus rows, and setItem deletes the item it replaces, so a
    // refill leaves nothing of a longer list behind. With 3 names after 5, rows 3 and 4 go.
    gridMoban->setRowCount(int(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        gridMoban->setItem(row, 0, new QTableWidgetItem);
        gridMoban->setItem(row, 1, new QTableWidgetItem(names[row]));
    }
}

QString TfmMobanManage::CurrentName() const
{
    // Without a current row currentRow() is -1, item() gives null and the name is empty, which the
    // callers take as nothing chosen.
    const QTableWidgetItem* item = gridMoban->item(gridMoban->currentRow(), 1);
    return item ? item->text() : QString();
}

void TfmMobanManage::RefuseName(const QString& text)
{
    // Focus and selection are set before the box opens, so once it is closed the user can type
    // over the refused name.
    edtMobanName->setFocus();
    edtMobanName->selectAll();
    if (text == kNameTaken)
        ShowBox(TBox::Application(text, QStringLiteral("提示"), QMessageBox::Warning));
    else
        ShowBox(TBox::OwnedBy(this, text, QStringLiteral("警告"), QMessageBox::Warning));
}

QString TfmMobanManage::TypedName()
{
    const QString name = edtMobanName->text().trimmed();
    if (name.isEmpty())
        RefuseName(QStringLiteral("该模板名称不能为空！"));
    return name;
}

void TfmMobanManage::btnNewClick()
{
    const QString name = TypedName();
    if (name.isEmpty())
        return;
    // The registry keeps no row for a library whose files could not be made;
    // it has told the user why.
    switch (registry_.AddMobanLibrary(name)) {
    case TAddMobanResult::NameTaken:
        RefuseName(kNameTaken);
        return;
    case TAddMobanResult::Failed:
    case TAddMobanResult::Added:
        // A failed creation refills the grid too, which keeps it in step with the rows the
        // registry now reports.
        FillGrid();
        return;
    }
}

void TfmMobanManage::btnEditClick()
{
    // TypedName comes first and warns about an empty field by itself; a missing grid selection
    // ends the rename silently.
    const QString newName = TypedName();
    const QString oldName = CurrentName();
    if (newName.isEmpty() || oldName.isEmpty())
        return;
    if (RowOf(registry_, newName)) {
        RefuseName(kNameTaken);
        return;
    }
    std::unique_ptr<TKxTable> row = RowOf(registry_, oldName);
    // The steps stop at the first one that fails, and the grid is then left as it was. Post comes
    // last because it stores the edited row.
    if (!row || !row->Edit() || !row->FieldByName(kNameColumn).SetAsString(newName) || !row->Post())
        return;
    const int current = gridMoban->currentRow();
    FillGrid();
    gridMoban->selectRow(current);
}

// Only the registry row goes: the library's folder with its tree file,
// database and documents stays on disk, so that nothing stored is lost by a
// slip; its number is never given to another library.
void TfmMobanManage::btnDelClick()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    const TBox question = TBox::Application(QStringLiteral("真的要删除“%1”模板库吗？").arg(name), QStringLiteral("警告"),
                                            QMessageBox::Question)
                              .Buttons(QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (ShowBox(question) != QMessageBox::Yes)
        return;
    // The row is looked up only after the answer, so no table stays open behind the question.
    std::unique_ptr<TKxTable> row = RowOf(registry_, name);
    if (row && row->Delete())
        FillGrid();
}

}  // namespace praxel
