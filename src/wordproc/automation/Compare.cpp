// Application.CompareDocuments: a new document holding the revised document with the
// differences from the original as tracked changes.

#include "wordproc/automation/Support.h"
#include "wordproc/model/Compare.h"

#include <QDateTime>

namespace praxel::wordproc::automation {

namespace {

// Argument places as the word processor takes them.
constexpr size_t kOriginal = 0;
constexpr size_t kRevised = 1;
constexpr size_t kRevisedAuthor = 14;

DocumentPtr RequireDocument(const AutomationArgs& args, size_t index)
{
    DocumentPtr document = ModelOf(RequireArg(args, index));
    if (!document)
        throw AutomationError(QStringLiteral("CompareDocuments takes two documents."));
    return document;
}

}  // namespace

// The options after the two documents (a new document as destination, word granularity,
// and what to compare) are those the comparison always uses: the main text, word by word,
// tables cell by cell, formatting left alone. The changes carry the revised author given,
// else the revised document's last author.
AutomationValue CompareDocumentsCall(const AutomationArgs& args)
{
    const DocumentPtr original = RequireDocument(args, kOriginal);
    const DocumentPtr revised = RequireDocument(args, kRevised);
    QString author = args.size() > kRevisedAuthor ? args[kRevisedAuthor].ToText() : QString();
    if (author.isEmpty())
        author = model::LastAuthor(*revised);
    if (author.isEmpty())
        author = QStringLiteral("Praxel");
    const QString date = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    return DocumentObjectOf(model::CompareDocuments(*original, *revised, {author, date}));
}

}  // namespace praxel::wordproc::automation
