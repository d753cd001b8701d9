/*
 * Writes and reads bookmark names that carry an item name and two positions. The marker form holds
 * the item name itself, while the short form holds only a digest and needs a list of candidates to
 * be read back.
 */
#include "word/Macrobookmark.h"

#include "word/Wordconstants.h"
#include "wordproc/model/Bookmarks.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace praxel::word {

namespace {

// ShortForm spells the same prefix in its pattern, so the two must change together.
const QString kShortPrefix = QStringLiteral("KxMacro");

const QRegularExpression& ShortForm()
{
    static const QRegularExpression form(QStringLiteral("^KxMacro([0-9a-f]{8})_\\d+_\\d+$"));
    return form;
}

// Keeps 8 of the 40 hex digits of SHA-1. They are lower case, as ShortForm expects.
QString Digest(const QString& itemName)
{
    return QString::fromLatin1(QCryptographicHash::hash(itemName.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

}  // namespace

// For 12 and 20 the short form has 7 + 8 + 1 + 5 = 21 characters; two ten-digit positions make it
// 37, still within 40.
QString MacroBookmarkName(const QString& itemName, int32_t start, int32_t end)
{
    const QString positions = QStringLiteral("%1_%2").arg(start).arg(end);
    const QString full = itemName + kMacroBookmarkMarker + positions;
    if (wordproc::model::IsValidBookmarkName(full))
        return full;
    return kShortPrefix + Digest(itemName) + QChar(u'_') + positions;
}

bool IsMacroBookmarkName(const QString& name)
{
    return name.contains(kMacroBookmarkMarker) || ShortForm().match(name).hasMatch();
}

std::optional<QString> MacroItemOfBookmark(const QString& name, const QStringList& knownItems)
{
    // The marker is looked for first, and then knownItems is not consulted. A name that begins
    // with the marker gives an empty item name, not nothing.
    const qsizetype marker = name.indexOf(kMacroBookmarkMarker);
    if (marker >= 0)
        return name.left(marker);
    const QRegularExpressionMatch match = ShortForm().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    // Should two items share a digest, the earlier one in the list is returned.
    for (const QString& item : knownItems)
        if (Digest(item) == match.captured(1))
            return item;
    // A short name whose item is not in the list ends here, although IsMacroBookmarkName accepts
    // it.
    return std::nullopt;
}

}  // namespace praxel::word
