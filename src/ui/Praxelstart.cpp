#include "ui/Praxelstart.h"

#include "foundation/Bookfunction.h"
#include "foundation/Kxfilecb.h"
#include "ui/services/Messagebox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace praxel {

namespace {

const QByteArray kComeToTop = "come-to-top\n";
constexpr int kAnswerWaitMs = 2000;

QString ClaimFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

}  // namespace

TPraxelStart::TPraxelStart()
{
    connect(&server_, &QLocalServer::newConnection, this, &TPraxelStart::Answer);
}

TPraxelStart::~TPraxelStart() = default;

QString TPraxelStart::InstanceName(const QString& title)
{
    // A fixed program id keeps an empty title from meeting anything else's.
    // The display is part of it: the same user may work on two desktops at
    // once, one copy on each.
    const QByteArray identity = "praxel\n" + title.toUtf8() + '\n' + QByteArray::number(::getuid()) + '\n'
                                + qgetenv("DISPLAY") + '\n' + qgetenv("WAYLAND_DISPLAY");
    return QStringLiteral("praxel-")
           + QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(32));
}

bool TPraxelStart::Claim(const QString& title)
{
    const QString name = InstanceName(title);
    // The lock file makes the claim atomic: of two copies started at the same
    // moment only one gets it; a lock left by a crashed copy is taken over.
    auto claim = std::make_unique<QLockFile>(ClaimFolder() + QLatin1Char('/') + name + QStringLiteral(".lock"));
    claim->setStaleLockTime(0);
    if (!claim->tryLock(0))
        return false;
    QLocalServer::removeServer(name);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(name))
        return false;
    claim_ = std::move(claim);
    return true;
}

bool TPraxelStart::AskToComeToTop(const QString& title)
{
    QLocalSocket socket;
    socket.connectToServer(InstanceName(title));
    if (!socket.waitForConnected(kAnswerWaitMs))
        return false;
    socket.write(kComeToTop);
    socket.waitForBytesWritten(kAnswerWaitMs);
    socket.disconnectFromServer();
    return true;
}

void TPraxelStart::Answer()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            if (socket->readAll().contains(kComeToTop.trimmed()))
                emit ComeToTopRequested();
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

bool TPraxelStart::Startup()
{
    InstallFileCallbacks();
    const QString title = GetProductTitle();
    if (!Claim(title)) {
        ShowBox(TBox::Topmost(QStringLiteral("该程序已经运行！"), QStringLiteral("提示"), QMessageBox::Information));
        AskToComeToTop(title);
        return false;
    }
    // The main window carries the title as its caption.
    return true;
}

}  // namespace praxel
