// The update check's HTTP answers: the input is what a server sends back, one answer per
// request, separated by "\n--next--\n" (so that redirects lead to further answers); each
// answer is sent whole and the connection closed. The check must end, exactly once, with
// an offer that only holds what passed the update information's checks.

#include "foundation/Updatecheck.h"
#include "foundation/Webaddress.h"
#include "support/FuzzSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace praxel;

namespace {

constexpr int kBuilt = 20260115;

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "fuzz_update_reply";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// Answers the n-th request with the n-th answer, and closes the connection after it.
class AnswerServer {
public:
    explicit AnswerServer(QList<QByteArray> answers) : answers_(std::move(answers))
    {
        fuzz::Require(server_.listen(QHostAddress::LocalHost), "a local port is free");
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this]() {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(&server_);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() { Answer(socket); });
            }
        });
    }
    QUrl Address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/newver.txt").arg(server_.serverPort())); }

private:
    void Answer(QTcpSocket* socket)
    {
        socket->readAll();
        if (socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);
        if (next_ < answers_.size())
            socket->write(answers_[next_++]);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QList<QByteArray> answers_;
    qsizetype next_ = 0;
};

QList<QByteArray> Answers(const QByteArray& input)
{
    static const QByteArray separator = "\n--next--\n";
    QList<QByteArray> answers;
    qsizetype from = 0;
    for (qsizetype at = input.indexOf(separator); at >= 0; at = input.indexOf(separator, from)) {
        answers << input.mid(from, at - from);
        from = at + separator.size();
    }
    answers << input.mid(from);
    return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureApplication();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    AnswerServer server(Answers(input));

    TUpdateCheck check(server.Address(), kBuilt);
    int finished = 0;
    TUpdateOffer offer;
    QEventLoop loop;
    QObject::connect(&check, &TUpdateCheck::Finished, &loop, [&](const TUpdateOffer& answered) {
        ++finished;
        offer = answered;
        loop.quit();
    });
    check.Start();
    // Every answer ends with its connection; the timer only guards against a check that never ends.
    QTimer::singleShot(3 * kUpdateTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    fuzz::Require(finished == 1, "the check ends once");
    fuzz::Require(offer.downloadLink.isEmpty() || WebAddress(offer.downloadLink).isValid(), "a link is a web address");
    fuzz::Require(offer.webPage.isEmpty() || WebAddress(offer.webPage).isValid(), "a link is a web address");
    fuzz::Require(offer.updaterArgs.size() <= kLongestUpdaterArgs, "the updater's arguments are short");
    QCoreApplication::processEvents();
    return 0;
}
