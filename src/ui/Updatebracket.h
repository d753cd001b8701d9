#pragma once

// Suspends a tree's updates while its nodes change, so that no intermediate
// state is painted; the selection is put back afterwards without showing its
// document again.

#include "store/Treenodes.h"
#include "ui/Nodetreemodel.h"
#include "ui/dfmPraxelmain.h"

class QTreeView;

namespace praxel {

class TUpdateBracket {
public:
    TUpdateBracket(TPraxelmainfm& window, QTreeView* tree)
        : window_(window), tree_(tree), selected_(window.SelectedNode(tree))
    {
        window_.ModelOf(tree_).Nodes().BeginUpdate();
    }
    ~TUpdateBracket()
    {
        window_.ModelOf(tree_).Nodes().EndUpdate();
        window_.RestoreSelection(tree_, selected_);
    }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    TPraxelmainfm& window_;
    QTreeView* tree_;
    TTreeNodeRef selected_;
};

}  // namespace praxel
