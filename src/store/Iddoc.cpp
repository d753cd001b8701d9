/*
 * Keeps a document node's content id and protection and turns them into a versioned record. Saving
 * writes one layout; loading tells three apart by the leading number.
 */
#include "store/Iddoc.h"

#include "foundation/Kxrecord.h"

namespace praxel {

void Tiddoc::Clear()
{
    Dbc = nullptr;
    DocId = -1;
    ProtectType = -1;
    ProtectPassword.clear();
}

void Tiddoc::GetProtection(int32_t& type, QString& password) const
{
    type = ProtectType;
    password = ProtectPassword;
}

void Tiddoc::SetProtection(int32_t type, const QString& password)
{
    ProtectType = type;
    ProtectPassword = password;
}

void Tiddoc::SaveToStream(TRecordWriter& out) const
{
    out.WriteInt32(-3);
    out.WriteInt32(DocId);
    out.WriteInt32(ProtectType);
    out.WriteWideText(ProtectPassword);
}

void Tiddoc::LoadFromStream(TRecordReader& in)
{
    int32_t version = -1;
    if (!in.ReadInt32(version))
        return;
    // Any lower number reads like -3, so a record starting with -4 takes this branch too.
    if (version <= -3) {
        in.ReadInt32(DocId);
        in.ReadInt32(ProtectType);
        in.ReadWideText(ProtectPassword);
    } else if (version == -2) {
        // The extra integer and byte are consumed only to keep the following fields aligned.
        int32_t ignored = 0;
        in.ReadInt32(ignored);
        in.ReadInt32(DocId);
        in.SkipBytes(1);
        in.ReadInt32(ProtectType);
        in.ReadLegacyText(ProtectPassword);
    } else {
        // The oldest record is the content id alone.
        DocId = version;
    }
}

}  // namespace praxel
