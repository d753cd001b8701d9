// Subtree packages: export into a zip package and import of zip and record
// packages between two libraries, and packages from outside that are
// refused or damaged, each leaving the receiving library as it was.

#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Librarypackage.h"
#include "store/Librarytreefile.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Home.h"
#include "support/Library.h"
#include "support/Librarycontent.h"
#include "support/Testservices.h"
#include "support/Shape.h"

#include "foundation/Kxconnection.h"
#include "foundation/Kxfilecb.h"
#include "foundation/Kxrecord.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>
#include <sys/time.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace praxel {
namespace {

using test::TempHome;
using test::TempLibrary;

using Entries = std::vector<std::pair<std::string, QByteArray>>;

using test::IdsInUse;
using test::ReadFile;
using test::WriteFile;

QStringList FilesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The entries of a zip file in their order, with their contents.
Entries ReadZip(const QString& path)
{
    Entries entries;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!zip)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, i, 0, &stat);
        EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << stat.name;
        QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(zip, i, 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        entries.emplace_back(stat.name, bytes);
    }
    zip_discard(zip);
    return entries;
}

// A zip file with exactly these entries; linked names are stored as
// symbolic links.
void WriteZip(const QString& path, const Entries& entries, const std::set<std::string>& linked = {})
{
    QFile::remove(path);
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, nullptr);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(zip, bytes.constData(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), source, 0);
        ASSERT_GE(index, 0) << name;
        if (linked.count(name))
            zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

QByteArray Int32(int32_t value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}

// A record package: name length, name, data length, data for each record.
QByteArray RecordPackage(const Entries& records)
{
    QByteArray bytes;
    for (const auto& [name, data] : records)
        bytes += Int32(static_cast<int32_t>(name.size())) + QByteArray::fromStdString(name) +
                 Int32(static_cast<int32_t>(data.size())) + data;
    return bytes;
}

// The access database of the old program: only its header matters here.
QByteArray AccessDatabase()
{
    QByteArray bytes(4, '\0');
    bytes[1] = 1;
    return bytes + "Standard Jet DB" + QByteArray(2048, '\0');
}

// Library A ("book") holds root RA with folder F (rights {(5,1)}) over
// documents D1 and D2, and bid file S (rights {(7,0)}, replacement items 3)
// with title T over document D3. Library B ("other") holds root RB with a
// document of its own. The temporary folder is one of the test's own, so
// that leftover work folders show.
class Packages : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        a.Attach(library.source, &treeA);
        b.Attach(library.Make("other"), &treeB);
        rootA = Add(treeA, nullptr, "RA", 0);
        folder = Add(treeA, rootA, "F", 10);
        folder->SetData(std::make_shared<TIdMulu>(std::vector<TPopeDom>{{5, 1}}));
        Doc(a, folder, "D1");
        Doc(a, folder, "D2");
        bid = Add(treeA, rootA, "S", 4);
        WriteFile(a.DataSource.GetMacroFilePath(3), "[bsMarco]\r\nname=S\r\n");
        auto items = std::make_shared<TIdBiaoshu>(std::vector<TPopeDom>{{7, 0}});
        items->MarcoNo = 3;
        bid->SetData(items);
        Doc(a, Add(treeA, bid, "T", 13), "D3");
        rootB = Add(treeB, nullptr, "RB", 0);
        Doc(b, rootB, "own");
    }

    void TearDown() override { qunsetenv("TMPDIR"); }

    static TTreeNode* Add(TTreeNodes& tree, TTreeNode* parent, const QString& text, int image)
    {
        TTreeNode* node = tree.AddChild(parent, text);
        node->SetImages(image, image + 1);
        return node;
    }

    static void Doc(TWordDocumentDbc& in, TTreeNode* parent, const QString& text)
    {
        TTreeNode* node = Add(*parent->Owner(), parent, text, 8);
        const int32_t id = in.DataSource.AllocateContentId();
        WriteFile(in.DataSource.MakeDocumentPath(id, ".docx"), text.toUtf8());
        auto data = std::make_shared<Tiddoc>(&in, id);
        data->SetProtection(2, "pw");
        node->SetData(data);
    }

    QString Package(const QString& name) const { return packages.filePath(name); }
    QStringList WorkFolders() const { return FilesOf(temp.path()).filter(QRegularExpression("^~")); }

    // What B holds now, for comparing before and after.
    std::string StateOfB() const
    {
        std::string state = test::Shape(treeB) + " |";
        for (int id : IdsInUse(b.DataSource))
            state += " " + std::to_string(id);
        state += " |";
        for (const QString& file : FilesOf(b.DataSource.GetDocumentFolder()))
            state += " " + file.toStdString();
        return state;
    }

    // A subtree file of tree's first top node and its document count.
    static QByteArray SubtreeFile(TTreeNodes& tree, int32_t header = 0, int32_t documents = 1)
    {
        TRecordWriter out;
        out.WriteInt32(header);
        out.WriteInt32(documents);
        TTreeFileWriter(out, {}).WriteNode(tree.TopItem(0));
        return QByteArray::fromStdString(out.Bytes());
    }

    TempHome home;  // the template database of package libraries
    QTemporaryDir temp;
    QTemporaryDir packages;
    TempLibrary library;
    TTreeNodes treeA;
    TTreeNodes treeB;
    TWordDocumentDbc a;
    TWordDocumentDbc b;
    test::TTestServices& services = test::TestServices();
    TTreeNode *rootA, *folder, *bid, *rootB;
};

