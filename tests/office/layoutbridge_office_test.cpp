// The office process behind the layout bridge: started on need by the bridge's own thread
// (so that it outlives the thread that asked), ended at the time limit, on a stop or with
// the program (also when the program crashes), started again after it died, and a clear
// message when no office is installed. A call is waited on with a window's event loop
// running, or blocking.

#include "support/DocxFixture.h"
#include "support/OfficeTestSupport.h"
#include "support/ScopedEnv.h"
#include "wordproc/layout/ContentsEntries.h"
#include "wordproc/layout/PageLayout.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Story.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstdlib>
#include <thread>

#include <unistd.h>

using namespace praxel;
using namespace praxel::test;

namespace {

// A document without contents: its marks alone are read.
std::shared_ptr<const office::ContentsMatching> NoContents()
{
    return wordproc::layout::HeadingEntries({});
}

class LayoutBridgeOffice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        bridge().SetSettings(InstalledOffice());
        // The binary-format files below are opened as the program opens them.
        wordproc::layout::AddBinaryWordReader();
        // A table as word processors write it, with the widths of its columns.
        const std::string table =
            "<w:tbl><w:tblPr><w:tblW w:w=\"8000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/>"
            "<w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr>" +
            Para("甲") + "</w:tc><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr>" + Para("乙") + "</w:tc></w:tr></w:tbl>";
        docx_ = WriteDocx(folder_.path(), "small.docx",
                          DocxEntries(Para("第一章 总则", "1") + Para("正文") + table + Para("完"), ChineseStyles()));
    }
    void TearDown() override { bridge().SetSettings(InstalledOffice()); }

    static office::LayoutBridge& bridge() { return office::LayoutBridge::Instance(); }
    QString Path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }

    QTemporaryDir folder_;
    QString docx_;
};

QString ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const office::OfficeError& error) {
        return error.Message();
    }
    return {};
}

bool GoneWithin(pid_t pid, int seconds)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (kill(pid, 0) != 0)
            return true;
        QThread::msleep(50);
    }
    return false;
}

TEST_F(LayoutBridgeOffice, WithoutAnOfficeEveryCallSaysWhatCouldNotBeDone)
{
    bridge().SetSettings({QStringLiteral("/nonexistent/soffice"), std::chrono::seconds(5)});
    EXPECT_EQ(ErrorOf([&] { bridge().SavePdf(docx_, Path("out.pdf")).Wait(); }),
              QStringLiteral("排版组件 LibreOffice 没有安装，不能保存 PDF 文件。"));
    EXPECT_EQ(ErrorOf([&] { bridge().Print(docx_).Wait(); }), QStringLiteral("排版组件 LibreOffice 没有安装，不能打印。"));
    EXPECT_FALSE(QFile::exists(Path("out.pdf")));
    EXPECT_EQ(bridge().OfficeProcessId(), -1);
}

