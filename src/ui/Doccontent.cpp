#include "ui/Doccontent.h"

namespace praxel {

bool TDocContent::Save()
{
    return false;
}

}  // namespace praxel