TEST_F(Packages, ASubtreeTravelsWithDocumentsItemFilesAndRights)
{
    const std::string shapeA = test::Shape(treeA);
    const QStringList filesA = FilesOf(a.DataSource.GetDocumentFolder());
    ASSERT_TRUE(a.ExportToPackageFile(rootA, Package("ra.qnrz")));
    EXPECT_EQ(services.Texts(), QStringList{"数据备份完成！"});
    EXPECT_EQ(services.progress.maximum, 3);
    EXPECT_TRUE(services.progress.cancelVisible);

    const Entries entries = ReadZip(Package("ra.qnrz"));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : entries)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"book.ls", "book.mdb", "book1.docx", "book2.docx", "book3.docx",
                                               "bsMarco1.ini"}));
    EXPECT_EQ(entries[0].second.left(8), Int32(0) + Int32(3));
    EXPECT_EQ(entries[5].second, ReadFile(a.DataSource.GetMacroFilePath(3)));
    // The exported library is as it was.
    EXPECT_EQ(test::Shape(treeA), shapeA);
    EXPECT_EQ(IdsInUse(a.DataSource), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(FilesOf(a.DataSource.GetDocumentFolder()), filesA);
    EXPECT_EQ(bid->DataAs<TIdBiaoshu>()->MarcoNo, 3);

    // Imported twice: two independent copies under new numbers.
    for (int round = 0; round < 2; ++round)
        ASSERT_EQ(b.ImportFromPackage(rootB, Package("ra.qnrz")), 1);
    EXPECT_EQ(test::Shape(treeB), "RB(own,RA(F(D1,D2),S(T(D3))),RA(F(D1,D2),S(T(D3))))");
    EXPECT_EQ(IdsInUse(b.DataSource), (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    for (int round = 0; round < 2; ++round) {
        TTreeNode* copy = rootB->Item(1 + round);
        EXPECT_EQ(copy->Item(0)->DataAs<TIdMulu>()->PopeDomList, (std::vector<TPopeDom>{{5, 1}}));
        const auto* items = copy->Item(1)->DataAs<TIdBiaoshu>();
        EXPECT_EQ(items->PopeDomList, (std::vector<TPopeDom>{{7, 0}}));
        EXPECT_EQ(items->MarcoNo, round + 1);
        EXPECT_EQ(ReadFile(b.DataSource.GetMacroFilePath(items->MarcoNo)), "[bsMarco]\r\nname=S\r\n");
        const TTreeNode* d3 = copy->Item(1)->Item(0)->Item(0);
        const auto* doc = d3->DataAs<Tiddoc>();
        EXPECT_EQ(doc->Dbc, &b);
        EXPECT_EQ(doc->DocId, 4 + 3 * round);
        EXPECT_EQ(doc->ProtectType, 2);
        EXPECT_EQ(doc->ProtectPassword, "pw");
        EXPECT_EQ(ReadFile(b.DataSource.GetDocumentPath(doc->DocId)), "D3");
    }
    EXPECT_EQ(WorkFolders(), QStringList());  // no work folder left
    EXPECT_EQ(services.Texts(), QStringList{"数据备份完成！"});
}

TEST_F(Packages, AnExportThatDoesNotCompleteKeepsThePackageThatWasThere)
{
    WriteFile(Package("f.qnrz"), "earlier package");
    services.progress.cancelAtPoll = 2;
    EXPECT_FALSE(a.ExportToPackageFile(folder, Package("f.qnrz")));
    EXPECT_EQ(services.Texts(), QStringList{"数据备份被中止！"});
    EXPECT_EQ(ReadFile(Package("f.qnrz")), "earlier package");
    EXPECT_EQ(FilesOf(packages.path()), QStringList{"f.qnrz"});
    EXPECT_EQ(WorkFolders(), QStringList());
    EXPECT_EQ(IdsInUse(a.DataSource), (std::set<int>{1, 2, 3}));
}

// The package is written beside its place and renamed over it once complete: the package
// that was there is never written into (a second name of it keeps its bytes), so a failure
// part way leaves it whole, and nothing of the new one is left beside it.
TEST_F(Packages, AnExportReplacesTheEarlierPackageWithoutWritingIntoIt)
{
    WriteZip(Package("f.qnrz"), {{"earlier.txt", "earlier package"}});
    const auto earlier = ReadFile(Package("f.qnrz"));
    ASSERT_EQ(::link(QFile::encodeName(Package("f.qnrz")).constData(),
                     QFile::encodeName(Package("earlier.qnrz")).constData()), 0);
    ASSERT_TRUE(a.ExportToPackageFile(folder, Package("f.qnrz")));
    EXPECT_EQ(ReadFile(Package("earlier.qnrz")), earlier);
    const Entries written = ReadZip(Package("f.qnrz"));
    EXPECT_FALSE(written.empty());
    for (const auto& [name, bytes] : written)
        EXPECT_NE(name, "earlier.txt") << "the new package is made anew, not added to the earlier one";
    EXPECT_EQ(FilesOf(packages.path()), (QStringList{"earlier.qnrz", "f.qnrz"}));
}

// A document that cannot be copied ends the export: the user hears why, the earlier
// package stays, and no work folder is left.
TEST_F(Packages, ADocumentThatCannotBeCopiedEndsTheExport)
{
    WriteFile(Package("f.qnrz"), "earlier package");
    // D2's file becomes one that exists but fails when read.
    const auto d2 = std::dynamic_pointer_cast<Tiddoc>(folder->Item(1)->Data());
    ASSERT_TRUE(d2);
    const QString path = a.DataSource.GetDocumentPath(d2->DocId);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));

    EXPECT_FALSE(a.ExportToPackageFile(folder, Package("f.qnrz")));
    EXPECT_EQ(services.Texts(), (QStringList{"文件复制出错！", "数据备份被中止！"}));
    EXPECT_EQ(ReadFile(Package("f.qnrz")), "earlier package");
    EXPECT_EQ(FilesOf(packages.path()), QStringList{"f.qnrz"});
    EXPECT_EQ(WorkFolders(), QStringList());
}

