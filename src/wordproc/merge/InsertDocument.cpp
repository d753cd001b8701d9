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
    DocumentMerge merge(target, source);
    return merge.Replace(start, end);
}

}  // namespace praxel::wordproc::merge