TEST_F(LayoutBridgeOffice, HungOfficeIsEndedAtTheTimeLimitAndTheNextCallStartsANewOne)
{
    QFile::copy(docx_, Path("old.pdf"));
    bridge().SetSettings({QStringLiteral(PRAXEL_BIN_DIR "/fake_office"), std::chrono::seconds(2)});
    const QString error = ErrorOf([&] { bridge().SavePdf(docx_, Path("old.pdf")).Wait(); });
    EXPECT_EQ(error, QStringLiteral("排版组件 LibreOffice 在 2 秒内没有完成，已被结束，不能保存 PDF 文件。请再试一次。"));
    EXPECT_TRUE(OfficeProcessesOf().isEmpty()) << "the hung office is still running";
    EXPECT_EQ(QFile(Path("old.pdf")).size(), QFile(docx_).size()) << "the old file was touched";

    bridge().SetSettings(InstalledOffice());
    bridge().SavePdf(docx_, Path("old.pdf")).Wait();
    QFile pdf(Path("old.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST_F(LayoutBridgeOffice, OfficeThatDiedIsStartedAgainOnTheNextCall)
{
    bridge().PageNumbersAtMarks(docx_, {}, NoContents()).Wait();
    const pid_t first = bridge().OfficeProcessId();
    ASSERT_GT(first, 0);
    kill(first, SIGKILL);
    ASSERT_TRUE(GoneWithin(first, 10) || bridge().OfficeProcessId() == -1);
    // What a write into the dead office's pipe raises ends no program.
    raise(SIGPIPE);

    bridge().SavePdf(docx_, Path("again.pdf")).Wait();
    EXPECT_TRUE(QFile::exists(Path("again.pdf")));
    EXPECT_GT(bridge().OfficeProcessId(), 0);
    EXPECT_NE(bridge().OfficeProcessId(), first);
}

TEST_F(LayoutBridgeOffice, NoOfficeIsLeftWhenTheProgramEndsOrCrashes)
{
    bridge().PageNumbersAtMarks(docx_, {}, NoContents()).Wait();
    ASSERT_FALSE(OfficeProcessesOf().isEmpty());
    bridge().Shutdown();
    EXPECT_TRUE(OfficeProcessesOf().isEmpty());

    // A program that crashes while its office runs: the office goes with it. The bridge
    // has a thread of its own, which a forked child would lack: the child runs this test
    // anew up to here, and names the file by its parent, this program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto pidFile = [](pid_t program) { return QDir::temp().filePath(QStringLiteral("praxel-crash-%1.pid").arg(program)); };
    EXPECT_DEATH(
        {
            office::LayoutBridge::Instance().PageNumbersAtMarks(docx_, {}, NoContents()).Wait();
            QFile file(pidFile(getppid()));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray::number(office::LayoutBridge::Instance().OfficeProcessId()));
            file.close();
            std::abort();
        },
        "");
    QFile file(pidFile(getpid()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t office = file.readAll().toInt();
    file.remove();
    ASSERT_GT(office, 0);
    EXPECT_TRUE(GoneWithin(office, 20)) << "the crashed program's office still runs";
}

TEST_F(LayoutBridgeOffice, OfficeStartedForAWorkerThreadOutlivesThatThread)
{
    bridge().Shutdown();
    office::HeadingPages pages;
    std::thread worker([&] { pages = bridge().PageNumbersAtMarks(docx_, {}, NoContents()).Get(); });
    worker.join();
    const pid_t office = bridge().OfficeProcessId();
    ASSERT_GT(office, 0);
    EXPECT_TRUE(pages.asHandedOver);
    EXPECT_FALSE(GoneWithin(office, 1)) << "the office ended with the thread that asked for it";

    const office::OfficeCall pdf = bridge().SavePdf(docx_, Path("after.pdf"));
    EXPECT_EQ(pdf.Progress(), -1);
    pdf.Wait();
    EXPECT_TRUE(QFile::exists(Path("after.pdf")));
    EXPECT_EQ(bridge().OfficeProcessId(), office);
    EXPECT_EQ(pdf.Progress(), 100) << "the office told nothing of its progress";
}

TEST_F(LayoutBridgeOffice, WindowKeepsRunningWhileACallIsWaitedOnAndStopEndsIt)
{
    int argc = 1;
    char name[] = "layoutbridge";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    // Waited on with the event loop, and as the engine waits on the window's thread.
    const std::pair<const char*, std::function<void(const office::OfficeCall&)>> waits[] = {
        {"with the event loop", [](const office::OfficeCall& call) { call.WaitProcessingEvents(); }},
        {"as the engine waits", [](const office::OfficeCall& call) { call.Await(); }},
    };
    for (const auto& [how, waitOn] : waits) {
        SCOPED_TRACE(how);
        const auto& wait = waitOn;  // clang 14 lets no lambda capture a structured binding
        bridge().Shutdown();  // the call below starts the office set here
        // An office that never answers, with time enough to hang the window for a minute.
        bridge().SetSettings({QStringLiteral(PRAXEL_BIN_DIR "/fake_office"), std::chrono::seconds(60)});
        office::OfficeCall call = bridge().SavePdf(docx_, Path("out.pdf"));
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(20);
        QTimer::singleShot(500, [&call] { call.Stop(); });

        QElapsedTimer clock;
        clock.start();
        const QString error = ErrorOf([&] { wait(call); });
        EXPECT_EQ(error, QStringLiteral("已停止，没有保存 PDF 文件。"));
        EXPECT_LT(clock.elapsed(), 5000) << "the stop took too long";
        EXPECT_GE(ticks, 10) << "the window's timer did not run while the call was waited on";
        EXPECT_TRUE(OfficeProcessesOf().isEmpty()) << "the stopped office still runs";
        EXPECT_FALSE(QFile::exists(Path("out.pdf")));
    }
}

TEST_F(LayoutBridgeOffice, StopEndsTheCallUnderWayAndTheCallsWaitingFromAnyThread)
{
    bridge().Shutdown();  // the call below starts the office set here
    bridge().SetSettings({QStringLiteral(PRAXEL_BIN_DIR "/fake_office"), std::chrono::seconds(60)});
    office::OfficeCall underWay = bridge().SavePdf(docx_, Path("one.pdf"));
    office::OfficeCall waiting = bridge().Print(docx_);
    std::thread stopper([] {
        QThread::msleep(300);
        bridge().Stop();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ErrorOf([&] { underWay.Wait(); }), QStringLiteral("已停止，没有保存 PDF 文件。"));
    EXPECT_EQ(ErrorOf([&] { waiting.Wait(); }), QStringLiteral("已停止，没有打印。"));
    EXPECT_LT(clock.elapsed(), 5000) << "the stop took too long";
    stopper.join();
    EXPECT_TRUE(OfficeProcessesOf().isEmpty());

    // The next call starts an office that works.
    bridge().SetSettings(InstalledOffice());
    bridge().SavePdf(docx_, Path("two.pdf")).Wait();
    EXPECT_TRUE(QFile::exists(Path("two.pdf")));
}

TEST_F(LayoutBridgeOffice, DocFileIsReadWithItsTextAndTablesAndLeftAsItWas)
{
    const QString doc = ConvertWithOffice(docx_, folder_.path(), QStringLiteral("doc"));
    ASSERT_FALSE(doc.isEmpty()) << "LibreOffice made no .doc";
    QFile before(doc);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();

    const auto document = wordproc::model::Document::Open(doc);
    const QString text = document->Main().Text(0, document->Main().Length());
    EXPECT_TRUE(text.contains(QStringLiteral("第一章 总则\r正文\r"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("甲\a乙\a\a"))) << text.toStdString();

    QFile after(doc);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

// File names reach the office in UTF-8 under any locale, also the C locale of a machine
// where no language was chosen.
TEST_F(LayoutBridgeOffice, DocFileWithAChineseNameIsReadWithoutALanguageChosen)
{
    const QString doc = ConvertWithOffice(docx_, folder_.path(), QStringLiteral("doc"));
    ASSERT_FALSE(doc.isEmpty()) << "LibreOffice made no .doc";
    const QString named = Path("来源.doc");
    ASSERT_TRUE(QFile::copy(doc, named));
    std::shared_ptr<wordproc::model::Document> document;
    {
        const ScopedEnv locale("LC_ALL", "C");
        bridge().Shutdown();  // the call below starts an office under this locale
        EXPECT_NO_THROW(document = wordproc::model::Document::Open(named));
        bridge().Shutdown();
    }
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->Main().Text(0, document->Main().Length()).contains(QStringLiteral("第一章 总则")));
}

TEST_F(LayoutBridgeOffice, DocFileIsReadByARelativePath)
{
    const QString doc = ConvertWithOffice(docx_, folder_.path(), QStringLiteral("doc"));
    ASSERT_FALSE(doc.isEmpty()) << "LibreOffice made no .doc";
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(doc).absolutePath()));
    std::shared_ptr<wordproc::model::Document> document;
    EXPECT_NO_THROW(document = wordproc::model::Document::Open(QFileInfo(doc).fileName()));
    QDir::setCurrent(before);
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->Main().Text(0, document->Main().Length()).contains(QStringLiteral("第一章 总则")));
}

TEST_F(LayoutBridgeOffice, DamagedDocFileIsRefusedWithAMessage)
{
    QFile damaged(Path("damaged.doc"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'));
    damaged.close();
    EXPECT_THROW(wordproc::model::Document::Open(Path("damaged.doc")), wordproc::EngineError);
}

}  // namespace
