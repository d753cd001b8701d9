/*
 * Builds the login form, fills it from the registry and the saved logins, and checks what was
 * entered when Okbut is clicked. The constructor makes the widgets first and then runs InitForm,
 * which needs them; choosing another database folder runs InitForm again. A change of the name box
 * text goes through namecobChange, which puts that name's saved password in the password box.
 * Nothing is recorded or saved until CheckLogin has returned LoginOk.
 */
#include "ui/fmlogging.h"

#include "foundation/Bookfunction.h"
#include "store/Bookdbcmanage.h"
#include "ui/services/Messagebox.h"
#include "ui/Passwordlength.h"
#include "ui/Savedlogin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace praxel {

// Keeps a reference to registry, which must therefore outlive the dialog.
Tloggingfm::Tloggingfm(TBookDbcmanage& registry, QWidget* parent) : QDialog(parent), registry_(registry)
{
    setObjectName(QStringLiteral("loggingfm"));
    setWindowTitle(QStringLiteral("登录"));
    BuildControls();
    InitForm();
}

// Runs once, before InitForm, which uses the widgets without a null check. Each widget gets a
// parent here, so Qt deletes it with the dialog.
void Tloggingfm::BuildControls()
{
    auto* pnlSetdbc = new QGroupBox(this);
    pnlSetdbc->setObjectName(QStringLiteral("pnlSetdbc"));
    auto* pathRow = new QHBoxLayout(pnlSetdbc);
    pathRow->addWidget(new QLabel(QStringLiteral("当前文档库路径："), pnlSetdbc));
    edtMobanpath = new QLineEdit(pnlSetdbc);
    edtMobanpath->setObjectName(QStringLiteral("edtMobanpath"));
    // The path changes only through btnSelmobanpathClick, so the text shown matches the directory
    // the registry was given.
    edtMobanpath->setReadOnly(true);
    edtMobanpath->setMinimumWidth(260);
    pathRow->addWidget(edtMobanpath, 1);
    btnSelmobanpath = new QPushButton(QStringLiteral("重选"), pnlSetdbc);
    btnSelmobanpath->setObjectName(QStringLiteral("btnSelmobanpath"));
    // Buttons in a dialog are auto-default unless told otherwise; without this, Enter pressed
    // while this button has the focus would open the file dialog instead of logging in.
    btnSelmobanpath->setAutoDefault(false);
    pathRow->addWidget(btnSelmobanpath);

    namecob = new QComboBox(this);
    namecob->setObjectName(QStringLiteral("namecob"));
    namecob->setEditable(true);
    edtpassword = new QLineEdit(this);
    edtpassword->setObjectName(QStringLiteral("edtpassword"));
    edtpassword->setEchoMode(QLineEdit::Password);
    // The limit also cuts text set by code, so a longer saved password would be filled in
    // shortened.
    edtpassword->setMaxLength(kPasswordMaxLength);
    // Keeps an input method from composing text here, so keystrokes arrive as plain characters.
    edtpassword->setAttribute(Qt::WA_InputMethodEnabled, false);
    chkSavePass = new QCheckBox(QStringLiteral("记住用户名与密码"), this);
    chkSavePass->setObjectName(QStringLiteral("chkSavePass"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), namecob);
    form->addRow(QStringLiteral("密码："), edtpassword);
    form->addRow(QString(), chkSavePass);

    Okbut = new QPushButton(QStringLiteral("确定"), this);
    Okbut->setObjectName(QStringLiteral("Okbut"));
    Okbut->setDefault(true);
    Exitbut = new QPushButton(QStringLiteral("退出"), this);
    Exitbut->setObjectName(QStringLiteral("Exitbut"));
    Exitbut->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Okbut);
    buttons->addWidget(Exitbut);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlSetdbc);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(Okbut, &QPushButton::clicked, this, &Tloggingfm::OkbutClick);
    connect(Exitbut, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSelmobanpath, &QPushButton::clicked, this, &Tloggingfm::btnSelmobanpathClick);
    // The signal comes for a chosen entry and for text set by code as well as for typing, so
    // InitForm and LoadSavedLogins set it off too.
    connect(namecob, &QComboBox::editTextChanged, this, &Tloggingfm::namecobChange);
}

