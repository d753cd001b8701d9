#include "foundation/Updatecheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace praxel {

TUpdateCheck::TUpdateCheck(QUrl address, int programDate, QObject* parent)
    : QObject(parent), address_(std::move(address)), programDate_(programDate),
      network_(new QNetworkAccessManager(this))
{
}

void TUpdateCheck::Start()
{
    QNetworkRequest request(address_);
    request.setTransferTimeout(kUpdateTimeoutMs);
    // A redirect never leads from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    // Qt reads an answer on a thread of its own, as fast as it arrives, into
    // memory until this thread takes it; while the window is busy an endless
    // answer would fill memory before any check here saw it. A bounded read
    // buffer makes Qt stop reading the connection instead; one byte more than
    // update information may hold shows the answer is none.
    reply->setReadBufferSize(kLargestUpdateInfo + 1);
    connect(reply, &QNetworkReply::readyRead, reply, [reply]() {
        if (reply->bytesAvailable() > kLargestUpdateInfo)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        reply->deleteLater();
        TUpdateOffer offer;
        if (reply->error() == QNetworkReply::NoError)
            offer = CompareUpdate(ParseUpdateInfo(reply->read(kLargestUpdateInfo + 1)), programDate_);
        emit Finished(offer);
    });
}

}  // namespace praxel
