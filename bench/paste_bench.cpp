// Copies a subtree of 1,000 small documents from one library into another and
// pastes the copy back, and prints the time per document with the share of
// the file copies and of the database work, each timed on its own over the
// same amount of work.

#include "foundation/Commandline.h"
#include "store/Copynode.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Benchclock.h"
#include "support/Library.h"

#include "foundation/Kxcbdbfunc.h"
#include "foundation/Kxcbfiles.h"
#include "foundation/Kxfilecb.h"
#include "foundation/Kxtransaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace praxel;

namespace {

// Measures what a paste between libraries costs and how much of that is plain file copying and
// database work. FillSource gives library a its documents from one sample file; main pastes them
// into b and then from b back into a, with a single copy buffer carrying the subtree each way.
// Afterwards the file copies and the database calls are repeated alone, over the same number of
// documents, and set against the mean of the two pastes. Those separate runs rely on the source
// documents having the ids 1 to 1,000.
constexpr int Titles = 50;
constexpr int DocumentsPerTitle = 20;
constexpr int Documents = Titles * DocumentsPerTitle;

// A small but complete .docx: one paragraph.
bool WriteSmallDocx(const QString& path)
{
    // The three parts are static because libzip is handed pointers to their bytes, not copies, and
    // reads them only when the archive is closed.
    static const std::string types =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" )"
        R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
    static const std::string rels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" )"
        R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
        R"(Target="word/document.xml"/></Relationships>)";
    static const std::string document =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
        R"(<w:p><w:r><w:t>投标文件的一段正文，供复制的基准测试使用。</w:t></w:r></w:p></w:body></w:document>)";
    int error = 0;
    // ZIP_TRUNCATE discards the contents of a file already at path, so the archive holds just the
    // three parts added below.
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, text] : {std::pair{"[Content_Types].xml", &types}, std::pair{"_rels/.rels", &rels},
                                     std::pair{"word/document.xml", &document}}) {
        // The last argument, 0, leaves ownership of the bytes with the string; libzip must not
        // free them.
        zip_source_t* source = zip_source_buffer(archive, text->data(), text->size(), 0);
        // Once zip_file_add succeeds the archive owns the source. Only on failure is it still ours
        // to free, and zip_source_free accepts the null left by a failed zip_source_buffer.
        // Discarding the archive then drops it without writing anything.
        if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // The parts are compressed and written here, not in the loop, so this result decides whether
    // the file exists in full.
    return zip_close(archive) == 0;
}

// Both images are given, since titles show the same one, 13, in either state while the other kinds
// of node have a pair.
TTreeNode* AddNode(TTreeNodes& tree, TTreeNode* parent, const QString& text, int image, int selected)
{
    TTreeNode* node = tree.AddChild(parent, text);
    node->SetImages(image, selected);
    return node;
}

// Folder > bid file > 50 titles > 20 documents each, every document a file.
TTreeNode* FillSource(TWordDocumentDbc& library, TTreeNodes& tree, const QString& sample)
{
    TTreeNode* root = AddNode(tree, nullptr, "库", 0, 0);
    TTreeNode* folder = AddNode(tree, root, "文件夹", 10, 11);
    TTreeNode* bid = AddNode(tree, folder, "标书", 4, 5);
    bid->SetData(std::make_shared<TIdBiaoshu>());
    // QFile::copy does not create the target's directory, so it is made first.
    QDir().mkpath(library.DataSource.GetDocumentFolder());
    TKxTransaction transaction(library.DataSource.Connection());
    for (int t = 0; t < Titles; ++t) {
        TTreeNode* title = AddNode(tree, bid, QStringLiteral("标题%1").arg(t), 13, 13);
        for (int d = 0; d < DocumentsPerTitle; ++d) {
            // In a new library these are the first ids handed out. TimeFileCopies and
            // TimeDatabaseWork count from 1 to Documents on that ground, so nothing else may
            // allocate ids in this library before this loop.
            const int32_t id = library.DataSource.AllocateContentId();
            QFile::copy(sample, library.DataSource.MakeDocumentPath(id, ".docx"));
            AddNode(tree, title, "文档内容", 8, 9)->SetData(std::make_shared<Tiddoc>(&library, id));
        }
    }
    transaction.Commit();
    // The folder is returned, not the bid inside it, so a copy takes the whole branch with the
    // folder as its top node.
    return folder;
}

// The file copies alone: the same routine over the same files.
double TimeFileCopies(const TBookDataSource& from, const QString& scratch)
{
    int copied = 0;
    bench::Stopwatch watch;
    // The source files are found by id alone, without the tree. Each successful copy adds 1, so an
    // id without a file shows up as a shortfall in the count below.
    for (int id = 1; id <= Documents; ++id)
        copied += CopyFileByStream(from.MakeDocumentPath(id, ".docx"), scratch + QStringLiteral("/c%1.docx").arg(id));
    const double ms = watch.Milliseconds();
    if (copied != Documents)
        std::fprintf(stderr, "only %d of %d files copied\n", copied, Documents);
    return ms;
}

