// Record packages: the input is the package. Unpacking writes files only
// directly into the folder it is given, whatever names the records carry.

#include "foundation/Bookpackage.h"
#include "foundation/Kxfilecb.h"
#include "support/FuzzSupport.h"

#include <QDir>
#include <QDirIterator>

using namespace praxel;

namespace {

void CheckOnlyFilesInside(const QString& folder)
{
    const QDir scratch(fuzz::ScratchFolder());
    fuzz::Require(scratch.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) ==
                      QStringList({"out", "package.qnrx"}),
                  "nothing is written beside the folder");
    fuzz::Require(QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty(),
                  "nothing is written below the folder");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool installed = (InstallFileCallbacks(), true);
    (void)installed;
    fuzz::ClearScratch();
    const QString package = fuzz::ScratchPath("package.qnrx");
    fuzz::WriteFile(package, fuzz::Input(data, size));
    const QString folder = fuzz::ScratchPath("out") + "/";
    fuzz::Require(QDir().mkpath(folder), "making the folder");

    QString tree;
    QString database;
    if (UnpackLibraryHead(package, folder, tree, database)) {
        fuzz::Require(QFileInfo(tree).absolutePath() + "/" == folder, "the tree file is in the folder");
        fuzz::Require(QFileInfo(database).absolutePath() + "/" == folder, "the database is in the folder");
    }
    CheckOnlyFilesInside(folder);
    UnpackFiles(package, folder, -1);
    CheckOnlyFilesInside(folder);
    return 0;
}
