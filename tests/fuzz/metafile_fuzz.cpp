// An EMF or WMF picture as a document brings it: whatever the bytes, drawing ends, and
// gives a null image or one within the size asked for.

#include "support/FuzzSupport.h"
#include "support/ViewChecks.h"
#include "wordproc/view/Metafile.h"

using namespace praxel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsureWidgetApplication();
    constexpr int kLargestSide = 300;
    const QImage image = wordproc::view::DrawMetafile(fuzz::Input(data, size), kLargestSide);
    fuzz::Require(image.isNull() || (image.width() <= kLargestSide && image.height() <= kLargestSide),
                  "a drawn metafile keeps to the largest side");
    return 0;
}
