#pragma once

// The library manager "文档库管理": the registered template libraries, and
// new, rename and delete of their registry rows. A new library gets its
// files at once; rename and delete change the registry row only.

#include <QDialog>

class QLineEdit;
class QTableWidget;

namespace praxel {

class TBookDbcmanage;

class TfmMobanManage : public QDialog {
    Q_OBJECT

public:
    explicit TfmMobanManage(TBookDbcmanage& registry, QWidget* parent = nullptr);

    void FillGrid();

private:
    void btnNewClick();
    void btnEditClick();
    void btnDelClick();
    // The typed name without blanks around it; empty after the warning.
    QString TypedName();
    QString CurrentName() const;
    void RefuseName(const QString& text);

    TBookDbcmanage& registry_;
    QTableWidget* gridMoban = nullptr;
    QLineEdit* edtMobanName = nullptr;
};

}  // namespace praxel
