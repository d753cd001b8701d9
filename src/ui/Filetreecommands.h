#pragma once

// The commands of the file tree: its popup and the popup's visibility rule,
// the strip's buttons, new folders and bid files, rename in place, moves,
// copy, cut and paste, the recycle bin, backup and import of packages, and
// drag and drop into the tree. The store does the work on nodes, documents
// and files; the commands decide what may act on which node, in which order,
// what the user is told, and when the tree file is written.

#include "ui/Treehelpers.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTreeView;

namespace praxel {

class TPraxelmainfm;
class TTreeNode;
class TTreeNodes;
class TWordDocumentDbc;

// Which items of the file tree's popup are visible for a node kind; "粘贴"
// is enabled only while the copy buffer holds a node.
struct TBookPopupState {
    bool newBook = false;       // 新建文件
    bool addFolder = false;     // 增加子文件夹
    bool editBook = false;      // 编辑文件
    bool emptyBin = false;      // 清空回收站
    bool copy = true;           // 复制
    bool cut = true;            // 剪切
    bool paste = true;          // 粘贴
    bool pasteEnabled = false;
    bool remove = true;         // 删除
    bool rename = true;         // 重命名
    bool moveUp = true;         // 上移
    bool moveDown = true;       // 下移
    bool promote = true;        // 升级
    bool importFiles = false;   // 导入文件
    bool importWord = false;    // 导入Word
    bool backup = true;         // 备份文件
    bool saveToTemplate = false;  // 保存到模板
};

TBookPopupState BookPopupState(int kind, bool bufferHoldsNode);

class TFileTreeCommands : public QObject {
    Q_OBJECT

public:
    explicit TFileTreeCommands(TPraxelmainfm& window);

    // The popup's rule applied to the selected node, as opening it does.
    void popmbookmanagePopup();
    const TBookPopupState& LastPopupState() const { return state_; }

    void popmaddchildfolderClick();
    TTreeNode* AddNewBookNode(TTreeNode* parent);
    void mniNewEmptyBookClick();
    void mniNewBookFromMobanClick();
    void mniSaveToTemPlateClick();
    void popmcopymanageClick();
    void popmcutmanageClick();
    void popmpastemanageClick();
    void popmdelmanageClick();
    void popmDelRecycleClick();
    void popmprevmanageClick();
    void popmnextmanageClick();
    void popmsjmanageClick();
    void popmrenamemanageClick();
    bool treebookEdited(TTreeNode* node, const QString& text);
    void popmsavebookClick();
    void popminputbookClick();

    // Imports the packages one after another; true when at least one was
    // imported (the completion message is shown only then).
    bool InputBookFiles(TWordDocumentDbc& library, TTreeNode* node, const QStringList& paths);
    bool InputBookFile(TWordDocumentDbc& library, TTreeNode* node, const QString& path);

    // Drag and drop: whether a drop from source onto target is accepted, and
    // the drop itself.
    bool treebookDragOver(QTreeView* source, TTreeNode* target) const;
    void treebookDragDrop(QTreeView* source, TTreeNode* target);

    // The free bytes of the file system that holds a folder; tests give a
    // reading of their own.
    using TFreeSpace = std::function<qint64(const QString& folder)>;
    void SetFreeSpaceReader(TFreeSpace reader) { freeSpace_ = std::move(reader); }

    void SaveBookTree();

private:
    void ConnectCommands();
    void AddShortcuts();
    TTreeNode* Selected() const;
    // Runs a change of the tree's nodes inside one update bracket and writes
    // the tree file when it changed something (or always); true when it did.
    enum class TSave { WhenChanged, Always };
    bool ChangeTree(const std::function<int()>& change, TSave save);
    void SelectAndEdit(TTreeNode* node);
    // Clears what points into the subtree of node before it goes.
    void ForgetSubtree(TTreeNode* node, bool dropOutlineCopy);
    bool EnoughSpaceFor(const QString& path, const QString& libraryFolder);
    bool InputLibraryPackage(TWordDocumentDbc& library, TTreeNode* node, const QString& path);

    TPraxelmainfm& window_;
    QTreeView* tree_;
    TBookPopupState state_;
    TFreeSpace freeSpace_;
};

}  // namespace praxel
