/*
 * Maps a document's font name to an installed family in two stages: a fixed table of known names
 * first, then a guess from the characters of a Chinese name. The same array is handed out whole to
 * callers that walk it and is indexed into a hash for lookups by name, so an entry added to it
 * reaches both.
 */
#include "office/FontTable.h"

#include <QHash>

#include <array>

namespace praxel::office {

namespace {

using namespace family;

// Names are matched whole, apart from case, so each spelling needs its own entry: 黑体 does not
// cover 方正黑体_GBK. If two names differ only in case, the later entry wins in the index.
constexpr std::array kSubstitutes = std::to_array<FontSubstitute>({
    // Song (Ming) faces
    {"宋体", kSong}, {"SimSun", kSong}, {"新宋体", kSong}, {"NSimSun", kSong}, {"宋体-PUA", kSong},
    {"华文宋体", kSong}, {"STSong", kSong}, {"华文中宋", kSong}, {"STZhongsong", kSong},
    {"方正书宋_GBK", kSong}, {"方正书宋简体", kSong}, {"方正小标宋简体", kSong}, {"方正小标宋_GBK", kSong},
    {"方正大标宋简体", kSong}, {"方正宋体S-超大字符集", kSong}, {"宋体-方正超大字符集", kSong},
    {"SimSun-ExtB", kSong}, {"MingLiU", kSong}, {"PMingLiU", kSong}, {"細明體", kSong}, {"新細明體", kSong},
    // Hei (sans) faces
    {"黑体", kHei}, {"SimHei", kHei}, {"微软雅黑", kHei}, {"Microsoft YaHei", kHei}, {"微软雅黑 Light", kHei},
    {"Microsoft YaHei Light", kHei}, {"Microsoft YaHei UI", kHei}, {"等线", kHei}, {"DengXian", kHei},
    {"等线 Light", kHei}, {"DengXian Light", kHei}, {"华文黑体", kHei}, {"STHeiti", kHei}, {"华文细黑", kHei},
    {"STXihei", kHei}, {"幼圆", kHei}, {"YouYuan", kHei}, {"方正黑体_GBK", kHei}, {"方正黑体简体", kHei},
    {"方正兰亭黑简体", kHei}, {"思源黑体", kHei}, {"Source Han Sans SC", kHei},
    // Kai faces, and the brush faces no free font covers
    {"楷体", kKai}, {"KaiTi", kKai}, {"楷体_GB2312", kKai}, {"KaiTi_GB2312", kKai}, {"华文楷体", kKai},
    {"STKaiti", kKai}, {"方正楷体_GBK", kKai}, {"方正楷体简体", kKai}, {"华文行楷", kKai}, {"STXingkai", kKai},
    {"隶书", kKai}, {"LiSu", kKai}, {"华文隶书", kKai}, {"STLiti", kKai}, {"方正隶书简体", kKai},
    {"华文新魏", kKai}, {"STXinwei", kKai}, {"方正舒体", kKai}, {"FZShuTi", kKai}, {"方正姚体", kKai}, {"FZYaoti", kKai},
    // FangSong faces
    {"仿宋", kFangSong}, {"FangSong", kFangSong}, {"仿宋_GB2312", kFangSong}, {"FangSong_GB2312", kFangSong},
    {"华文仿宋", kFangSong}, {"STFangsong", kFangSong}, {"方正仿宋_GBK", kFangSong}, {"方正仿宋简体", kFangSong},
    // Western faces, by the metric-compatible families
    {"Times New Roman", kSerif}, {"Times", kSerif}, {"Cambria", "Caladea"}, {"Georgia", kSerif},
    {"Arial", kSans}, {"Helvetica", kSans}, {"Arial Narrow", kSans}, {"Tahoma", kSans}, {"Verdana", kSans},
    {"Calibri", "Carlito"}, {"Calibri Light", "Carlito"}, {"Segoe UI", kSans},
    {"Courier New", kMono}, {"Courier", kMono}, {"Consolas", kMono},
});

// One character from U+4E00 to U+9FFF is enough; ideographs in the extension blocks do not count.
bool HasChinese(const QString& name)
{
    for (const QChar c : name)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

}  // namespace

// The span views a constant array with static storage, so it stays valid after the call.
std::span<const FontSubstitute> FontSubstitutes()
{
    return kSubstitutes;
}

QString InstalledFamily(const QString& documentFont)
{
    // Looked up for every run the view builds: the table is indexed once.
    static const QHash<QString, QString> kByName = [] {
        // Keys are case-folded here and again at lookup, so "simsun" finds SimSun; both sides must
        // fold alike.
        QHash<QString, QString> byName;
        for (const FontSubstitute& entry : kSubstitutes)
            byName.insert(QString::fromUtf8(entry.documentName).toCaseFolded(), QString::fromUtf8(entry.family));
        return byName;
    }();
    if (const auto found = kByName.constFind(documentFont.toCaseFolded()); found != kByName.constEnd())
        return found.value();
    // An unlisted Latin name, or an empty one, leaves here unchanged.
    if (!HasChinese(documentFont))
        return documentFont;
    // The order of these tests decides names that fit several classes: 方正粗黑宋简体 has no entry, fails
    // the 仿宋 and 楷/隶 tests, then matches 黑 and gets kHei despite its 宋.
    if (documentFont.contains(QStringLiteral("仿宋")))
        return QString::fromUtf8(kFangSong);
    if (documentFont.contains(QStringLiteral("楷")) || documentFont.contains(QStringLiteral("隶")))
        return QString::fromUtf8(kKai);
    if (documentFont.contains(QStringLiteral("黑")) || documentFont.contains(QStringLiteral("圆")))
        return QString::fromUtf8(kHei);
    return QString::fromUtf8(kSong);
}

}  // namespace praxel::office
