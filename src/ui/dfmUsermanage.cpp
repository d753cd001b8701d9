/*
 * Builds a three-tab dialog over an account registry and turns its buttons into registry calls.
 * The constructor creates the password, people and log tabs in that order; InitForm then hides the
 * last two from anyone who is not a manager and loads the lists. Adding, renaming and deleting go
 * to registry_ first, and on success FillUserGrid and FillUserNames read the names back, so the
 * widgets are refilled rather than edited in place. The registry is held by reference and has to
 * outlive the dialog.
 */
#include "ui/dfmUsermanage.h"

#include "store/Bookdbcmanage.h"
#include "store/Registrysettings.h"
#include "ui/Messagebox.h"
#include "ui/Passwordlength.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace praxel {

namespace {

const QString kWarning = QStringLiteral("警告");

QLineEdit* PasswordBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(kPasswordMaxLength);
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    return box;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in a text field
    // could then press it. With this off, Enter is left to okbut, which BuildPasswordPage makes
    // the default.
    button->setAutoDefault(false);
    return button;
}

QTableWidget* Grid(QWidget* parent, const QString& name)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    return grid;
}

}  // namespace

TfmUsermanage::TfmUsermanage(TBookDbcmanage& registry, QWidget* parent) : QDialog(parent), registry_(registry)
{
    setObjectName(QStringLiteral("fmUsermanage"));
    setWindowTitle(QStringLiteral("人员管理"));
    pgcPeopleManage = new QTabWidget(this);
    pgcPeopleManage->setObjectName(QStringLiteral("pgcPeopleManage"));
    // The order of these calls sets the tab indexes 0, 1 and 2 that InitForm relies on. InitForm
    // has to come after them because it fills the widgets they create.
    BuildPasswordPage();
    BuildPeoplePage();
    BuildLogPage();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcPeopleManage);
    resize(420, 360);
    InitForm();
}

void TfmUsermanage::BuildPasswordPage()
{
    auto* page = new QWidget(pgcPeopleManage);
    page->setObjectName(QStringLiteral("tabPassword"));
    edtname = new QLineEdit(page);
    edtname->setObjectName(QStringLiteral("edtname"));
    // okbutClick takes the account name from this field. Being read-only, it limits the user to
    // the password of the name InitForm put here.
    edtname->setReadOnly(true);
    edtoldpassword = PasswordBox(page, QStringLiteral("edtoldpassword"));
    edtnewpassword = PasswordBox(page, QStringLiteral("edtnewpassword"));
    edtnewpassword2 = PasswordBox(page, QStringLiteral("edtnewpassword2"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), edtname);
    form->addRow(QStringLiteral("输入旧密码："), edtoldpassword);
    form->addRow(QStringLiteral("输入新密码："), edtnewpassword);
    form->addRow(QStringLiteral("重新输入新密码："), edtnewpassword2);
    QPushButton* okbut = Button(page, QStringLiteral("okbut"), QStringLiteral("保存"));
    okbut->setDefault(true);
    QPushButton* cancelbut = Button(page, QStringLiteral("cancelbut"), QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbut);
    buttons->addWidget(cancelbut);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(okbut, &QPushButton::clicked, this, &TfmUsermanage::okbutClick);
    connect(cancelbut, &QPushButton::clicked, this, &QDialog::close);
    pgcPeopleManage->addTab(page, QStringLiteral("密码修改"));
}

void TfmUsermanage::BuildPeoplePage()
{
    auto* page = new QWidget(pgcPeopleManage);
    page->setObjectName(QStringLiteral("tabPeopleEdit"));
    gridUser = Grid(page, QStringLiteral("gridUser"));
    edtPeoplename = new QLineEdit(QStringLiteral("操作员1"), page);
    edtPeoplename->setObjectName(QStringLiteral("edtPeoplename"));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("人员名称："), page));
    nameRow->addWidget(edtPeoplename, 1);
    QPushButton* add = Button(page, QStringLiteral("btnAddPeople"), QStringLiteral("增加"));
    QPushButton* rename = Button(page, QStringLiteral("btnEditname"), QStringLiteral("重命名"));
    QPushButton* remove = Button(page, QStringLiteral("btnDelPeople"), QStringLiteral("删除"));
    QPushButton* exit = Button(page, QStringLiteral("btnExit"), QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {add, rename, remove, exit})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(gridUser, 1);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &TfmUsermanage::btnAddPeopleClick);
    connect(rename, &QPushButton::clicked, this, &TfmUsermanage::btnEditnameClick);
    connect(remove, &QPushButton::clicked, this, &TfmUsermanage::btnDelPeopleClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    pgcPeopleManage->addTab(page, QStringLiteral("人员管理"));
}

