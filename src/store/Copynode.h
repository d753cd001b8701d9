#pragma once

// The copy or cut buffer of the trees: a node and the library it belongs to.

namespace praxel {

class TTreeNode;
class TWordDocumentDbc;

class Tcopynode {
public:
    void Clear()
    {
        Node = nullptr;
        Dbc = nullptr;
    }

    TTreeNode* Node = nullptr;
    TWordDocumentDbc* Dbc = nullptr;
};

}  // namespace praxel
