// The program killed (SIGKILL: nothing of it runs afterwards) at random
// moments while it saves, over and over: edited documents, outline changes
// copied back into the tree file, nodes deleted for good, the bid file saved
// into a template library, replacement items, the format settings, template
// libraries made and deleted in the library manager, and the bid generated
// and saved as a docx file.
// After each kill everything is opened again and must be whole, old or new:
// the registry, the tree file of the personal library and of every template
// library with every document they name, the item files, the format
// settings and the saved bid. Each run goes on from what the killed one
// left, and a step that finds something left in its way stops the run.
// PRAXEL_KILLS sets how many kills (12 when unset).

#include "foundation/Kxinifile.h"
#include "generation/Bookstyle.h"
#include "store/Bookdbcmanage.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "support/DocxFixture.h"
#include "support/Testservices.h"
#include "support/Uitest.h"
#include "ui/Filetreecommands.h"
#include "ui/Marcoitems.h"
#include "ui/Outlinecommands.h"
#include "ui/Treehelpers.h"
#include "ui/dfmPraxelmain.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"
#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>

#include <cstdio>
#include <csignal>
#include <random>
#include <set>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace praxel {
namespace {

const QString kBidName = QStringLiteral("投标文件");
const QString kFirstItem = QStringLiteral("项目名称");
const QString kSecondItem = QStringLiteral("单位名称");
const QString kTemplate = QStringLiteral("标准");
const QString kSavedToTemplate = QStringLiteral("已保存到该模板中！");
const QString kGenerated = QStringLiteral("制作完成！");
const QString kSavedBid = QStringLiteral("我的标书/投标文件.docx");  // in the home
constexpr int kMadeLibraryLimit = 3;  // libraries made by the runs before deletes win
const QStringList kStyleKeys{"blmulu",          "blYemei",      "blYejiao",       "blPagenumber",    "PagenumberptCol",
                             "PagenumberptRow", "blYemaStartofmuluend", "blZwKeepStyle", "blTableKeepStyle"};
// The page number columns written: 1 to 9, and 0 or 1 by the format
// settings dialog that generation shows first.
constexpr int kMaxColumn = 9;
constexpr int kOutlineLimit = 16;  // nodes in the bid file before deletes win

int KillCount()
{
    const int asked = qEnvironmentVariableIntValue("PRAXEL_KILLS");
    return asked > 0 ? asked : 12;
}

// The nodes below node (itself left out), in tree order.
std::vector<TTreeNode*> Below(TTreeNode* node)
{
    std::vector<TTreeNode*> found;
    for (int i = 0; node && i < node->Count(); ++i) {
        found.push_back(node->Item(i));
        const std::vector<TTreeNode*> deeper = Below(node->Item(i));
        found.insert(found.end(), deeper.begin(), deeper.end());
    }
    return found;
}

std::vector<TTreeNode*> OfKind(const std::vector<TTreeNode*>& nodes, int kind)
{
    std::vector<TTreeNode*> kept;
    for (TTreeNode* node : nodes)
        if (GetNodeKind(node) == kind)
            kept.push_back(node);
    return kept;
}

template <typename Random>
TTreeNode* AnyOf(const std::vector<TTreeNode*>& nodes, Random& random)
{
    return nodes.empty() ? nullptr : nodes[random() % nodes.size()];
}

// Something the run could not do: it says so and stops, which the parent
// tells apart from a kill.
[[noreturn]] void Quit(const QString& why)
{
    std::fprintf(stderr, "the saving run stopped: %s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
    ::_exit(3);
}

// The child: the main window on the home, the bid file in its outline, and
// one save after another until it is killed. Every finished step writes a
// byte to done (the first one once the window is up).
class SavingRun {
public:
    SavingRun(unsigned seed, int done, QString savedBid) : random_(seed), done_(done), savedBid_(std::move(savedBid)) {}

    [[noreturn]] void Run()
    {
        test::EnsureApplication();
        test::ModalAnswers answers;
        answers_ = &answers;
        std::unique_ptr<TPraxelmainfm> window = test::StartMainWindow(answers);
        if (!window->Started())
            Quit("the main window did not start: " + answers.texts.join(" / "));
        window_ = window.get();
        OpenBid();
        Done();
        for (;;) {
            answers.texts.clear();
            test::TestServices().messages.clear();
            switch (random_() % 7) {
            case 0:
                EditDocument();
                break;
            case 1:
                ChangeOutline();
                break;
            case 2:
                WriteItems();
                break;
            case 3:
                SaveToTemplate();
                break;
            case 4:
                ManageLibraries();
                break;
            case 5:
                GenerateAndSave();
                break;
            default:
                WriteFormatSettings();
                break;
            }
            QApplication::processEvents();
            for (const QString& text : answers.texts + test::TestServices().Texts())
                if (!text.startsWith(QStringLiteral("真的要")) && text != kSavedToTemplate && text != kGenerated)
                    Quit("the program said: " + text);
            Done();
        }
    }

private:
    void Done() const
    {
        if (::write(done_, "+", 1) != 1)
            Quit("the parent has gone");
    }

    void OpenBid()
    {
        TTreeNode* bid = nullptr;
        window_->BookNodes().ForEach([&](TTreeNode* node) {
            if (!bid && GetNodeKind(node) == NodeKindBiaoshu && node->Text() == kBidName)
                bid = node;
        });
        if (!bid)
            Quit("the bid file is not in the personal library");
        window_->OpenBookInEditTree(bid);
        if (!Book())
            Quit("the bid file did not open in the outline");
    }

    TOutlineCommands& Commands() const { return window_->OutlineCommands(); }
    TTreeNode* Book() const { return Commands().OutlineBook(); }

    void Select(TTreeNode* node) const
    {
        window_->SelectNode(window_->treebookedit(), node);
        Commands().popmbookeditPopup();
    }

    // A character typed at the start of a document through the editing view,
    // then saved (the document file, then the tree file for its new name).
    void EditDocument()
    {
        TTreeNode* document = AnyOf(OfKind(Below(Book()), NodeKindDoc), random_);
        if (!document)
            return;
        Select(document);
        window_->BeginEditDoc();
        if (window_->CurDocContent.Id() < 0)
            return;
        auto* view = qobject_cast<wordproc::view::DocumentView*>(window_->oleBookdoc().View());
        if (!view)
            Quit("no editing view");
        view->Editor().Select(0, 0);
        const QString typed(QChar(static_cast<char16_t>(0x4E00 + random_() % 0x100)));
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QApplication::sendEvent(&view->Editor(), &press);
        window_->SaveCurrentDoc(window_->CurDocContent);
        if (TOleWordCommand().IsDocumentModified(window_->oleBookdoc()))
            Quit("the edit was not saved");
    }

    // A new title or document, a node deleted into the bin, or something
    // deleted for good; each is copied back into the file tree and saved.
    void ChangeOutline()
    {
        const std::vector<TTreeNode*> inBook = Below(Book());
        if (random_() % 4 == 0) {
            DeleteForGood();
            return;
        }
        if (static_cast<int>(inBook.size()) > kOutlineLimit || random_() % 3 == 0) {
            if (TTreeNode* gone = AnyOf(inBook, random_))
                Delete(gone);
            return;
        }
        std::vector<TTreeNode*> holders = OfKind(inBook, NodeKindTitle);
        holders.push_back(Book());
        Select(AnyOf(holders, random_));
        if (random_() % 2)
            Commands().popmaddbiaotiClick();
        else
            Commands().popmadddocClick();
    }

    void Delete(TTreeNode* node)
    {
        Select(node);
        answers_->buttons.push_back(QMessageBox::Yes);
        Commands().popmdeleditClick();
    }

    // A node inside the bin, or the whole bin, deleted for good from the
    // outline or from the file tree.
    void DeleteForGood()
    {
        // The high bits: the low ones follow the draw that led here.
        const bool fromOutline = (random_() >> 16) % 2;
        TTreeNodes& nodes = fromOutline ? window_->EditNodes() : window_->BookNodes();
        TTreeNode* bin = FindRecycleNode(nodes);
        if (!bin)
            return;
        const bool emptying = (random_() >> 16) % 3 == 0;
        TTreeNode* gone = emptying ? bin : AnyOf(Below(bin), random_);
        if (!gone)
            return;
        answers_->buttons.push_back(QMessageBox::Yes);
        if (fromOutline) {
            Select(gone);
            emptying ? Commands().popmDeleditRecycleClick() : Commands().popmdeleditClick();
            return;
        }
        window_->SelectNode(window_->treebook(), gone);
        TFileTreeCommands& commands = window_->FileTreeCommands();
        commands.popmbookmanagePopup();
        emptying ? commands.popmDelRecycleClick() : commands.popmdelmanageClick();
    }

    // The bid file saved into the template library through the file tree's
    // command and its dialog, below the library's top node.
    void SaveToTemplate()
    {
        window_->SelectNode(window_->treebook(), window_->OpenBookNode.Get());
        answers_->dialogs.push_back([](QWidget* shown) {
            auto* list = shown->findChild<QComboBox*>(QStringLiteral("cbbMobanType"));
            list->showPopup();
            list->hidePopup();
            emit list->activated(list->currentIndex());
            shown->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        });
        window_->FileTreeCommands().mniSaveToTemPlateClick();
        if (!answers_->texts.contains(kSavedToTemplate))
            Quit("the bid file was not saved to the template library");
    }

    // A template library made in the library manager, or, once the runs
    // have made enough, one of theirs deleted there.
    void ManageLibraries()
    {
        const QStringList names = TBookDbcmanage().GetMobanNames();
        std::vector<int> made;  // rows of the manager's list
        for (int row = 0; row < names.size(); ++row)
            if (names[row] != kTemplate)
                made.push_back(row);
        const bool adding = static_cast<int>(made.size()) < kMadeLibraryLimit;
        const int row = adding ? -1 : made[random_() % made.size()];
        const QString name = adding ? QStringLiteral("新库%1").arg(random_() % 1000000) : names[row];
        if (adding && names.contains(name, Qt::CaseInsensitive))
            return;
        answers_->buttons.push_back(QMessageBox::Yes);  // the delete asks first
        answers_->dialogs.push_back([=](QWidget* manager) {
            if (adding) {
                manager->findChild<QLineEdit*>(QStringLiteral("edtMobanName"))->setText(name);
                manager->findChild<QPushButton*>(QStringLiteral("btnNew"))->click();
            } else {
                manager->findChild<QTableWidget*>(QStringLiteral("gridMoban"))->selectRow(row);
                manager->findChild<QPushButton*>(QStringLiteral("btnDel"))->click();
            }
            manager->findChild<QPushButton*>(QStringLiteral("btnExit"))->click();
        });
        window_->Action(QStringLiteral("mniMobanManage"))->trigger();
        answers_->buttons.clear();
        if (TBookDbcmanage().GetMobanNames().contains(name) != adding)
            Quit(adding ? "the library " + name + " was not made" : "the library " + name + " was not deleted");
    }

    // The bid generated from the outline, saved as a docx file into the
    // operator's folder and closed.
    void GenerateAndSave()
    {
        answers_->dialogs.push_back(
            [](QWidget* settings) { settings->findChild<QPushButton*>(QStringLiteral("okbut"))->click(); });
        window_->Button(QStringLiteral("makebookbut"))->click();
        if (window_->BookMaker.State != 1)
            Quit("the bid was not generated: " + answers_->texts.join(" / "));
        test::TestServices().chosenFile = savedBid_;
        window_->Button(QStringLiteral("booksavebut"))->click();
        answers_->buttons.push_back(QMessageBox::Yes);
        window_->Button(QStringLiteral("bookclosebut"))->click();
        if (!window_->BookMaker.IsIdle())
            Quit("the generated bid was not closed: " + answers_->texts.join(" / "));
    }

    void WriteItems()
    {
        QString reason;
        TMarcoFile items(window_->OpenBookNode.Get(), window_->BookDbc.get());
        const QString text = QStringLiteral("第%1次").arg(random_() % 100000);
        if (!items.Save({{kFirstItem, text}, {kSecondItem, text}}, reason))
            Quit("the items were not saved: " + reason);
    }

    void WriteFormatSettings()
    {
        TBookStyle& style = window_->MakeStyle;
        style.PagenumberptCol = 1 + static_cast<int>(random_() % kMaxColumn);
        style.blYemei = !style.blYemei;
        QString reason;
        if (!style.SaveToIni(&reason))
            Quit("the format settings were not saved: " + reason);
    }

    std::minstd_rand random_;
    int done_;
    QString savedBid_;
    TPraxelmainfm* window_ = nullptr;
    test::ModalAnswers* answers_ = nullptr;
};

class KilledSaves : public ::testing::Test {
protected:
    // The bid file 投标文件(商务部分(投标函)) in the personal library and the
    // format settings saved once, all before any application object exists:
    // the children make their own.
    void SetUp() override
    {
        ASSERT_TRUE(home.Made());
        TTreeNodes nodes;
        QString error;
        std::unique_ptr<TWordDocumentDbc> library = TBookDbcmanage().OpenUserLibraryExclusive(&nodes, error);
        ASSERT_TRUE(library && nodes.GetFirstNode()) << error.toStdString();
        TTreeNode* bid = nodes.AddChild(nodes.GetFirstNode(), kBidName);
        bid->SetImages(BidFileImage, BidFileSelected);
        bid->SetData(std::make_shared<TIdBiaoshu>());
        TTreeNode* title = nodes.AddChild(bid, QStringLiteral("商务部分"));
        title->SetImages(FirstTitleImage, FirstTitleImage);
        const int32_t id = library->DataSource.AllocateContentId();
        const QFileInfo file(library->DataSource.MakeDocumentPath(id, QStringLiteral(".docx")));
        QDir().mkpath(file.absolutePath());
        test::WriteDocx(file.absolutePath(), file.fileName().toStdString(), test::DocxEntries(test::Para("投标函正文")));
        TTreeNode* letter = nodes.AddChild(title, QStringLiteral("投标函"));
        letter->SetImages(DocumentImage, DocumentSelected);
        letter->SetData(std::make_shared<Tiddoc>(library.get(), id));
        ASSERT_TRUE(library->SaveTree());
        ASSERT_EQ(TBookDbcmanage().AddMobanLibrary(kTemplate), TAddMobanResult::Added);
        TBookStyle style;
        style.PagenumberptCol = 1;
        // Without contents and page numbers generation needs no page layout.
        style.blmulu = false;
        style.blPagenumber = false;
        ASSERT_TRUE(style.SaveToIni());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(SavedBid()).absolutePath()));
    }

