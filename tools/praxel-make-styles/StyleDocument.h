#pragma once
// Writes a style document (or the start document) from its description: the styles,
// the heading list, the page setup and, for the start document, its paragraphs.

#include "tools/praxel-make-styles/StyleDescription.h"

#include "wordproc/package/Package.h"

namespace praxel::styles {

wordproc::Package MakeStyleDocument(const StyleDescription& description);

}  // namespace praxel::styles
