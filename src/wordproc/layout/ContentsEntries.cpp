#include "wordproc/layout/ContentsEntries.h"

#include <algorithm>

namespace praxel::wordproc::layout {

namespace {

// The position of the tab before an entry's page number; -1 for a line that is no entry.
qsizetype NumberTab(const QString& line)
{
    return line.lastIndexOf(QLatin1Char('\t'));
}

// A contents line without the page number after its last tab.
QString WithoutPageNumber(const QString& line)
{
    const qsizetype tab = NumberTab(line);
    return tab < 0 ? line : line.left(tab + 1);
}

// Text without its spacing and without the marks a paragraph holds for what is not text
// (a page break, an anchored picture), which no contents entry shows.
QString Squeezed(const QString& text)
{
    QString squeezed = text;
    squeezed.removeIf([](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
    return squeezed;
}

// Whether the entries of every contents, in order, hold the headings' texts one for one.
bool EntriesAreHeadings(const std::vector<QStringList>& contents, const std::vector<QString>& headings)
{
    size_t entry = 0;
    for (const QStringList& lines : contents) {
        for (const QString& line : lines) {
            const qsizetype tab = NumberTab(line);
            if (tab < 0)
                continue;
            if (entry >= headings.size())
                return false;
            const QString heading = Squeezed(headings[entry++]);
            // The engine reads a heading without what its fields show: the entry may hold more.
            if (!heading.isEmpty() && !Squeezed(line.left(tab)).contains(heading))
                return false;
        }
    }
    return entry == headings.size();
}

}  // namespace

std::optional<std::vector<QString>> EntryPageNumbers(const std::vector<QString>& lines, const std::vector<QString>& headings)
{
    std::vector<QString> numbers;
    size_t entry = 0;
    for (const QString& line : lines) {
        const qsizetype tab = NumberTab(line);
        if (tab < 0)
            continue;
        if (entry >= headings.size())
            return std::nullopt;
        const QString heading = Squeezed(headings[entry++]);
        if (heading.isEmpty() || !Squeezed(line.left(tab)).endsWith(heading))
            return std::nullopt;
        numbers.push_back(line.mid(tab + 1).trimmed());
    }
    if (entry != headings.size())
        return std::nullopt;
    return numbers;
}

bool OnlyPageNumbersChanged(const std::vector<QString>& before, const std::vector<QString>& after)
{
    return std::equal(before.begin(), before.end(), after.begin(), after.end(), [](const QString& was, const QString& is) {
        return Squeezed(WithoutPageNumber(was)) == Squeezed(WithoutPageNumber(is));
    });
}

std::optional<std::vector<ContentsEdits>> NumberEdits(const std::vector<QStringList>& contents,
                                                      const std::vector<QString>& headings,
                                                      const std::vector<QString>& numbers)
{
    if (numbers.size() != headings.size() || !EntriesAreHeadings(contents, headings))
        return std::nullopt;
    std::vector<ContentsEdits> edits;
    size_t entry = 0;
    for (const QStringList& lines : contents) {
        ContentsEdits& one = edits.emplace_back();
        one.after = lines;
        for (int i = 0; i < lines.size(); ++i) {
            QString& line = one.after[i];
            const qsizetype tab = NumberTab(line);
            if (tab < 0)
                continue;
            const QString& number = numbers[entry++];
            if (number.isEmpty() || line.mid(tab + 1) == number)
                continue;
            one.edits.push_back({i, static_cast<int>(line.size() - tab - 1), number});
            line = line.left(tab + 1) + number;
        }
    }
    return edits;
}

namespace {

class Headings final : public office::ContentsMatching {
public:
    explicit Headings(std::vector<QString> headings) : headings_(std::move(headings)) {}

    std::optional<std::vector<QString>> EntryPageNumbers(const std::vector<QString>& lines) const override
    {
        return layout::EntryPageNumbers(lines, headings_);
    }
    bool OnlyPageNumbersChanged(const std::vector<QString>& before, const std::vector<QString>& after) const override
    {
        return layout::OnlyPageNumbersChanged(before, after);
    }
    std::optional<std::vector<ContentsEdits>> NumberEdits(const std::vector<QStringList>& contents,
                                                          const std::vector<QString>& numbers) const override
    {
        return layout::NumberEdits(contents, headings_, numbers);
    }

private:
    std::vector<QString> headings_;
};

}  // namespace

std::shared_ptr<const office::ContentsMatching> HeadingEntries(std::vector<QString> headings)
{
    return std::make_shared<const Headings>(std::move(headings));
}

}  // namespace praxel::wordproc::layout