// Can be called repeatedly: it drops what was typed and reads the registry and the saved logins
// afresh.
void Tloggingfm::InitForm()
{
    edtMobanpath->setText(registry_.GetManageDbcDir());
    namecob->clear();
    namecob->clearEditText();
    // The administrator's name is offered only when the registry returns at least one name;
    // otherwise the box stays empty.
    if (!registry_.GetPeopleNames().isEmpty()) {
        namecob->addItem(QStringLiteral("管理员"));
        namecob->setCurrentIndex(0);
    }
    // Comes after the name is filled in, because that change may already have put a saved password
    // here through namecobChange.
    edtpassword->clear();
    LoadSavedLogins();
    // The name is offered: the password is what the operator types first.
    if (namecob->currentText().isEmpty())
        namecob->setFocus();
    else
        edtpassword->setFocus();
}

// With the remember box unticked, the names InitForm offered stay. With it ticked, the saved names
// replace them, even when there are none, and the first one is selected with its password.
void Tloggingfm::LoadSavedLogins()
{
    TSavedLogins saved(GetBookIniFileName());
    chkSavePass->setChecked(saved.RememberBoxTicked());
    if (!chkSavePass->isChecked())
        return;
    const QStringList names = saved.Names();
    namecob->clear();
    namecob->addItems(names);
    if (!names.isEmpty())
        namecob->setCurrentIndex(0);
    edtpassword->setText(GetSavedPassword(namecob->currentText()));
}

// Constructs a new TSavedLogins for each lookup, so no copy of the saved logins is held in the
// dialog.
QString Tloggingfm::GetSavedPassword(const QString& name) const
{
    return TSavedLogins(GetBookIniFileName()).Password(name);
}

// Replaces whatever the password box holds, so the name has to be entered before the password.
void Tloggingfm::namecobChange(const QString& text)
{
    edtpassword->setText(GetSavedPassword(text));
}

// The first name that matches wins. With "Admin" in the registry, a typed "ADMIN" gives "Admin".
QString Tloggingfm::StoredName(const QString& typed) const
{
    for (const QString& name : registry_.GetPeopleNames())
        if (name.compare(typed, Qt::CaseInsensitive) == 0)
            return name;
    return typed;
}

void Tloggingfm::OkbutClick()
{
    // Both values are read once, so the check and the later saving work on the same input.
    const QString name = namecob->currentText();
    const QString password = edtpassword->text();
    const int checked = registry_.CheckLogin(name, password);
    if (checked == LoginNoRegistry)
        return;  // why the registry cannot be read has been shown
    if (checked != LoginOk) {
        // The dialog stays open with its fields unchanged, so the operator can correct them and
        // try again.
        ShowBox(TBox::Topmost(QStringLiteral("该用户不存在或密码不正确！"), QStringLiteral("警告"), QMessageBox::Warning));
        return;
    }
    // The operator is known by the name his row holds, so that an
    // administrator who typed it in other letters is still one.
    const QString stored = StoredName(name);
    // From here on the login has succeeded. The stored spelling goes both to the registry and to
    // the saved logins, so the name offered next time is the registry's own.
    registry_.RecordLogin(stored);
    // A directory picked with btnSelmobanpath is saved only here; leaving the dialog without a
    // login skips this step.
    registry_.SaveManageDbcPath();
    TSavedLogins(GetBookIniFileName()).Save(chkSavePass->isChecked(), stored, password);
    accept();
}

void Tloggingfm::btnSelmobanpathClick()
{
    // The filter offers a single file name, and only its folder is used: picking D:/lib/模板库.mdb
    // passes D:/lib to the registry.
    const QString file = QFileDialog::getOpenFileName(this, QString(), registry_.GetManageDbcDir(),
                                                      QStringLiteral("模板库.mdb (模板库.mdb)"));
    if (file.isEmpty())
        return;
    registry_.SetManageDbcDir(QFileInfo(file).absolutePath());
    // The names depend on the registry's directory, so the form is filled again; a name or
    // password already typed is lost.
    InitForm();
}

}  // namespace praxel
