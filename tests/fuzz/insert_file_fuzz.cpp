// InsertFile of a .docx into a document: the input is the inserted file (see
// DocxInput.h), put at the start, in the middle or at the end of a small
// document with styles, a list, a note and a bookmark. The insertion either is
// refused with an EngineError and changes nothing, or leaves a document that
// saves and reads back the same.

#include "support/DocumentChecks.h"
#include "support/DocxInput.h"
#include "support/FuzzSupport.h"
#include "wordproc/merge/InsertDocument.h"

using namespace praxel;
using wordproc::model::Document;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string receiving = test::MakeZip(fuzz::SmallDocument().Entries());
    const QString path = fuzz::ScratchPath("inserted.docx");
    fuzz::WriteFile(path, fuzz::DocxBytes(fuzz::Input(data, size)));

    std::shared_ptr<Document> document = Document::FromPackage(wordproc::Package::FromBytes(receiving));
    const QString before = fuzz::MainText(*document);
    const int position = static_cast<int>(size % 3) * document->Main().Length() / 2;
    try {
        wordproc::merge::InsertDocument(*document, position, path);
    } catch (const wordproc::EngineError&) {
        fuzz::Require(fuzz::MainText(*document) == before, "a refused insertion changes nothing");
        return 0;
    }
    fuzz::CheckSavedReadsBack(*document);
    return 0;
}
