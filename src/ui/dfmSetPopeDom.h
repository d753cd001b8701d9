#pragma once

// The rights "设置权限" of a template library: the operators who may use or
// edit it, held on the top node of the library's tree. Every add, delete and
// clear is written to the library's tree file at once; a change that could
// not be written is taken back, so the list always shows what is stored.
//
// An empty list opens the library to every operator. Once the list names
// anybody it never becomes empty again through this dialog: taking the last
// name out leaves the library to the administrators alone, marked by an
// entry that matches no operator.

#include "store/Popedom.h"
#include "store/Treenodes.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QTableWidget;

namespace praxel {

class TBookDbcmanage;
class TWordDocumentDbc;

class TfmSetPopeDom : public QDialog {
    Q_OBJECT

public:
    using TRights = std::vector<TPopeDom>;

    // library: the library of the main window's library tree, open.
    TfmSetPopeDom(TWordDocumentDbc& library, TBookDbcmanage& registry, QWidget* parent = nullptr);
    ~TfmSetPopeDom() override;

    // The entry that keeps a list without names closed to all but the
    // administrators.
    static TPopeDom AdministratorsOnly();

    // Adds the operator with the right's text and stores the list; false
    // when nothing was stored.
    bool AddPopeDom(const QString& name, const QString& rightText);

private:
    void FillPeopleNames();
    void FillDomTypes();
    TRights StoredRights() const;
    void PopeDomToGrid(const TRights& rights);
    // The listed operators, in grid order; rows without a name are left out.
    TRights GridToPopeDom() const;
    // Stores rights on the top node and writes the tree file; on failure the
    // node keeps what it had. The grid shows what is stored either way.
    bool SavePopeDom(TRights rights);
    bool IsPeopleInGrid(const QString& name) const;
    bool Confirm(const QString& question);
    void btnAddClick();
    void btnDelClick();
    void btnManageOnlyClick();

    TWordDocumentDbc& library_;
    TBookDbcmanage& registry_;
    TTreeNodeRef topNode_;
    QGroupBox* grpNodeText = nullptr;
    QLabel* lblPopminf = nullptr;
    QTableWidget* gridPopeDom = nullptr;
    QComboBox* cbbPeoplename = nullptr;
    QComboBox* cbbDomType = nullptr;
};

}  // namespace praxel
