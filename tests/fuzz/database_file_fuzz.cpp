// Database files: the input is a library's database. Opening any file either
// fails with a reason or gives a connection on which the store's own queries
// fail cleanly or work.

#include "foundation/Kxconnection.h"
#include "store/Bookdatasource.h"
#include "support/FuzzSupport.h"

using namespace praxel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool silenced = (fuzz::SilenceStoreMessages(), true);
    (void)silenced;
    fuzz::ClearScratch();
    const QString folder = fuzz::ScratchFolder();
    fuzz::WriteFile(folder + "book.mdb", fuzz::Input(data, size));

    IsAccessDatabaseFile(folder + "book.mdb");
    TBookDataSource library;
    library.Open(folder, "book");
    if (!library.DatabaseOpen()) {
        fuzz::Require(!library.DatabaseError().isEmpty(), "a refused database says why");
        return 0;
    }
    library.ReadLegacyContent(1);
    library.HasDocumentFile(1);
    const int32_t id = library.AllocateContentId();
    if (id >= 0)
        library.FreeContent(id);
    return 0;
}
