/*
 * Makes library databases on disk from the schema file and opens them as data sources, and swaps a
 * recording message sink in and out. Constructing the library installs the file callbacks before
 * it makes "book"; an unreadable schema or a failed creation throws.
 */
#include "support/Library.h"

#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxfilecb.h"

#include <QFile>

#include <stdexcept>

namespace praxel::test {

namespace {

QString LibrarySchema()
{
    QFile schema(QStringLiteral(PRAXEL_FIXTURES "/../../../assets/booktmp/book.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("library schema missing");
    return QString::fromUtf8(schema.readAll());
}

}  // namespace

TempLibrary::TempLibrary()
{
    InstallFileCallbacks();
    source = Make("book");
}

TBookDataSource TempLibrary::Make(const QString& name) const
{
    const QString folder = dir_.path() + "/";
    QString error;
    if (!CreateDatabaseFile(folder + name + ".mdb", LibrarySchema(), QString(), &error))
        throw std::runtime_error(error.toStdString());
    TBookDataSource made;
    made.Open(folder, name);
    return made;
}

// SetStoreMessages hands back the sink it replaces, so nested recorders must end in reverse order.
RecordedMessages::RecordedMessages() : previous_(SetStoreMessages(this)) {}

RecordedMessages::~RecordedMessages()
{
    SetStoreMessages(previous_);
}

}  // namespace praxel::test
