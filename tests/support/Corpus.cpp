/*
 * Locates the corpus folder from a path fixed at compile time and counts it as present only when
 * MANIFEST.tsv is in it.
 */
#include "support/Corpus.h"

namespace praxel::test {

QDir Corpus()
{
    return QDir(QDir::cleanPath(QStringLiteral(PRAXEL_CORPUS_DIR)));
}

bool HasCorpus()
{
    return Corpus().exists(QStringLiteral("MANIFEST.tsv"));
}

std::string NoCorpus()
{
    return "a corpus-wide check, run where the corpus of real documents is: there is none at " +
           Corpus().path().toStdString() + " (the CMake cache variable PRAXEL_CORPUS_DIR names its folder)";
}

}  // namespace praxel::test
