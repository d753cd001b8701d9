#pragma once

// The commands of the outline: the open bid file's working copy under the
// fixed root "编辑", with its own copy of the recycle bin. Every change made
// here is copied back into the file tree's bid-file node (and its bin), and
// then the library's tree file is written. The outline owns no node data:
// its nodes carry the file tree's data objects, so whenever the file tree
// lets go of data the outline still shows, the outline is taken again from
// the file tree (or emptied when its bid file went).

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTreeView;

namespace praxel {

class TPraxelmainfm;
class TTreeNode;

// Which items of the outline's popup are visible for the node it opens on;
// "粘贴" is enabled only while the copy buffer holds a node.
struct TOutlinePopupState {
    bool addTitle = false;  // 子标题
    bool addDoc = false;    // 新文档
    bool editDoc = false;   // 编辑文档
    bool makeBook = false;  // 生成标书
    bool cut = false;       // 剪切
    bool copy = false;      // 复制
    bool paste = false;     // 粘贴
    bool pasteEnabled = false;
    bool remove = false;    // 删除
    bool moveUp = false;    // 上移
    bool moveDown = false;  // 下移
    bool promote = false;   // 升级
    bool emptyBin = false;  // 清空回收站
    // 按标题导入; unset at the top level, where the item keeps its last state
    // (its command refuses top-level nodes).
    std::optional<bool> importByHeadings;
};

// topLevel: the outline root or the recycle bin; editing: document edit
// mode is on.
TOutlinePopupState OutlinePopupState(int kind, bool topLevel, bool editing, bool bufferHoldsNode);

class TOutlineCommands : public QObject {
    Q_OBJECT

public:
    explicit TOutlineCommands(TPraxelmainfm& window);

    // Opens a file-tree bid-file node as the outline; anything else is ignored.
    void OpenBookInEditTree(TTreeNode* bookNode);
    // Replaces the tree's recycle bin by a copy of bin, or removes it when
    // bin is null. Node data is shared, never freed here.
    void CopyRecycleToTree(QTreeView* tree, TTreeNode* bin);
    // A new document under a bid file or title, or beside a document: the
    // edits of the shown document are offered for saving first, edit mode is
    // entered and the empty document gets a content id of its own.
    void AddDocNode(QTreeView* tree, TTreeNode* node);
    // Copies the outline's bid file back into the file tree (and the bin when
    // the change moved nodes into, out of or within it), then writes the
    // tree file.
    void CopyOutlineBack(bool binChanged = false);
    // Leaves only the fixed root in the outline and hides its page.
    void CloseOutline();

    // The fixed root "编辑" and the working copy of the open bid file below
    // it (null when none is open).
    TTreeNode* OutlineRoot() const;
    TTreeNode* OutlineBook() const;

    // The popup's rule applied to the selected node, as opening it does.
    void popmbookeditPopup();
    const TOutlinePopupState& LastPopupState() const { return state_; }

    void popmaddbiaotiClick();
    void popmadddocClick();
    void popmdeleditClick();
    void popmDeleditRecycleClick();
    void popmcopyeditClick();
    void popmcuteditClick();
    void popmpasteeditClick();
    void popmpreveditClick();
    void popmnexteditClick();
    void popmsjeditClick();
    void popmrenameeditClick();
    bool treebookeditEdited(TTreeNode* node, const QString& text);
    // The file tree's "编辑": its bid file opened as the outline for editing.
    void editbookbutClick();

    // Drag and drop: whether a drop from source onto target is accepted, and
    // the drop itself.
    bool treebookeditDragOver(QTreeView* source, TTreeNode* target) const;
    void treebookeditDragDrop(QTreeView* source, TTreeNode* target);

private:
    void ConnectCommands();
    void AddShortcuts();
    TTreeNode* Selected() const;
    QTreeView* Outline() const;
    bool InOutlineBin(const TTreeNode* node) const;
    // Runs a change of the outline's nodes inside one update bracket and
    // copies the outline back when it changed something (or always).
    enum class TCopyBack { WhenChanged, Always };
    bool ChangeOutline(const std::function<int()>& change, TCopyBack copyBack, bool binChanged);
    // The file tree's recycle bin becomes a copy of the outline's (made when
    // missing, removed when the outline has none).
    void CopyBinBack();
    // After a change the file tree made itself: drops what the outline
    // shows of data the file tree no longer carries.
    void FileTreeChanged();
    bool ShowsDataOutsideFileTree() const;

    TPraxelmainfm& window_;
    TOutlinePopupState state_;
    // Changes the outline makes to the file tree are not the file tree's own.
    int ownFileTreeChanges_ = 0;
    bool opening_ = false;
};

}  // namespace praxel
