#pragma once

// Node data of a document node: the library that holds its file, its content
// id and the protection re-applied when it is opened for editing.

#include "store/Libraryref.h"
#include "store/Treenodes.h"

#include <QString>

#include <cstdint>

namespace praxel {

class TRecordReader;
class TRecordWriter;
class TWordDocumentDbc;

class Tiddoc : public TTreeNodeData {
public:
    Tiddoc() = default;
    Tiddoc(TWordDocumentDbc* dbc, int32_t docId) : Dbc(dbc), DocId(docId) {}

    void Clear();
    void GetProtection(int32_t& type, QString& password) const;
    void SetProtection(int32_t type, const QString& password);

    void SaveToStream(TRecordWriter& out) const;
    void LoadFromStream(TRecordReader& in);

    TLibraryRef Dbc;  // not owned; null once the library is gone
    int32_t DocId = -1;
    int32_t ProtectType = -1;
    QString ProtectPassword;
};

}  // namespace praxel
