// Loading a library document into the host and saving it back.

#include "foundation/Services.h"
#include "store/Containerhost.h"
#include "store/Iddoc.h"
#include "store/Worddocdbc.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"

namespace praxel {

namespace {

void ReportSaveFailure()
{
    Services().ShowMessage({QStringLiteral("文档保存失败！"), QStringLiteral("提示"), TMessageIcon::Warning,
                      TMessageOwner::Application});
}

}  // namespace

int TWordDocumentDbc::OpenDocument(TOleContainer& container, const Tiddoc* document, int32_t mode)
{
    if (!document)
        return 0;
    // A document loaded into a container nobody sees could be edited and
    // saved without the user ever having looked at it.
    if (container.State() != osUIActive)
        return 0;
    TContainerDocumentHost host(container);
    TOleWordCommand command;
    if (DataSource.InsertDocument(host, document->DocId) == 0) {
        // Whatever the host showed before belongs to another node: it must not
        // be shown, or saved, under this one.
        command.ClearDocument(container);
        return 0;
    }
    command.GoToDocumentStart(container);
    if (mode == 1) {
        int32_t type = -1;
        QString password;
        document->GetProtection(type, password);
        command.ProtectDocument(container, type, password);
    } else {
        command.ProtectForForms(container);
    }
    return 1;
}

bool TWordDocumentDbc::SaveDocument(TOleContainer& container, int32_t id)
{
    TContainerDocumentHost host(container);
    host.SetSaved(true);
    if (DataSource.SaveDocument(host, id))
        return true;
    // The save did not reach the file: the edits are still only in the host.
    host.SetSaved(false);
    ReportSaveFailure();
    return false;
}

int32_t TWordDocumentDbc::SaveNewDocument(TOleContainer& container)
{
    const int32_t id = DataSource.AllocateContentId();
    if (id < 0) {
        ReportSaveFailure();
        return -1;
    }
    TContainerDocumentHost host(container);
    if (DataSource.SaveDocument(host, id))
        return id;
    // A node must never name an id whose file was not written.
    DataSource.FreeContent(id);
    ReportSaveFailure();
    return -1;
}

}  // namespace praxel
