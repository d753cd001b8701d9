// The office process behind the layout bridge: started on need, ended at the time limit
// or with the program (also when the program crashes), started again after it died, and
// a clear message when no office is installed.

#include "support/DocxFixture.h"
#include "support/OfficeTestSupport.h"
#include "wordproc/model/Document.h"
#include "wordproc/model/Story.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

using namespace praxel;
using namespace praxel::test;

namespace {

class LayoutBridgeOffice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        bridge().SetSettings(InstalledOffice());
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
    EXPECT_EQ(ErrorOf([&] { bridge().SavePdf(docx_, Path("out.pdf")); }),
              QStringLiteral("排版组件 LibreOffice 没有安装，不能保存 PDF 文件。"));
    EXPECT_EQ(ErrorOf([&] { bridge().Print(docx_); }), QStringLiteral("排版组件 LibreOffice 没有安装，不能打印。"));
    EXPECT_FALSE(QFile::exists(Path("out.pdf")));
    EXPECT_EQ(bridge().OfficeProcessId(), -1);
}

TEST_F(LayoutBridgeOffice, HungOfficeIsEndedAtTheTimeLimitAndTheNextCallStartsANewOne)
{
    QFile::copy(docx_, Path("old.pdf"));
    bridge().SetSettings({QStringLiteral(PRAXEL_BIN_DIR "/fake_office"), std::chrono::seconds(2)});
    const QString error = ErrorOf([&] { bridge().SavePdf(docx_, Path("old.pdf")); });
    EXPECT_EQ(error, QStringLiteral("排版组件 LibreOffice 在 2 秒内没有完成，已被结束，不能保存 PDF 文件。请再试一次。"));
    EXPECT_TRUE(OfficeProcessesOf().isEmpty()) << "the hung office is still running";
    EXPECT_EQ(QFile(Path("old.pdf")).size(), QFile(docx_).size()) << "the old file was touched";

    bridge().SetSettings(InstalledOffice());
    bridge().SavePdf(docx_, Path("old.pdf"));
    QFile pdf(Path("old.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST_F(LayoutBridgeOffice, OfficeThatDiedIsStartedAgainOnTheNextCall)
{
    bridge().PageNumbersAtMarks(docx_, {}, {});
    const pid_t first = bridge().OfficeProcessId();
    ASSERT_GT(first, 0);
    kill(first, SIGKILL);
    ASSERT_TRUE(GoneWithin(first, 10) || bridge().OfficeProcessId() == -1);
    // What a write into the dead office's pipe raises ends no program.
    raise(SIGPIPE);

    bridge().SavePdf(docx_, Path("again.pdf"));
    EXPECT_TRUE(QFile::exists(Path("again.pdf")));
    EXPECT_GT(bridge().OfficeProcessId(), 0);
    EXPECT_NE(bridge().OfficeProcessId(), first);
}

TEST_F(LayoutBridgeOffice, NoOfficeIsLeftWhenTheProgramEndsOrCrashes)
{
    bridge().PageNumbersAtMarks(docx_, {}, {});
    ASSERT_FALSE(OfficeProcessesOf().isEmpty());
    bridge().Shutdown();
    EXPECT_TRUE(OfficeProcessesOf().isEmpty());

    // A program that crashes while its office runs: the office goes with it.
    const QString pidFile = Path("office.pid");
    EXPECT_DEATH(
        {
            office::LayoutBridge::Instance().PageNumbersAtMarks(docx_, {}, {});
            QFile file(pidFile);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray::number(office::LayoutBridge::Instance().OfficeProcessId()));
            file.close();
            std::abort();
        },
        "");
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t office = file.readAll().toInt();
    ASSERT_GT(office, 0);
    EXPECT_TRUE(GoneWithin(office, 20)) << "the crashed program's office still runs";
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

TEST_F(LayoutBridgeOffice, DamagedDocFileIsRefusedWithAMessage)
{
    QFile damaged(Path("damaged.doc"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'));
    damaged.close();
    EXPECT_THROW(wordproc::model::Document::Open(Path("damaged.doc")), wordproc::EngineError);
}

}  // namespace
