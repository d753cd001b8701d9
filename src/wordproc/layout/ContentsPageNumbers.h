#pragma once
// What the page layout needs of a document's contents: the bookmark each entry's page
// number refers to, and a way to put the page number the layout found.

#include "wordproc/model/Document.h"

#include <QString>

#include <vector>

namespace praxel::wordproc::layout {

class ContentsPageNumbers {
public:
    virtual ~ContentsPageNumbers() = default;
    // The bookmark of each entry, in the entries' order.
    virtual std::vector<QString> Bookmarks() = 0;
    // Shows text as entry's page number; true when that changed what the entry showed.
    virtual bool SetPageNumber(size_t entry, const QString& text) = 0;
};

// The entries of the contents fields (TOC) of a document's main text, read from the
// page-reference fields (PAGEREF) inside them.
class PageReferenceEntries : public ContentsPageNumbers {
public:
    explicit PageReferenceEntries(model::Document& document);
    std::vector<QString> Bookmarks() override;
    bool SetPageNumber(size_t entry, const QString& text) override;

private:
    struct Entry {
        QString bookmark;
        pugi::xml_node separatorRun;          // the run of the field's separator
        std::vector<pugi::xml_node> results;  // the w:t elements of the field's result
        size_t firstUnit = 0;                 // the units from the separator to the field's end
        size_t lastUnit = 0;
    };

    model::Document& document_;
    std::vector<Entry> entries_;
};

}  // namespace praxel::wordproc::layout
