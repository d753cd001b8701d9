#pragma once
// One HTTP download into a file.

#include <QString>

namespace praxel {

// Connection and read time-out of a download, in milliseconds.
constexpr int kHttpTimeoutMs = 5000;

// One HTTP(S) GET of url; the response body is saved to file byte for byte
// (created or replaced). 1 after saving; 0 when the request failed: bad
// address, no connection, a status outside 200-299 (redirects are not
// followed), no byte moving for timeoutMs, or the file could not be
// written. The body goes into a scratch file beside file that replaces it
// only when complete, so a failure leaves nothing half-written. Needs a
// QCoreApplication; runs its own event loop and may be called from any
// thread.
int HttpGetToFile(const QString& url, const QString& file, int timeoutMs = kHttpTimeoutMs);

} // namespace praxel
