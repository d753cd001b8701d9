/*
 * Saving and inserting are handed to the command layer with the held container, while the saved
 * mark is set directly on the container's OLE object.
 */
#include "store/Containerhost.h"

#include "foundation/Kxvariant.h"
#include "word/Olecontainer.h"

namespace praxel {

bool TContainerDocumentHost::SaveDocumentAs(const QString& path)
{
    return command_.SaveDocumentAs(container_, path);
}

void TContainerDocumentHost::SetSaved(bool saved)
{
    TKxVariant(container_.OleObject()).Set(QStringLiteral("Saved"), AutomationValue(saved));
}

int TContainerDocumentHost::InsertDocumentFile(const QString& path)
{
    return command_.InsertDocumentFile(container_, path);
}

}  // namespace praxel