TEST_F(Packages, ExportAsksForANameOnlyForBidFilesFoldersAndRoots)
{
    const std::vector<TFileRequest>& asked = services.fileRequests;
    EXPECT_EQ(a.ExportToPackage(folder->Item(0)), 0);  // a document
    EXPECT_EQ(a.ExportToPackage(nullptr), 0);
    EXPECT_TRUE(asked.empty());

    bid->SetText("a/b");
    EXPECT_EQ(a.ExportToPackage(bid), 0);  // cancelled
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].proposedName, "a_b.qnrz");
    EXPECT_EQ(asked[0].defaultExtension, "qnrz");

    services.chosenFile = Package("s.qnrz");
    EXPECT_EQ(a.ExportToPackage(bid), 1);
    EXPECT_EQ(ReadZip(Package("s.qnrz")).size(), 4u);  // tree, database, D3, item file
}

// A cancelled import keeps the nodes read whole so far, with their
// documents, for the caller to save.
TEST_F(Packages, ACancelledImportKeepsWhatWasReadWhole)
{
    ASSERT_TRUE(a.ExportToPackageFile(folder, Package("f.qnrz")));
    TZipPackage zip;
    ASSERT_TRUE(zip.Open(Package("f.qnrz")));
    const int unpacking = static_cast<int>(zip.Entries().size());  // a poll for each file unpacked

    // Cancelled while the package is unpacked: nothing is read, nothing said.
    services.messages.clear();
    services.progress.cancelAtPoll = services.progress.polls + unpacking;
    EXPECT_EQ(b.ImportFromPackage(rootB, Package("f.qnrz")), 0);
    EXPECT_EQ(StateOfB(), "RB(own) | 1 | book1.docx");
    EXPECT_TRUE(services.Texts().isEmpty());
    EXPECT_EQ(WorkFolders(), QStringList());

    services.progress.cancelAtPoll = services.progress.polls + unpacking + 1;  // after D1
    EXPECT_EQ(b.ImportFromPackage(rootB, Package("f.qnrz")), 0);
    EXPECT_EQ(StateOfB(), "RB(own,F(D1)) | 1 2 | book1.docx book2.docx");
    EXPECT_EQ(ReadFile(b.DataSource.GetDocumentPath(2)), "D1");
    EXPECT_EQ(WorkFolders(), QStringList());
}

