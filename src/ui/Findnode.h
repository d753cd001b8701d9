#pragma once

#include <QString>

namespace praxel {

class TTreeNode;

// The next node after start, in tree order (parents before children, through
// collapsed branches, across the whole tree that holds start), whose text
// contains text (letter case counts). Null when start is null, text is empty
// or the end of the tree is reached; start itself is never tested and the
// search does not wrap around.
TTreeNode* FindNextNode(TTreeNode* start, const QString& text);

}  // namespace praxel
