#pragma once

// The library tree file: written in the current layout (marker -3), read in
// every layout it ever had (markers -3, -2, other negative values, and the
// oldest text form), and the single NODE reader and writer that subtree files
// use too.
//
// Damaged input never makes the reader loop or read past the end: it stops
// at the first impossible value, keeps the nodes read whole so far and says
// so through Damaged().

#include "foundation/Kxrecord.h"

#include <cstdint>
#include <string_view>

namespace praxel {

class TProgress;
class TTreeNode;
class TTreeNodes;
class TWordDocumentDbc;

// Makes the material a node refers to exist in the library the node goes to
// (documents under new content ids, replacement-item files under new
// numbers). Used when a subtree is copied into or out of a package library.
class TNodeCopier {
public:
    virtual ~TNodeCopier() = default;
    // The new content id of a copy of document docId, shown as name.
    virtual int32_t CopyContent(int32_t docId, const QString& name) = 0;
    // The new number of a copy of replacement-item file marcoNo, -1 for none.
    virtual int32_t CopyMacroFile(int32_t marcoNo) = 0;
};

struct TTreeFileContext {
    // The library that new document data belongs to.
    TWordDocumentDbc* library = nullptr;
    TNodeCopier* copier = nullptr;
    TProgress* progress = nullptr;
};

enum class TTreeFileLayout { Binary, TextForm };

// The deepest level a node may sit at (top nodes are at level 0). The tree
// reader takes nothing deeper, so every writer (import, paste, moves, new
// nodes) refuses to go beyond it before it changes anything.
inline constexpr int kMaxTreeLevel = 2000;
// The levels below node: 0 for a leaf or null.
int SubtreeHeight(const TTreeNode* node);
// Whether a subtree of that height may go below parent (null: at the top
// level) without passing kMaxTreeLevel.
bool FitsTreeDepth(const TTreeNode* parent, int height);
// What the user is told when it may not.
QString TreeTooDeepMessage();

// The text of a node as stored: without leading and trailing blanks and
// control characters.
QString TrimNodeText(const QString& text);

class TTreeFileReader {
public:
    TTreeFileReader(std::string_view bytes, const TTreeFileContext& context);
    // Reads NODEs from source, taking only the bytes they need (ReadNode
    // only: a whole tree is read from its bytes).
    TTreeFileReader(TRecordSource& source, const TTreeFileContext& context);

    // Empties nodes and reads the whole file into them. For the oldest text
    // form the nodes come from ReadTextForm.
    TTreeFileLayout ReadTree(TTreeNodes& nodes);
    // Reads one NODE with its subtree into node. False when cancelled or when
    // the data ends or is impossible (Damaged()).
    bool ReadNode(TTreeNode* node);

    bool Damaged() const { return damaged_ || in_.Damaged(); }
    // The data went on below kMaxTreeLevel (the read stopped there, damaged).
    bool TooDeep() const { return tooDeep_; }
    bool Cancelled() const { return cancelled_; }
    // Bytes consumed so far.
    int64_t Position() const { return in_.Position(); }

private:
    bool ReadNodeAt(TTreeNode* node, int depth);
    bool ReadNodeV1(TTreeNode* node, int depth);
    bool ReadChildren(TTreeNode* node, int depth, bool v1);
    void ReadDocRecord(TTreeNode* node);
    void ReadBidRecord(TTreeNode* node);
    void ReadOtherRecord(TTreeNode* node);
    void CopyReferencedMaterial(TTreeNode* node);
    bool ReadNodeText(TTreeNode* node, bool wide);
    // A node whose own record was cut off by damage is not kept.
    void DropIfRecordCut(TTreeNode* node);
    void ReadImages(TTreeNode* node);
    void SkipLegacyRights();
    void ReadTopLevel(TTreeNodes& nodes, bool v1);
    void ReadTextForm(TTreeNodes& nodes);

    std::string_view bytes_;
    TRecordReader in_;
    TTreeFileContext context_;
    bool damaged_ = false;
    bool cancelled_ = false;
    bool recordCut_ = false;
    bool tooDeep_ = false;
};

class TTreeFileWriter {
public:
    TTreeFileWriter(TRecordWriter& out, const TTreeFileContext& context);

    void WriteTree(TTreeNodes& nodes);
    // Writes one NODE with its subtree. False when cancelled.
    bool WriteNode(TTreeNode* node);

private:
    void WriteDocRecord(TTreeNode* node);
    void WriteBidRecord(TTreeNode* node);
    void WriteOtherRecord(TTreeNode* node);
    void WriteNodeHead(TTreeNode* node);

    TRecordWriter& out_;
    TTreeFileContext context_;
};

}  // namespace praxel
