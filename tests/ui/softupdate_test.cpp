// The update check: the update information's checks, the fetch against a local HTTP
// server (newer, same, missing, silent, links that are no web addresses), and the update
// window with its updater, missing and present (a fake that records its arguments).

#include "foundation/Updateinfo.h"
#include "support/Uitest.h"
#include "ui/Softupdate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

namespace praxel {
namespace {

// Takes the update check apart layer by layer: text to dates and links, dates to an offer, an HTTP
// answer to a window, and a click to a started updater. Info builds the text that ParseUpdateInfo
// reads and CompareUpdate weighs against kBuilt; UpdateServer sends the same text from the test's
// own event loop. EndlessServer needs a thread instead, because it must go on sending while the
// test thread sleeps. The network tests wait for Finished before they look at the result, and the
// Updater fixture leaves the network out by giving TfmSoftUpdate an offer directly.
constexpr int kBuilt = 20260115;

// The links default to web addresses and the updater arguments are fixed, so a test that varies
// the dates alone sees the effect of the dates alone. The arguments hold a quoted pair to tell
// real argument splitting from splitting at spaces.
QByteArray Info(const QByteArray& fileVer, const QByteArray& exeVer,
                const QByteArray& download = "https://dl.example/x.zip",
                const QByteArray& page = "https://www.example/down")
{
    return "[HTTP]\r\nhttp=" + page + "\r\n[DownLoadFile]\r\ndownloadfile=" + download +
           "\r\n[DownExefile]\r\nDownExefile=--from 1.0 \"two words\"\r\n[filever]\r\nFileVer=" + fileVer +
           "\r\n[ExeVer]\r\nExeVer=" + exeVer + "\r\n";
}

TEST(UpdateInfo, DownloadedValuesAreCheckedBeforeUse)
{
    const TUpdateInfo info = ParseUpdateInfo(Info("20260201", "20260101"));
    EXPECT_EQ(info.fileVer, 20260201);
    EXPECT_EQ(info.exeVer, 20260101);
    EXPECT_EQ(info.downloadLink, "https://dl.example/x.zip");
    EXPECT_EQ(info.webPage, "https://www.example/down");
    EXPECT_EQ(info.updaterArgs, "--from 1.0 \"two words\"");

    struct Case {
        QByteArray date;
        int read;
    };
    // A refused date reads as -1. Month 13, seven digits, a trailing letter, a sign and an empty
    // value are refused; 29 February passes for 2024, a leap year. The range runs from 19900101 to
    // 29991231, and its neighbours 19891231 and 30000101 fall outside.
    for (const Case& c : {Case{"20261301", -1}, Case{"2026021", -1}, Case{"2026020x", -1}, Case{"", -1},
                          Case{"-2026020", -1}, Case{" 20260229", -1}, Case{"20240229", 20240229},
                          Case{"09991231", -1}, Case{"19891231", -1}, Case{"19900101", 19900101},
                          Case{"29991231", 29991231}, Case{"30000101", -1}})
        EXPECT_EQ(ParseUpdateInfo(Info(c.date, c.date)).fileVer, c.read) << c.date.toStdString();

    for (const QByteArray& link : {QByteArray("file:///etc/passwd"), QByteArray("javascript:alert(1)"),
                                   QByteArray("/usr/bin/xterm"), QByteArray("http://"), QByteArray("ftp://h/x")})
        EXPECT_EQ(ParseUpdateInfo(Info("20260201", "", link, link)).downloadLink, "") << link.toStdString();
    // The literal is split because a hex escape takes all hex digits that follow it: in one piece,
    // \x01b would be a single character. One control character empties the whole value; it is not
    // just cut out.
    EXPECT_EQ(ParseUpdateInfo("[DownExefile]\nDownExefile=a\x01"
                              "b\n")
                  .updaterArgs,
              "");
    // Arguments that are too long are dropped whole, not shortened.
    EXPECT_EQ(ParseUpdateInfo("[DownExefile]\nDownExefile=" + QByteArray(2000, 'a') + "\n").updaterArgs, "");
    // The padding alone has the length of the limit, so with the information in front the text
    // exceeds it, and a date that is valid by itself is not read.
    EXPECT_EQ(ParseUpdateInfo(Info("20260201", "") + QByteArray(kLargestUpdateInfo, ' ')).fileVer, -1);
}

TEST(UpdateInfo, OfferFollowsTheTwoDates)
{
    struct Case {
        QByteArray fileVer;
        QByteArray exeVer;
        bool links;
        bool updater;
    };
    const Case cases[] = {
        {"20260201", "", true, false},           // newer build, no updater date
        {"20260101", "20260201", false, true},   // only the updater's build is newer
        {"20260115", "20260115", false, false},  // the same day: nothing
        {"", "", false, false},
        {"20260201", "20260201", true, true},
    };
    for (const Case& c : cases) {
        // Info supplies links and updater arguments in each row, so an empty field in the offer
        // comes from the comparison. For 20260101 and 20260201 against 20260115, the first date is
        // older and gives no link, while the second is newer and gives the updater arguments.
        const TUpdateOffer offer = CompareUpdate(ParseUpdateInfo(Info(c.fileVer, c.exeVer)), kBuilt);
        EXPECT_EQ(!offer.downloadLink.isEmpty(), c.links) << c.fileVer.toStdString() << " " << c.exeVer.toStdString();
        EXPECT_EQ(!offer.updaterArgs.isEmpty(), c.updater) << c.fileVer.toStdString() << " " << c.exeVer.toStdString();
        EXPECT_EQ(offer.Any(), c.links || c.updater);
    }
}

// Answers GET /<name> with the body set for name, 404 for names without one, and never
// for "silent".
class UpdateServer {
public:
    // No port is given, so the system picks a free one, and Address reads it back. One
    // newConnection signal can stand for several waiting connections, hence the inner loop.
    UpdateServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this]() {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() { Answer(socket); });
        });
    }
    QString Address(const QString& name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(name);
    }
    std::map<QByteArray, QByteArray> bodies;

