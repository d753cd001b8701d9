// Update information (newver.txt from the maker's server): the input is the answer. What
// the check takes from it must have passed its checks: links are http(s) addresses with a
// host, dates real yyyymmdd dates or -1, the updater's arguments one printable line of
// limited length; and an offer never holds what the information did not.

#include "foundation/Updateinfo.h"
#include "foundation/Webaddress.h"
#include "support/FuzzSupport.h"

#include <QByteArray>
#include <QDate>

using namespace praxel;

namespace {

void CheckLink(const QString& link)
{
    fuzz::Require(link.isEmpty() || WebAddress(link).isValid(), "a link is a web address");
}

void CheckDate(int date)
{
    fuzz::Require(date == -1 || QDate::fromString(QString::number(date), QStringLiteral("yyyyMMdd")).isValid(),
                  "a date is a calendar date");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TUpdateInfo info = ParseUpdateInfo(bytes);
    CheckLink(info.webPage);
    CheckLink(info.downloadLink);
    CheckDate(info.fileVer);
    CheckDate(info.exeVer);
    fuzz::Require(info.updaterArgs.size() <= kLongestUpdaterArgs, "the updater's arguments are short");
    for (QChar c : info.updaterArgs)
        fuzz::Require(c.isPrint(), "the updater's arguments are printable");

    for (int built : {-1, 20260115, 99991231}) {
        const TUpdateOffer offer = CompareUpdate(info, built);
        fuzz::Require(offer.downloadLink.isEmpty() || offer.downloadLink == info.downloadLink,
                      "links come from the info");
        fuzz::Require(offer.updaterArgs.isEmpty() || offer.updaterArgs == info.updaterArgs,
                      "arguments come from the info");
        fuzz::Require(offer.updaterArgs.isEmpty() || built < info.exeVer, "the updater only for a newer build");
    }
    return 0;
}
