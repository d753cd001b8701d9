// Record packages: the input is the package. Unpacking writes files only
// directly into the folder it is given, whatever names the records carry.
// An input whose first byte is odd is a recipe: records whose lengths
// match what follows them (names with folders, drives, "..", bytes of the
// legacy code page; data of any size), one length now and then damaged, so
// that the names and the later records are reached.

#include "foundation/Bookpackage.h"
#include "foundation/Kxfilecb.h"
#include "support/FuzzSupport.h"
#include "support/Recipe.h"

#include <QDir>
#include <QDirIterator>

#include <iterator>
#include <string>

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

void AppendInt32(std::string& out, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
}

std::string BuiltPackage(fuzz::TRecipe& recipe)
{
    static constexpr std::string_view prefixes[] = {"", "../", "sub/", "C:\\x\\", "/tmp/", "..\\", "./"};
    std::string package;
    for (int records = 0; records < 8 && !recipe.Done(); ++records) {
        const std::uint8_t form = recipe.Byte();
        const std::string name = std::string(prefixes[form % std::size(prefixes)]) + std::string(recipe.Piece(16));
        const std::string_view data = recipe.Piece(64);
        const bool damaged = form / 16 == 15;
        AppendInt32(package, damaged ? recipe.Int32() : static_cast<std::int32_t>(name.size()));
        package += name;
        AppendInt32(package, static_cast<std::int32_t>(data.size()));
        package += data;
    }
    return package;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool installed = (InstallFileCallbacks(), true);
    (void)installed;
    fuzz::ClearScratch();
    const QString package = fuzz::ScratchPath("package.qnrx");
    fuzz::TRecipe recipe(fuzz::Input(data, size));
    if (recipe.Byte() % 2 == 1)
        fuzz::WriteFile(package, BuiltPackage(recipe));
    else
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