// The database work alone: the look-up of each source row and the new id of
// each copy, in one transaction as the paste does it.
struct DatabaseTimes {
    // Both times are in milliseconds.
    double lookUps = 0;
    double newIds = 0;
    double total() const { return lookUps + newIds; }
};

// The look-ups run against the source and the allocations against a separate target. The watch is
// restarted between them, so the two times do not overlap.
DatabaseTimes TimeDatabaseWork(TBookDataSource& from, TBookDataSource& into)
{
    DatabaseTimes times;
    bench::Stopwatch watch;
    for (int id = 1; id <= Documents; ++id)
        from.HasDocumentFile(id);
    times.lookUps = watch.Milliseconds();
    watch.Restart();
    TKxTransaction transaction(into.Connection());
    for (int id = 1; id <= Documents; ++id)
        into.AllocateContentId();
    // The commit falls inside the measured time, because a paste has to pay for it too.
    transaction.Commit();
    times.newIds = watch.Milliseconds();
    return times;
}

}  // namespace

int main(int argc, char** argv)
{
    if (AnswerHelp(argc, argv, "paste_bench\nCopies a subtree of 1,000 small documents into another library and back."))
        return 0;
    InstallFileCallbacks();
    // Declared ahead of the libraries, so the directory is removed only after they have been
    // destroyed.
    QTemporaryDir dir;
    // File and library names are appended directly, hence the trailing slash.
    const QString folder = dir.path() + "/";
    const QString sample = folder + "sample.docx";
    if (!WriteSmallDocx(sample)) {
        std::fprintf(stderr, "cannot write the sample document\n");
        return 1;
    }
    TBookDataSource sourceA = test::MakeLibrary(folder, "a");
    TBookDataSource sourceB = test::MakeLibrary(folder, "b");
    // The third library takes no part in the pastes; it only receives the ids allocated by
    // TimeDatabaseWork.
    TBookDataSource sourceC = test::MakeLibrary(folder, "c");
    // Destruction runs in reverse order, so the trees outlive the libraries, which empty them on
    // closing.
    TTreeNodes treeA, treeB;
    TWordDocumentDbc a, b;
    a.Attach(sourceA, &treeA);
    b.Attach(sourceB, &treeB);
    TTreeNode* subtree = FillSource(a, treeA, sample);
    TTreeNode* rootB = AddNode(treeB, nullptr, "库", 0, 0);

    Tcopynode buffer;
    // Copying into the buffer happens before the watch starts, here and for the way back, so only
    // the pastes are timed.
    a.CopyNode(buffer, subtree);
    bench::Stopwatch watch;
    b.Paste(rootB, buffer);
    const double across = watch.Milliseconds();

    // Nothing else was put under rootB, so its first child is the folder just pasted. The buffer
    // is filled again from b, which makes b the source of the second paste.
    b.CopyNode(buffer, rootB->Item(0));
    watch.Restart();
    // The copy lands under the root of a, beside the original folder, so a now holds each document
    // twice. The originals keep their ids.
    a.Paste(treeA.GetFirstNode(), buffer);
    const double back = watch.Milliseconds();

    // The scratch directory must exist before the copies are written into it.
    QDir().mkpath(folder + "scratch");
    const double files = TimeFileCopies(a.DataSource, folder + "scratch");
    TBookDataSource readFrom(a.DataSource);
    const DatabaseTimes db = TimeDatabaseWork(readFrom, sourceC);
    const double database = db.total();

    const TBookDataSource& pastedInto = b.DataSource;
    // Only the first paste wrote into b, so its folder should hold 1,000 files, not 2,000.
    const int pastedFiles = static_cast<int>(QDir(pastedInto.GetDocumentFolder()).entryList(QDir::Files).size());
    if (pastedFiles != Documents)
        std::fprintf(stderr, "the paste made %d files, not %d\n", pastedFiles, Documents);
    std::printf("documents per paste        %d (%lld bytes each)\n", Documents,
                static_cast<long long>(QFile(sample).size()));
    std::printf("paste into the other library %8.1f ms  %6.3f ms per document\n", across, across / Documents);
    std::printf("paste back                   %8.1f ms  %6.3f ms per document\n", back, back / Documents);
    // The shares below are taken of the mean of both directions: pastes of 300 and 340 ms give
    // 320, of which 80 ms of file copies is 25 %. The two shares need not add up to 100, since a
    // paste also has its tree nodes to build.
    const double paste = (across + back) / 2;
    std::printf("file copies alone            %8.1f ms  %5.1f %% of a paste\n", files, 100 * files / paste);
    std::printf("database work alone          %8.1f ms  %5.1f %% of a paste\n", database, 100 * database / paste);
    // This line and the next split the database figure above; they are not further shares of the
    // paste.
    std::printf("  source rows looked up      %8.1f ms\n", db.lookUps);
    std::printf("  new content ids            %8.1f ms\n", db.newIds);
    return 0;
}
