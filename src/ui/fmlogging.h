#pragma once

// The login dialog "登录": the operator chooses or types his name, enters his
// password, may point the program at another registry database and may have
// his name and password remembered on this computer. It ends with Accepted
// only after a successful login.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace praxel {

class TBookDbcmanage;

class Tloggingfm : public QDialog {
    Q_OBJECT

public:
    Tloggingfm(TBookDbcmanage& registry, QWidget* parent = nullptr);

    void InitForm();

    // The name exactly as a database row holds it, for a name typed in any
    // letter case; the typed name when no row has it.
    QString StoredName(const QString& typed) const;

private:
    void BuildControls();
    void LoadSavedLogins();
    QString GetSavedPassword(const QString& name) const;
    void OkbutClick();
    void btnSelmobanpathClick();
    void namecobChange(const QString& text);

    TBookDbcmanage& registry_;
    QLineEdit* edtMobanpath = nullptr;
    QPushButton* btnSelmobanpath = nullptr;
    QComboBox* namecob = nullptr;
    QLineEdit* edtpassword = nullptr;
    QCheckBox* chkSavePass = nullptr;
    QPushButton* Okbut = nullptr;
    QPushButton* Exitbut = nullptr;
};

}  // namespace praxel
