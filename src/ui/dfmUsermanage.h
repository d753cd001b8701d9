#pragma once

// The operator manager "人员管理": every operator changes his own password
// here; an administrator also adds, renames and deletes general operators
// and reads and clears the login log of any operator.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace praxel {

class TBookDbcmanage;

class TfmUsermanage : public QDialog {
    Q_OBJECT

public:
    explicit TfmUsermanage(TBookDbcmanage& registry, QWidget* parent = nullptr);

    void FillUserGrid();
    void FillUserNames();
    void FillLoginLog(const QString& name);

private:
    void BuildPasswordPage();
    void BuildPeoplePage();
    void BuildLogPage();
    void InitForm();
    void okbutClick();
    void btnAddPeopleClick();
    void btnEditnameClick();
    void btnDelPeopleClick();
    void btnClearLogClick();
    void Warn(const QString& text);
    void RefuseName(const QString& text);
    QString SelectedOperator() const;

    TBookDbcmanage& registry_;
    QTabWidget* pgcPeopleManage = nullptr;
    QLineEdit* edtname = nullptr;
    QLineEdit* edtoldpassword = nullptr;
    QLineEdit* edtnewpassword = nullptr;
    QLineEdit* edtnewpassword2 = nullptr;
    QTableWidget* gridUser = nullptr;
    QLineEdit* edtPeoplename = nullptr;
    QComboBox* cbbUserName = nullptr;
    QTableWidget* gridLogdtm = nullptr;
};

}  // namespace praxel
