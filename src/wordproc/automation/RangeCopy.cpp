// Range.Copy and Range.Paste: a range goes from one document into another with its
// formatting, styles, lists and pictures through the engine's own clip, which lives as long
// as the program; the user's clipboard is left alone.

#include "wordproc/automation/Support.h"
#include "wordproc/merge/RangeCopy.h"

#include <optional>
#include <string>

namespace praxel::wordproc::automation {

namespace {

std::optional<std::string>& Clip()
{
    static std::optional<std::string> clip;
    return clip;
}

void RequireMainText(const RangeObject& range)
{
    if (range.Story().story != &range.Story().document->Main())
        throw AutomationError(QStringLiteral("Only the main text is copied and pasted between documents."));
}

}  // namespace

AutomationValue CopyRange(RangeObject& range)
{
    RequireMainText(range);
    Clip() = merge::CopyRange(*range.Story().document, range.Start(), range.End());
    return {};
}

AutomationValue PasteRange(RangeObject& range)
{
    RequireMainText(range);
    if (!Clip())
        throw AutomationError(QStringLiteral("Nothing has been copied to paste."));
    model::Story& story = *range.Story().story;
    const int start = story.PastFieldCode(range.Start()).value_or(range.Start());
    const int end = merge::PasteRange(*range.Story().document, start, std::max(start, range.End()), *Clip());
    range.SetSpan(end, end);
    range.Story().document->Changed();
    return {};
}

}  // namespace praxel::wordproc::automation
