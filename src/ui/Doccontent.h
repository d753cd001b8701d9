#pragma once

// The document shown in the Word host: its node, document id, container and
// library. The node is held by a reference that empties itself when the node
// goes (deleted, or its library closed); the record then stands for no
// document at all, so nothing can be saved under a node that is gone.

#include "store/Treenodes.h"

#include <cstdint>

namespace praxel {

class TOleContainer;
class TWordDocumentDbc;

class TDocContent {
public:
    TDocContent() = default;
    TDocContent(TTreeNode* node, int32_t docId, TOleContainer* container, TWordDocumentDbc* library)
        : Node(node), DocId(docId), OleContainer(container), Dbc(library)
    {
    }

    void Assign(const TDocContent& other) { *this = other; }
    void Clear() { *this = TDocContent(); }

    // The shown document's id; -1 when nothing is shown, the node is not a
    // document or the node is gone.
    int32_t Id() const { return Node ? DocId : -1; }
    // Saves the shown document when it has changes: true when it saved,
    // false when there was nothing to save.
    bool Save();
    // The library, while the node still belongs to it.
    TWordDocumentDbc* Library() const { return Node ? Dbc : nullptr; }

    TTreeNodeRef Node;
    int32_t DocId = -1;
    TOleContainer* OleContainer = nullptr;
    TWordDocumentDbc* Dbc = nullptr;
};

}  // namespace praxel
