/*
 * Wraps Qt's asynchronous network classes in one blocking call that saves a web resource to disk.
 * Body pieces go into a QSaveFile as they arrive, while a local event loop waits for the reply to
 * finish. Only then is the status judged, and the commit decides whether the target is replaced.
 */
#include "foundation/Kxcbhttp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include <memory>

namespace praxel {

namespace {

bool IsHttpAddress(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool IsSuccessStatus(const QNetworkReply& reply)
{
    // Without a response there is no status attribute, and toInt() gives 0, which fails the range
    // test.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply.error() == QNetworkReply::NoError && status >= 200 && status <= 299;
}

} // namespace

int HttpGetToFile(const QString& url, const QString& file, int timeoutMs)
{
    const QUrl address(url, QUrl::StrictMode);
    if (QCoreApplication::instance() == nullptr || !IsHttpAddress(address)) {
        return 0;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        return 0;
    }

    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(address);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Aborts when no byte moves for this long, while connecting or reading.
    request.setTransferTimeout(timeoutMs);

    // Declared after manager and so destroyed before it; the manager would otherwise delete the
    // reply as its child first.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QNetworkReply* r = reply.get();
    bool written = true;
    QObject::connect(r, &QNetworkReply::readyRead, r, [&out, &written, r] {
        if (written && out.write(r->readAll()) < 0) {
            written = false;
            // Aborting emits finished, which ends the wait below.
            r->abort();
        }
    });
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not signal again, so exec() would never return.
    if (!r->isFinished()) {
        loop.exec();
    }
    // Bytes still buffered are written before the commit.
    if (written && IsSuccessStatus(*r) && out.write(r->readAll()) >= 0 && out.commit()) {
        return 1;
    }
    out.cancelWriting();
    return 0;
}

} // namespace praxel
