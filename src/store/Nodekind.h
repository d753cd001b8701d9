#pragma once

// What a node is follows from its image index alone.

namespace praxel {

class TTreeNode;

// The image indexes that tell node kinds apart (the selected image follows in
// brackets where it differs).
constexpr int RootImage = 0;
constexpr int OutlineRootImage = 1;
constexpr int BidFileImage = 4;        // (5)
constexpr int BidFileSelected = 5;
constexpr int DocumentImage = 8;       // (9)
constexpr int DocumentSelected = 9;
constexpr int FolderImage = 10;        // (11)
constexpr int FolderSelected = 11;
constexpr int FirstTitleImage = 13;    // level 1; level n is 12 + n
constexpr int LastTitleImage = 21;     // level 9
constexpr int DeepTitleImage = 22;     // below level nine: no heading
constexpr int RecycleBinImage = 37;

enum TNodeKind : int {
    NodeKindOther = -1,  // notably 22: a title below level nine
    NodeKindDoc = 0,
    NodeKindTitle = 1,   // images 13 to 21: title levels 1 to 9
    NodeKindBiaoshu = 2,
    NodeKindFolder = 3,
    NodeKindRecycleBin = 4,
    NodeKindRoot = 5,
    NodeKindOutlineRoot = 6,
};

int GetImageKind(int image);
int GetNodeKind(const TTreeNode* node);
bool IsDocNode(const TTreeNode* node);
bool IsBiaoshuNode(const TTreeNode* node);
bool IsMuluNode(const TTreeNode* node);

// Drops the data of a document, title, bid-file or folder node; other nodes
// keep theirs.
void FreeNodeData(TTreeNode* node);

// Makes the node's data fit its kind: a document keeps only document data, a
// bid file gets bid-file data (its rights kept), every other kind rights data
// only (a bid file's rights kept when it becomes a title or folder).
void FitNodeDataToKind(TTreeNode* node);

}  // namespace praxel
