#pragma once
// A document's contents as the office shows them, read as lines of text, matched with the
// headings the engine knows: which line is which heading's entry, the numbers the office's
// own update of them shows, and what putting numbers into them takes. An entry is a line
// holding a tab; its page number follows the last tab. The office's text of an entry may
// differ from the engine's heading in spacing, in a list number before it and in the marks
// a paragraph holds for what is not text; nothing else.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace praxel::office {

// The page number each heading's entry shows, one for each of headings, when the lines'
// entries are these headings one for one and in order (an entry may lead with its list
// number); nothing otherwise. For the lines of the office's own update of the contents.
std::optional<std::vector<QString>> EntryPageNumbers(const std::vector<QString>& lines, const std::vector<QString>& headings);

// Whether after holds the lines of before, each with the same text but for its page number
// and the spacing (the office's own update puts a space where the document has a tab
// between an entry's list number and its text).
bool OnlyPageNumbersChanged(const std::vector<QString>& before, const std::vector<QString>& after);

// One page number put into a contents: the text after the last tab of one of its lines
// gives way to number.
struct NumberEdit {
    int line = 0;  // of its contents, from 0
    int cut = 0;   // the characters the old number takes
    QString number;
};

// What showing the numbers takes in one contents: its edits, in the order of its lines,
// and its lines once they are made.
struct ContentsEdits {
    std::vector<NumberEdit> edits;
    QStringList after;
};

// The edits that show numbers[i] in the entry of headings[i], for contents given as their
// lines in the document's order; nothing when the entries of all of them together are not
// the headings one for one (an entry holds its heading's text; an empty heading, one whose
// bookmark the document lacks, is taken by its place). An empty number, or the number an
// entry shows already, leaves its entry as it is.
std::optional<std::vector<ContentsEdits>> NumberEdits(const std::vector<QStringList>& contents,
                                                      const std::vector<QString>& headings,
                                                      const std::vector<QString>& numbers);

}  // namespace praxel::office
