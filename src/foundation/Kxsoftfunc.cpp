/*
 * Detects a re-branded copy by whether a file exists, without looking at its contents.
 */
#include "foundation/Kxsoftfunc.h"

#include "foundation/Bookfunction.h"

#include <QFileInfo>

namespace praxel {

QString GetRebrandingFileName()
{
    return ExeDir() + QStringLiteral("kxsoftname.ini");
}

bool IsRebrandedCopy()
{
    return QFileInfo::exists(GetRebrandingFileName());
}

} // namespace praxel
