#pragma once

// The corpus of real documents that the corpus-wide checks and benchmarks read. It lives
// outside the repository, in the folder the CMake cache variable PRAXEL_CORPUS_DIR names
// (by default shared/corpus beside the checkout); a check that needs it skips, saying why,
// where it is absent.

#include <QDir>
#include <QString>

#include <string>

namespace praxel::test {

QDir Corpus();
// The corpus is there (its manifest with it).
bool HasCorpus();
// Why a corpus-wide check is skipped here, for GTEST_SKIP and the benchmarks' reports.
std::string NoCorpus();

}  // namespace praxel::test
