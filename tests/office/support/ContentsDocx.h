#pragma once
// A document as the generation makes it: a title, a table of contents whose entries refer
// to the headings' _Toc bookmarks through PAGEREF fields (their page numbers not yet
// known), a section break after the contents, and chapters of Chinese text with headings
// on two levels. The contents pages are numbered I, II …; the chapters' numbering starts
// again at 1. Every page's footer shows its number.

#include "support/RichDocx.h"

#include <string>
#include <vector>

namespace praxel::test {

struct ContentsHeading {
    std::string text;
    std::string bookmark;
    int level = 1;
};

struct ContentsDocx {
    std::vector<ContentsHeading> entries;  // the headings the contents list, in order
    RichDocx docx;
};

// chapters chapters; chapter n holds about 1 + n % 3 pages of text. The contents list
// every heading, or (chaptersOnly) the chapters' headings alone, although their field asks
// for two levels, as a contents edited by hand would.
ContentsDocx MakeContentsDocx(int chapters, bool chaptersOnly = false);
// Two contents, the second listing the last two headings again (as a document inserted
// with contents of its own does), before five headings on pages of their own: pages i and
// ii, then 一 and 二, then 1. The second heading's bookmark stands in a tracked insertion,
// the fourth's before its paragraph.
ContentsDocx MakeNumberFormatsDocx();

}  // namespace praxel::test
