// Subtree packages, zip and record packages alike: the input is the package,
// imported under the root of a library. An import either reads the package
// or leaves the library as it was, and writes nothing outside the library
// and the work folder, which is gone afterwards.

#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/FuzzSupport.h"

#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxfilecb.h"

#include <QDir>
#include <QFile>

using namespace praxel;

namespace {

QString LibrarySchema()
{
    QFile schema(QStringLiteral(":/home/book.sql"));  // built into the store
    fuzz::Require(schema.open(QIODevice::ReadOnly), "the library schema is built in");
    return QString::fromUtf8(schema.readAll());
}

QStringList Everything(const QString& folder)
{
    QStringList found;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        found << entry.fileName();
        if (entry.isDir() && !entry.isSymLink())
            for (const QString& below : Everything(entry.filePath()))
                found << entry.fileName() + "/" + below;
    }
    return found;
}

void ImportOnce(const QString& package)
{
    const QString libraryFolder = fuzz::ScratchPath("library") + "/";
    QDir(libraryFolder).removeRecursively();
    QDir().mkpath(libraryFolder);
    fuzz::Require(CreateDatabaseFile(libraryFolder + "book.mdb", LibrarySchema(), QString(), nullptr),
                  "making the receiving library");
    TBookDataSource source;
    source.Open(libraryFolder, "book");
    TTreeNodes tree;
    TWordDocumentDbc library;
    library.Attach(source, &tree);
    TTreeNode* root = tree.Add("root");
    root->SetImages(0, 0);
    const QStringList before = Everything(libraryFolder);

    const int read = library.ImportFromPackage(root, package);
    if (read == 0 && root->Count() == 0)
        fuzz::Require(Everything(libraryFolder) == before, "a refused package leaves no file in the library");
    fuzz::Require(Everything(fuzz::ScratchPath("temp")).isEmpty(), "the work folder is removed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool installed = (InstallFileCallbacks(), fuzz::SilenceStoreMessages(), true);
    (void)installed;
    fuzz::ClearScratch();
    QDir().mkpath(fuzz::ScratchPath("temp"));
    qputenv("TMPDIR", QFile::encodeName(fuzz::ScratchPath("temp")));
    for (const QString& name : {QStringLiteral("package.qnrz"), QStringLiteral("package.qnrx")}) {
        const QString package = fuzz::ScratchPath(name);
        fuzz::WriteFile(package, fuzz::Input(data, size));
        ImportOnce(package);
    }
    const QStringList top =
        QDir(fuzz::ScratchFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : top)
        fuzz::Require(QStringList({"library", "package.qnrx", "package.qnrz", "temp"}).contains(entry),
                      "nothing is written beside the library and the work folder");
    return 0;
}
