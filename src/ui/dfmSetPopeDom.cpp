/*
 * Shows and edits the operators and rights kept on the top node of a template library's tree. The
 * node's list is what counts and the grid is a copy of it. A change builds a new list, from the
 * grid's rows or from scratch, and hands it to SavePopeDom, which sets it on the node, writes the
 * tree file and refills the grid from the node. A marker entry with id -1 keeps a list without
 * names from being empty; it is not shown as a row, only through the label.
 */
#include "ui/dfmSetPopeDom.h"

#include "foundation/Kxdataset.h"
#include "store/Bookdbcmanage.h"
#include "store/Idbiaoshu.h"
#include "store/Nodekind.h"
#include "store/Worddocdbc.h"
#include "ui/services/Messagebox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace praxel {

namespace {

// The id column is hidden; it lets GridToPopeDom rebuild an entry without looking the name up
// again.
enum Column { IdColumn = 0, NameColumn = 1, RightColumn = 2 };

QPushButton* Button(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Buttons in a dialog are auto-default otherwise, and Enter could then trigger a delete or a
    // clear.
    button->setAutoDefault(false);
    return button;
}

bool IsMarker(const TPopeDom& entry)
{
    return entry == TfmSetPopeDom::AdministratorsOnly();
}

// The node's rights data, made for a folder, title or bid file that has
// none; null for any other node.
TIdMulu* RightsDataOf(TTreeNode* node)
{
    // Existing data is returned as it is, so its other contents survive a change of rights.
    if (auto* data = node->DataAs<TIdMulu>())
        return data;
    switch (GetNodeKind(node)) {
    case NodeKindFolder:
    case NodeKindTitle:
        node->SetData(std::make_shared<TIdMulu>());
        break;
    case NodeKindBiaoshu:
        node->SetData(std::make_shared<TIdBiaoshu>());
        break;
    default:
        return nullptr;
    }
    return node->DataAs<TIdMulu>();
}

QString LabelText(const TfmSetPopeDom::TRights& rights)
{
    // Must come first: all_of is true for an empty range, so an open library would otherwise be
    // labelled as the administrators' alone.
    if (rights.empty())
        return QStringLiteral("当前模板所有人员都可操作！");
    if (std::all_of(rights.begin(), rights.end(), IsMarker))
        return QStringLiteral("当前模板只有管理员可操作！");
    return QStringLiteral("当前模板可操作的人员：");
}

}  // namespace