void TfmUsermanage::BuildLogPage()
{
    auto* page = new QWidget(pgcPeopleManage);
    page->setObjectName(QStringLiteral("tsLoginf"));
    cbbUserName = new QComboBox(page);
    cbbUserName->setObjectName(QStringLiteral("cbbUserName"));
    QPushButton* clear = Button(page, QStringLiteral("btnClearLog"), QStringLiteral("清空日志"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("人员名称："), page));
    row->addWidget(cbbUserName, 1);
    row->addWidget(clear);
    gridLogdtm = Grid(page, QStringLiteral("gridLogdtm"));
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(gridLogdtm, 1);
    // textActivated is emitted for a choice made by the user, not for setCurrentIndex, so filling
    // the list loads no log; InitForm loads the first one itself.
    connect(cbbUserName, &QComboBox::textActivated, this, &TfmUsermanage::FillLoginLog);
    connect(clear, &QPushButton::clicked, this, &TfmUsermanage::btnClearLogClick);
    pgcPeopleManage->addTab(page, QStringLiteral("登录日志"));
}

void TfmUsermanage::InitForm()
{
    pgcPeopleManage->setCurrentIndex(0);
    const QString name = registry_.GetCurrentUser();
    // Hiding a tab leaves its index and its widgets in place, so the fills below run for such a
    // user too.
    if (!registry_.IsManager(name)) {
        pgcPeopleManage->setTabVisible(1, false);
        pgcPeopleManage->setTabVisible(2, false);
    }
    edtname->setText(name);
    FillUserGrid();
    FillUserNames();
    // FillLoginLog sets only rows and cells, so the columns have to exist before its first call:
    // setItem does not place a cell outside the table.
    gridLogdtm->setColumnCount(2);
    gridLogdtm->setHorizontalHeaderLabels({QString(), QStringLiteral("登录时间")});
    gridLogdtm->setColumnWidth(0, 45);
    gridLogdtm->setColumnWidth(1, 200);
    FillLoginLog(cbbUserName->currentText());
}

void TfmUsermanage::FillUserGrid()
{
    const QStringList names = registry_.GetGeneralUserNames();
    // clear() also drops the header labels, which is why they are set again on each refill. The
    // row count has to be set before the items go in.
    gridUser->clear();
    gridUser->setColumnCount(2);
    gridUser->setHorizontalHeaderLabels({QString(), QStringLiteral("人员名称")});
    gridUser->setColumnWidth(0, 20);
    gridUser->setColumnWidth(1, 200);
    gridUser->setRowCount(int(names.size()));
    for (int row = 0; row < names.size(); ++row)
        gridUser->setItem(row, 1, new QTableWidgetItem(names[row]));
    // Selects the first name so that rename and delete have a target straight away. With no names
    // the current row is -1 and SelectedOperator returns an empty string.
    if (!names.isEmpty())
        gridUser->setCurrentCell(0, 1);
}

void TfmUsermanage::FillUserNames()
{
    cbbUserName->clear();
    cbbUserName->addItems(registry_.GetPeopleNames());
    cbbUserName->setCurrentIndex(0);
}

// The row count is fitted first, and setItem deletes the cell it replaces, so nothing of the
// previous log remains: going from 5 entries to 2 removes three rows and overwrites two.
void TfmUsermanage::FillLoginLog(const QString& name)
{
    QStringList history;
    registry_.GetLoginHistory(name, history);
    gridLogdtm->setRowCount(int(history.size()));
    for (int row = 0; row < history.size(); ++row) {
        gridLogdtm->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        gridLogdtm->setItem(row, 1, new QTableWidgetItem(history[row]));
    }
}

