#include "ui/Outlinecommands.h"

#include "store/Nodekind.h"
#include "store/Treecommand.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "ui/Filetreecommands.h"
#include "ui/Nodetreemodel.h"
#include "ui/Updatebracket.h"
#include "ui/dfmPraxelmain.h"

#include <QTabWidget>
#include <QTreeView>

namespace praxel {

namespace {

// The outline's page of the left tabs.
constexpr int kOutlinePage = 1;

// The recycle bin of nodes, made as their last top-level node when missing.
TTreeNode* EnsureRecycleNode(TTreeNodes& nodes)
{
    if (TTreeNode* bin = FindRecycleNode(nodes))
        return bin;
    TTreeNode* bin = nodes.Add(QStringLiteral("回收站"));
    bin->SetImages(RecycleBinImage, RecycleBinImage);
    return bin;
}

}  // namespace

TOutlineCommands::TOutlineCommands(TPraxelmainfm& window) : QObject(&window), window_(window)
{
}

TTreeNode* TOutlineCommands::OutlineRoot() const
{
    return window_.EditNodes().GetFirstNode();
}

TTreeNode* TOutlineCommands::OutlineBook() const
{
    TTreeNode* root = OutlineRoot();
    return root ? root->GetFirstChild() : nullptr;
}

void TOutlineCommands::OpenBookInEditTree(TTreeNode* bookNode)
{
    if (!bookNode || bookNode->ImageIndex() != BidFileImage)
        return;
    QTreeView* outline = window_.treebookedit();
    QTabWidget* tabs = window_.pagebook();
    tabs->setTabVisible(kOutlinePage, true);
    tabs->setTabEnabled(kOutlinePage, true);
    TTreeNode* book = nullptr;
    {
        TUpdateBracket bracket(window_, outline);
        TTreeNode* root = OutlineRoot();
        window_.EditNodes().RemoveChildren(root);
        window_.OpenBookNode = bookNode;
        book = TTreeCommand().CopySubtree(root, bookNode);
        CopyRecycleToTree(outline, FindRecycleNode(window_.BookNodes()));
    }
    tabs->setCurrentIndex(kOutlinePage);
    window_.ExpandNode(outline, OutlineRoot());
    window_.ExpandNode(outline, book);
    window_.SelectNode(outline, book);
    outline->setFocus();
}

void TOutlineCommands::CopyRecycleToTree(QTreeView* tree, TTreeNode* bin)
{
    TTreeNodes& nodes = window_.ModelOf(tree).Nodes();
    if (TTreeNode* own = FindRecycleNode(nodes))
        nodes.Remove(own);
    if (!bin)
        return;
    TTreeNode* copy = nodes.Add(bin->Text());
    TTreeCommand().ReplaceNode(copy, bin);
}

void TOutlineCommands::CopyOutlineBack(bool binChanged)
{
    TTreeNode* book = OutlineBook();
    if (window_.OpenBookNode && book) {
        TUpdateBracket bracket(window_, window_.treebook());
        TTreeCommand().ReplaceNode(window_.OpenBookNode, book);
    }
    if (binChanged)
        CopyBinBack();
    if (window_.BookDbc)
        window_.BookDbc->SaveTree();
}

void TOutlineCommands::CopyBinBack()
{
    TTreeNode* outlineBin = FindRecycleNode(window_.EditNodes());
    if (!outlineBin) {
        CopyRecycleToTree(window_.treebook(), nullptr);
        return;
    }
    TUpdateBracket bracket(window_, window_.treebook());
    TTreeCommand().ReplaceNode(EnsureRecycleNode(window_.BookNodes()), outlineBin);
}

void TOutlineCommands::AddDocNode(QTreeView* /*tree*/, TTreeNode* /*node*/)
{
}

}  // namespace praxel
