#pragma once

// "批量替换设置": the replacement items of the bid file open in the outline,
// and their binding to places of the document edited in the Word host. The
// window is modeless and stays on top; it follows the open bid file: another
// bid file opened in its place is loaded (after the edits of the first were
// saved or dropped, as the user says), and once the bid file is closed or its
// library goes the window closes, so that it never writes into either.

#include "foundation/Kxautomation.h"
#include "store/Libraryref.h"
#include "store/Treenodes.h"
#include "ui/Marcoitems.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace praxel {

class TOleContainer;

// What the window follows: the bid-file node open in the outline and its
// library, asked anew each time, and the Word host.
struct TMarcoTarget {
    std::function<TTreeNode*()> bidFile;
    std::function<TWordDocumentDbc*()> library;
    TOleContainer* container = nullptr;
};

class TfmMarcoSet : public QDialog {
    Q_OBJECT

public:
    TfmMarcoSet(TMarcoTarget target, QWidget* owner = nullptr);

    // The bid file shown, null once it is gone.
    TTreeNode* FileNode() const { return fileNode_; }
    TMarcoItems Items() const;
    bool Modified() const { return modified_; }

    // Compares the window with what it follows and loads or closes it; false
    // when the window closed.
    bool Follow();

    void btnAddClick();
    void btnEditClick();
    void btnDelClick();
    void btnBangdingClick();
    void btnRemoveClick();
    void btnGotobookmarkClick();
    void btnExitClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void InitGrid();
    void ShowItems(const TMarcoItems& items);
    void AddRow(const TMarcoItem& item);
    void gridMarcoSelectCell(int row);
    bool SaveMarco();
    // Asks whether edits are kept before the window lets them go: false
    // when the user cancels.
    bool AskSaveEdits(bool canCancel);
    void CloseWithoutQuestion();
    bool HostActive() const;
    void OnHost(const std::function<void()>& step);
    // The host's selection; raises AutomationError when the engine fails.
    AutomationValue Selection() const;
    void ShowSelection();
    void Warn(const QString& text, const QString& caption = QStringLiteral("提示"));

    TMarcoTarget target_;
    TTreeNodeRef fileNode_;
    TLibraryRef library_;
    bool modified_ = false;
    bool closingChecked_ = false;
    int foundCount_ = 0;
    QLineEdit* edtMarcoName = nullptr;
    QTableWidget* gridMarco = nullptr;
    QTimer* followTimer_ = nullptr;
};

}  // namespace praxel
