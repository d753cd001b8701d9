#pragma once

// One library opened into one tree: reads the library's tree file into the
// tree, holds the tree file open while the library is open (the share mode of
// that open file keeps other users out, as the open mode says), writes the
// tree back, and closes the library again.

#include "store/Bookdatasource.h"

#include "foundation/Kxfile.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace praxel {

class Tcopynode;
class TNodeCopier;
class TDocumentHost;
class TIdBiaoshu;
class TOleContainer;
class Tiddoc;
class TProgress;
class TProgressWindow;
class TTreeNode;
class TTreeNodes;

class TWordDocumentDbc {
public:
    TWordDocumentDbc() = default;
    TWordDocumentDbc(const TBookDataSource& dataSource, TTreeNodes* view, int32_t mode);
    virtual ~TWordDocumentDbc();
    TWordDocumentDbc(const TWordDocumentDbc&) = delete;
    TWordDocumentDbc& operator=(const TWordDocumentDbc&) = delete;

    // Expires when this library is destroyed (what TLibraryRef watches).
    std::weak_ptr<TWordDocumentDbc* const> Lifetime() const { return lifetime_; }

    void Init();
    void Attach(const TBookDataSource& dataSource, TTreeNodes* view);
    void SetDataSource(const TBookDataSource& dataSource);

    // False when the database is missing or the tree file is held by
    // another user; the view then keeps what it held and the library cannot
    // be saved. A loaded library's document folder is tidied of what
    // killed commands left (TBookDataSource::TidyDocumentFolder).
    bool LoadTree(int32_t mode);
    // The same without tidying, for a caller that must first learn whether
    // the user may change the library at all.
    bool LoadTreeUntidied(int32_t mode);
    // Tidies what killed commands left in the document folder, first
    // marking in use every id the tree names; rows and files that no node
    // names only when this library alone holds the tree file it read whole.
    void TidyLibrary();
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

    // ---- copy, cut, paste and deletion of subtrees ----
    // A node pasted below a node of this library's tree lands in this
    // library; nodes of another library, or of this library's other tree
    // (the outline), are copied in.

    // buffer = {node, this library}; the previous node loses its cut mark.
    // A null node empties the buffer.
    void CopyNode(Tcopynode& buffer, TTreeNode* node);
    // As CopyNode, and the node gets the cut mark.
    void CutNode(Tcopynode& buffer, TTreeNode* node);
    // Pastes the buffered node with its subtree under target: a cut node of
    // the same tree of this library moves (the buffer is emptied), anything
    // else is copied (the buffer stays). 1 when pasted, also when the user
    // cancelled or a failure (reported) ended the copy part-way: what was
    // copied whole stays and the caller saves the tree. 0, nothing changed,
    // when the paste rules refuse it (reported).
    int Paste(TTreeNode* target, Tcopynode& buffer);
    // Moves source with its subtree under target, as its last child, within
    // one tree; the nodes keep their data, the database and files stay as
    // they are. Nothing moves when the subtree would sit deeper than the
    // tree file takes (reported).
    void MoveSubtree(TTreeNode* target, TTreeNode* source);
    // Copies the buffered subtree under target into this library, in one
    // database transaction. False when a failure (reported) ended it.
    bool PasteCopy(TTreeNode* target, const Tcopynode& buffer, TProgressWindow& progress);
    // Gives a copied document node a new content id and a copy of its file,
    // with the source's protection; false when that failed (reported).
    bool CopyDocumentData(TTreeNode* node, const TTreeNode* source, TDocumentHost* host,
                          TWordDocumentDbc* sourceLibrary = nullptr);
    // Gives a copied bid-file node its own data with the source's rights and
    // a copy of its replacement-item file under the first free number here;
    // false when the file could not be copied (reported).
    bool CopyBidFileData(TTreeNode* node, const TTreeNode* source, TWordDocumentDbc* sourceLibrary);
    // Deletes node and everything below it for good: it leaves its tree at
    // once, and its documents' content ids and files and its bid files'
    // replacement-item files are given back by the next SaveTree whose tree
    // file no longer names them. A kill in between leaves rows and files
    // that nobody names, which the next open tidies, never a tree file that
    // names an id free for another document. False, nothing changed, when
    // the database would refuse to give the ids back (reported).
    bool DeleteSubtree(TTreeNode* node);

