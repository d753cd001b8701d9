/*
 * Runs each package through a real import on disk and compares folder listings taken around it.
 * The packages, the receiving library and the work folder share one scratch folder, cleared once
 * per call; the library alone is made anew for each package. A last look at the scratch folder's
 * top level covers all the imports together.
 */
#include "support/PackageImport.h"

#include "support/FuzzSupport.h"

#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxfilecb.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"

#include <QDir>
#include <QFile>

namespace praxel::fuzz {

namespace {

QString LibrarySchema()
{
    QFile schema(QStringLiteral(":/home/book.sql"));  // built into the store
    Require(schema.open(QIODevice::ReadOnly), "the library schema is built in");
    return QString::fromUtf8(schema.readAll());
}

// Names relative to folder, sorted, each folder just before its contents, so listings of an
// unchanged folder compare equal. A folder that does not exist gives an empty list.
QStringList Everything(const QString& folder)
{
    QStringList found;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        found << entry.fileName();
        // A linked folder is listed but not entered, so a link back up cannot recurse forever.
        if (entry.isDir() && !entry.isSymLink())
            for (const QString& below : Everything(entry.filePath()))
                found << entry.fileName() + "/" + below;
    }
    return found;
}

void ImportOnce(const QString& package)
{
    const QString libraryFolder = ScratchPath("library") + "/";
    QDir(libraryFolder).removeRecursively();
    QDir().mkpath(libraryFolder);
    Require(CreateDatabaseFile(libraryFolder + "book.mdb", LibrarySchema(), QString(), nullptr),
            "making the receiving library");
    TBookDataSource source;
    source.Open(libraryFolder, "book");
    TTreeNodes tree;
    TWordDocumentDbc library;
    library.Attach(source, &tree);
    TTreeNode* root = tree.Add("root");
    root->SetImages(0, 0);
    // Taken after opening and attaching, so files those steps make are not blamed on the import.
    const QStringList before = Everything(libraryFolder);

    const int read = library.ImportFromPackage(root, package);
    if (read == 0 && root->Count() == 0)
        Require(Everything(libraryFolder) == before, "a refused package leaves no file in the library");
    Require(Everything(ScratchPath("temp")).isEmpty(), "the work folder is removed");
}

}  // namespace

void ImportPackages(const std::vector<std::pair<QString, std::string>>& packages)
{
    static const bool installed = (InstallFileCallbacks(), SilenceStoreMessages(), true);
    (void)installed;
    ClearScratch();
    QDir().mkpath(ScratchPath("temp"));
    // ClearScratch has already fixed the scratch folder's place, so changing TMPDIR here cannot
    // move it.
    qputenv("TMPDIR", QFile::encodeName(ScratchPath("temp")));
    QStringList allowed = {QStringLiteral("library"), QStringLiteral("temp")};
    for (const auto& [name, bytes] : packages) {
        const QString package = ScratchPath(name);
        WriteFile(package, bytes);
        allowed << name;
        ImportOnce(package);
    }
    const QStringList top =
        QDir(ScratchFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : top)
        Require(allowed.contains(entry), "nothing is written beside the library and the work folder");
}

}  // namespace praxel::fuzz