private:
    // "GET /newer HTTP/1.1" split at spaces has "/newer" as item 1, and mid(1) leaves the key
    // "newer". Returning for "silent" keeps the connection open without an answer, so the check
    // has to end by its own timeout.
    void Answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        const QByteArray path = request.split(' ').value(1).mid(1);
        if (path == "silent")
            return;
        const auto found = bodies.find(path);
        const QByteArray body = found == bodies.end() ? QByteArray("not here") : found->second;
        const QByteArray status = found == bodies.end() ? "404 Not Found" : "200 OK";
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        // Closes after the bytes still queued have been written, so the answer is not cut short.
        socket->disconnectFromHost();
    }
    QTcpServer server_;
};

// The check opens its window itself and hands out no pointer, so the window is looked up by object
// name. The QPointer turns null once the window is destroyed, which the wait after close() relies
// on.
QPointer<QWidget> UpdateWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "fmSoftUpdate" && widget->isVisible())
            return widget;
    return nullptr;
}

TEST(UpdateCheck, AgainstALocalServer)
{
    test::EnsureApplication();
    test::UiHome home;
    QWidget owner;
    UpdateServer server;
    server.bodies["newer"] = Info("20260201", "");
    server.bodies["same"] = Info("20260115", "20260115");
    // The date is newer than kBuilt but neither link is a web address, so nothing but the links
    // can keep the window from opening.
    server.bodies["unsafe"] = Info("20260201", "", "file:///bin/sh", "javascript:alert(1)");

    struct Case {
        const char* name;
        bool window;
    };
    for (const Case& c : {Case{"newer", true}, Case{"same", false}, Case{"missing", false}, Case{"unsafe", false},
                          Case{"silent", false}}) {
        std::optional<TUpdateOffer> answered;
        TUpdateCheck* check = StartUpdateCheck(server.Address(c.name), kBuilt, &owner, [] { return false; });
        ASSERT_NE(check, nullptr);
        // Connected after the start, which works as long as Finished is not emitted from within
        // StartUpdateCheck.
        QObject::connect(check, &TUpdateCheck::Finished, [&](const TUpdateOffer& offer) { answered = offer; });
        ASSERT_TRUE(QTest::qWaitFor([&]() { return answered.has_value(); }, 3 * kUpdateTimeoutMs)) << c.name;
        // Leaves time for a window to appear after Finished; without the pause, one that came late
        // would go unnoticed in the cases that expect none.
        QTest::qWait(50);
        QPointer<QWidget> window = UpdateWindow();
        EXPECT_EQ(!window.isNull(), c.window) << c.name;
        if (!window)
            continue;
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(window->isModal());
        EXPECT_TRUE(window->findChild<QGroupBox*>("grpNewVersion")->isEnabled());
        EXPECT_FALSE(window->findChild<QPushButton*>("btnAutpSoft")->isVisible());  // no updater date
        window->close();
        // Closing must also destroy the window. That may happen only when the event loop runs
        // again, so the test waits for it.
        EXPECT_TRUE(QTest::qWaitFor([&]() { return window.isNull(); }));
    }
    // No address (a re-branded copy) or one that is no web address: no check.
    EXPECT_EQ(StartUpdateCheck("", kBuilt, &owner, [] { return false; }), nullptr);
    EXPECT_EQ(StartUpdateCheck("file:///tmp/info.txt", kBuilt, &owner, [] { return false; }), nullptr);
}

