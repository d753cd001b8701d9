// Saves and loads a library tree of 10,000 nodes and prints the times and the
// peak memory; with --dump FILE prints every node of any tree file instead.

#include "foundation/Commandline.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Librarytreefile.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Benchclock.h"
#include "support/Library.h"

#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxfilecb.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace praxel;

namespace {

// Target for both the tree built and the tree loaded back: Bench fails if the loaded count differs
// from it.
constexpr int NodeCount = 10000;
// An odd count, so the median Report picks is a real middle sample: index 21 / 2 = 10 has ten
// times on either side.
constexpr int Rounds = 21;

// TIdBiaoshu is tested inside the TIdMulu branch, so a bid node prints its MarcoNo and then the
// same PopeDomList that a plain TIdMulu prints. Data of neither kind gives "no data".
std::string DataText(const TTreeNode* node)
{
    std::string out;
    if (auto* doc = node->DataAs<Tiddoc>()) {
        out = "Tiddoc DocId=" + std::to_string(doc->DocId) + " ProtectType=" + std::to_string(doc->ProtectType) +
              " ProtectPassword=\"" + doc->ProtectPassword.toStdString() + "\"";
    } else if (auto* mulu = node->DataAs<TIdMulu>()) {
        if (auto* bid = node->DataAs<TIdBiaoshu>())
            out = "TIdBiaoshu MarcoNo=" + std::to_string(bid->MarcoNo);
        else
            out = "TIdMulu";
        out += " PopeDomList=[";
        // Entries are PeopleId:DomType with a comma before each but the first; Rights(3) prints as
        // [3:0,103:1].
        for (size_t i = 0; i < mulu->PopeDomList.size(); ++i)
            out += (i ? "," : "") + std::to_string(mulu->PopeDomList[i].PeopleId) + ":" +
                   std::to_string(mulu->PopeDomList[i].DomType);
        out += "]";
    } else {
        out = "no data";
    }
    return out;
}

// Returns 1 if the file can't be opened, 2 if the reader found damage and 0 otherwise. Node rows
// go to stdout and the summary to stderr, so redirected output holds rows only.
int Dump(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    TTreeNodes tree;
    TTreeFileReader reader(bytes, {});
    const TTreeFileLayout layout = reader.ReadTree(tree);
    // Runs before damage is looked at, so whatever could be read of a damaged file is still
    // printed.
    tree.ForEach([](TTreeNode* node) {
        std::printf("%d\t%s\timage=%d\tselected=%d\tkind=%d\t%s\n", node->Level(), node->Text().toUtf8().constData(),
                    node->ImageIndex(), node->SelectedIndex(), GetNodeKind(node), DataText(node).c_str());
    });
    std::fprintf(stderr, "%s, %d nodes%s\n", layout == TTreeFileLayout::TextForm ? "text form" : "binary",
                 tree.Count(), reader.Damaged() ? ", DAMAGED: read only in part" : "");
    return reader.Damaged() ? 2 : 0;
}

// The first PeopleId stays within 0 to 6 and the second within 100 to 110, so the two never
// collide. For i = 12 they are 5 and 101.
std::vector<TPopeDom> Rights(int i)
{
    return {{i % 7, 0}, {i % 11 + 100, 1}};
}

// Folders of bid files of titles of documents, until the tree has count nodes.
void BuildTree(TTreeNodes& tree, int count)
{
    // Starts at 1 for the root. Every loop tests it, so building stops at exactly count nodes,
    // even in mid-folder. A full folder takes 1 + 10 * (1 + 7 * 7) = 501 nodes; 10,000 gives 19
    // full folders and a twentieth cut off after four titles of its last bid.
    int made = 1;
    TTreeNode* root = tree.Add("个人文件");
    root->SetImages(RootImage, RootImage);
    root->SetData(std::make_shared<TIdMulu>(Rights(0)));
    for (int f = 0; made < count; ++f) {
        TTreeNode* folder = tree.AddChild(root, QStringLiteral("文件夹 %1").arg(f));
        folder->SetImages(FolderImage, FolderSelected);
        folder->SetData(std::make_shared<TIdMulu>(Rights(f)));
        ++made;
        for (int b = 0; b < 10 && made < count; ++b) {
            TTreeNode* bid = tree.AddChild(folder, QStringLiteral("项目文件 %1-%2").arg(f).arg(b));
            bid->SetImages(BidFileImage, BidFileSelected);
            auto bidData = std::make_shared<TIdBiaoshu>(Rights(b));
            // Taken before the increment, so each value is unique in the tree; the first bid gets
            // 2, after the root and the first folder.
            bidData->MarcoNo = made;
            bid->SetData(bidData);
            ++made;
            for (int t = 0; t < 7 && made < count; ++t) {
                TTreeNode* title = tree.AddChild(bid, QStringLiteral("第%1章 技术标书").arg(t + 1));
                title->SetImages(FirstTitleImage, FirstTitleImage);
                title->SetData(std::make_shared<TIdMulu>(Rights(t)));
                ++made;
                for (int d = 0; d < 6 && made < count; ++d) {
                    TTreeNode* doc = tree.AddChild(title, QStringLiteral("文档内容 %1").arg(d));
                    doc->SetImages(DocumentImage, DocumentSelected);
                    auto docData = std::make_shared<Tiddoc>(nullptr, made);
                    // Odd documents get type 3 with a password, even ones -1 with an empty string,
                    // so the records hold both forms.
                    docData->SetProtection(d % 2 ? 3 : -1, d % 2 ? QStringLiteral("口令") : QString());
                    doc->SetData(docData);
                    ++made;
                }
            }
        }
    }
}

// Calls work Rounds times in a row, so work must bear repeating. The times come back in ascending
// order, which Report relies on.
template <class F> std::vector<double> Time(F work)
{
    std::vector<double> ms;
    for (int i = 0; i < Rounds; ++i) {
        ms.push_back(bench::MillisecondsOf(work));
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

// Needs a non-empty, ascending list: best and worst are simply its ends.
void Report(const char* what, const std::vector<double>& sorted)
{
    std::printf("%-40s median %7.2f ms   best %7.2f ms   worst %7.2f ms\n", what, sorted[sorted.size() / 2],
                sorted.front(), sorted.back());
}

int Bench()
{
    const test::TempLibrary made;
    const TBookDataSource& source = made.source;

    TTreeNodes tree;
    TWordDocumentDbc library(source, &tree, 0x12);  // a new library: no tree file yet
    BuildTree(tree, NodeCount);
    std::printf("library tree of %d nodes\n", tree.Count());

    // Each round starts with a fresh writer, so records don't pile up from one round to the next.
    Report("records in memory (no file)", Time([&] {
               TRecordWriter out;
               TTreeFileWriter(out, {}).WriteTree(tree);
           }));
    Report("save (new file, flush, rename, hold)", Time([&] { library.SaveTree(); }));
    std::printf("tree file: %lld bytes\n", static_cast<long long>(QFile(source.LsFile).size()));
    library.Close();

    TTreeNodes loaded;
    TWordDocumentDbc reader;
    reader.Attach(source, &loaded);
    Report("load (open under lock, read, build tree)", Time([&] { reader.LoadTree(0x42); }));
    // All rounds load into the same tree, so this also catches a load that adds to the earlier
    // nodes instead of replacing them.
    if (loaded.Count() != NodeCount || reader.TreeFileDamaged()) {
        std::fprintf(stderr, "loaded %d nodes\n", loaded.Count());
        return 1;
    }
    // The peak covers the whole process, with the built tree still alive beside the loaded one,
    // not the load alone. Linux gives ru_maxrss in kilobytes, hence the division by 1024.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (max RSS): %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* usage = "tree_bench [--dump FILE]";
    if (AnswerHelp(argc, argv, usage))
        return 0;
    InstallFileCallbacks();
    if (argc == 3 && std::string(argv[1]) == "--dump")
        return Dump(argv[2]);
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 1;
    }
    return Bench();
}
