/*
 * Turns a run of source paragraphs into tree nodes. Paragraph collects body text until a heading
 * arrives, and TakeStretch then puts that text in a document node under the current entry. Finish
 * does the same for the tail. Positions must ascend, because pendingStart_ only moves forward.
 */
#include "ui/Wordsplit.h"

#include "store/Nodekind.h"
#include "store/Treecommand.h"
#include "store/Treenodes.h"

namespace praxel {

bool IsHeadingLevel(int level)
{
    return level >= 1 && level <= 9;
}

TWordSplit::TWordSplit(TTreeNodes& nodes, TTreeNode* start) : nodes_(nodes)
{
    entries_.push_back(std::make_unique<TBiaoTiContent>(nodes, start));
    current_ = entries_.back().get();
}

TWordSplit::~TWordSplit() = default;

TSplitStretch TWordSplit::TakeStretch(int end)
{
    if (pendingStart_ >= end)
        return {};
    TTreeNode* document = nodes_.AddChild(current_->Node, QString());
    document->SetImages(DocumentImage, DocumentSelected);
    const TSplitStretch stretch{document, pendingStart_, end};
    pendingStart_ = end;
    return stretch;
}

TSplitStretch TWordSplit::Paragraph(const TSourceParagraph& paragraph)
{
    lastEnd_ = paragraph.end;
    if (!IsHeadingLevel(paragraph.level))
        return {};
    // Taken before current_ moves, so the text lands under the previous title. With body 0–40 and
    // heading 40–52, the stretch is 0–40 and pendingStart_ becomes 52.
    const TSplitStretch before = TakeStretch(paragraph.start);
    // The start entry is below every heading level, so a title always finds
    // its place.
    std::unique_ptr<TBiaoTiContent> title = current_->AddBiaoti(paragraph.level, paragraph.text);
    TTreeCommand().UpdateSubtreeImages(title->Node->Parent());
    current_ = title.get();
    entries_.push_back(std::move(title));
    pendingStart_ = paragraph.end;
    return before;
}

TSplitStretch TWordSplit::Finish()
{
    return TakeStretch(lastEnd_);
}

}  // namespace praxel
