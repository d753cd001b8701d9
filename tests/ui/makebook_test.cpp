// The generate command on a bid file open in the outline, without the page layout: the run
// with its stop window and progress, a run stopped part way, and saving and closing the
// generated document with each answer the user can give; the background steps the run is
// made of, and the names the save dialog accepts.

#include "foundation/Services.h"
#include "foundation/Kxvariant.h"
#include "generation/Makebook.h"
#include "store/Treenodes.h"
#include "support/Bidoutline.h"
#include "support/Testservices.h"
#include "ui/Backgroundstep.h"
#include "ui/Makebookdriver.h"
#include "ui/dfmStopMakebook.h"
#include "word/Olecontainer.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/view/DocumentView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QTimer>
#include <QTreeView>

#include <atomic>

namespace praxel {
namespace {

using test::OutlineItem;

TEST(MadeBookFormat, TheExtensionDecidesWhatIsWritten)
{
    const std::pair<const char*, TMadeBookFormat> cases[] = {
        {"/tmp/投标文件.docx", TMadeBookFormat::Docx}, {"/tmp/a.DOCX", TMadeBookFormat::Docx},
        {"/tmp/a.pdf", TMadeBookFormat::Pdf},         {"/tmp/a.PDF", TMadeBookFormat::Pdf},
        {"/tmp/a.xml", TMadeBookFormat::Xml},         {"/tmp/a.XML", TMadeBookFormat::Xml},
        // Nothing the engine could write as the name promises.
        {"/tmp/a.doc", TMadeBookFormat::Refused},     {"/tmp/a.txt", TMadeBookFormat::Refused},
        {"/tmp/a.docx.bak", TMadeBookFormat::Refused}, {"/tmp/a", TMadeBookFormat::Refused},
    };
    for (const auto& [path, format] : cases)
        EXPECT_EQ(MadeBookFormatOf(QString::fromUtf8(path)), format) << path;
}

// Records on which thread each message came.
class ThreadRecordingServices : public TDefaultServices {
public:
    void ShowMessage(const TMessage& message) override
    {
        texts << message.text;
        threads.push_back(QThread::currentThread());
    }
    QStringList texts;
    std::vector<QThread*> threads;
};

TEST(BackgroundStep, RunsAwayFromTheWindowThreadWhileItsEventsAreHandled)
{
    test::EnsureApplication();
    std::atomic<bool> timerRan{false};
    QTimer::singleShot(0, [&] { timerRan = true; });
    QThread* stepThread = nullptr;
    RunInBackground([&] {
        stepThread = QThread::currentThread();
        // Waits for the window thread's timer: a step that blocked the event loop would
        // wait here for good.
        for (int i = 0; i < 5000 && !timerRan; ++i)
            QThread::msleep(1);
    });
    EXPECT_TRUE(timerRan);
    EXPECT_NE(stepThread, QThread::currentThread());

    EXPECT_THROW(RunInBackground([] { throw AutomationError(QStringLiteral("引擎出错")); }), AutomationError);

    ThreadRecordingServices services;
    TServices* previous = InstallServices(&services);
    RunInBackground([] { Services().ShowMessage({QStringLiteral("文件有损坏的部分"), QStringLiteral("警告")}); });
    InstallServices(previous);
    ASSERT_EQ(services.texts, QStringList{QStringLiteral("文件有损坏的部分")});
    EXPECT_EQ(services.threads.front(), QThread::currentThread()) << "boxes are shown on the window's thread";
}

TEST(StopWindow, OnlyAConfirmedStopSetsTheFlag)
{
    test::ModalAnswers answers;
    bool stopped = false;
    TfmStopMakebook window(&stopped);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("正在生成...."));
    EXPECT_EQ(window.btnStop()->text(), QStringLiteral("停止生成"));
    // The animation runs while the window is shown.
    const int frame = window.aniStopbook()->Frame();
    EXPECT_TRUE(test::Await([&] { return window.aniStopbook()->Frame() != frame; }));
    // Closing the window is no way round the question.
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(stopped);

    answers.buttons = {QMessageBox::No, QMessageBox::Yes};
    window.btnStop()->click();
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("是否终止生成？")});
    EXPECT_EQ(answers.captions, QStringList{QStringLiteral("警告")});
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(window.isVisible());
    window.btnStop()->click();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(window.isVisible());
}

