#pragma once
// The tracked changes of a document's main text (w:ins and w:del): runs inserted or
// deleted, paragraph marks inserted or deleted, and table rows inserted or deleted, in the
// order of the text. Accepting an insertion keeps what it holds and drops the mark;
// rejecting it removes what it holds (a paragraph mark joins its paragraph with the next,
// a row goes). Deletions the other way round. Each change is one step of the undo list.

#include <QString>

#include <cstddef>
#include <vector>

namespace praxel::wordproc::model {

class Document;

// The word processor's revision types.
enum class RevisionType { Insert = 1, Delete = 2 };

struct RevisionInfo {
    RevisionType type = RevisionType::Insert;
    QString author;
    QString date;
    // The text it inserts or deletes; "\r" for a paragraph mark, "\a" for a table row.
    QString text;
};

std::vector<RevisionInfo> ListRevisions(Document& document);

// index: into ListRevisions' answer; raises std::out_of_range beyond it.
void AcceptRevision(Document& document, size_t index);
void RejectRevision(Document& document, size_t index);
void AcceptAllRevisions(Document& document);
void RejectAllRevisions(Document& document);

}  // namespace praxel::wordproc::model
