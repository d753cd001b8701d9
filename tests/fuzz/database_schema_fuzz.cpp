// Hostile library databases: the input is SQL run on a fresh library
// database (views, triggers, schema rows written by hand in any case, ids
// beyond 32 bits, large values). Opening the result either fails with a
// reason or gives a library whose own queries work or fail cleanly, and
// nothing the file brought runs on the program's reads and writes. The
// library's tree names documents 1 to 6, whose files are there, whatever
// the database marks in use (it may lag the tree): tidying loses none of
// them, and a new id is none of theirs.

#include "foundation/Kxconnection.h"
#include "store/Bookdatasource.h"
#include "support/DatabaseInput.h"
#include "support/FuzzSupport.h"

#include <QDir>
#include <QFileInfo>

#include <set>

using namespace praxel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (fuzz::SilenceStoreMessages(), SetStatementTimeLimit(2000), true);
    (void)ready;
    fuzz::ClearScratch();
    const QString folder = fuzz::ScratchFolder();
    fuzz::BuildHostileDatabase(folder + "book.mdb", fuzz::BuiltInSchema("book.sql"), fuzz::Input(data, size));
    QDir().mkpath(folder + "book");
    const std::set<int32_t> named{1, 2, 3, 4, 5, 6};
    for (const int32_t id : named)
        fuzz::WriteFile(folder + QStringLiteral("book/book%1.docx").arg(id), "named");

    TBookDataSource library;
    library.Open(folder, "book");
    if (!library.DatabaseOpen()) {
        fuzz::Require(!library.DatabaseError().isEmpty(), "a refused database says why");
        return 0;
    }
    TKxConnection& connection = *library.Connection();
    // Compared here in a way of its own: the type word in any case, and the
    // statement the engine would run.
    StatementPtr foreign = connection.Prepare(
        "SELECT count(*) FROM sqlite_master WHERE lower(type) <> 'table' OR sql IS NULL OR "
        "upper(substr(sql, 1, 12)) <> 'CREATE TABLE' OR lower(name) NOT IN ('book', 'sqlite_sequence')");
    bool hasError = false;
    fuzz::Require(foreign && connection.StepRow(foreign.get(), hasError) &&
                      TKxConnection::ColumnValue(foreign.get(), 0).toLongLong() == 0,
                  "an opened database holds the schema's tables only");
    foreign.reset();

    library.ReadLegacyContent(1);
    library.HasDocumentFile(1);
    library.TidyDocumentFolder(named, size > 0 && data[0] % 2 == 0);
    bool repaired = true;
    for (const int32_t id : named) {
        fuzz::Require(QFileInfo::exists(library.MakeDocumentPath(id, ".docx")), "no document the tree names is lost");
        repaired = repaired && library.IdInUse(id);
    }
    // (Tidying may have been refused by the database, and then marked nothing.)
    const int32_t id = library.AllocateContentId();
    fuzz::Require(id < 0 || !repaired || !named.contains(id), "a new id is none of the tree's");
    if (id >= 0 && library.FreeContentRow(id)) {
        // What the program wrote is what the file holds: nothing ran beside it.
        StatementPtr row = connection.Prepare(QStringLiteral("SELECT blContent FROM book WHERE Id=%1").arg(id));
        fuzz::Require(!row || !connection.StepRow(row.get(), hasError) ||
                          TKxConnection::ColumnValue(row.get(), 0).toLongLong() == 0,
                      "a freed id reads back free");
    }
    return 0;
}
