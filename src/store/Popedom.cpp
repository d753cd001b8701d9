/*
 * Converts an operator's right between display text and number, and stores it as three 32-bit
 * integers. Load reads in the order Save writes, so the two must change together.
 */
#include "store/Popedom.h"

#include "foundation/Kxrecord.h"

namespace praxel {

void TPopeDom::Set(int32_t peopleId, int32_t domType)
{
    PeopleId = peopleId;
    DomType = domType;
}

void TPopeDom::Get(int32_t& peopleId, int32_t& domType) const
{
    peopleId = PeopleId;
    domType = DomType;
}

int32_t TPopeDom::RightFromText(const QString& text)
{
    if (text == u"只读取")
        return RightReadOnly;
    if (text == u"可编辑")
        return RightEditable;
    return RightUnknown;
}

QString TPopeDom::RightToText(int32_t right)
{
    switch (right) {
    case RightReadOnly: return QStringLiteral("只读取");
    case RightEditable: return QStringLiteral("可编辑");
    default: return {};
    }
}

void TPopeDom::Save(TRecordWriter& out) const
{
    out.WriteInt32(0);
    out.WriteInt32(PeopleId);
    out.WriteInt32(DomType);
}

void TPopeDom::Load(TRecordReader& in)
{
    // Save writes 0 here. Another version leaves both fields as they were: -1 and read-only in a
    // fresh object.
    int32_t version = 0;
    in.ReadInt32(version);
    if (version != 0)
        return;
    in.ReadInt32(PeopleId);
    in.ReadInt32(DomType);
}

void TPopeDom::LoadLegacy(TRecordReader& in)
{
    // Names and values are read only to move the reader past them: a count of 3 values skips 12
    // bytes.
    std::string name;
    const int32_t names = in.ReadCount(4);
    for (int32_t i = 0; i < names && !in.Damaged(); ++i)
        in.ReadNarrowText(name);
    const int32_t values = in.ReadCount(4);
    in.SkipBytes(int64_t{values} * 4);
}

}  // namespace praxel
