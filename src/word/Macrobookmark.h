#pragma once
// The names of replacement bookmarks, which bind a replacement item to a place in a
// document: item name, marker, start, "_", end. The word processor keeps bookmark names to
// 40 letters, digits and underscores beginning with a letter; an item whose name would
// break that is bound under the short form "KxMacro" + eight hex digits of the item name's
// digest + "_" + start + "_" + end, and read back by matching the digest against the item
// names the replacement file holds.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace praxel::word {

// The bookmark name binding itemName to start..end, in the marker form when the word
// processor takes it, else in the short form.
QString MacroBookmarkName(const QString& itemName, int32_t start, int32_t end);

// Whether name is a replacement bookmark's (either form).
bool IsMacroBookmarkName(const QString& name);

// The item a replacement bookmark binds: the text before the first marker, or, for the
// short form, the one of knownItems whose digest it carries. Nothing for other names.
std::optional<QString> MacroItemOfBookmark(const QString& name, const QStringList& knownItems);

}  // namespace praxel::word