    QString SavedBid() const { return home.Path(kSavedBid); }

    // The generated bid, once saved, opens as a whole document.
    void ExpectSavedBidWhole() const
    {
        if (!QFileInfo::exists(SavedBid()))
            return;
        try {
            const std::shared_ptr<wordproc::model::Document> bid = wordproc::model::Document::Open(SavedBid());
            EXPECT_NE(bid, nullptr);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the saved bid: " << e.what();
        }
    }

    void ExpectRegistryWhole() const
    {
        TBookDbcmanage registry;
        EXPECT_TRUE(registry.GetPeopleNames().contains(test::kManager));
        EXPECT_EQ(registry.CheckLogin(test::kManager, test::kManagerPassword), LoginOk);
        QStringList logins;
        registry.GetLoginHistory(test::kManager, logins);
        EXPECT_FALSE(logins.isEmpty());
    }

    // The tree file reads whole, and every document node names an id of its
    // own whose file opens as a whole document and that is not free for
    // another. The library is opened by itself alone, so that the rows and
    // files nobody names are tidied.
    static void ExpectDocumentsWhole(TWordDocumentDbc& library, const TTreeNodes& nodes)
    {
        EXPECT_FALSE(library.TreeFileDamaged());
        std::set<int32_t> ids;
        nodes.ForEach([&](TTreeNode* node) {
            const auto* document = node->DataAs<Tiddoc>();
            if (!IsDocNode(node) || !document || document->DocId < 0)
                return;
            EXPECT_TRUE(ids.insert(document->DocId).second) << "id " << document->DocId << " named twice";
            const QString path = library.DataSource.GetDocumentPath(document->DocId);
            ASSERT_TRUE(QFileInfo::exists(path)) << "no file for " << node->Text().toStdString();
            try {
                EXPECT_NE(wordproc::model::Document::Open(path), nullptr) << path.toStdString();
            } catch (const std::exception& e) {
                ADD_FAILURE() << path.toStdString() << ": " << e.what();
            }
        });
        // The row this takes is given back by the next open: nobody names it.
        const int32_t next = library.DataSource.AllocateContentId();
        EXPECT_GE(next, 0);
        EXPECT_FALSE(ids.contains(next)) << "id " << next << " given out while named";
    }

