// Comparing two documents into a third that shows their differences as tracked changes.

#include "word/Olewordcommand.h"

namespace praxel {

namespace {

// CompareDocuments' arguments after the two documents: a new document as destination,
// word granularity, then formatting, case changes, white space, tables, headers,
// footnotes, text boxes, fields and comments.
constexpr int32_t kDestinationNew = 2;
constexpr int32_t kGranularityWord = 1;

}  // namespace

void TOleWordCommand::CompareDocuments(const QString& original, const QString& revised, TOleContainer& result)
{
    // Hosts nobody sees hold the two files while they are compared.
    TOleContainer originalHost;
    TOleContainer revisedHost;
    originalHost.CreateObjectFromFile(original, false);
    revisedHost.CreateObjectFromFile(revised, false);
    const AutomationValue originalDocument = originalHost.OleObject();
    const AutomationValue compared =
        originalDocument.Get(QStringLiteral("Application"))
            .CallWith(QStringLiteral("CompareDocuments"), originalDocument, revisedHost.OleObject(), kDestinationNew,
                      kGranularityWord, true, true, true, true, true, true, true, false, true);
    result.CreateObjectFromDocument(compared);
}

}  // namespace praxel
