#pragma once

// The pictures of tree nodes, drawn by the program itself so that they stay
// sharp at every screen scale: one per image index of the node kinds
// (folders, bid files, title levels 1 to 9, documents, the recycle bin, the
// roots), each with its selected form.

#include <QIcon>

namespace praxel {

// The picture of an image index; an unknown index gives an empty icon.
QIcon NodeImage(int imageIndex);

// The picture a node shows: its image, and its selected image while selected.
QIcon NodeIcon(int imageIndex, int selectedIndex);

}  // namespace praxel
