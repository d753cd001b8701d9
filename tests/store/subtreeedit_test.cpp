// Copy, cut, paste and deletion of subtrees within and across libraries:
// content ids, document files and replacement-item files, the recycle bin,
// and a library left whole when a copy is cancelled or fails part-way.

#include "store/Copynode.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Librarytreefile.h"
#include "store/Nodekind.h"
#include "store/Treecommand.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Library.h"
#include "support/Librarycontent.h"
#include "support/Testservices.h"
#include "support/Shape.h"

#include "foundation/Kxconnection.h"
#include "foundation/Kxfilecb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>
#include <set>
#include <string>

namespace praxel {
namespace {

using test::TempLibrary;

using test::IdsInUse;
using test::ReadFile;
using test::WriteFile;

std::set<QString> FilesOf(const TBookDataSource& library)
{
    const QStringList files = QDir(library.GetDocumentFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    return {files.begin(), files.end()};
}

int32_t DocId(const TTreeNode* node)
{
    const auto* doc = node->DataAs<Tiddoc>();
    return doc ? doc->DocId : -1;
}

// The library is whole: the documents its trees name are exactly the rows in
// use and the files in its folder, each id on one data object only, and the
// bid files' numbers exactly its replacement-item files.
void ExpectWhole(const TWordDocumentDbc& library, std::initializer_list<const TTreeNodes*> trees)
{
    std::map<int32_t, const Tiddoc*> docs;
    std::set<QString> files;
    for (const TTreeNodes* tree : trees) {
        tree->ForEach([&](TTreeNode* node) {
            if (const auto* doc = node->DataAs<Tiddoc>(); doc && doc->DocId >= 0) {
                const auto [at, added] = docs.emplace(doc->DocId, doc);
                EXPECT_TRUE(added || at->second == doc) << "id " << doc->DocId << " on two data objects";
                files.insert(QStringLiteral("book%1.docx").arg(doc->DocId));
            }
            if (const auto* bid = node->DataAs<TIdBiaoshu>(); bid && bid->MarcoNo >= 0)
                files.insert(QStringLiteral("bsMarco%1.ini").arg(bid->MarcoNo));
        });
    }
    std::set<int> ids;
    for (const auto& [id, doc] : docs)
        ids.insert(id);
    EXPECT_EQ(IdsInUse(library.DataSource), ids);
    EXPECT_EQ(FilesOf(library.DataSource), files);
}

// Library A ("book") holds root RA with folder F: rights {(5,1)}, documents
// D1 and D2, and bid file S (replacement items 3) with title T over document
// D3. Library B ("other") holds root RB.
class Subtrees : public ::testing::Test {
protected:
    void SetUp() override
    {
        a.Attach(library.source, &treeA);
        b.Attach(library.Make("other"), &treeB);
        rootA = Add(treeA, nullptr, "RA", 0, 0);
        folder = Add(treeA, rootA, "F", 10, 11);
        folder->SetData(std::make_shared<TIdMulu>(std::vector<TPopeDom>{{5, 1}}));
        d1 = Doc(a, folder, "D1");
        d2 = Doc(a, folder, "D2");
        bid = Bid(a, rootA, "S", 3);
        title = Add(treeA, bid, "T", 13, 13);
        d3 = Doc(a, title, "D3");
        rootB = Add(treeB, nullptr, "RB", 0, 0);
    }

    static TTreeNode* Add(TTreeNodes& tree, TTreeNode* parent, const QString& text, int image, int selected)
    {
        TTreeNode* node = tree.AddChild(parent, text);
        node->SetImages(image, selected);
        return node;
    }

    static TTreeNode* Doc(TWordDocumentDbc& in, TTreeNode* parent, const QString& text)
    {
        TTreeNode* node = Add(*parent->Owner(), parent, text, 8, 9);
        const int32_t id = in.DataSource.AllocateContentId();
        WriteFile(in.DataSource.MakeDocumentPath(id, ".docx"), text.toUtf8());
        auto data = std::make_shared<Tiddoc>(&in, id);
        data->SetProtection(2, "pw");
        node->SetData(data);
        return node;
    }

    static TTreeNode* Bid(TWordDocumentDbc& in, TTreeNode* parent, const QString& text, int32_t marcoNo)
    {
        TTreeNode* node = Add(*parent->Owner(), parent, text, 4, 5);
        WriteFile(in.DataSource.GetMacroFilePath(marcoNo), "[bsMarco]\r\nname=" + text.toUtf8() + "\r\n");
        auto data = std::make_shared<TIdBiaoshu>(std::vector<TPopeDom>{{7, 0}});
        data->MarcoNo = marcoNo;
        node->SetData(data);
        return node;
    }

    std::string ShapeA() const { return test::Shape(treeA); }
    std::string ShapeB() const { return test::Shape(treeB); }

    TempLibrary library;
    TTreeNodes treeA;
    TTreeNodes treeB;
    TWordDocumentDbc a;
    TWordDocumentDbc b;
    test::TTestServices& services = test::TestServices();
    Tcopynode buffer;
    TTreeNode *rootA, *folder, *d1, *d2, *bid, *title, *d3, *rootB;
};

// An outline node kept after its library went: neither the buffer nor the
// node's data names the library any more, and nothing is pasted from it.
TEST_F(Subtrees, ALibraryThatWentIsNeitherNamedNorPastedFrom)
{
    TTreeNodes outline;
    TTreeNode* kept = Add(outline, nullptr, "K", 10, 11);
    TTreeNode* keptDoc = Add(outline, kept, "KD", 8, 9);
    {
        TTreeNodes treeC;
        TWordDocumentDbc c;
        c.Attach(library.Make("third"), &treeC);
        keptDoc->SetData(std::make_shared<Tiddoc>(&c, c.DataSource.AllocateContentId()));
        c.CopyNode(buffer, kept);
        EXPECT_EQ(buffer.Dbc, &c);
    }
    EXPECT_EQ(buffer.Node, kept);
    EXPECT_EQ(buffer.Dbc, nullptr);
    EXPECT_EQ(keptDoc->DataAs<Tiddoc>()->Dbc, nullptr);
    EXPECT_EQ(b.Paste(rootB, buffer), 0);
    EXPECT_EQ(ShapeB(), "RB");
}

TEST_F(Subtrees, CopyIntoAnotherLibraryGivesNewIdsAndFileCopies)
{
    a.CopyNode(buffer, folder);
    EXPECT_EQ(b.Paste(rootB, buffer), 1);
    EXPECT_EQ(ShapeB(), "RB(F(D1,D2))");
    EXPECT_EQ(services.progress.maximum, 2);
    EXPECT_TRUE(services.progress.cancelVisible);
    EXPECT_EQ(services.progress.steps, 2);
    EXPECT_FALSE(services.progress.open);

    TTreeNode* copy = rootB->Item(0);
    EXPECT_NE(copy->Data(), folder->Data());
    EXPECT_EQ(copy->DataAs<TIdMulu>()->PopeDomList, folder->DataAs<TIdMulu>()->PopeDomList);
    for (int i = 0; i < 2; ++i) {
        const auto* doc = copy->Item(i)->DataAs<Tiddoc>();
        EXPECT_EQ(doc->Dbc, &b);
        EXPECT_EQ(doc->DocId, i + 1);
        EXPECT_EQ(doc->ProtectType, 2);
        EXPECT_EQ(doc->ProtectPassword, "pw");
        EXPECT_EQ(ReadFile(b.DataSource.GetDocumentPath(doc->DocId)), i == 0 ? "D1" : "D2");
    }
    // The buffer keeps its node: pasting again makes an independent copy.
    EXPECT_EQ(buffer.Node, folder);
    EXPECT_EQ(b.Paste(rootB, buffer), 1);
    EXPECT_EQ(DocId(rootB->Item(1)->Item(0)), 3);
    ExpectWhole(b, {&treeB});
    ExpectWhole(a, {&treeA});
    EXPECT_EQ(IdsInUse(a.DataSource), (std::set<int>{1, 2, 3}));
    EXPECT_TRUE(services.Texts().isEmpty());
}

// The copy takes the first free replacement-item number of the receiving
// library and a copy of the item file; within one library as well.
TEST_F(Subtrees, BidFilesGetTheFirstFreeItemNumber)
{
    WriteFile(b.DataSource.GetMacroFilePath(1), "taken");
    a.CopyNode(buffer, bid);
    EXPECT_EQ(b.Paste(rootB, buffer), 1);
    const auto* copy = rootB->Item(0)->DataAs<TIdBiaoshu>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->MarcoNo, 2);
    EXPECT_EQ(copy->PopeDomList, (std::vector<TPopeDom>{{7, 0}}));
    EXPECT_EQ(ReadFile(b.DataSource.GetMacroFilePath(2)), ReadFile(a.DataSource.GetMacroFilePath(3)));
    EXPECT_EQ(ShapeB(), "RB(S(T(D3)))");
    QFile::remove(b.DataSource.GetMacroFilePath(1));
    ExpectWhole(b, {&treeB});

    EXPECT_EQ(a.Paste(rootA, buffer), 1);
    EXPECT_EQ(rootA->GetLastChild()->DataAs<TIdBiaoshu>()->MarcoNo, 1);
    EXPECT_EQ(DocId(rootA->GetLastChild()->Item(0)->Item(0)), 4);
    ExpectWhole(a, {&treeA});
}

TEST_F(Subtrees, CutAndPasteWithinALibraryMovesTheNodes)
{
    const std::set<QString> files = FilesOf(a.DataSource);
    TTreeNode* other = Add(treeA, rootA, "G", 10, 11);
    a.CutNode(buffer, folder);
    EXPECT_TRUE(folder->Cut());
    EXPECT_EQ(a.Paste(other, buffer), 1);
    EXPECT_EQ(ShapeA(), "RA(S(T(D3)),G(F(D1,D2)))");
    EXPECT_EQ(other->Item(0), folder);  // the same node, ids kept
    EXPECT_FALSE(folder->Cut());
    EXPECT_EQ(DocId(d1), 1);
    EXPECT_EQ(buffer.Node, nullptr);
    EXPECT_EQ(FilesOf(a.DataSource), files);
    EXPECT_EQ(IdsInUse(a.DataSource), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(services.progress.steps, 0);

    // A later copy takes the cut mark off the node cut before.
    a.CutNode(buffer, d1);
    a.CopyNode(buffer, d2);
    EXPECT_FALSE(d1->Cut());
    EXPECT_FALSE(d2->Cut());
}

// A move is only safe within one tree of one library; anything else copies.
TEST_F(Subtrees, ACutPastedElsewhereIsACopy)
{
    a.CutNode(buffer, folder);
    EXPECT_EQ(b.Paste(rootB, buffer), 1);
    EXPECT_EQ(ShapeA(), "RA(F(D1,D2),S(T(D3)))");
    EXPECT_EQ(ShapeB(), "RB(F(D1,D2))");
    EXPECT_EQ(DocId(rootB->Item(0)->Item(0)), 1);
    ExpectWhole(b, {&treeB});

    // The outline is a working copy sharing the file tree's data objects.
    TTreeNodes outline;
    TTreeNode* fixedRoot = Add(outline, nullptr, "编辑", 1, 1);
    TTreeNode* working = TTreeCommand().CopySubtree(fixedRoot, bid);
    a.CutNode(buffer, working->Item(0));
    EXPECT_EQ(a.Paste(folder, buffer), 1);
    TTreeNode* pasted = folder->GetLastChild();
    EXPECT_EQ(test::Shape(outline), "编辑(S(T(D3)))");
    EXPECT_NE(DocId(pasted->Item(0)), DocId(d3));
    EXPECT_NE(pasted->Item(0)->Data(), d3->Data());
    ExpectWhole(a, {&treeA, &outline});
}

TEST_F(Subtrees, PasteRules)
{
    TTreeNode* bin = Add(treeA, nullptr, "回收站", 37, 37);
    const struct {
        TTreeNode* source;
        TTreeNode* target;
        int pasted;
        const char* message;
    } cases[] = {
        {title, d1, 0, "不能粘贴到该节点下！"},   // nothing under a document
        {folder, title, 0, "不能粘贴到该节点下！"},  // folders and bid files only under
        {bid, bid, 0, "不能粘贴到该节点下！"},     // a folder, a root or the bin
        {folder, folder, 0, "操作错误！"},
        {bid, title, 0, "不能粘贴到该节点下！"},
        {title, d3->Parent(), 0, "操作错误！"},
        {folder, bin, 1, nullptr},
        {d2, bid, 1, nullptr},
        {title, folder, 1, nullptr},
        {bid, rootA, 1, nullptr},
    };
    for (const auto& c : cases) {
        services.messages.clear();
        a.CopyNode(buffer, c.source);
        EXPECT_EQ(a.Paste(c.target, buffer), c.pasted) << c.source->Text().toStdString();
        EXPECT_EQ(services.Texts(), c.message ? QStringList{c.message} : QStringList());
    }
    buffer.Clear();
    EXPECT_EQ(a.Paste(rootA, buffer), 0);
    ExpectWhole(a, {&treeA});
}

TEST_F(Subtrees, PastedTitlesTakeTheirLevel)
{
    TTreeNode* deeper = Add(treeA, title, "T2", 14, 14);
    TTreeNode* x = Add(treeA, bid, "X", 13, 13);
    Add(treeA, x, "Y", 14, 14);
    a.CopyNode(buffer, x);
    EXPECT_EQ(a.Paste(deeper, buffer), 1);
    EXPECT_EQ(test::Shape(treeA, test::ShapeImages::With),
              "RA 0(F 10(D1 8,D2 8),S 4(T 13(D3 8,T2 14(X 15(Y 16))),X 13(Y 14)))");
}

TEST_F(Subtrees, Counting)
{
    EXPECT_EQ(a.CountDocuments(rootA), 3);
    EXPECT_EQ(a.CountDescendants(rootA), 6);
    EXPECT_EQ(a.CountDocuments(d1), 0);
}

// Deleting outside the bin moves into it and touches nothing on disk;
// deleting inside it, and emptying it, is for good.
TEST_F(Subtrees, TheRecycleBin)
{
    TTreeNode* bin = Add(treeA, nullptr, "回收站", 37, 37);
    const std::set<QString> files = FilesOf(a.DataSource);
    Tcopynode scratch;
    a.CutNode(scratch, folder);
    EXPECT_EQ(a.Paste(bin, scratch), 1);
    a.CutNode(scratch, bid);
    EXPECT_EQ(a.Paste(bin, scratch), 1);
    EXPECT_EQ(ShapeA(), "RA,回收站(F(D1,D2),S(T(D3)))");
    EXPECT_EQ(test::Shape(treeA, test::ShapeImages::With), "RA 0,回收站 37(F 10(D1 8,D2 8),S 4(T 13(D3 8)))");
    EXPECT_EQ(FilesOf(a.DataSource), files);
    EXPECT_EQ(IdsInUse(a.DataSource), (std::set<int>{1, 2, 3}));

    // For good, inside the bin; the buffer lets go of the node. The id and
    // the file are given back only once the tree file no longer names them.
    a.CopyNode(buffer, d2);
    const auto shared = d2->Data();
    EXPECT_TRUE(a.DeleteSubtree(d2));
    EXPECT_EQ(buffer.Node, nullptr);
    EXPECT_FALSE(services.progress.cancelVisible);
    EXPECT_EQ(services.progress.maximum, 0);
    EXPECT_EQ(IdsInUse(a.DataSource), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(FilesOf(a.DataSource), files);
    ASSERT_TRUE(a.SaveTree());
    EXPECT_EQ(static_cast<Tiddoc*>(shared.get())->DocId, -1);  // a working copy cannot name it
    EXPECT_EQ(IdsInUse(a.DataSource), (std::set<int>{1, 3}));
    ExpectWhole(a, {&treeA});

    // Emptying: everything below the bin and the bin itself.
    EXPECT_TRUE(a.DeleteSubtree(bin));
    EXPECT_EQ(services.progress.maximum, 5);
    EXPECT_EQ(services.progress.steps, 1 + 6);
    EXPECT_EQ(ShapeA(), "RA");
    ASSERT_TRUE(a.SaveTree());
    EXPECT_TRUE(IdsInUse(a.DataSource).empty());
    EXPECT_TRUE(FilesOf(a.DataSource).empty());
    EXPECT_TRUE(services.Texts().isEmpty());
    // Freed ids are used again first.
    EXPECT_EQ(a.DataSource.AllocateContentId(), 1);
}

TEST_F(Subtrees, ACancelledCopyKeepsWhatWasCopiedWhole)
{
    services.progress.cancelAtPoll = 5;  // RA, F, D1, D2 copied; S not
    a.CopyNode(buffer, rootA);
    EXPECT_EQ(b.Paste(rootB, buffer), 1);
    EXPECT_EQ(ShapeB(), "RB(RA(F(D1,D2)))");
    EXPECT_FALSE(services.progress.open);
    EXPECT_TRUE(services.Texts().isEmpty());
    ExpectWhole(b, {&treeB});
}

// The copy of D2 cannot be written (a folder stands where its copy is
// written until the commit): the copy ends there with a message, D2's new
// id is given back, what was copied before stays and the tree file on disk
// names exactly that.
TEST_F(Subtrees, AFileThatCannotBeWrittenEndsTheCopy)
{
    const QString pending = b.DataSource.MakeDocumentPath(2, ".docx.new");
    ASSERT_TRUE(QDir().mkpath(pending));
    a.CopyNode(buffer, rootA);
    EXPECT_EQ(b.Paste(rootB, buffer), 1);
    EXPECT_EQ(services.Texts(), QStringList{"文件复制出错！"});
    EXPECT_EQ(ShapeB(), "RB(RA(F(D1)))");
    EXPECT_FALSE(services.progress.open);
    QDir().rmdir(pending);
    ExpectWhole(b, {&treeB});

    TTreeNodes saved;
    TTreeFileReader(ReadFile(b.DataSource.LsFile).toStdString(), {&b, nullptr, nullptr}).ReadTree(saved);
    EXPECT_EQ(test::Shape(saved), ShapeB());
    EXPECT_EQ(DocId(saved.GetFirstNode()->Item(0)->Item(0)->Item(0)), 1);
}

// A database refusing a row part-way ends the copy like a file error; one
// that drops the whole transaction takes the whole paste back.
TEST_F(Subtrees, ADatabaseErrorEndsTheCopy)
{
    const auto connection = b.DataSource.Connection();
    ASSERT_TRUE(connection->Execute("CREATE TRIGGER refuse BEFORE INSERT ON book WHEN (SELECT count(*) FROM book) >= 2 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    a.CopyNode(buffer, rootA);
    EXPECT_EQ(b.Paste(rootB, buffer), 1);
    EXPECT_EQ(ShapeB(), "RB(RA(F(D1,D2),S(T)))");
    EXPECT_EQ(services.Texts().size(), 1);
    ExpectWhole(b, {&treeB});

    ASSERT_TRUE(connection->Execute("DROP TRIGGER refuse"));
    ASSERT_TRUE(connection->Execute("CREATE TRIGGER drop_all BEFORE INSERT ON book WHEN (SELECT count(*) FROM book) >= 3 "
                                    "BEGIN SELECT RAISE(ROLLBACK, 'dropped'); END"));
    const std::string before = ShapeB();
    EXPECT_EQ(b.Paste(rootB, buffer), 1);
    EXPECT_EQ(ShapeB(), before);
    EXPECT_EQ(services.Texts().size(), 3);
    ExpectWhole(b, {&treeB});
}

TEST_F(Subtrees, ADeletionTheDatabaseRefusesChangesNothing)
{
    ASSERT_TRUE(a.DataSource.Connection()->Execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON book WHEN OLD.Id = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const std::string before = ShapeA();
    EXPECT_FALSE(a.DeleteSubtree(rootA));
    EXPECT_EQ(ShapeA(), before);
    EXPECT_EQ(services.Texts().size(), 1);
    EXPECT_FALSE(services.progress.open);
    ExpectWhole(a, {&treeA});
    EXPECT_TRUE(a.DeleteSubtree(folder));
    ASSERT_TRUE(a.SaveTree());
    ExpectWhole(a, {&treeA});

    // Refused only when the ids are given back, after the tree file was
    // saved without them: they wait, unnamed, for the next open.
    ASSERT_TRUE(a.DataSource.Connection()->Execute("DROP TRIGGER refuse"));
    EXPECT_TRUE(a.DeleteSubtree(title));
    ASSERT_TRUE(a.DataSource.Connection()->Execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON book BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    services.messages.clear();
    ASSERT_TRUE(a.SaveTree());
    EXPECT_EQ(services.Texts().size(), 1);
    EXPECT_EQ(IdsInUse(a.DataSource), (std::set<int>{3}));
    ASSERT_TRUE(a.DataSource.Connection()->Execute("DROP TRIGGER refuse"));
    a.Close();
    ASSERT_TRUE(a.OpenLibrary(library.source, kOpenReadWriteExclusive));
    EXPECT_EQ(ShapeA(), "RA(S)");
    ExpectWhole(a, {&treeA});
}

// A deletion killed after its tree file was saved and before its ids were
// given back leaves rows and files that nobody names. The next open by the
// library's only user frees them, so the next new document cannot meet a
// node of the old one; another user's open leaves them, as they may be his
// newest. Killed before the save, the old tree file keeps everything.
struct KilledDeletionCase {
    const char* name;
    bool savedBeforeKill;
    int32_t mode;
    std::string shape;
    std::set<int> inUse;
    int32_t nextId;
};

void PrintTo(const KilledDeletionCase& c, std::ostream* out)
{
    *out << c.name;
}

class KilledDeletion : public Subtrees, public ::testing::WithParamInterface<KilledDeletionCase> {};

TEST_P(KilledDeletion, LeavesNoNodeNamingAFreeId)
{
    const KilledDeletionCase& c = GetParam();
    const std::set<QString> allFiles = FilesOf(a.DataSource);
    ASSERT_TRUE(a.SaveTree());
    ASSERT_TRUE(a.DeleteSubtree(d2));
    ASSERT_TRUE(a.DeleteSubtree(bid));
    if (c.savedBeforeKill)
        ASSERT_TRUE(a.SaveLibraryFile(a.DataSource.LsFile, treeA));  // without giving anything back
    a.Close();  // the kill: nothing more of the deletion runs
    EXPECT_EQ(FilesOf(a.DataSource), allFiles);

    ASSERT_TRUE(a.OpenLibrary(library.source, c.mode));
    EXPECT_EQ(ShapeA(), c.shape);
    EXPECT_EQ(IdsInUse(a.DataSource), c.inUse);
    if (c.mode == kOpenReadWriteExclusive)
        ExpectWhole(a, {&treeA});
    const int32_t next = a.DataSource.AllocateContentId();
    EXPECT_EQ(next, c.nextId);
    treeA.ForEach([next](TTreeNode* node) { EXPECT_NE(DocId(node), next) << node->Text().toStdString(); });
    EXPECT_TRUE(services.Texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Subtrees, KilledDeletion,
    ::testing::Values(KilledDeletionCase{"Saved", true, kOpenReadWriteExclusive, "RA(F(D1))", {1}, 2},
                      KilledDeletionCase{"NotSaved", false, kOpenReadWriteExclusive, "RA(F(D1,D2),S(T(D3)))", {1, 2, 3}, 4},
                      KilledDeletionCase{"SavedOpenedShared", true, kOpenReadWriteDenyNone, "RA(F(D1))", {1, 2, 3}, 4}),
    [](const ::testing::TestParamInfo<KilledDeletionCase>& info) { return std::string(info.param.name); });

// Paste and moves never make a tree deeper than the tree file takes: a
// subtree that would pass the limit is refused before anything is copied.
TEST_F(Subtrees, NothingGoesDeeperThanTheTreeFileTakes)
{
    TTreeNode* deepest = rootB;
    for (int level = 1; level < kMaxTreeLevel; ++level)
        deepest = Add(treeB, deepest, "F", 10, 11);
    const int count = treeB.Count();
    a.CopyNode(buffer, folder);  // a folder over documents: two levels
    EXPECT_EQ(b.Paste(deepest, buffer), 0);
    EXPECT_EQ(services.Texts(), QStringList{TreeTooDeepMessage()});
    EXPECT_EQ(treeB.Count(), count);
    ExpectWhole(b, {&treeB});

    a.CopyNode(buffer, d1);  // one level fits
    EXPECT_EQ(b.Paste(deepest, buffer), 1);
    EXPECT_EQ(treeB.Count(), count + 1);
    ExpectWhole(b, {&treeB});

    TTreeNode* moved = Add(treeB, rootB, "G", 10, 11);
    Add(treeB, moved, "H", 10, 11);
    b.CutNode(buffer, moved);
    EXPECT_EQ(b.Paste(deepest, buffer), 0);
    b.MoveSubtree(deepest, moved);
    EXPECT_EQ(moved->Parent(), rootB);
    EXPECT_EQ(services.Texts().size(), 3);
}

// A document file left under a free id (a killed copy wrote it) never
// answers for the next document that id is given to, whatever its form.
TEST_F(Subtrees, AFileLeftUnderAFreeIdNeverAnswersForIt)
{
    WriteFile(b.DataSource.MakeDocumentPath(1, ".docx"), "left by a killed paste");
    ASSERT_TRUE(QFile::rename(a.DataSource.MakeDocumentPath(DocId(d1), ".docx"),
                              a.DataSource.MakeDocumentPath(DocId(d1), ".doc")));
    a.CopyNode(buffer, d1);
    EXPECT_EQ(b.Paste(rootB, buffer), 1);
    ASSERT_EQ(DocId(rootB->Item(0)), 1);
    EXPECT_EQ(ReadFile(b.DataSource.GetDocumentPath(1)), "D1");
    EXPECT_EQ(FilesOf(b.DataSource), std::set<QString>{"book1.doc"});
}

}  // namespace
}  // namespace praxel
