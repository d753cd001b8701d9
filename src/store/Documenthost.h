#pragma once

// The document shown in the word-processor host, as the library store uses
// it: the host layer implements this and hands it to the store.

#include <QString>

namespace praxel {

class TDocumentHost {
public:
    virtual ~TDocumentHost() = default;
    // Saves the shown document as a .docx file at path; false when saving failed.
    virtual bool SaveDocumentAs(const QString& path) = 0;
    // Marks the shown document as saved (no unsaved change) or not.
    virtual void SetSaved(bool saved) = 0;
    // Replaces the shown document's content by the file's (its protection is
    // lifted first). 1 when inserted, 0 when the file is missing.
    virtual int InsertDocumentFile(const QString& path) = 0;
};

}  // namespace praxel
