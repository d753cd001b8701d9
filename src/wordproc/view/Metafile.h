#pragma once

#include <QImage>

#include <string_view>

namespace praxel::wordproc::view {

// True when the bytes start like an EMF or a WMF (placeable or plain) picture.
bool IsMetafile(std::string_view bytes);

// Draws an EMF or WMF picture into an image whose longer side is at most largestSide
// pixels. Gives a null image when the bytes are no metafile or it draws nothing sound.
// The bytes come from documents: every record is bounds-checked, unknown ones skipped.
QImage DrawMetafile(std::string_view bytes, int largestSide);

}  // namespace praxel::wordproc::view
