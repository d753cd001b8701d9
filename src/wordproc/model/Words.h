#pragma once
// Words as the word processor counts them: a word carries the spaces after it; each
// punctuation mark and each paragraph, cell or row mark is a word of its own. Chinese and
// Japanese text is split with ICU's dictionary-based word rules.

#include <QString>

#include <utility>
#include <vector>

namespace praxel::wordproc::model {

// The words of text as [start, end) offsets into it, in order.
std::vector<std::pair<int, int>> WordSpans(const QString& text);

}  // namespace praxel::wordproc::model
