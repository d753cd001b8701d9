// Subtree packages, zip and record packages alike: the input is the package, imported
// under the root of a library (see PackageImport.h).

#include "support/FuzzSupport.h"
#include "support/PackageImport.h"

using namespace praxel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string package(fuzz::Input(data, size));
    fuzz::ImportPackages({{QStringLiteral("package.qnrz"), package}, {QStringLiteral("package.qnrx"), package}});
    return 0;
}
