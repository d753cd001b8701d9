#include "ui/Doccontent.h"

#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Worddocdbc.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"

namespace praxel {

namespace {

// How many words of the first paragraph name a saved document's node.
constexpr int32_t kLeadWords = 3;

}  // namespace

bool TDocContent::Save()
{
    TWordDocumentDbc* library = Library();
    if (Id() == -1 || !library || !OleContainer)
        return false;
    TOleWordCommand command;
    if (!command.IsDocumentModified(*OleContainer))
        return false;
    // A save that did not reach the file leaves the document modified and the
    // node as it was (the library has told the user), so that the edits are
    // offered for saving again instead of being dropped as saved.
    try {
        if (!library->SaveDocument(*OleContainer, DocId))
            return false;
    } catch (...) {
        return false;
    }
    TTreeNode* node = Node.Get();
    if (!node || library->GetNodeKind(node) != NodeKindDoc)
        return true;
    auto* document = node->DataAs<Tiddoc>();
    if (!document)
        return true;
    // The document is saved either way: what cannot be read here is left
    // as the node had it.
    try {
        document->SetProtection(command.GetProtectionType(*OleContainer), QString());
        if (document->DocId == DocId)
            node->SetText(command.GetDocumentLead(*OleContainer, kLeadWords) + QStringLiteral("..."));
    } catch (...) {
    }
    return true;
}

}  // namespace praxel
