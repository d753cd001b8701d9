#pragma once
// One fetch of the maker's update information over HTTP(S), without waiting:
// the answer is read into memory, never beyond what update information may
// hold, checked (Updateinfo.h) and compared with the program's build date.
// Any failure (no connection, an error status, an answer too large, a
// redirect from https to plain http) gives an empty offer.

#include "foundation/Updateinfo.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace praxel {

inline constexpr int kUpdateTimeoutMs = 5000;

class TUpdateCheck : public QObject {
    Q_OBJECT

public:
    TUpdateCheck(QUrl address, int programDate, QObject* parent = nullptr);
    void Start();

signals:
    // Emitted once: the offer (empty when the fetch failed or nothing is newer).
    void Finished(const TUpdateOffer& offer);

private:
    QUrl address_;
    int programDate_;
    QNetworkAccessManager* network_ = nullptr;
};

}  // namespace praxel
