// .docx files opened and saved: the input is the file (see DocxInput.h). A
// file either opens or is refused with an EngineError; one that opens saves,
// the saved file reads back the same, and its 2003 XML is well-formed.

#include "support/DocumentChecks.h"
#include "support/DocxInput.h"
#include "support/FuzzSupport.h"

using namespace praxel;
using wordproc::model::Document;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::shared_ptr<Document> document = fuzz::OpenDocxInput(fuzz::Input(data, size));
    if (!document)
        return 0;
    fuzz::MainText(*document);
    fuzz::CheckWord2003Xml(*document);
    fuzz::CheckSavedReadsBack(*document);
    return 0;
}
