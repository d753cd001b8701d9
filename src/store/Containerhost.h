#pragma once

// The document shown in a container, as the library store loads and saves it:
// every step goes through the command layer.

#include "store/Documenthost.h"
#include "word/Olewordcommand.h"

namespace praxel {

class TOleContainer;

class TContainerDocumentHost : public TDocumentHost {
public:
    explicit TContainerDocumentHost(TOleContainer& container) : container_(container) {}

    bool SaveDocumentAs(const QString& path) override;
    void SetSaved(bool saved) override;
    int InsertDocumentFile(const QString& path) override;

private:
    TOleContainer& container_;
    TOleWordCommand command_;
};

}  // namespace praxel
