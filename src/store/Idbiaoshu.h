#pragma once

// Node data that carries rights: folders, titles and other non-document nodes
// (TIdMulu), and bid files (TIdBiaoshu), which add their replacement-item
// file number.

#include "store/Popedom.h"
#include "store/Treenodes.h"

#include <vector>

namespace praxel {

class TNodeData : public TTreeNodeData {
public:
    TNodeData() = default;
    explicit TNodeData(std::vector<TPopeDom> rights) : PopeDomList(std::move(rights)) {}

    void SaveToStream(TRecordWriter& out) const;
    void LoadFromStream(TRecordReader& in);

    // Empty: every operator has the editable right.
    std::vector<TPopeDom> PopeDomList;
};

class TIdMulu : public TNodeData {
public:
    using TNodeData::TNodeData;

    // 1 for an empty list; else the right of the operator's first entry; -1
    // (no access) when the operator has none.
    int32_t GetRight(int32_t peopleId) const;

    void SaveToStream(TRecordWriter& out) const;
    void LoadFromStream(TRecordReader& in);
};

class TIdBiaoshu : public TIdMulu {
public:
    using TIdMulu::TIdMulu;

    void SaveToStream(TRecordWriter& out) const;
    void LoadFromStream(TRecordReader& in);

    // Number n of the replacement-item file bsMarco<n>.ini; -1: none yet.
    int32_t MarcoNo = -1;
};

}  // namespace praxel
