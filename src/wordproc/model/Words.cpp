/*
 * Splits text at the word boundaries ICU reports, then joins each run of spaces to the word before
 * it. The resulting spans follow one another without gaps and cover the whole text. If ICU gives
 * no break iterator, the text comes back as a single span.
 */
#include "wordproc/model/Words.h"

#include "wordproc/model/ControlCharacters.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace praxel::wordproc::model {

namespace {

// Spaces that stay with the word before them (marks of paragraphs, cells and rows do not).
bool IsTrailingSpace(QChar c)
{
    // The marks must be excluded by name because isSpace also accepts control characters such as
    // the line feed.
    return c == QChar(' ') || c == QChar('\t') || c == QChar(0x00A0) || c == QChar(0x3000) ||
           (c.isSpace() && c != QChar(control::kParagraphMark) && c != QChar('\n') && c != QChar(control::kCellEnd) &&
            c != QChar(control::kLineBreak) && c != QChar(control::kPageBreak));
}

bool AllTrailingSpace(const QString& text, int start, int end)
{
    for (int i = start; i < end; ++i)
        if (!IsTrailingSpace(text[i]))
            return false;
    return true;
}

}  // namespace

std::vector<std::pair<int, int>> WordSpans(const QString& text)
{
    std::vector<std::pair<int, int>> words;
    if (text.isEmpty())
        return words;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaker(icu::BreakIterator::createWordInstance(icu::Locale("zh"), status));
    std::vector<int> boundaries;
    if (U_SUCCESS(status) && breaker) {
        // Both strings are UTF-16, so ICU's boundaries serve directly as offsets into text.
        const icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
        breaker->setText(unicode);
        for (int32_t at = breaker->first(); at != icu::BreakIterator::DONE; at = breaker->next())
            boundaries.push_back(at);
    } else {
        boundaries = {0, static_cast<int>(text.size())};
    }
    for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const int start = boundaries[i];
        const int end = boundaries[i + 1];
        // For "ab  cd" the spans are 0 to 4 and 4 to 6. Spaces at the start of the text, or right
        // after a paragraph or cell mark, have no word to join and form spans of their own.
        if (!words.empty() && AllTrailingSpace(text, start, end) && words.back().second == start &&
            !AllTrailingSpace(text, words.back().first, words.back().second) &&
            text[words.back().second - 1] != QChar(control::kParagraphMark) &&
            text[words.back().second - 1] != QChar(control::kCellEnd))
            words.back().second = end;
        else
            words.emplace_back(start, end);
    }
    return words;
}

}  // namespace praxel::wordproc::model
