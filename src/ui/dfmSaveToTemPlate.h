#pragma once

// Save to a template library "保存到模板": a node of the file tree is pasted
// with its whole subtree into a template library opened exclusively, below
// the node chosen there, and the library's tree file is written. The
// library is closed again whenever the dialog closes.

#include "store/Copynode.h"

#include <QDialog>

class QLabel;

namespace praxel {

class TBookDbcmanage;
class TDropDownCombo;
class TMobanTree;
class TWordDocumentDbc;

class TfmSaveToTemPlate : public QDialog {
    Q_OBJECT

public:
    // source: the node to save and its library. mobanIndex: the library the
    // list shows whenever it drops down, when it is a valid index.
    TfmSaveToTemPlate(const Tcopynode& source, int mobanIndex, TBookDbcmanage& registry, QWidget* parent = nullptr);
    ~TfmSaveToTemPlate() override;

    // After an accepted run: the library saved into and its index in the
    // list (-1 when it is no longer listed).
    const QString& SavedMobanName() const { return savedName_; }
    int SavedMobanIndex() const;
    TWordDocumentDbc* MobanDbc() const;

    void done(int result) override;

private:
    void cbbMobanTypeDropDown();
    bool LoadMoban(const QString& name);
    void btnOkClick();

    Tcopynode copySource_;
    TBookDbcmanage& registry_;
    int mobanIndex_;
    QString savedName_;
    QLabel* lblNodeText = nullptr;
    TDropDownCombo* cbbMobanType = nullptr;
    TMobanTree* treeMoban = nullptr;
};

}  // namespace praxel