// An old record package, made by hand: a document stored as .doc keeps its
// extension under its new id, and a node whose stored kind says document
// while its image says folder is taken as the folder it shows.
TEST_F(Packages, ARecordPackageIsReadLikeAZipPackage)
{
    TTreeNodes tree;
    TTreeNode* top = Add(tree, nullptr, "Old", 10);
    TTreeNode* doc = Add(tree, top, "Memo", 8);
    doc->SetData(std::make_shared<Tiddoc>(nullptr, 3));
    TTreeNode* odd = Add(tree, top, "Odd", 8);
    odd->SetData(std::make_shared<Tiddoc>(nullptr, 4));
    QByteArray subtree = SubtreeFile(tree, 0, 2);
    // "Odd" is written as a document; its image becomes a folder's.
    const QByteArray oddImage = Int32(8) + Int32(9);
    const qsizetype at = subtree.lastIndexOf(oddImage);
    subtree.replace(at, oddImage.size(), Int32(10) + Int32(11));

    TempLibrary source;
    const TBookDataSource db = source.Make("pkg");
    db.Connection()->Execute("INSERT INTO book (Id, blContent) VALUES (3, 1), (4, 1)");
    WriteFile(Package("old.qnrx"), RecordPackage({{"book.ls", subtree},
                                                  {"book.mdb", ReadFile(db.MdbFile)},
                                                  {"book3.doc", "old memo"},
                                                  {"book4.docx", "not a document of a folder"}}));
    ASSERT_EQ(b.ImportFromPackage(rootB, Package("old.qnrx")), 1);
    EXPECT_EQ(test::Shape(treeB), "RB(own,Old(Memo,Odd))");
    EXPECT_EQ(rootB->Item(1)->Item(0)->DataAs<Tiddoc>()->DocId, 2);
    EXPECT_EQ(ReadFile(b.DataSource.MakeDocumentPath(2, ".doc")), "old memo");
    EXPECT_EQ(rootB->Item(1)->Item(1)->DataAs<Tiddoc>(), nullptr);
    EXPECT_EQ(IdsInUse(b.DataSource), (std::set<int>{1, 2}));
    EXPECT_EQ(WorkFolders(), QStringList());
    EXPECT_TRUE(services.Texts().isEmpty()) << services.Texts().join('\n').toStdString();
}

