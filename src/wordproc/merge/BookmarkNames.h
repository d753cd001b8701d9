#pragma once
// Bookmark names of an inserted document that the receiving document already uses get new
// names, and what refers to them in the inserted content follows: internal hyperlinks
// (w:anchor) and the fields REF, PAGEREF, NOTEREF and HYPERLINK \l. Custom document
// properties whose names clash are renamed the same way, and DOCPROPERTY fields follow.

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace praxel::wordproc::merge {

// Bookmark names as the word processor allows them: at most 40 characters.
inline constexpr int kMaxBookmarkName = 40;

// Case-folded source name -> new name, for the names that must change.
using BookmarkRenames = std::map<QString, QString>;

// For each of sourceNames that taken holds (compared without regard to case): a new name of
// the same look (name_2, name_3 ...), at most maxLength characters, that neither taken nor
// the source uses.
BookmarkRenames RenameClashingBookmarks(const std::set<QString>& sourceNames,
                                        const std::function<bool(const QString&)>& taken,
                                        int maxLength = kMaxBookmarkName);

// The new name of a bookmark, if it is renamed.
std::optional<QString> RenamedBookmark(const BookmarkRenames& renames, const QString& name);

// A field instruction with the bookmark it refers to renamed; none when nothing changes.
std::optional<std::string> RenameFieldBookmark(const std::string& instruction, const BookmarkRenames& renames);
// A field instruction with the document property a DOCPROPERTY field shows renamed; none
// when nothing changes.
std::optional<std::string> RenameFieldProperty(const std::string& instruction, const BookmarkRenames& renames);
// The name of the document property a DOCPROPERTY field instruction shows, if it is one.
std::optional<QString> FieldPropertyName(const std::string& instruction);

}  // namespace praxel::wordproc::merge
