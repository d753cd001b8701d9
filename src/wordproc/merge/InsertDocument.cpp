#include "wordproc/merge/InsertDocument.h"

#include "wordproc/merge/DocumentMerge.h"


namespace praxel::wordproc::merge {

int InsertDocument(model::Document& target, int position, const QString& path)
{
    const std::shared_ptr<model::Document> source = model::Document::Open(path);
    return InsertDocument(target, position, position, *source);
}

int InsertDocument(model::Document& target, int start, int end, model::Document& source)
{
    // One undo step: the text replaced and inserted, and the parts the merge adds or changes.
    const model::UndoGroup step(target.Undo());
    const model::PartsEdit parts(target);
    // Setting up reads the source's content types; a damaged part there is a
    // source that cannot be read, found before the target changes.
    DocumentMerge merge(target, source);
    const int inserted = merge.Replace(start, end);
    // What the user should hear of the inserted file is told with the receiving document.
    target.AddNotices(source.TakeNotices());
    return inserted;
}

}  // namespace praxel::wordproc::merge
