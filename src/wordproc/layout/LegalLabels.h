#pragma once
// Legal numbering (a level that shows every level's number in decimal) is lost on the way
// into the office, which shows each number in its own level's format: 壹.1 where the
// document shows 1.1. The copy handed to the office carries such labels as text instead.

#include "wordproc/package/Package.h"

#include <string>

namespace praxel::wordproc::layout {

// Whether some legal level of the package's lists shows the number of a level of another
// format: only then does the office show other labels than the document.
bool HasLegalLabelsTheOfficeLoses(Package& package, const std::string& mainPart);

// In a copy of a document: each paragraph of such a level gets its label, as the engine
// computes it, as text at its start, and the level shows no label of its own (it still
// counts, so the levels below it restart as before).
void WriteLegalLabelsAsText(Package& copy, const std::string& mainPart);

}  // namespace praxel::wordproc::layout
