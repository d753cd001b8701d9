#pragma once
// How the lines of a document's contents, as the office shows them, are taken for the
// headings the engine knows. The rules are the engine's (its contents code knows what an
// entry holds); the bridge reads the lines in the office and hands them over, and puts in
// the numbers the rules ask for.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace praxel::office {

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

// The entries of one document's headings, in their order.
class ContentsMatching {
public:
    virtual ~ContentsMatching() = default;

    // The page number each heading's entry shows, when lines (the office's own update of
    // the document's only contents) list the headings one for one; nothing otherwise.
    virtual std::optional<std::vector<QString>> EntryPageNumbers(const std::vector<QString>& lines) const = 0;

    // Whether after holds the lines of before but for their page numbers.
    virtual bool OnlyPageNumbersChanged(const std::vector<QString>& before, const std::vector<QString>& after) const = 0;

    // The edits that show numbers[i] in the entry of heading i, for contents given as
    // their lines in the document's order; nothing when their entries are not the
    // headings one for one.
    virtual std::optional<std::vector<ContentsEdits>> NumberEdits(const std::vector<QStringList>& contents,
                                                                  const std::vector<QString>& numbers) const = 0;
};

}  // namespace praxel::office