// Without a tree or a top node the title and the grid stay empty, and SavePopeDom stores nothing
// and returns false.
TfmSetPopeDom::TfmSetPopeDom(TWordDocumentDbc& library, TBookDbcmanage& registry, QWidget* parent)
    : QDialog(parent), library_(library), registry_(registry),
      topNode_(library.TreeView ? library.TreeView->GetFirstNode() : nullptr)
{
    setObjectName(QStringLiteral("fmSetPopeDom"));
    setWindowTitle(QStringLiteral("设置权限"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    grpNodeText = new QGroupBox(topNode_ ? topNode_->Text() : QString(), this);
    grpNodeText->setObjectName(QStringLiteral("grpNodeText"));
    lblPopminf = new QLabel(QStringLiteral("模板使用权限！"), grpNodeText);
    lblPopminf->setObjectName(QStringLiteral("lblPopminf"));
    lblPopminf->setStyleSheet(QStringLiteral("color: red"));
    gridPopeDom = new QTableWidget(0, 3, grpNodeText);
    gridPopeDom->setObjectName(QStringLiteral("gridPopeDom"));
    gridPopeDom->setHorizontalHeaderLabels({QString(), QStringLiteral("姓名"), QStringLiteral("权限")});
    gridPopeDom->setColumnHidden(IdColumn, true);
    gridPopeDom->setColumnWidth(NameColumn, 100);
    gridPopeDom->setColumnWidth(RightColumn, 100);
    gridPopeDom->verticalHeader()->hide();
    gridPopeDom->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridPopeDom->setSelectionMode(QAbstractItemView::SingleSelection);
    gridPopeDom->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPushButton* btnDel = Button(grpNodeText, QStringLiteral("btnDel"), QStringLiteral("删除"));
    QPushButton* btnManageOnly = Button(grpNodeText, QStringLiteral("btnManageOnly"), QStringLiteral("清空"));
    auto* grpSetPopeDom = new QGroupBox(QStringLiteral("设置可操作的人员及权限："), this);
    grpSetPopeDom->setObjectName(QStringLiteral("grpSetPopeDom"));
    cbbPeoplename = new QComboBox(grpSetPopeDom);
    cbbPeoplename->setObjectName(QStringLiteral("cbbPeoplename"));
    cbbDomType = new QComboBox(grpSetPopeDom);
    cbbDomType->setObjectName(QStringLiteral("cbbDomType"));
    QPushButton* btnAdd = Button(grpSetPopeDom, QStringLiteral("btnAdd"), QStringLiteral("添加"));
    QPushButton* btnCancel = Button(this, QStringLiteral("btnCancel"), QStringLiteral("退出"));
    connect(btnAdd, &QPushButton::clicked, this, &TfmSetPopeDom::btnAddClick);
    connect(btnDel, &QPushButton::clicked, this, &TfmSetPopeDom::btnDelClick);
    connect(btnManageOnly, &QPushButton::clicked, this, &TfmSetPopeDom::btnManageOnlyClick);
    // Leaving has nothing to store or undo, since each change was written when it was made.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::accept);

    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(btnDel);
    listButtons->addWidget(btnManageOnly);
    listButtons->addStretch();
    auto* list = new QGridLayout(grpNodeText);
    list->addWidget(lblPopminf, 0, 0, 1, 2);
    list->addWidget(gridPopeDom, 1, 0);
    list->addLayout(listButtons, 1, 1);
    auto* add = new QHBoxLayout(grpSetPopeDom);
    add->addWidget(new QLabel(QStringLiteral("姓名"), grpSetPopeDom));
    add->addWidget(cbbPeoplename, 1);
    add->addWidget(new QLabel(QStringLiteral("权限"), grpSetPopeDom));
    add->addWidget(cbbDomType, 1);
    add->addWidget(btnAdd);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpNodeText, 1);
    layout->addWidget(grpSetPopeDom);
    layout->addLayout(bottom);
    resize(520, 454);

    FillPeopleNames();
    FillDomTypes();
    PopeDomToGrid(StoredRights());
}

TfmSetPopeDom::~TfmSetPopeDom() = default;

TPopeDom TfmSetPopeDom::AdministratorsOnly()
{
    // No operator has id -1, and a match would give no right at all.
    TPopeDom marker;
    marker.Set(-1, TPopeDom::RightUnknown);
    return marker;
}

void TfmSetPopeDom::FillPeopleNames()
{
    cbbPeoplename->clear();
    cbbPeoplename->addItems(registry_.GetGeneralUserNames());
    cbbPeoplename->setCurrentIndex(0);
}

void TfmSetPopeDom::FillDomTypes()
{
    cbbDomType->clear();
    // AddPopeDom gets the chosen text and turns it back with RightFromText, so the entries must be
    // the texts RightToText gives.
    cbbDomType->addItems({TPopeDom::RightToText(TPopeDom::RightReadOnly), TPopeDom::RightToText(TPopeDom::RightEditable)});
    cbbDomType->setCurrentIndex(0);
}

TfmSetPopeDom::TRights TfmSetPopeDom::StoredRights() const
{
    // Only reads: a node without rights data counts as an empty list, and no data is made for it,
    // unlike in RightsDataOf.
    const auto* data = topNode_ ? topNode_->DataAs<TIdMulu>() : nullptr;
    return data ? data->PopeDomList : TRights();
}

void TfmSetPopeDom::PopeDomToGrid(const TRights& rights)
{
    lblPopminf->setText(LabelText(rights));
    gridPopeDom->setRowCount(0);
    // Opened once for the whole refill and passed to each name lookup; it is released on return.
    std::unique_ptr<TKxTable> people = registry_.OpenPeopleTable();
    for (const TPopeDom& entry : rights) {
        // The marker stands for no operator, so it gets no row; the label has already told its
        // meaning.
        if (IsMarker(entry))
            continue;
        const int row = gridPopeDom->rowCount();
        gridPopeDom->insertRow(row);
        gridPopeDom->setItem(row, IdColumn, new QTableWidgetItem(QString::number(entry.PeopleId)));
        // An operator deleted since shows without a name.
        gridPopeDom->setItem(row, NameColumn,
                             new QTableWidgetItem(registry_.GetPeopleNameById(entry.PeopleId, people.get())));
        gridPopeDom->setItem(row, RightColumn, new QTableWidgetItem(TPopeDom::RightToText(entry.DomType)));
    }
}

TfmSetPopeDom::TRights TfmSetPopeDom::GridToPopeDom() const
{
    TRights rights;
    // item() is not null here, because PopeDomToGrid fills all three columns of each row it
    // inserts.
    for (int row = 0; row < gridPopeDom->rowCount(); ++row) {
        // Such a row belongs to an operator deleted since. With three rows, one of them nameless,
        // adding an operator therefore stores three entries, not four.
        if (gridPopeDom->item(row, NameColumn)->text().isEmpty())
            continue;
        TPopeDom entry;
        entry.Set(gridPopeDom->item(row, IdColumn)->text().toInt(),
                  TPopeDom::RightFromText(gridPopeDom->item(row, RightColumn)->text()));
        rights.push_back(entry);
    }
    return rights;
}

bool TfmSetPopeDom::SavePopeDom(TRights rights)
{
    // A copy taken before anything changes; it decides whether the marker is needed and is what a
    // failed write puts back. With one operator stored and an empty list coming in, the marker is
    // stored; with nothing stored, the list stays empty and the library open.
    const TRights stored = StoredRights();
    // A library that was closed to some stays closed when its last name goes.
    if (rights.empty() && !stored.empty())
        rights.push_back(AdministratorsOnly());
    TIdMulu* data = topNode_ ? RightsDataOf(topNode_) : nullptr;
    bool saved = false;
    if (data) {
        // Set before SaveTree, so that the tree is written with the new list. If rights data was
        // made just now and the write fails, it stays on the node with an empty list, which reads
        // the same as no data.
        data->PopeDomList = rights;
        saved = library_.SaveTree();
        if (!saved)
            data->PopeDomList = stored;
    }
    // Reads the node again even after a failure, which brings back a row that btnDelClick has
    // already removed from the grid.
    PopeDomToGrid(StoredRights());
    return saved;
}

bool TfmSetPopeDom::IsPeopleInGrid(const QString& name) const
{
    for (int row = 0; row < gridPopeDom->rowCount(); ++row)
        if (gridPopeDom->item(row, NameColumn)->text() == name)
            return true;
    return false;
}

bool TfmSetPopeDom::AddPopeDom(const QString& name, const QString& rightText)
{
    // An operator is listed once, so changing a right takes a delete and a new add.
    if (IsPeopleInGrid(name)) {
        ShowBox(TBox::Topmost(QStringLiteral("该人员已添加"), QStringLiteral("提示"), QMessageBox::Information));
        return false;
    }
    int id = -1;
    if (!registry_.GetPeopleId(name, id))
        return false;
    // The grid does not carry the marker, so the first name added to a library left to the
    // administrators replaces it.
    TRights rights = GridToPopeDom();
    TPopeDom entry;
    entry.Set(id, TPopeDom::RightFromText(rightText));
    rights.push_back(entry);
    return SavePopeDom(std::move(rights));
}

bool TfmSetPopeDom::Confirm(const QString& question)
{
    // No is passed as the default answer, so that a hasty Enter does not confirm a loss.
    const TBox box = TBox::Topmost(question, QStringLiteral("警告"), QMessageBox::Warning)
                         .Buttons(QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return ShowBox(box) == QMessageBox::Yes;
}

void TfmSetPopeDom::btnAddClick()
{
    AddPopeDom(cbbPeoplename->currentText(), cbbDomType->currentText());
}

void TfmSetPopeDom::btnDelClick()
{
    const int row = gridPopeDom->currentRow();
    // currentRow is -1 when no row is current; this is tested first, so no question is asked then.
    if (row < 0 || !Confirm(QStringLiteral("真的要删除吗？")))
        return;
    // The row goes first because the new list is read from the grid. If it was the last one, the
    // list comes out empty and SavePopeDom puts the marker in.
    gridPopeDom->removeRow(row);
    SavePopeDom(GridToPopeDom());
}

// Clearing hands the library to the administrators and the operator named
// "管理员"; with no such operator it is the administrators' alone, never
// everybody's.
void TfmSetPopeDom::btnManageOnlyClick()
{
    if (!Confirm(QStringLiteral("当前操作会清空使用人员列表，是否继续？")))
        return;
    // Built without the grid and never empty. An empty list would not do: on a library that is
    // already open, SavePopeDom would leave it open to everybody.
    TRights rights{AdministratorsOnly()};
    int id = -1;
    if (registry_.GetPeopleId(QStringLiteral("管理员"), id)) {
        TPopeDom entry;
        entry.Set(id, TPopeDom::RightEditable);
        rights = {entry};
    }
    SavePopeDom(std::move(rights));
}

}  // namespace praxel
