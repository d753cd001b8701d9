// A clipboard pasted into the editing view. The input's first byte says what the rest is:
// HTML from another program, the engine's own fragment of a copied span, or plain text;
// its length picks the place (start, middle or end of a small document with styles, a
// list, a note and a bookmark). The paste either is refused and changes nothing, or leaves
// a document that saves and reads back the same and a view that shows what a fresh one does.

#include "support/DocumentChecks.h"
#include "support/DocxInput.h"
#include "support/FuzzSupport.h"
#include "support/ViewChecks.h"

#include <QMimeData>

using namespace praxel;
using wordproc::model::Document;
using wordproc::view::DocumentEditor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    fuzz::EnsureWidgetApplication();
    static const std::string receiving = test::MakeZip(fuzz::SmallDocument().Entries());
    std::shared_ptr<Document> document = Document::FromPackage(wordproc::Package::FromBytes(receiving));
    DocumentEditor editor(document);
    const QString before = fuzz::MainText(*document);

    const QByteArray payload(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    QMimeData clipboard;
    switch (data[0] % 3) {
    case 0:
        clipboard.setHtml(QString::fromUtf8(payload));
        break;
    case 1:
        wordproc::view::SetEngineFragment(clipboard, *document, payload.toStdString());
        break;
    default:
        clipboard.setText(QString::fromUtf8(payload));
        break;
    }
    const int position = static_cast<int>(size % 3) * (document->Main().Length() - 1) / 2;
    editor.Select(position, position);
    if (!editor.PasteMimeData(clipboard)) {
        fuzz::Require(fuzz::MainText(*document) == before, "a refused paste changes nothing");
        return 0;
    }
    fuzz::CheckViewMatchesFreshBuild(editor, document);
    fuzz::CheckSavedReadsBack(*document);
    return 0;
}