// A package of the old program carries an Access database, which is never
// opened: its documents come from the files it carries, and those it holds
// only inside the database are named.
TEST_F(Packages, AnAccessDatabaseIsLeftAloneAndItsDocumentsComeFromTheirFiles)
{
    TTreeNodes tree;
    TTreeNode* top = Add(tree, nullptr, "Bid", 4);
    top->SetData(std::make_shared<TIdBiaoshu>());
    TTreeNode* kept = Add(tree, top, "Kept", 8);
    kept->SetData(std::make_shared<Tiddoc>(nullptr, 7));
    TTreeNode* inside = Add(tree, top, "Inside", 8);
    inside->SetData(std::make_shared<Tiddoc>(nullptr, 8));
    WriteZip(Package("old.qnrz"), {{"book.ls", SubtreeFile(tree, 0, 2)},
                                   {"book.mdb", AccessDatabase()},
                                   {"book7.docx", "kept document"}});
    EXPECT_EQ(b.ImportFromPackage(rootB, Package("old.qnrz")), 1);
    EXPECT_EQ(test::Shape(treeB), "RB(own,Bid(Kept,Inside))");
    const TTreeNode* copy = rootB->Item(1);
    EXPECT_EQ(copy->Item(0)->DataAs<Tiddoc>()->DocId, 2);
    EXPECT_EQ(ReadFile(b.DataSource.GetDocumentPath(2)), "kept document");
    EXPECT_EQ(copy->Item(1)->DataAs<Tiddoc>()->DocId, -1);
    EXPECT_EQ(IdsInUse(b.DataSource), (std::set<int>{1, 2}));
    ASSERT_EQ(services.Texts().size(), 1);
    EXPECT_TRUE(services.Texts()[0].endsWith("\nInside")) << services.Texts()[0].toStdString();
}

// Packages from outside that must not be unpacked, or whose subtree file is
// damaged part-way (after documents were copied in): refused, the receiving
// library as it was and no work folder left.
TEST_F(Packages, ABadPackageLeavesTheReceivingLibraryAsItWas)
{
    ASSERT_TRUE(a.ExportToPackageFile(rootA, Package("good.qnrz")));
    const Entries good = ReadZip(Package("good.qnrz"));
    const QByteArray tree = good[0].second;
    const QByteArray database = good[1].second;
    Entries truncated = good;
    truncated[0].second.chop(40);  // inside the last document's record
    Entries header = good;
    header[0].second.replace(0, 4, Int32(-3));

    struct Case {
        const char* what;
        QString file;
        QByteArray bytes;  // empty: made by WriteZip below
        Entries entries;
        std::set<std::string> linked;
    };
    const std::vector<Case> cases = {
        {"entry leaving the folder", "up.qnrz", {}, {{"book.ls", tree}, {"book.mdb", database}, {"../x", "x"}}, {}},
        {"absolute entry", "abs.qnrz", {}, {{"book.ls", tree}, {"book.mdb", database}, {"/tmp/x", "x"}}, {}},
        {"drive letter", "drive.qnrz", {}, {{"book.ls", tree}, {"book.mdb", database}, {"C:x", "x"}}, {}},
        {"names differing by case", "case.qnrz", {},
         {{"book.ls", tree}, {"book.mdb", database}, {"book1.docx", "a"}, {"BOOK1.docx", "b"}}, {}},
        {"link", "link.qnrz", {}, {{"book.ls", tree}, {"book.mdb", database}, {"book1.docx", "/etc/passwd"}},
         {"book1.docx"}},
        {"truncated subtree file", "cut.qnrz", {}, truncated, {}},
        {"whole library's tree file", "lib.qnrz", {}, header, {}},
        {"no tree file", "none.qnrz", {}, {{"book.mdb", database}}, {}},
        {"not a zip file", "junk.qnrz", "PK junk", {}, {}},
        {"record leaving the folder", "up.qnrx", RecordPackage({{"book.ls", tree}, {"book.mdb", database},
                                                                {"..\\x.doc", "x"}}), {}, {}},
        {"record package cut short", "cut.qnrx", RecordPackage({{"book.ls", tree}, {"book.mdb", database}}).chopped(1),
         {}, {}},
    };
    const std::string before = StateOfB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bytes.isEmpty())
            WriteZip(Package(c.file), c.entries, c.linked);
        else
            WriteFile(Package(c.file), c.bytes);
        services.messages.clear();
        EXPECT_EQ(b.ImportFromPackage(rootB, Package(c.file)), 0);
        EXPECT_EQ(StateOfB(), before);
        EXPECT_EQ(WorkFolders(), QStringList());
    }
}

