#pragma once
// A document's contents as the office shows them, read as lines of text, matched with the
// headings the engine knows: which line is which heading's entry, the numbers the office's
// own update of them shows, and what putting numbers into them takes. An entry is a line
// holding a tab; its page number follows the last tab. The office's text of an entry may
// differ from the engine's heading in spacing, in a list number before it and in the marks
// a paragraph holds for what is not text; nothing else.

#include "office/ContentsMatching.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace praxel::wordproc::layout {

using office::ContentsEdits;
using office::NumberEdit;

// The page number each heading's entry shows, one for each of headings, when the lines'
// entries are these headings one for one and in order (an entry may lead with its list
// number); nothing otherwise. For the lines of the office's own update of the contents.
std::optional<std::vector<QString>> EntryPageNumbers(const std::vector<QString>& lines, const std::vector<QString>& headings);

// Whether after holds the lines of before, each with the same text but for its page number
// and the spacing (the office's own update puts a space where the document has a tab
// between an entry's list number and its text).
bool OnlyPageNumbersChanged(const std::vector<QString>& before, const std::vector<QString>& after);

// The edits that show numbers[i] in the entry of headings[i], for contents given as their
// lines in the document's order; nothing when the entries of all of them together are not
// the headings one for one (an entry holds its heading's text; an empty heading, one whose
// bookmark the document lacks, is taken by its place). An empty number, or the number an
// entry shows already, leaves its entry as it is.
std::optional<std::vector<ContentsEdits>> NumberEdits(const std::vector<QStringList>& contents,
                                                      const std::vector<QString>& headings,
                                                      const std::vector<QString>& numbers);

// The matching the office's bridge is handed: these rules, over one document's headings.
std::shared_ptr<const office::ContentsMatching> HeadingEntries(std::vector<QString> headings);

}  // namespace praxel::wordproc::layout
