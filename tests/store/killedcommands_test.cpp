// Imports, pastes and exports killed at random moments (SIGKILL:
// nothing of the program runs afterwards) leave the library whole once it
// is opened again: no document file that no id in use names, no file under a
// pending name, and no id whose file is another document. PRAXEL_KILLS sets
// how many kills (24 when unset).

#include "store/Copynode.h"
#include "store/Iddoc.h"
#include "store/Librarypackage.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/Home.h"
#include "support/Library.h"
#include "support/Librarycontent.h"

#include "foundation/Kxfilecb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace praxel {
namespace {

using test::IdsInUse;
using test::ReadFile;
using test::WriteFile;

constexpr int32_t Edit = kOpenReadWriteExclusive;
constexpr int DocumentsInA = 6;

int KillCount()
{
    const int asked = qEnvironmentVariableIntValue("PRAXEL_KILLS");
    return asked > 0 ? asked : 24;
}

TTreeNode* Add(TTreeNodes& tree, TTreeNode* parent, const QString& text, int image)
{
    TTreeNode* node = tree.AddChild(parent, text);
    node->SetImages(image, image + (image == 0 ? 0 : 1));
    return node;
}

// Library A: root RA over folder F with documents A1..A6, each file holding
// its node's text. Library B: root RB. Both saved with their tree files.
class KilledCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        a = library.source;
        b = library.Make("other");
        TTreeNodes tree;
        TWordDocumentDbc writer(a, &tree, Edit);
        TTreeNode* folder = Add(tree, Add(tree, nullptr, "RA", 0), "F", 10);
        for (int i = 1; i <= DocumentsInA; ++i) {
            const QString text = QStringLiteral("A%1").arg(i);
            const int32_t id = writer.DataSource.AllocateContentId();
            WriteFile(writer.DataSource.MakeDocumentPath(id, ".docx"), text.toUtf8());
            Add(tree, folder, text, 8)->SetData(std::make_shared<Tiddoc>(&writer, id));
        }
        ASSERT_TRUE(writer.SaveTree());
        ASSERT_TRUE(writer.ExportToPackageFile(tree.TopItem(0), Package()));
        TTreeNodes other;
        TWordDocumentDbc otherWriter(b, &other, Edit);
        Add(other, nullptr, "RB", 0);
        ASSERT_TRUE(otherWriter.SaveTree());
    }

    void TearDown() override { qunsetenv("TMPDIR"); }

    QString Package() const { return packages.filePath("a.qnrz"); }
    QString Exported() const { return packages.filePath("b.qnrz"); }

    // Runs in the child until it is killed: one command after another on B.
    [[noreturn]] void Work(unsigned seed) const
    {
        std::minstd_rand random(seed);
        for (;;) {
            TTreeNodes treeB;
            TWordDocumentDbc inB(b, &treeB, Edit);
            TTreeNode* rootB = treeB.TopItem(0);
            switch (random() % 3) {
            case 0:
                inB.ImportFromPackage(rootB, Package());
                break;
            case 1: {
                TTreeNodes treeA;
                TWordDocumentDbc inA(a, &treeA, kOpenReadWriteDenyNone);
                Tcopynode buffer;
                inA.CopyNode(buffer, treeA.TopItem(0)->Item(0));
                inB.Paste(rootB, buffer);
                break;
            }
            default:
                inB.ExportToPackageFile(rootB, Exported());
                break;
            }
            inB.SaveTree();
        }
    }

    // B opened again: every file of its document folder belongs to an id in
    // use, and every document node's file is its own.
    void ExpectWhole(int kill) const
    {
        SCOPED_TRACE(kill);
        TTreeNodes treeB;
        TWordDocumentDbc inB(b, &treeB, Edit);
        ASSERT_EQ(treeB.TopCount(), 1);
        const std::set<int> inUse = IdsInUse(inB.DataSource);
        static const QRegularExpression documentName(QStringLiteral("^book([0-9]+)\\.(docx|doc)$"));
        for (const QString& name : QDir(inB.DataSource.GetDocumentFolder()).entryList(QDir::Files)) {
            const QRegularExpressionMatch match = documentName.match(name);
            if (name.startsWith("bsMarco"))
                continue;
            ASSERT_TRUE(match.hasMatch()) << name.toStdString();
            EXPECT_TRUE(inUse.count(match.captured(1).toInt())) << "stray " << name.toStdString();
        }
        treeB.ForEach([&](TTreeNode* node) {
            const auto* doc = node->DataAs<Tiddoc>();
            if (!doc || doc->DocId < 0)
                return;
            EXPECT_TRUE(inUse.count(doc->DocId)) << doc->DocId;
            EXPECT_EQ(ReadFile(inB.DataSource.GetDocumentPath(doc->DocId)), node->Text().toUtf8())
                << "id " << doc->DocId;
        });
        if (QFile::exists(Exported())) {
            TZipPackage exported;
            EXPECT_TRUE(exported.Open(Exported()));
        }
    }

    test::TempHome home;  // the template database of package libraries
    QTemporaryDir temp;
    QTemporaryDir packages;
    test::TempLibrary library;
    TBookDataSource a;
    TBookDataSource b;
};

TEST_F(KilledCommands, LeaveNoStrayFileAndNoIdOpeningAnotherDocument)
{
    std::minstd_rand random(20261217);
    const int kills = KillCount();
    for (int kill = 0; kill < kills; ++kill) {
        const unsigned seed = random();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            Work(seed);
        ::usleep(static_cast<useconds_t>(2000 + random() % 150000));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the commands ended on their own";
        ExpectWhole(kill);
        // Work folders of the killed commands go; one killed as it was made
        // (empty, without its lock yet) waits for a later start.
        RemoveStaleWorkFolders();
        for (const QString& left : QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            EXPECT_TRUE(QDir(temp.filePath(left)).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << kill << " " << left.toStdString();
        if (HasFatalFailure() || HasFailure())
            return;
    }
}

}  // namespace
}  // namespace praxel
