// Hostile library databases: the input is SQL run on a fresh library
// database (views, triggers, schema rows written by hand, large values).
// Opening the result either fails with a reason or gives a library whose
// own queries work or fail cleanly, and nothing the file brought runs on
// the program's reads and writes.

#include "foundation/Kxconnection.h"
#include "store/Bookdatasource.h"
#include "support/DatabaseInput.h"
#include "support/FuzzSupport.h"

#include <QDir>

using namespace praxel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (fuzz::SilenceStoreMessages(), SetStatementTimeLimit(2000), true);
    (void)ready;
    fuzz::ClearScratch();
    const QString folder = fuzz::ScratchFolder();
    fuzz::BuildHostileDatabase(folder + "book.mdb", fuzz::BuiltInSchema("book.sql"), fuzz::Input(data, size));
    QDir().mkpath(folder + "book");
    fuzz::WriteFile(folder + "book/book1.docx", "one");

    TBookDataSource library;
    library.Open(folder, "book");
    if (!library.DatabaseOpen()) {
        fuzz::Require(!library.DatabaseError().isEmpty(), "a refused database says why");
        return 0;
    }
    TKxConnection& connection = *library.Connection();
    StatementPtr foreign = connection.Prepare("SELECT count(*) FROM sqlite_master WHERE type IN ('view','trigger')");
    bool hasError = false;
    fuzz::Require(foreign && connection.StepRow(foreign.get(), hasError) &&
                      TKxConnection::ColumnValue(foreign.get(), 0).toLongLong() == 0,
                  "an opened database holds no view or trigger");
    foreign.reset();

    library.ReadLegacyContent(1);
    library.HasDocumentFile(1);
    library.TidyDocumentFolder();
    const int32_t id = library.AllocateContentId();
    if (id >= 0 && library.FreeContentRow(id)) {
        // What the program wrote is what the file holds: nothing ran beside it.
        StatementPtr row = connection.Prepare(QStringLiteral("SELECT blContent FROM book WHERE Id=%1").arg(id));
        fuzz::Require(!row || !connection.StepRow(row.get(), hasError) ||
                          TKxConnection::ColumnValue(row.get(), 0).toLongLong() == 0,
                      "a freed id reads back free");
    }
    return 0;
}
