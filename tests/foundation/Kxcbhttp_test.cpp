/*
 * Runs HttpGetToFile against a small HTTP server inside the test process and checks both the
 * result, 1 for saved and 0 for failure, and what remains in a temporary folder. In most tests the
 * download is called on the main thread, where the server's sockets live too, so an answer can
 * come only while the download lets that thread's events run. One test moves the call to a worker
 * and runs the main loop itself. Each test has its own folder and server, while the application
 * object is shared.
 */
#include "foundation/Kxcbhttp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace praxel;

namespace {

QCoreApplication& App()
{
    // QCoreApplication keeps references to argc and argv as long as it lives, so they are static
    // like the application itself.
    static int argc = 1;
    static char name[] = "http_test";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

// A tiny HTTP server on the loopback address. It answers by path:
// /body.bin 200 with binary content, /missing 404, /moved 302, and
// /silent accepts the connection and never answers.
class TinyServer : public QObject {
public:
    static QByteArray Body()
    {
        // The pattern repeats every 251 bytes, out of step with power-of-two block sizes: offset
        // 256 holds 5, not 0. A lost or doubled block of that size would therefore show up in the
        // comparison. Zero bytes and values above 127 occur as well.
        QByteArray body(70000, '\0');
        for (int i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(i % 251);
        return body;
    }

    TinyServer()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time. The sockets belong to server_ and are destroyed with it at the latest.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(
                    socket, &QTcpSocket::readyRead, socket, [socket] { Answer(socket); });
            }
        });
        // Without a port argument the system picks a free one, which Url reads back, so test runs
        // side by side do not collide.
        server_.listen(QHostAddress::LocalHost);
    }

    QString Url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2")
            .arg(server_.serverPort())
            .arg(QLatin1String(path));
    }

private:
    static void Answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        // From "GET /body.bin HTTP/1.1" this takes the second word. value(1) gives an empty array
        // when there is none, and that falls through to the 404 answer.
        const QByteArray path = request.split(' ').value(1);
        if (path == "/silent") {
            return;
        }
        QByteArray status = "404 Not Found";
        QByteArray body = "no such page";
        QByteArray extra;
        if (path == "/body.bin") {
            status = "200 OK";
            body = Body();
        } else if (path == "/moved") {
            status = "302 Found";
            // The target of the redirect exists, so a client that followed it would save a file
            // and return 1. FailureLeavesNoFile expects 0 for this path.
            extra = "Location: /body.bin\r\n";
            body.clear();
        }
        socket->write("HTTP/1.1 " + status
            + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra
            + "Connection: close\r\n\r\n" + body);
        // The socket closes only after the pending bytes are written, so the 70000-byte body is
        // not cut short.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
};

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Target() const { return dir_.path() + QStringLiteral("/newver.txt"); }
    // Hidden entries are listed too, so a leftover partial file with a leading dot in its name
    // would be noticed.
    QStringList Left() const
    {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QCoreApplication& app_ = App(); // before the server: sockets need the event loop
    QTemporaryDir dir_;
    TinyServer server_;
};

// Gives an empty array for a file that cannot be opened, which looks like an empty file. The
// callers compare with non-empty content, so a missing file still fails them.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(HttpTest, SavesTheBodyByteForByte)
{
    EXPECT_EQ(HttpGetToFile(server_.Url("/body.bin"), Target()), 1);
    EXPECT_EQ(ReadFile(Target()), TinyServer::Body());
    EXPECT_EQ(Left(), QStringList({ QStringLiteral("newver.txt") }));

    // A second download replaces the file.
    QFile f(Target());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("stale content that is longer than nothing");
    f.close();
    EXPECT_EQ(HttpGetToFile(server_.Url("/body.bin"), Target()), 1);
    EXPECT_EQ(ReadFile(Target()), TinyServer::Body());
}

TEST_F(HttpTest, WorksOnAWorkerThread)
{
    // The update check downloads on a thread of its own; the server here
    // answers from the main thread's event loop meanwhile.
    int result = -1;
    // The address and path are built before the worker starts, so the worker never touches the
    // server object or the fixture.
    const QString url = server_.Url("/body.bin");
    const QString target = Target();
    std::unique_ptr<QThread> worker(QThread::create([&] { result = HttpGetToFile(url, target); }));
    QEventLoop loop;
    // The loop lives on the main thread, so quit is queued there. Even a worker that ends before
    // exec starts still stops the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // After wait returns the worker can no longer write to result, so reading it needs no lock.
    worker->wait();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ReadFile(Target()), TinyServer::Body());
}

TEST_F(HttpTest, FailureLeavesNoFile)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port was just in use by a listener that is closed on the next line, so a connection to
    // it is refused.
    const QString refused = QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort());
    closed.close();

    const QString urls[] = {
        server_.Url("/missing"),
        server_.Url("/moved"),
        refused,
        QStringLiteral("not an address"),
        QStringLiteral("file:///etc/hostname"),
        QString(),
    };
    for (const QString& url : urls) {
        EXPECT_EQ(HttpGetToFile(url, Target()), 0) << url.toStdString();
        EXPECT_TRUE(Left().isEmpty()) << url.toStdString();
    }
    // Into a folder that does not exist nothing can be saved.
    EXPECT_EQ(HttpGetToFile(server_.Url("/body.bin"), dir_.path() + QStringLiteral("/no/file")), 0);
}

TEST_F(HttpTest, FailureKeepsAnExistingFile)
{
    QFile f(Target());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kept");
    f.close();
    // The 404 answer has a body of its own, "no such page", which must not replace the old
    // content.
    EXPECT_EQ(HttpGetToFile(server_.Url("/missing"), Target()), 0);
    EXPECT_EQ(ReadFile(Target()), "kept");
    EXPECT_EQ(Left(), QStringList({ QStringLiteral("newver.txt") }));
}

TEST_F(HttpTest, SilentServerTimesOut)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(HttpGetToFile(server_.Url("/silent"), Target(), 300), 0);
    // The lower bound shows that the call really waited for its 300 ms limit, with some room for
    // timer tolerance. The upper bound is generous for slow machines.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_TRUE(Left().isEmpty());
}

TEST_F(HttpTest, HangingConnectTimesOut)
{
    // A listening socket whose queue is full: further connection attempts get
    // no answer at all.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    // The address was bound with port 0, so the kernel chose the port and it has to be read back
    // for the URL.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise hang the test
        // itself.
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(ntohs(address.sin_port));

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(HttpGetToFile(url, Target(), 300), 0);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_TRUE(Left().isEmpty());
    // The fillers stay open until the download has returned, since they are what keeps the queue
    // full.
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
}