// Work folders of exports and imports that were killed are removed when the
// program starts; those of running commands, and folders still being made,
// stay.
TEST_F(Packages, WorkFoldersOfKilledCommandsAreRemovedAtStart)
{
    const TPackageWorkFolder running(kImportWorkPrefix);
    ASSERT_TRUE(running.Made());
    const QString killed = temp.filePath("~InPutTmp2026-01-01-00-00-00-000");
    WriteFile(killed + "/.owner", "");
    WriteFile(killed + "/book/book1.docx", "unpacked");
    const QString earlierBuild = temp.filePath("~BakTmp2025-01-01-00-00-00-000");  // no lock file, long ago
    WriteFile(earlierBuild + "/book.mdb", "x");
    const timeval longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(earlierBuild).constData(), longAgo), 0);
    ASSERT_TRUE(QDir().mkpath(temp.filePath("~BakTmp2026-12-17-10-00-00-000")));  // being made
    ASSERT_TRUE(QDir().mkpath(temp.filePath("~Other")));

    EXPECT_EQ(RemoveStaleWorkFolders(), 2);
    QStringList left{QFileInfo(QDir::cleanPath(running.Path())).fileName(), "~BakTmp2026-12-17-10-00-00-000",
                     "~Other"};
    left.sort();
    EXPECT_EQ(WorkFolders(), left);
    EXPECT_EQ(RemoveStaleWorkFolders(), 0);
}

// A package's database with something of someone else's added.
QByteArray Planted(const QByteArray& database, const char* script)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.mdb");
    WriteFile(path, database);
    {
        TKxConnection connection;
        EXPECT_TRUE(connection.Open(path));
        EXPECT_TRUE(connection.ExecuteScript(QString::fromUtf8(script))) << connection.ErrorText().toStdString();
    }
    return ReadFile(path);
}

// A package whose database would run code of its own on the import's reads
// (an endless view, a view of a huge value, a trigger), or whose tree is
// deeper than a library's tree file takes below the node it goes to: refused
// with the reason before anything is written.
TEST_F(Packages, APackageThatCouldHarmIsRefusedWithItsReason)
{
    ASSERT_TRUE(a.ExportToPackageFile(rootA, Package("good.qnrz")));
    const Entries good = ReadZip(Package("good.qnrz"));
    const auto withDatabase = [&good](const char* script) {
        Entries entries = good;
        entries[1].second = Planted(good[1].second, script);
        return entries;
    };
    TTreeNodes deep;
    TTreeNode* at = Add(deep, nullptr, "F", 10);
    for (int level = 1; level <= kMaxTreeLevel; ++level)
        at = Add(deep, at, "F", 10);
    const Entries nested = {{"book.ls", SubtreeFile(deep, 0, 0)}, {"book.mdb", good[1].second}};
    // The view's schema row typed in capitals, which the engine runs all the same.
    Entries upperView = withDatabase("DROP TABLE book; CREATE VIEW book AS WITH RECURSIVE c(x) AS "
                                     "(SELECT 1 UNION ALL SELECT x+1 FROM c) "
                                     "SELECT x AS Id, 1 AS blContent, NULL AS Content FROM c");
    const qsizetype typeWord = upperView[1].second.indexOf("viewbookbook");
    upperView[1].second.replace(typeWord, 4, "VIEW");
    // A folder of two whose child count says one: the second would be left out.
    TTreeNodes pair;
    TTreeNode* top = Add(pair, nullptr, "F", 10);
    Add(pair, top, "F", 10);
    TTreeNodes single;
    Add(single, nullptr, "F", 10);
    Add(pair, top, "F", 10);
    QByteArray cutCount = SubtreeFile(pair, 0, 0);
    cutCount.replace(SubtreeFile(single, 0, 0).size() - 4, 4, Int32(1));

    const struct {
        const char* what;
        Entries entries;
        QString said;
    } cases[] = {
        {"an endless view", withDatabase("DROP TABLE book; CREATE VIEW book AS WITH RECURSIVE c(x) AS "
                                         "(SELECT 1 UNION ALL SELECT x+1 FROM c) "
                                         "SELECT x AS Id, 0 AS blContent, NULL AS Content FROM c"),
         "视图“book”"},
        {"the endless view typed VIEW", upperView, "视图“book”"},
        {"a view of a huge value", withDatabase("DROP TABLE book; CREATE VIEW book AS WITH RECURSIVE c(x) AS "
                                                "(SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < 9) "
                                                "SELECT x AS Id, 1 AS blContent, zeroblob(900000000) AS Content FROM c"),
         "视图“book”"},
        {"a trigger", withDatabase("CREATE TRIGGER t AFTER UPDATE ON book BEGIN DELETE FROM book; END"),
         "触发器“t”"},
        {"a tree one level too deep", nested, "层次太深"},
        {"a document the database does not hold", withDatabase("DELETE FROM book WHERE Id = 2"), "“D2”（编号 2）"},
        {"a child count cut short", {{"book.ls", cutCount}, {"book.mdb", good[1].second}}, "已损坏"},
    };
    const std::string before = StateOfB();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteZip(Package("bad.qnrz"), c.entries);
        services.messages.clear();
        EXPECT_EQ(b.ImportFromPackage(rootB, Package("bad.qnrz")), 0);
        ASSERT_EQ(services.Texts().size(), 1);
        EXPECT_TRUE(services.Texts()[0].contains(c.said)) << services.Texts()[0].toStdString();
        EXPECT_EQ(StateOfB(), before);
        EXPECT_EQ(WorkFolders(), QStringList());
    }
    // One level less goes in, and the library's tree reads back whole.
    deep.Remove(at);
    WriteZip(Package("fits.qnrz"), {{"book.ls", SubtreeFile(deep, 0, 0)}, {"book.mdb", good[1].second}});
    ASSERT_EQ(b.ImportFromPackage(rootB, Package("fits.qnrz")), 1);
    TRecordWriter out;
    TTreeFileWriter(out, {}).WriteTree(treeB);
    TTreeNodes again;
    TTreeFileReader reader(out.Bytes(), {});
    reader.ReadTree(again);
    EXPECT_FALSE(reader.Damaged());
    EXPECT_EQ(again.Count(), treeB.Count());

    // No id left in the library that its tree file can hold.
    const std::string fitted = StateOfB();
    ASSERT_TRUE(b.DataSource.Connection()->Execute("UPDATE sqlite_sequence SET seq = 2147483647"));
    services.messages.clear();
    EXPECT_EQ(b.ImportFromPackage(rootB, Package("good.qnrz")), 0);
    ASSERT_EQ(services.Texts().size(), 1);
    EXPECT_TRUE(services.Texts()[0].contains("超出")) << services.Texts()[0].toStdString();
    EXPECT_EQ(StateOfB(), fitted);
}

