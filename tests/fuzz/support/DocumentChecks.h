#pragma once
// Checks the .docx fuzz targets share.

#include "wordproc/model/Document.h"

#include <QString>

#include <memory>

namespace praxel::fuzz {

QString MainText(wordproc::model::Document& document);
// Saves document into the scratch folder and opens the saved file again: it
// must open, with the same main text, the same parts (in any order) and the same bytes in
// each (a parsed part written twice does not change).
void CheckSavedReadsBack(wordproc::model::Document& document);
// Writes document as 2003 XML: the text is well-formed XML, or the document is refused
// with an EngineError (a damaged part).
void CheckWord2003Xml(wordproc::model::Document& document);

}  // namespace praxel::fuzz