class MakeBookCommand : public test::BidOutlineWindow {
protected:
    void SetUp() override
    {
        BidOutlineWindow::SetUp();
        // Without contents the run needs no page layout.
        ChangeStyle([](TBookStyle& style) {
            style.blmulu = false;
            style.blPagenumber = false;
        });
        std::vector<OutlineItem> items;
        for (int chapter = 1; chapter <= 3; ++chapter) {
            const QString title = QStringLiteral("第%1章").arg(chapter);
            const QString body = QStringLiteral("第%1章的正文").arg(chapter);
            items.push_back({1, title, {}});
            items.push_back({0, title + QStringLiteral("文档"), test::WriteTextDocument(Folder(), title + QStringLiteral(".docx"), body)});
        }
        AddBid(QStringLiteral("道路工程投标文件"), items);
        Start();
    }
    TTreeNode* Outline(int index)  // the bid file's descendants in tree order from 0
    {
        std::vector<TTreeNode*> below;
        window->EditNodes().ForEach([&](TTreeNode* node) { below.push_back(node); });
        return below.at(index + 2);
    }
    bool Generated() const { return window->BookMaker.State == 1; }
};

TEST_F(MakeBookCommand, TheRunShowsItsProgressAndEndsWithTheDocumentInTheHost)
{
    struct Seen {
        bool windowEnabled = true;
        bool stopShown = false;
        bool hostShown = true;
        QString status;
        int maximum = 0;
        TTreeNode* selected = nullptr;
    };
    std::vector<Seen> seen;
    QObject::connect(window->pgbarjindu(), &QProgressBar::valueChanged, window.get(), [&](int value) {
        if (value > 0 && window->BookMaker.State == 0)
            seen.push_back({window->isEnabled(), Driver().StopWindow() && Driver().StopWindow()->isVisible(),
                            window->oleBookdoc().isVisible() || window->oleBookdoc().State() == osUIActive,
                            window->StatusPanel(1)->text(), window->pgbarjindu()->maximum(),
                            window->SelectedNode(window->treebookedit())});
    });
    Generate();

    ASSERT_EQ(seen.size(), 6u) << "a step for each node below the bid file";
    for (const Seen& step : seen) {
        EXPECT_FALSE(step.windowEnabled);
        EXPECT_TRUE(step.stopShown);
        EXPECT_FALSE(step.hostShown) << "no view reads the document while it is built";
        EXPECT_EQ(step.status, QStringLiteral("正在生成..."));
        EXPECT_EQ(step.maximum, 6);
    }
    // Each document is selected as it is reached; the selection does not show it.
    EXPECT_EQ(seen[2].selected, Outline(1));
    EXPECT_EQ(seen[4].selected, Outline(3));
    EXPECT_EQ(window->SelectedNode(window->treebookedit()), Outline(5));

    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("制作完成！")});
    EXPECT_TRUE(Generated());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(Driver().StopWindow(), nullptr);
    EXPECT_EQ(window->pgbarjindu()->value(), 0);
    EXPECT_GT(window->pgbarjindu()->maximum(), 0) << "an empty bar, not a busy one";
    EXPECT_TRUE(window->StatusPanel(1)->text().isEmpty());
    EXPECT_TRUE(window->panelbook()->isVisible());
    EXPECT_FALSE(window->PanelLeft()->isVisible());
    EXPECT_EQ(window->oleBookdoc().State(), osUIActive);
    auto* view = qobject_cast<wordproc::view::DocumentView*>(window->oleBookdoc().View());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Editor().Caret(), 0) << "the document is shown from its start";
    const QString text = HostText();
    QStringList order;
    for (const char* piece : {"第1章", "第1章的正文", "第2章", "第2章的正文", "第3章", "第3章的正文"})
        order << QString::fromUtf8(piece);
    qsizetype at = 0;
    for (const QString& piece : order) {
        at = text.indexOf(piece, at);
        EXPECT_GE(at, 0) << piece.toStdString();
    }

    // While the document is open, generating again does nothing.
    window->Action(QStringLiteral("popmmakebook"))->trigger();
    EXPECT_EQ(answers.texts.size(), 1);
}

TEST_F(MakeBookCommand, NothingIsGeneratedWhileADocumentIsEdited)
{
    window->blEditing = true;
    window->Action(QStringLiteral("popmmakebook"))->trigger();
    EXPECT_TRUE(window->BookMaker.IsIdle());
    EXPECT_TRUE(answers.texts.isEmpty());
}