    // The personal library's documents are whole, it holds the bid file, and
    // every item file holds the two items as written.
    void ExpectLibraryWhole() const
    {
        TTreeNodes nodes;
        QString error;
        std::unique_ptr<TWordDocumentDbc> library = TBookDbcmanage().OpenUserLibraryExclusive(&nodes, error);
        ASSERT_NE(library, nullptr) << error.toStdString();
        ExpectDocumentsWhole(*library, nodes);
        bool bidFound = false;
        nodes.ForEach([&](TTreeNode* node) {
            bidFound = bidFound || (GetNodeKind(node) == NodeKindBiaoshu && node->Text() == kBidName);
        });
        EXPECT_TRUE(bidFound);
        ExpectItemFilesWhole(*library);
    }

    // Every item file holds the two items as written.
    static void ExpectItemFilesWhole(const TWordDocumentDbc& library)
    {
        static const QRegularExpression written(QStringLiteral("^第[0-9]+次$"));
        const QDir folder(library.DataSource.GetDocumentFolder());
        for (const QString& name : folder.entryList({QStringLiteral("bsMarco*.ini")}, QDir::Files)) {
            const std::optional<TMarcoItems> items = LoadMarcoItems(folder.filePath(name));
            ASSERT_TRUE(items && items->size() == 2) << name.toStdString();
            EXPECT_EQ((*items)[0].name, kFirstItem) << name.toStdString();
            EXPECT_EQ((*items)[1].name, kSecondItem) << name.toStdString();
            EXPECT_TRUE(written.match((*items)[1].text).hasMatch()) << (*items)[1].text.toStdString();
        }
    }

