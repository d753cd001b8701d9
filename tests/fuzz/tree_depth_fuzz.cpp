// Tree depth after import and paste: the input shapes a subtree (folders
// and documents, chains as deep as the input likes) and the place in a
// second library it goes to. Exported as a package and imported there, and
// pasted there, it either goes in whole or is refused without a change, and
// the second library's tree then reads back whole from its file.

#include "store/Iddoc.h"
#include "store/Librarytreefile.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Copynode.h"
#include "store/Worddocdbc.h"
#include "support/DatabaseInput.h"
#include "support/FuzzSupport.h"

#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxfilecb.h"
#include "foundation/Kxrecord.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>

using namespace praxel;

namespace {

// One library in a folder of the scratch space, with its tree.
struct Library {
    explicit Library(const QString& name)
    {
        const QString folder = fuzz::ScratchPath(name) + "/";
        QDir().mkpath(folder);
        fuzz::Require(CreateDatabaseFile(folder + "book.mdb", fuzz::BuiltInSchema("book.sql"), QString(), nullptr),
                      "making a library");
        TBookDataSource source;
        source.Open(folder, "book");
        library.Attach(source, &tree);
        root = tree.Add(name);
        root->SetImages(RootImage, RootImage);
    }

    TTreeNode* Folder(TTreeNode* parent) const
    {
        TTreeNode* node = tree.AddChild(parent, "f");
        node->SetImages(FolderImage, FolderSelected);
        return node;
    }

    void Document(TTreeNode* parent)
    {
        TTreeNode* node = tree.AddChild(parent, "d");
        node->SetImages(DocumentImage, DocumentSelected);
        const int32_t id = library.DataSource.AllocateContentId();
        QDir().mkpath(library.DataSource.GetDocumentFolder());
        fuzz::WriteFile(library.DataSource.MakeDocumentPath(id, ".docx"), "doc");
        node->SetData(std::make_shared<Tiddoc>(&library, id));
    }

    mutable TTreeNodes tree;
    TWordDocumentDbc library;
    TTreeNode* root = nullptr;
};

// No library holds a tree much deeper than the limit (every writer refuses
// to make one), so the shapes stop a little beyond it.
constexpr int MaxShapeDepth = kMaxTreeLevel + 64;
constexpr int MaxShapeDocuments = 50;

// Byte by byte: the low two bits say what comes next, the rest how often.
void Shape(Library& library, TTreeNode* top, std::string_view bytes)
{
    TTreeNode* at = top;
    int depth = 0;
    int documents = 0;
    for (const char byte : bytes) {
        const int count = (static_cast<unsigned char>(byte) >> 2) + 1;
        switch (byte & 3) {
        case 0:  // a chain of folders, going down it
            for (int i = 0; i < count && depth < MaxShapeDepth; ++i, ++depth)
                at = library.Folder(at);
            break;
        case 1:  // a document below (a few are enough to copy)
            if (++documents <= MaxShapeDocuments)
                library.Document(at);
            break;
        case 2:  // up again
            for (int i = 0; i < count && at != top; ++i, --depth)
                at = at->Parent();
            break;
        default:  // a folder beside
            library.Folder(at);
            break;
        }
    }
}

// The tree is within the depth the reader takes and reads back whole.
void RequireReadsBack(TTreeNodes& tree)
{
    TRecordWriter out;
    TTreeFileWriter(out, {}).WriteTree(tree);
    TTreeNodes again;
    TTreeFileReader reader(out.Bytes(), {});
    reader.ReadTree(again);
    fuzz::Require(!reader.Damaged(), "a library's tree reads back whole");
    fuzz::Require(again.Count() == tree.Count(), "a library's tree keeps its nodes");
}

void RequireWholeOrNothing(const Library& target, int before, int added)
{
    const int after = target.tree.Count();
    fuzz::Require(after == before || after == before + added, "a subtree goes in whole or not at all");
    RequireReadsBack(target.tree);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (InstallFileCallbacks(), fuzz::SilenceStoreMessages(), true);
    (void)ready;
    if (size < 1)
        return 0;
    fuzz::ClearScratch();
    const QString home = fuzz::ScratchFolder();
    qputenv("PRAXEL_HOME", QFile::encodeName(home));
    QDir().mkpath(fuzz::ScratchPath("temp"));
    qputenv("TMPDIR", QFile::encodeName(fuzz::ScratchPath("temp")));
    QDir().mkpath(home + "booktmp");
    fuzz::Require(CreateDatabaseFile(home + "booktmp/book.mdb", fuzz::BuiltInSchema("book.sql"), QString(), nullptr),
                  "making the library template");

    const std::string_view input = fuzz::Input(data, size);
    Library from("a");
    Library to("b");
    TTreeNode* subtree = from.Folder(from.root);
    Shape(from, subtree, input.substr(1));
    TTreeNode* target = to.root;
    // A place anywhere down to the deepest level a library holds.
    const int targetLevel = std::min(static_cast<unsigned char>(input[0]) * 8, kMaxTreeLevel);
    for (int level = 0; level < targetLevel; ++level)
        target = to.Folder(target);
    const int added = from.tree.Count() - 1;  // the subtree: all but a's root

    const QString package = fuzz::ScratchPath("package.qnrz");
    if (from.library.ExportToPackageFile(subtree, package)) {
        const int before = to.tree.Count();
        to.library.ImportFromPackage(target, package);
        RequireWholeOrNothing(to, before, added);
    }
    Tcopynode buffer;
    from.library.CopyNode(buffer, subtree);
    const int before = to.tree.Count();
    to.library.Paste(target, buffer);
    RequireWholeOrNothing(to, before, added);
    return 0;
}