// Serves one connection with an endless chunked answer on a thread of its own, pushing as
// much as the connection takes, up to a bound, and counts what it pushed.
class EndlessServer {
public:
    // 96 MiB. A reader that takes everything would let the server reach this, so a count well
    // below it shows that the sender was held back.
    static constexpr qint64 kBound = 96 << 20;

    // The zeroed address leaves the port to the system, and getsockname reads back the one chosen.
    // The thread starts even if that fails, because the destructor joins it.
    EndlessServer()
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(listener_, 1) == 0 &&
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        thread_ = std::thread([this]() { Serve(); });
    }
    // Undoes whatever Serve may be waiting in before joining it: answer_ ends the polling loop,
    // shutting down the listener wakes accept, and shutting down the client ends recv or send.
    // Joining first would hang if no client had come. The listener is closed last because the
    // thread uses it.
    ~EndlessServer()
    {
        answer_ = true;
        shutdown(listener_, SHUT_RDWR);
        if (const int client = client_.load(); client >= 0)
            shutdown(client, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1/endless").arg(port_); }
    bool Asked() const { return asked_.load(); }
    void Answer() { answer_ = true; }
    qint64 Pushed() const { return pushed_.load(); }

private:
    void Serve()
    {
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0)
            return;
        client_ = client;
        char request[4096];
        recv(client, request, sizeof request, 0);
        asked_ = true;
        while (!answer_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A send that stays blocked for ten seconds comes back short or failed, and either ends
        // the loop.
        const timeval limit{10, 0};
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        const QByteArray head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        // 10000 is the chunk length in hex, 65536 bytes; its size line adds 7 and the closing line
        // end 2, so 65545 bytes are counted per chunk. The zero-length chunk that would end the
        // answer is never sent.
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
        // MSG_NOSIGNAL turns a connection closed by the check into an error result; otherwise
        // SIGPIPE would end the test program.
        bool sent = send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
        while (sent && pushed_ < kBound) {
            sent = send(client, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL) == chunk.size();
            pushed_ += sent ? chunk.size() : 0;
        }
        client_ = -1;
        close(client);
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<int> client_ = -1;
    std::atomic<bool> asked_ = false;
    std::atomic<bool> answer_ = false;
    std::atomic<qint64> pushed_ = 0;
    std::thread thread_;
};

// An endless answer while the program is busy after the login: what is read of it stays
// bounded (no more than the connection's own buffers hold besides the read buffer), and
// the check ends without an offer.
TEST(UpdateCheck, EndlessAnswerIsNotReadBeyondTheBound)
{
    test::EnsureApplication();
    QWidget owner;
    EndlessServer server;
    std::optional<TUpdateOffer> answered;
    TUpdateCheck* check = StartUpdateCheck(server.Address(), kBuilt, &owner, [] { return false; });
    ASSERT_NE(check, nullptr);
    QObject::connect(check, &TUpdateCheck::Finished, [&](const TUpdateOffer& offer) { answered = offer; });
    // Asked, then busy while the answer streams in: nothing of this thread runs for a while.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return server.Asked(); }, kUpdateTimeoutMs));
    server.Answer();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // A third of the bound is 32 MiB, which leaves room for the connection's buffers, whose size
    // the system sets.
    EXPECT_LT(server.Pushed(), EndlessServer::kBound / 3);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return answered.has_value(); }, 3 * kUpdateTimeoutMs));
    EXPECT_FALSE(answered->Any());
}