    // Every template library opens with its documents whole.
    void ExpectTemplatesWhole() const
    {
        TBookDbcmanage registry;
        EXPECT_TRUE(registry.GetMobanNames().contains(kTemplate));
        for (const QString& name : registry.GetMobanNames()) {
            SCOPED_TRACE(name.toStdString());
            TTreeNodes nodes;
            QString error;
            std::unique_ptr<TWordDocumentDbc> library = registry.OpenMobanForEdit(&nodes, name, error);
            ASSERT_NE(library, nullptr) << error.toStdString();
            ExpectDocumentsWhole(*library, nodes);
            ExpectItemFilesWhole(*library);
        }
    }

    // The bin emptied while no run is going, so that it does not grow
    // when the runs themselves happen not to empty it.
    void EmptyBin() const
    {
        TTreeNodes nodes;
        QString error;
        std::unique_ptr<TWordDocumentDbc> library = TBookDbcmanage().OpenUserLibraryExclusive(&nodes, error);
        ASSERT_NE(library, nullptr) << error.toStdString();
        if (TTreeNode* bin = FindRecycleNode(nodes)) {
            ASSERT_TRUE(library->DeleteSubtree(bin));
            ASSERT_TRUE(library->SaveTree());
        }
    }

    void ExpectFormatSettingsWhole() const
    {
        const TKxIniFile ini(GetBookStyleIniPath());
        for (const QString& key : kStyleKeys)
            EXPECT_TRUE(ini.ValueExists(QStringLiteral("BookStyle"), key)) << key.toStdString();
        const int column = ini.ReadInteger(QStringLiteral("BookStyle"), QStringLiteral("PagenumberptCol"), 0);
        EXPECT_TRUE(column >= 0 && column <= kMaxColumn) << column;
    }