// The sizes an archive declares are judged before anything is unpacked.
TEST(PackageEntries, SizesCountsAndRatiosAreCheckedFirst)
{
    const auto refused = [](std::vector<TPackageEntry> entries, int64_t room = -1) {
        return CheckPackageEntries(entries, room).has_value();
    };
    EXPECT_FALSE(refused({{"book.ls", 100, 50}, {"sub/book1.docx", 1000, 900}}, 2200));
    EXPECT_TRUE(refused({{"book.ls", 100, 50}, {"book1.docx", 1000, 900}}, 2199));  // no room
    EXPECT_TRUE(refused({{"book.ls", int64_t{1} << 40, -1}}));                      // beyond the limit
    EXPECT_TRUE(refused({{"book.ls", 100'000'000, 1000}}));                          // impossible ratio
    EXPECT_TRUE(refused({{"a/", 0, 0}}));                                           // a folder entry
    EXPECT_TRUE(refused({{"book.ls", 1, 1}, {"sub/book.ls", 1, 1}}));               // the same bare name
    std::vector<TPackageEntry> many;
    for (int i = 0; i <= MaxPackageEntries; ++i)
        many.push_back({QString::number(i), 0, 0});
    EXPECT_TRUE(refused(many));

    // A zip bomb: each entry's ratio is possible, the whole package's is not.
    const auto package = [](int count, int64_t size, int64_t packedSize) {
        std::vector<TPackageEntry> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back({QStringLiteral("book%1.docx").arg(i), size, packedSize});
        return entries;
    };
    EXPECT_TRUE(refused(package(2000, 1'000'000, 1'000)));     // 2 GB from 2 MB
    EXPECT_FALSE(refused(package(50, 1'000'000, 1'000)));      // small enough whatever its ratio
    EXPECT_FALSE(refused(package(200, 5'000'000, 4'000'000)));  // documents barely shrink
    EXPECT_TRUE(refused(package(5, 2'000'000'000, 1'900'000'000)));  // beyond the absolute cap
    EXPECT_TRUE(refused(package(5, 2'000'000'000, -1)));
}

}  // namespace
}  // namespace praxel
