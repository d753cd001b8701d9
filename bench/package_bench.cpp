// Exports a subtree of 1,000 small documents into a package and imports it
// into another library, and reads subtree files of 1,000 and 10,000 nodes
// NODE by NODE from a file, to show that reading costs the same per node at
// both sizes.

#include "foundation/Commandline.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Librarytreefile.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Benchclock.h"
#include "support/Home.h"
#include "support/Library.h"

#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxfilecb.h"
#include "foundation/Kxtransaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

using namespace praxel;

namespace {

// Times two independent things: a package's round trip between two libraries, and the reading of a
// long run of nodes from one file. FillSource builds the bid in the first library, and main
// exports it, imports it under the root of the second and checks the result by return values and a
// file count. TimeNodeByNode then works on a file of its own, without those libraries. A mismatch
// is reported on the error stream and the figures are still printed.
constexpr int Titles = 50;
constexpr int DocumentsPerTitle = 20;
constexpr int Documents = Titles * DocumentsPerTitle;

// The selected image is taken to be the one after image, so 4 for the bid gives 4 and 5.
TTreeNode* AddNode(TTreeNodes& tree, TTreeNode* parent, const QString& text, int image)
{
    TTreeNode* node = tree.AddChild(parent, text);
    node->SetImages(image, image + 1);
    return node;
}

// Bid file > 50 titles > 20 documents each, every document a small file.
TTreeNode* FillSource(TWordDocumentDbc& library, TTreeNodes& tree)
{
    TTreeNode* root = AddNode(tree, nullptr, "库", 0);
    TTreeNode* bid = AddNode(tree, root, "标书", 4);
    bid->SetData(std::make_shared<TIdBiaoshu>());
    // Opening a file for writing does not create missing directories, so the document folder has
    // to exist before the loop.
    QDir().mkpath(library.DataSource.GetDocumentFolder());
    // The size appears again as a literal in main's summary line; change both together.
    const QByteArray content(4096, 'd');
    // One transaction spans all 1,000 id allocations, so the set-up does not commit them one at a
    // time.
    TKxTransaction transaction(library.DataSource.Connection());
    for (int t = 0; t < Titles; ++t) {
        TTreeNode* title = AddNode(tree, bid, QStringLiteral("标题%1").arg(t), 13);
        for (int d = 0; d < DocumentsPerTitle; ++d) {
            // The id ties the two halves of a document together: it names the file on disk and is
            // carried by the node's Tiddoc.
            const int32_t id = library.DataSource.AllocateContentId();
            QFile file(library.DataSource.MakeDocumentPath(id, ".docx"));
            if (file.open(QIODevice::WriteOnly))
                file.write(content);
            AddNode(tree, title, "文档内容", 8)->SetData(std::make_shared<Tiddoc>(&library, id));
        }
    }
    transaction.Commit();
    return bid;
}

// A file of count folder NODEs one after the other, read back with one
// ReadNode call each, as a reader of several subtrees in one file does.
double TimeNodeByNode(const QString& folder, int count)
{
    TTreeNodes written;
    TRecordWriter out;
    for (int i = 0; i < count; ++i)
        TTreeFileWriter(out, {}).WriteNode(AddNode(written, nullptr, QStringLiteral("节点%1").arg(i), 10));
    // The name is appended directly, so folder must end in a separator.
    const std::string path = (folder + QStringLiteral("nodes%1.ls").arg(count)).toStdString();
    FileHandle file = FileCallbackTable.create(path);
    FileWriteAll(file, out.Bytes());
    // Writing left the position at the end; the same handle is now read from the start.
    FileCallbackTable.seek(file, 0, 0);

    TTreeNodes read;
    TWordDocumentDbc library;
    // The nodes written carry no data, so a default data source serves here in place of a real
    // library.
    library.Attach(TBookDataSource(), &read);
    bench::Stopwatch watch;
    int whole = 0;
    // Each call fills a fresh top-level node and goes on from where the previous one left the file
    // position. The results are summed, so whole equals count only if each call returned 1.
    for (int i = 0; i < count; ++i)
        whole += library.ReadNodeWith(read.Add(QString()), file, nullptr, nullptr);
    const double ms = watch.Milliseconds();
    FileCallbackTable.close(file);
    if (whole != count)
        std::fprintf(stderr, "only %d of %d nodes read\n", whole, count);
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    if (AnswerHelp(argc, argv, "package_bench\nExports 1,000 small documents into a package and imports them; reads 1,000 and 10,000 nodes one by one."))
        return 0;
    InstallFileCallbacks();
    const test::TempHome home;  // the template database of package libraries
    const QString folder = home.Dir();
    // Qt takes its temporary directory from TMPDIR on Unix, so this must be set before the export
    // and import run.
    qputenv("TMPDIR", QFile::encodeName(folder));
    // The trees are declared before the libraries and so destroyed after them: a library empties
    // its tree when it closes.
    TTreeNodes treeA, treeB;
    TWordDocumentDbc a, b;
    a.Attach(test::MakeLibrary(folder, "a"), &treeA);
    b.Attach(test::MakeLibrary(folder, "b"), &treeB);
    TTreeNode* subtree = FillSource(a, treeA);
    TTreeNode* rootB = AddNode(treeB, nullptr, "库", 0);

    const QString package = folder + "bid.qnrz";
    bench::Stopwatch watch;
    const bool exported = a.ExportToPackageFile(subtree, package);
    const double exportMs = watch.Milliseconds();
    watch.Restart();
    const int imported = b.ImportFromPackage(rootB, package);
    const double importMs = watch.Milliseconds();
    const int files = static_cast<int>(QDir(b.DataSource.GetDocumentFolder()).entryList(QDir::Files).size());
    // Library b starts without documents, so its folder should now hold exactly the 1,000 imported
    // files.
    if (!exported || imported != 1 || files != Documents)
        std::fprintf(stderr, "export %d, import %d, %d files imported\n", exported, imported, files);

    std::printf("documents per package      %d (4096 bytes each), package %lld bytes\n", Documents,
                static_cast<long long>(QFile(package).size()));
    std::printf("export                     %8.1f ms  %6.3f ms per document\n", exportMs, exportMs / Documents);
    std::printf("import                     %8.1f ms  %6.3f ms per document\n", importMs, importMs / Documents);
    for (int count : {1000, 10000}) {
        const double ms = TimeNodeByNode(folder, count);
        // Milliseconds times 1000 over count gives microseconds per node: 50 ms for 10,000 nodes
        // is 5 us. Similar figures at both counts mean the cost grows linearly.
        std::printf("%6d NODEs read one by one %7.1f ms  %6.2f us per node\n", count, ms, 1000 * ms / count);
    }
    return 0;
}
