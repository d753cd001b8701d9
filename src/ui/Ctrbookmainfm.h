#pragma once

// The controller of the main window: the login, the operator label, the
// libraries of the file tree and of the library tree and the switches
// between them, the rights checks in front of the management windows, and
// the display of a selected node's document in the Word host.

#include "store/Bookdbcmanage.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QComboBox;
class QWidget;

namespace praxel {

class TOleContainer;
class TPraxelmainfm;
class TTreeNode;
class TTreeNodes;
class TWordDocumentDbc;

class CBookMainfmCtr {
public:
    CBookMainfmCtr();
    ~CBookMainfmCtr();
    CBookMainfmCtr(const CBookMainfmCtr&) = delete;
    CBookMainfmCtr& operator=(const CBookMainfmCtr&) = delete;

    // The login dialog, modal; true when it ended with a successful login.
    bool Login(QWidget* owner = nullptr);
    void ShowCurrentUser(TPraxelmainfm& window);
    void FillMobanTypes(QComboBox& combo);

    void LoadMobanLibrary(TPraxelmainfm& window);
    bool ReloadMobanLibrary(TTreeNodes& tree, const QString& name, QString& errorText);
    bool EditMobanInBookTree(TPraxelmainfm& window);
    void OpenUserLibrary(TPraxelmainfm& window);
    bool OpenUserLibraryAsMoban(TPraxelmainfm& window);

    void ShowUserManage(QWidget* owner = nullptr);
    // The library manager and the rights dialog, for administrators only.
    void ShowMobanManage(TPraxelmainfm& window);
    void ShowPopeDom(QWidget* owner = nullptr);
    bool CopyMobanNode(TPraxelmainfm& window, TTreeNode* node);
    void UpdateMobanPopup(TPraxelmainfm& window);
    // The replacement items of the bid file open in the outline, modeless;
    // the window already open comes to the front instead of a second one.
    void ShowMarcoSet(TPraxelmainfm& window);

    void SelectBookNode(TPraxelmainfm& window, TTreeNode* node, TWordDocumentDbc* library);
    void SelectMobanNode(TPraxelmainfm& window, TTreeNode* node);
    // Mode 0 shows the document locked for viewing, mode 1 with its own
    // protection for editing.
    void ShowNodeDocument(TPraxelmainfm& window, TTreeNode* node, int32_t mode, TWordDocumentDbc* library,
                          TOleContainer& container);
    // False when a document node's document could not be shown: the host is
    // then emptied, so that no other document stands under its name.
    bool LoadNodeDocument(TTreeNode* node, int32_t mode, TWordDocumentDbc* library, TOleContainer& container);
    // A click on a document node gives the keyboard back to the document in
    // the host: 0; any other node: its kind, and nothing happens.
    int ActivateDocOnClick(TTreeNode* node, TOleContainer& container);

    void SetTitleVisible(TPraxelmainfm& window, bool visible);
    bool IsTitleVisible() const { return blShowTitle; }
    void RefreshTitlePanel(TPraxelmainfm& window);

    TWordDocumentDbc* GetMobanDbc() const { return MobanDbc.get(); }
    // Closes the library tree's library while that tree still exists.
    void CloseMobanLibrary();
    TBookDbcmanage& DbcManage() { return DbcManage_; }

private:
    bool blShowTitle = true;
    TBookDbcmanage DbcManage_;
    std::unique_ptr<TWordDocumentDbc> MobanDbc;
    QPointer<QWidget> marcoSet_;
};

}  // namespace praxel
