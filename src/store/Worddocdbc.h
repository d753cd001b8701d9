#pragma once

// One library opened into one tree: reads the library's tree file into the
// tree, holds the tree file open while the library is open (the share mode of
// that open file keeps other users out, as the open mode says), writes the
// tree back, and closes the library again.

#include "store/Bookdatasource.h"

#include "foundation/Kxfile.h"

#include <QString>

#include <cstdint>
#include <string>

namespace praxel {

class TStoreProgress;
class TTreeNode;
class TTreeNodes;

class TWordDocumentDbc {
public:
    TWordDocumentDbc() = default;
    TWordDocumentDbc(const TBookDataSource& dataSource, TTreeNodes* view, int32_t mode);
    virtual ~TWordDocumentDbc();
    TWordDocumentDbc(const TWordDocumentDbc&) = delete;
    TWordDocumentDbc& operator=(const TWordDocumentDbc&) = delete;

    void Init();
    void Attach(const TBookDataSource& dataSource, TTreeNodes* view);
    void SetDataSource(const TBookDataSource& dataSource);

    // False when the database is missing or the tree file is held by
    // another user; the view then keeps what it held and the library cannot
    // be saved.
    bool LoadTree(int32_t mode);
    // Closes this library and opens another one into the same view; false,
    // and nothing changes, when it is missing or in use. When another user
    // takes the tree file between that test and the open, this library is
    // closed already: false, the view empty, and nothing can be saved.
    bool OpenLibrary(const TBookDataSource& dataSource, int32_t mode);
    // Releases the tree file and empties the view.
    void Close();

    bool IsLibrary(const QString& treePath) const { return DataSource.IsTreeFile(treePath); }
    int GetNodeKind(const TTreeNode* node) const;

    // Moves node before partner or partner before node (TTreeCommand) and
    // renumbers the images below the partner's new parent unless the partner
    // is a document; 0, nothing moved, when the partner is a root.
    int SwapNodes(TTreeNode* node, TTreeNode* partner);
    // One place up or down among the node's siblings; 0 when there is no
    // sibling on that side or the node is a root.
    int MoveNodeUp(TTreeNode* node);
    int MoveNodeDown(TTreeNode* node);

    // Writes the view into the library's tree file and holds the new file
    // exclusively. False, with the old file left as it was, when the file
    // could not be written or another user holds it too (reported).
    bool SaveTree();
    bool SaveLibraryFile(const QString& path, TTreeNodes& nodes);

    // One NODE with its subtree at the handle's position. With a target or
    // source library the documents and replacement-item files are copied
    // under new numbers. False when cancelled, when writing fell short, or,
    // reading, when the data is damaged.
    bool WriteNode(TTreeNode* node, FileHandle handle, TBookDataSource* target, TStoreProgress* progress);
    bool ReadNode(TTreeNode* node, FileHandle handle, TBookDataSource* source, TStoreProgress* progress);

    // The file was read only in part: saving then asks before it replaces it.
    bool TreeFileDamaged() const { return damaged_; }
    bool HoldsTreeFile() const { return LsHandle != nullptr; }

    TBookDataSource DataSource;
    TTreeNodes* TreeView = nullptr;  // not owned
    FileHandle LsHandle = nullptr;

private:
    void LoadLibraryFile(TTreeNodes& view, const QString& path, int32_t mode);
    void ReleaseTreeFile();
    bool MayReplaceOwnTreeFile();
    bool ReplaceTreeFile(const std::string& path, const std::string& bytes);
    FileHandle TakeSoleHold(const QString& path, bool holdsIt);

    // The tree file was held by another user when this library was loaded:
    // saving the (empty) view would replace that user's library.
    bool loadRefused_ = false;
    // The open mode LsHandle holds the tree file with.
    int32_t heldMode_ = 0;
    bool damaged_ = false;
};

}  // namespace praxel
