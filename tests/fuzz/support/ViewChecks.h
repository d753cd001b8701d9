#pragma once
// What the view's fuzz targets share: the widget application the view needs, and the
// check that a view brought up to date after an edit shows what a fresh one does.

#include "wordproc/model/Document.h"
#include "wordproc/view/DocumentEditor.h"

namespace praxel::fuzz {

// Makes the (offscreen) application once.
void EnsureWidgetApplication();

// Every engine position of the document maps into the view and back into the story;
// the view shows the text a view built afresh over the document shows.
void CheckViewMatchesFreshBuild(wordproc::view::DocumentEditor& editor,
                                const std::shared_ptr<wordproc::model::Document>& document);

}  // namespace praxel::fuzz
