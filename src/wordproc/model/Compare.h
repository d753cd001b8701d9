#pragma once
// Comparing two documents: a new document holding the revised one, with what differs from
// the original marked as tracked insertions and deletions (w:ins, w:del) of one author at
// one time. Paragraphs are matched by their text; a changed paragraph is compared word by
// word (ICU word breaking, so Chinese text is compared by its words too), tables cell by
// cell, content controls around blocks (a table of contents) whole, by their text.
// Formatting changes are left alone. Only the main text is compared.

#include <QString>

#include <memory>

namespace praxel::wordproc::model {

class Document;

struct RevisionMark {
    QString author;
    QString date;  // as the files write it: 2026-01-31T09:30:00Z
};

// original and revised are not changed.
std::shared_ptr<Document> CompareDocuments(Document& original, Document& revised, const RevisionMark& mark);

// The author a document names as its last editor (else its creator), as its core
// properties give them; empty when they give none.
QString LastAuthor(Document& document);

}  // namespace praxel::wordproc::model