// Shows the update window for an offer that has updater arguments but no download link. The close
// callback counts its calls and returns closes, so a test decides whether the program agrees to
// close.
class Updater : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureApplication();
        offer.updaterArgs = "--from 1.0 \"two words\"";
        window = new TfmSoftUpdate(offer, [this]() {
            ++closeAsked;
            return closes;
        });
        window->SetProgramFolder(programFolder.path());
        window->show();
    }
    // The window may already have destroyed itself; the pointer is then null, and deleting null
    // does nothing.
    void TearDown() override { delete window.data(); }
    QString Record() const { return programFolder.filePath("args.txt"); }
    void MakeUpdater(QFile::Permissions permissions) const
    {
        QFile script(programFolder.filePath(kUpdaterName));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // printf repeats its format for each argument, so args.txt gets one line per argument and
        // an argument with a space in it stays on one line.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
        script.close();
        script.setPermissions(permissions);
    }

    test::ModalAnswers answers;
    QTemporaryDir programFolder;
    TUpdateOffer offer;
    QPointer<TfmSoftUpdate> window;
    int closeAsked = 0;
    bool closes = true;
};

TEST_F(Updater, MissingUpdaterIsTold)
{
    EXPECT_FALSE(window->findChild<QGroupBox*>("grpNewVersion")->isEnabled());  // no download link
    ASSERT_TRUE(window->findChild<QPushButton*>("btnAutpSoft")->isVisible());

    // One in the current folder is not the program's.
    QTemporaryDir elsewhere;
    // The current folder belongs to the whole process, so it is put back before elsewhere is
    // removed.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    QFile(elsewhere.filePath(kUpdaterName)).open(QIODevice::WriteOnly);
    window->btnAutpSoftClick();
    QDir::setCurrent(previous);
    // Nor is a file that cannot run.
    MakeUpdater(QFile::ReadOwner | QFile::WriteOwner);
    window->btnAutpSoftClick();
    EXPECT_EQ(answers.texts, QStringList({"没找到升级程序！", "没找到升级程序！"}));
    // The updater is looked for before the program is asked to close, so a missing one does not
    // cost the user the open program.
    EXPECT_EQ(closeAsked, 0);
    EXPECT_TRUE(window && window->isVisible());
}

TEST_F(Updater, UpdaterStartsOnlyAfterTheProgramClosed)
{
    MakeUpdater(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(window->UpdaterPath(), QDir(programFolder.path()).absoluteFilePath(kUpdaterName));

    answers.buttons = {QMessageBox::No};
    window->btnAutpSoftClick();
    EXPECT_EQ(answers.captions, QStringList({"自动关闭当前程序"}));
    EXPECT_EQ(closeAsked, 0);

    // The program stays open at one of its save questions: nothing starts.
    closes = false;
    answers.buttons = {QMessageBox::Yes};
    window->btnAutpSoftClick();
    EXPECT_EQ(closeAsked, 1);
    // Gives an updater started by mistake time to write its record; looking right after the click
    // would prove nothing.
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(Record()));
    EXPECT_TRUE(window && window->isVisible());

    closes = true;
    answers.buttons = {QMessageBox::Yes};
    window->btnAutpSoftClick();
    EXPECT_EQ(closeAsked, 2);
    // The shell creates the file before printf writes to it, so the test waits for content as
    // well.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return QFileInfo::exists(Record()) && QFileInfo(Record()).size() > 0; }));
    QFile record(Record());
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // The quoted pair arrives as one argument without its quotes. Splitting at spaces alone would
    // give four lines.
    EXPECT_EQ(QString::fromUtf8(record.readAll()), "--from\n1.0\ntwo words\n");  // a list, no shell
    EXPECT_TRUE(QTest::qWaitFor([&]() { return window.isNull(); }));
}

}  // namespace
}  // namespace praxel