    test::UiHome home;
};

// Reads what is waiting in fd; the bytes read.
int Drain(int fd)
{
    int count = 0;
    char buffer[256];
    pollfd waiting{fd, POLLIN, 0};
    while (::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN)) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        count += static_cast<int>(got);
    }
    return count;
}

// Waits until fd has something to read or the time is up.
bool AwaitByte(int fd, int timeoutMs)
{
    pollfd waiting{fd, POLLIN, 0};
    return ::poll(&waiting, 1, timeoutMs) > 0;
}

TEST_F(KilledSaves, LeaveEveryFileOfTheProgramWhole)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::minstd_rand random(20261217);
    const int kills = KillCount();
    int steps = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(kill);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const unsigned seed = random();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            SavingRun(seed, pipeEnds[1], SavedBid()).Run();
        }
        ::close(pipeEnds[1]);
        // One kill in four may fall into the start-up (the login is written
        // to the registry); the others come while the saves run.
        if (random() % 4 == 0) {
            ::usleep(static_cast<useconds_t>(random() % 1500000));
        } else {
            ASSERT_TRUE(AwaitByte(pipeEnds[0], 60000)) << "the window did not come up";
            ::usleep(static_cast<useconds_t>(200000 + random() % 1500000));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run stopped on its own, code " << WEXITSTATUS(status);
        steps += std::max(0, Drain(pipeEnds[0]) - 1);
        ::close(pipeEnds[0]);

        ExpectRegistryWhole();
        ExpectLibraryWhole();
        ExpectTemplatesWhole();
        ExpectFormatSettingsWhole();
        ExpectSavedBidWhole();
        EXPECT_TRUE(test::TestServices().messages.empty()) << test::TestServices().Texts().join('\n').toStdString();
        if (HasFailure())
            return;
        EmptyBin();
    }
    std::printf("%d kills, %d steps finished between them\n", kills, steps);
    EXPECT_GT(steps, 0);
}

}  // namespace
}  // namespace praxel