void TfmUsermanage::Warn(const QString& text)
{
    ShowBox(TBox::OwnedBy(this, text, kWarning, QMessageBox::Warning));
}

void TfmUsermanage::RefuseName(const QString& text)
{
    Warn(text);
    edtPeoplename->setFocus();
    edtPeoplename->selectAll();
}

// The name sits in column 1; column 0 has no items. Without a current row item() returns null, and
// callers take the empty string as nothing selected.
QString TfmUsermanage::SelectedOperator() const
{
    const QTableWidgetItem* item = gridUser->item(gridUser->currentRow(), 1);
    return item ? item->text() : QString();
}

// The first failing check ends the attempt: the old password has to pass CheckLogin, then the two
// new entries have to match, and only then does SetPassword run. Its result 1 counts as success;
// both outcomes are reported through Warn.
void TfmUsermanage::okbutClick()
{
    if (registry_.CheckLogin(edtname->text(), edtoldpassword->text()) != LoginOk)
        Warn(QStringLiteral("输入的旧密码不正确！"));
    else if (edtnewpassword->text() != edtnewpassword2->text())
        Warn(QStringLiteral("输入的新密码不一致！"));
    else if (registry_.SetPassword(edtname->text(), edtnewpassword->text()) == 1)
        Warn(QStringLiteral("密码修改成功！"));
    else
        Warn(QStringLiteral("密码修改不成功！"));
}

void TfmUsermanage::btnAddPeopleClick()
{
    const QString name = edtPeoplename->text().trimmed();
    if (name.isEmpty()) {
        RefuseName(QStringLiteral("该人员名称不能为空！"));
        return;
    }
    // Only the sign of the result matters here, not whether the login would succeed: zero or more
    // is taken as a name that exists, a negative value as one that does not. Rename and delete use
    // the same test.
    if (registry_.CheckLogin(name, QString()) >= 0) {
        Warn(QStringLiteral("该人员名称已存在！"));
        return;
    }
    if (registry_.AddPeople(name, GetInitialPassword()) == 1) {
        Warn(QStringLiteral("增加成功！"));
        FillUserGrid();
        FillUserNames();
    }
}

void TfmUsermanage::btnEditnameClick()
{
    const QString name = edtPeoplename->text().trimmed();
    if (name.isEmpty()) {
        RefuseName(QStringLiteral("该人员名称不能为空！"));
        return;
    }
    // This runs before the selected name is looked at, so entering a person's present name again
    // is refused as taken.
    if (registry_.CheckLogin(name, QString()) >= 0) {
        RefuseName(QStringLiteral("该人员名称已存在！"));
        return;
    }
    const QString old = SelectedOperator();
    if (!old.isEmpty() && registry_.RenamePeople(old, name) == 1) {
        FillUserGrid();
        FillUserNames();
    }
}

void TfmUsermanage::btnDelPeopleClick()
{
    // Read once, before the question, so the name the user confirms is the name that is deleted.
    const QString name = SelectedOperator();
    if (name.isEmpty())
        return;
    TBox question = TBox::OwnedBy(this, QStringLiteral("真的要删除“") + name + QStringLiteral("”吗？"), kWarning,
                                  QMessageBox::Question);
    if (ShowBox(question.Buttons(QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)) != QMessageBox::Yes)
        return;
    if (registry_.CheckLogin(name, QString()) < 0) {
        Warn(QStringLiteral("该用户不存在！"));
        return;
    }
    if (registry_.DeletePeople(name) == 1) {
        FillUserGrid();
        FillUserNames();
    }
}

void TfmUsermanage::btnClearLogClick()
{
    TBox question = TBox::Topmost(QStringLiteral("是否清空该人员登录日志?"), QStringLiteral("提示"), QMessageBox::Information);
    if (ShowBox(question.Buttons(QMessageBox::Yes | QMessageBox::No, QMessageBox::No)) != QMessageBox::Yes)
        return;
    registry_.ClearLoginHistory(cbbUserName->currentText());
    // Reads the log again rather than emptying the grid, so it shows what the registry holds after
    // the call.
    FillLoginLog(cbbUserName->currentText());
}

}  // namespace praxel
