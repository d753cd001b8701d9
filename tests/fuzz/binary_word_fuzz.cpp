// Opening a file that may be of the older binary format: the input is the file. Such a
// file is recognised by its compound-file signature alone; one without it goes to the
// .docx reader and never to the office, and one with it is handed to the office, which
// here is not installed, so the open fails with that reason and nothing else happens.

#include "office/LayoutBridge.h"
#include "support/FuzzSupport.h"
#include "wordproc/EngineError.h"
#include "wordproc/layout/PageLayout.h"
#include "wordproc/model/Document.h"

#include <string>

using namespace praxel;

namespace {

const std::string_view kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
const std::string kNoOffice = "LibreOffice 没有安装";

void UseNoOffice()
{
    static const bool done = [] {
        office::OfficeSettings settings;
        settings.program.clear();
        office::LayoutBridge::Instance().SetSettings(settings);
        wordproc::layout::AddBinaryWordReader();
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    UseNoOffice();
    const std::string_view input = fuzz::Input(data, size);
    const QString path = fuzz::ScratchPath("book1.doc");
    fuzz::WriteFile(path, input);

    const bool binary = input.starts_with(kSignature);
    fuzz::Require(wordproc::layout::IsBinaryWordFile(path) == binary, "the signature alone tells a binary document");
    try {
        wordproc::model::Document::Open(path);
        fuzz::Require(!binary, "a binary document opens only through the office");
    } catch (const wordproc::EngineError& error) {
        const bool office = std::string(error.what()).find(kNoOffice) != std::string::npos;
        fuzz::Require(office == binary, "only a binary document is handed to the office");
    }
    return 0;
}
