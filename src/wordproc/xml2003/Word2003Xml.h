#pragma once
// The document in the 2003 word processor's XML format (one XML file: fonts, lists,
// styles, settings and the body with its sections, headers, footers, notes and pictures),
// written from the engine's own parts. Every paragraph keeps its text, its tabs, its
// fields (contents entries, caption numbers) and its breaks.

#include "wordproc/model/Document.h"

#include <QString>

#include <string>

namespace praxel::wordproc::xml2003 {

// The XML text of the document; raises PackageError when one of its parts is damaged.
std::string Word2003XmlOf(model::Document& document);
// Writes it to path (a new file beside it, renamed over it); raises model::DocumentError
// with a sentence for the user when it cannot be written (any old file stays as it was)
// or a part of the document is damaged.
void SaveWord2003Xml(model::Document& document, const QString& path);

}  // namespace praxel::wordproc::xml2003
