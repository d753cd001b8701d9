#pragma once

// The copy or cut buffer of the trees: a node and the library it belongs to.
// The node empties itself when it goes from its tree, so a deleted node can
// never be pasted.

#include "store/Treenodes.h"

namespace praxel {

class TWordDocumentDbc;

class Tcopynode {
public:
    void Clear()
    {
        Node = nullptr;
        Dbc = nullptr;
    }

    TTreeNodeRef Node;
    TWordDocumentDbc* Dbc = nullptr;
};

}  // namespace praxel