    // ---- the document shown in the host ----
    // Loads document's file into the container, which must be active in
    // place, with the cursor at the start; mode 1 (editing) applies the
    // document's own protection, any other mode leaves only form fields open.
    // 1 done, 0 not (no document, or the container is not active).
    int OpenDocument(TOleContainer& container, const Tiddoc* document, int32_t mode);
    // Saves the shown document as content id; a failure is reported.
    bool SaveDocument(TOleContainer& container, int32_t id);
    // Saves the shown document under a new content id: the id, or -1 when
    // the save failed (the id is given back and the failure reported).
    int32_t SaveNewDocument(TOleContainer& container);

    // All nodes below node, and the documents among them.
    int CountDescendants(const TTreeNode* node) const;
    int CountDocuments(const TTreeNode* node) const;

    // Writes the view into the library's tree file and holds the new file
    // exclusively; then gives back what subtrees deleted for good held and
    // the new file does not name. False, with the old file left as it was,
    // when the file could not be written or another user holds it too
    // (reported).
    bool SaveTree();
    bool SaveLibraryFile(const QString& path, TTreeNodes& nodes);

    // One NODE with its subtree at the handle's position. With a target or
    // source library the documents and replacement-item files are copied
    // under new numbers. False when cancelled, when writing fell short, or,
    // reading, when the data is damaged.
    bool WriteNode(TTreeNode* node, FileHandle handle, TBookDataSource* target, TProgress* progress);
    bool ReadNode(TTreeNode* node, FileHandle handle, TBookDataSource* source, TProgress* progress);
    // The same with the copier that brings the material along (none: the
    // node's numbers are kept). Reading takes only the bytes of the NODE and
    // leaves the handle after it.
    bool WriteNodeWith(TTreeNode* node, FileHandle handle, TNodeCopier* copier, TProgress* progress);
    bool ReadNodeWith(TTreeNode* node, FileHandle handle, TNodeCopier* copier, TProgress* progress);

    // ---- subtree packages ----

    // Asks for a file name and writes node (a bid file, folder or root) with
    // its subtree into it as a zip package: 1 when a name was chosen,
    // whatever followed (reported), 0 for any other node or no name.
    int ExportToPackage(TTreeNode* node);
    // The export into path; true when the package was written. A package
    // that was at path stays as it was unless the new one took its place.
    bool ExportToPackageFile(TTreeNode* node, const QString& path);
    // A package library in folder: the template database copied there and
    // opened in target. 1, or 0 when the template is missing (reported).
    int CreateTempLibrary(const QString& folder, TBookDataSource& target);
    // Writes target's tree file: header 0, the number of documents and node
    // with its subtree, whose documents and replacement-item files are
    // copied into target under new numbers. False when cancelled or a copy
    // failed (reported); this library stays as it was either way.
    bool ExportSubtree(TTreeNode* node, TBookDataSource& target);
    // Reads source's subtree file into a new last child of node, copying the
    // documents and replacement-item files into this library under new
    // numbers, all in one database transaction. 1 read whole; 0 otherwise:
    // after a cancel what was read stays, after damage or a failed copy
    // (reported) nothing of the package remains. The tree is not saved here.
    int ImportSubtree(TTreeNode* node, TBookDataSource& source);
    // Unpacks the package at path (a zip package for ".qnrz", else a record
    // package) into a private work folder, imports its subtree under node
    // and removes the work folder on every path. As ImportSubtree; 0 also
    // when the package was refused (reported).
    int ImportFromPackage(TTreeNode* node, const QString& path);

    // The file was read only in part: saving then asks before it replaces it.
    bool TreeFileDamaged() const { return damaged_; }
    bool HoldsTreeFile() const { return LsHandle != nullptr; }

    TBookDataSource DataSource;
    TTreeNodes* TreeView = nullptr;  // not owned
    FileHandle LsHandle = nullptr;

private:
    // The content ids and replacement-item numbers a tree names.
    struct TNamedMaterial {
        std::set<int32_t> docIds;
        std::set<int32_t> macroNumbers;
    };
    static TNamedMaterial NamedMaterial(const TTreeNodes& nodes);
    // Frees the rows and removes the files of deleted subtrees that the
    // tree no longer names.
    void ReleaseDeletedMaterial();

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
    // Data of subtrees deleted for good, held until a saved tree file no
    // longer names their ids and files.
    std::vector<std::shared_ptr<Tiddoc>> deletedDocs_;
    std::vector<std::shared_ptr<TIdBiaoshu>> deletedBids_;
    const std::shared_ptr<TWordDocumentDbc* const> lifetime_ = std::make_shared<TWordDocumentDbc* const>(this);
};

}  // namespace praxel
