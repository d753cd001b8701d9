// A .docx shown in the editing view: the input is the file (see DocxInput.h). A file that
// opens is built into the view, every position of its main text maps into the view and
// back, and after a word typed in the middle and undone again the view shows what a view
// built afresh shows.

#include "support/DocumentChecks.h"
#include "support/DocxInput.h"
#include "support/FuzzSupport.h"
#include "support/ViewChecks.h"

using namespace praxel;
using wordproc::model::Document;
using wordproc::view::DocumentEditor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsureWidgetApplication();
    const std::shared_ptr<Document> document = fuzz::OpenDocxInput(fuzz::Input(data, size));
    if (!document)
        return 0;
    DocumentEditor editor(document);
    fuzz::CheckViewMatchesFreshBuild(editor, document);
    const int middle = document->Main().Length() / 2;
    editor.Select(middle, middle);
    if (editor.TypeText(QStringLiteral("字a"))) {
        fuzz::CheckViewMatchesFreshBuild(editor, document);
        editor.UndoStep();
        fuzz::CheckViewMatchesFreshBuild(editor, document);
    }
    return 0;
}
