#pragma once
// Packages imported under the root of a fresh library, as the package fuzz targets do: an
// import either reads the package or leaves the library as it was, and writes nothing
// outside the library and the work folder, which is gone afterwards.

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace praxel::fuzz {

// Imports each package (its file name, which says zip or record package, and its bytes)
// into a library of its own and checks the above; a failed check ends the run.
void ImportPackages(const std::vector<std::pair<QString, std::string>>& packages);

}  // namespace praxel::fuzz
