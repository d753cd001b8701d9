#pragma once

// The copy or cut buffer of the trees: a node and the library it belongs to.
// Each empties itself when it goes, so a deleted node can never be pasted and
// a closed library never read.

#include "store/Libraryref.h"
#include "store/Treenodes.h"

namespace praxel {

class Tcopynode {
public:
    void Clear()
    {
        Node = nullptr;
        Dbc = nullptr;
    }

    TTreeNodeRef Node;
    TLibraryRef Dbc;
};

}  // namespace praxel
