#include "ui/Outlinecommands.h"

#include "ui/dfmPraxelmain.h"

namespace praxel {

TOutlineCommands::TOutlineCommands(TPraxelmainfm& window) : QObject(&window), window_(window)
{
}

void TOutlineCommands::OpenBookInEditTree(TTreeNode* /*bookNode*/)
{
}

void TOutlineCommands::CopyRecycleToTree(QTreeView* /*tree*/, TTreeNode* /*bin*/)
{
}

void TOutlineCommands::AddDocNode(QTreeView* /*tree*/, TTreeNode* /*node*/)
{
}

void TOutlineCommands::CopyOutlineBack(bool /*binChanged*/)
{
}

}  // namespace praxel