TEST_F(MakeBookCommand, AStopAskedBetweenTwoNodesEndsTheWalkAndTheRunSaysSo)
{
    // The user presses the stop button twice: No the first time, Yes the second.
    answers.buttons = {QMessageBox::No, QMessageBox::Yes};
    QStringList questions;
    QObject::connect(window->pgbarjindu(), &QProgressBar::valueChanged, window.get(), [&](int value) {
        if ((value == 1 || value == 4) && window->BookMaker.State == 0) {
            Driver().StopWindow()->btnStop()->click();
            questions << answers.texts.constLast();
        }
    });
    Generate();

    EXPECT_EQ(questions, QStringList({QStringLiteral("是否终止生成？"), QStringLiteral("是否终止生成？")}));
    ASSERT_EQ(answers.texts.size(), 3);
    const QString message = answers.texts.constLast();
    EXPECT_NE(message, QStringLiteral("制作完成！"));
    EXPECT_TRUE(message.contains(QStringLiteral("生成已停止"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("第2章文档"))) << "the first node left out";
    EXPECT_TRUE(window->BookMaker.Report().stopped);
    // The document as far as it got, shown for saving like a whole one.
    EXPECT_TRUE(Generated());
    EXPECT_TRUE(window->panelbook()->isVisible());
    const QString text = HostText();
    EXPECT_TRUE(text.contains(QStringLiteral("第1章的正文")));
    EXPECT_TRUE(text.contains(QStringLiteral("第2章")));
    EXPECT_FALSE(text.contains(QStringLiteral("第2章的正文")));
    EXPECT_FALSE(text.contains(QStringLiteral("第3章")));
}

TEST_F(MakeBookCommand, ClosingTheWindowDuringARunAsksAsTheStopButtonDoes)
{
    answers.buttons = {QMessageBox::Yes};
    bool closed = true;
    QObject::connect(window->pgbarjindu(), &QProgressBar::valueChanged, window.get(), [&](int value) {
        if (value == 1 && window->BookMaker.State == 0)
            closed = window->close();
    });
    Generate();
    EXPECT_FALSE(closed) << "the window stays while the run ends";
    ASSERT_FALSE(answers.texts.isEmpty());
    EXPECT_EQ(answers.texts.first(), QStringLiteral("是否终止生成？"));
    EXPECT_TRUE(window->BookMaker.Report().stopped);
}

TEST_F(MakeBookCommand, TheDocumentIsKeptUntilItIsSavedOrTheUserLetsItGo)
{
    Generate();
    ASSERT_TRUE(Generated());
    test::TTestServices& services = test::TestServices();
    const auto close = [&](std::initializer_list<QMessageBox::StandardButton> buttons) {
        answers.texts.clear();
        answers.buttons = buttons;
        window->Button(QStringLiteral("bookclosebut"))->click();
    };

    // Cancel keeps it, and so does Yes with the save dialog cancelled.
    close({QMessageBox::Cancel});
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("是否保存?")});
    EXPECT_TRUE(Generated());
    services.chosenFile.reset();
    close({QMessageBox::Yes});
    EXPECT_TRUE(Generated());
    ASSERT_EQ(services.fileRequests.size(), 1u);
    EXPECT_EQ(services.fileRequests[0].proposedName, QStringLiteral("道路工程投标文件"));
    EXPECT_EQ(services.fileRequests[0].defaultExtension, QStringLiteral("docx"));

    // A name whose extension cannot be written is refused, and nothing counts as saved.
    services.chosenFile = Folder(QStringLiteral("bid.txt"));
    answers.texts.clear();
    window->Button(QStringLiteral("booksavebut"))->click();
    EXPECT_FALSE(QFileInfo::exists(Folder(QStringLiteral("bid.txt"))));
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].contains(QStringLiteral("不能保存为")));
    close({QMessageBox::Cancel});
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("是否保存?")});

    // A name without extension is written as .docx, which opens with the bid's text.
    services.chosenFile = Folder(QStringLiteral("bid"));
    answers.texts.clear();
    window->Button(QStringLiteral("booksavebut"))->click();
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
    const QString saved = Folder(QStringLiteral("bid.docx"));
    ASSERT_TRUE(QFileInfo::exists(saved));
    const QString reread = wordproc::automation::OpenDocument(saved).Get(QStringLiteral("Content")).Get(QStringLiteral("Text")).ToText();
    EXPECT_TRUE(reread.contains(QStringLiteral("第3章的正文")));

    // Saved, closing asks only whether to quit.
    close({QMessageBox::No});
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("真的要退出吗?")});
    EXPECT_TRUE(Generated());
    close({QMessageBox::Yes});
    EXPECT_TRUE(window->BookMaker.IsIdle());
    EXPECT_FALSE(window->panelbook()->isVisible());
    EXPECT_TRUE(window->PanelLeft()->isVisible());
    // The generated bid is gone: the host shows the outline's selected node again (the walk
    // left the last document selected), not the whole bid.
    EXPECT_FALSE(HostText().contains(QStringLiteral("第1章的正文")));
    EXPECT_EQ(window->CurDocContent.Node, window->SelectedNode(window->treebookedit()));
}

TEST_F(MakeBookCommand, ClosingTheWindowOverAGeneratedDocumentCanBeCancelled)
{
    Generate();
    ASSERT_TRUE(Generated());
    answers.texts.clear();
    answers.buttons = {QMessageBox::Cancel};
    window->close();
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("是否保存?")});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Generated());
    EXPECT_TRUE(HostText().contains(QStringLiteral("第3章的正文")));

    answers.buttons = {QMessageBox::No};
    window->close();
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace praxel
