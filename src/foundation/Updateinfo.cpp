#include "foundation/Updateinfo.h"

#include "foundation/Kxinifile.h"
#include "foundation/Webaddress.h"

#include <QDate>

namespace praxel {

namespace {

// Build dates the information can sensibly name. A year written with a
// leading zero ("0999") would otherwise be read as a seven-digit number that
// no longer reads back as the date it came from.
const QDate kEarliestBuild(1990, 1, 1);
const QDate kLatestBuild(2999, 12, 31);

// yyyymmdd of a real date within the range above, else -1.
int DateNumber(const QString& text)
{
    const QString digits = text.trimmed();
    if (digits.size() != 8)
        return -1;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return -1;
    const QDate date = QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
    if (!date.isValid() || date < kEarliestBuild || date > kLatestBuild)
        return -1;
    return digits.toInt();
}

QString Link(const QString& text)
{
    const QUrl url = WebAddress(text);
    return url.isValid() ? url.toString(QUrl::FullyEncoded) : QString();
}

QString UpdaterArgs(const QString& text)
{
    const QString args = text.trimmed();
    if (args.size() > kLongestUpdaterArgs)
        return {};
    for (QChar c : args)
        if (!c.isPrint())
            return {};
    return args;
}

}  // namespace

TUpdateInfo ParseUpdateInfo(const QByteArray& bytes)
{
    if (bytes.size() > kLargestUpdateInfo)
        return {};
    const TKxIniFile settings = TKxIniFile::FromBytes(bytes);
    const auto read = [&](const char* section, const char* key) {
        return settings.ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QString());
    };
    TUpdateInfo info;
    info.webPage = Link(read("HTTP", "http"));
    info.downloadLink = Link(read("DownLoadFile", "downloadfile"));
    info.updaterArgs = UpdaterArgs(read("DownExefile", "DownExefile"));
    info.fileVer = DateNumber(read("filever", "FileVer"));
    info.exeVer = DateNumber(read("ExeVer", "ExeVer"));
    return info;
}

TUpdateOffer CompareUpdate(const TUpdateInfo& info, int programDate)
{
    TUpdateOffer offer;
    if (programDate < info.fileVer) {
        offer.webPage = info.webPage;
        offer.downloadLink = info.downloadLink;
    }
    if (programDate < info.exeVer)
        offer.updaterArgs = info.updaterArgs;
    return offer;
}

}  // namespace praxel
