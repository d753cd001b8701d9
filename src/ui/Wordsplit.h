#pragma once

// A Word document split by the outline levels of its paragraphs: each
// heading becomes a title, and each stretch of body text between headings a
// document under the title (or start node) it follows. The split decides
// every node; the caller reads the paragraphs in their order and fills each
// document node it is handed with its stretch of the source.

#include "ui/Biaoticontent.h"

#include <QString>

#include <memory>
#include <vector>

namespace praxel {

class TTreeNode;
class TTreeNodes;

// Outline levels 1 to 9 are headings; body text (10), a level that could not
// be read (0) and anything else is content.
bool IsHeadingLevel(int level);

// One paragraph of the source: its outline level and where it lies.
struct TSourceParagraph {
    int level = 0;
    int start = 0;
    int end = 0;
    QString text;  // needed for headings only
};

// A document node the split made for the body text from start to end of the
// source; no node when there is none.
struct TSplitStretch {
    TTreeNode* node = nullptr;
    int start = 0;
    int end = 0;
    explicit operator bool() const { return node != nullptr; }
};

class TWordSplit {
public:
    // The node is renamed by the caller; the split only adds below it.
    TWordSplit(TTreeNodes& nodes, TTreeNode* start);
    ~TWordSplit();
    TWordSplit(const TWordSplit&) = delete;
    TWordSplit& operator=(const TWordSplit&) = delete;

    // Takes the next paragraph. A heading closes the body text gathered since
    // the last heading: that stretch comes back as a new document node under
    // the current title, and the heading's title follows it.
    TSplitStretch Paragraph(const TSourceParagraph& paragraph);
    // The body text after the last heading (also after a stop part way), as
    // a new document node; call once, at the end.
    TSplitStretch Finish();

    // The titles made so far.
    int TitleCount() const { return static_cast<int>(entries_.size()) - 1; }

private:
    TSplitStretch TakeStretch(int end);

    TTreeNodes& nodes_;
    // The start entry first, then one per title; the current entry is the
    // last title made (or the start entry).
    std::vector<std::unique_ptr<TBiaoTiContent>> entries_;
    TBiaoTiContent* current_ = nullptr;
    int pendingStart_ = 0;
    int lastEnd_ = 0;
};

}  // namespace praxel
