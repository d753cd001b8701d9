/*
 * Stores the rights and bid-file numbers of tree nodes as nested records, each class writing its
 * own version before its base's record. Loading has to read the fields in the order saving wrote
 * them, because nothing in the stream names them.
 */
#include "store/Idbiaoshu.h"

#include "foundation/Kxrecord.h"

namespace praxel {

namespace {
// A right record is at least its version.
constexpr int64_t MinRightRecordSize = 4;
}  // namespace

void TNodeData::SaveToStream(TRecordWriter& out) const
{
    out.WriteInt32(0);
    out.WriteInt32(static_cast<int32_t>(PopeDomList.size()));
    for (const TPopeDom& right : PopeDomList)
        right.Save(out);
}

void TNodeData::LoadFromStream(TRecordReader& in)
{
    int32_t version = 0;
    in.ReadInt32(version);
    if (version != 0)
        return;
    const int32_t count = in.ReadCount(MinRightRecordSize);
    PopeDomList.clear();
    PopeDomList.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        TPopeDom right;
        right.Load(in);
        // An entry cut short by damage is not added; those read before it stay.
        if (in.Damaged())
            break;
        PopeDomList.push_back(right);
    }
}

int32_t TIdMulu::GetRight(int32_t peopleId) const
{
    if (PopeDomList.empty())
        return TPopeDom::RightEditable;
    // With entries (7, 0) and (7, 1), operator 7 gets 0.
    for (const TPopeDom& right : PopeDomList)
        if (right.PeopleId == peopleId)
            return right.DomType;
    return TPopeDom::RightUnknown;
}

void TIdMulu::SaveToStream(TRecordWriter& out) const
{
    out.WriteInt32(0);
    TNodeData::SaveToStream(out);
}

void TIdMulu::LoadFromStream(TRecordReader& in)
{
    int32_t version = 0;
    in.ReadInt32(version);
    if (version == 0)
        TNodeData::LoadFromStream(in);
}

void TIdBiaoshu::SaveToStream(TRecordWriter& out) const
{
    // The -1 marks the layout with rights; a bid file without rights and with number 5 is written
    // as -1, 0, 0, 0, 5.
    out.WriteInt32(-1);
    TIdMulu::SaveToStream(out);
    out.WriteInt32(MarcoNo);
}

void TIdBiaoshu::LoadFromStream(TRecordReader& in)
{
    int32_t version = 0;
    in.ReadInt32(version);
    if (version == -1) {
        TIdMulu::LoadFromStream(in);
        in.ReadInt32(MarcoNo);
    } else if (version == 0) {
        // Version 0 holds the number alone, so PopeDomList stays as it was.
        in.ReadInt32(MarcoNo);
    } else if (version > 0) {
        // The oldest bid files stored no record: the value read is the next
        // field of the tree file.
        in.StepBack(4);
    }
}

}  // namespace praxel
