#pragma once
// The update information on the maker's web server: a small INI text naming
// the newest build's date and the links that lead to it.
//
//   [HTTP]        http=        web page with the downloads
//   [DownLoadFile] downloadfile= direct download link
//   [DownExefile] DownExefile= arguments for the updater program
//   [filever]     FileVer=     yyyymmdd date of the newest build
//   [ExeVer]      ExeVer=      yyyymmdd date of the build the updater installs
//
// It comes from outside and is checked before anything uses it: links must be
// http(s) addresses, dates real calendar dates from 1990 to 2999, the updater's arguments a
// single line of printable text of limited length; whatever fails its check
// counts as missing.

#include <QByteArray>
#include <QString>

namespace praxel {

// Larger answers are no update information.
inline constexpr qsizetype kLargestUpdateInfo = 64 * 1024;
inline constexpr qsizetype kLongestUpdaterArgs = 1024;

struct TUpdateInfo {
    QString webPage;
    QString downloadLink;
    QString updaterArgs;
    int fileVer = -1;  // -1: missing or no date
    int exeVer = -1;
};

TUpdateInfo ParseUpdateInfo(const QByteArray& bytes);

// What to offer a program built on programDate (yyyymmdd): the links when the
// newest build is later, the updater when the updater's build is later.
struct TUpdateOffer {
    QString webPage;
    QString downloadLink;
    QString updaterArgs;
    bool Any() const { return !webPage.isEmpty() || !downloadLink.isEmpty() || !updaterArgs.isEmpty(); }
};

TUpdateOffer CompareUpdate(const TUpdateInfo& info, int programDate);

}  // namespace praxel
