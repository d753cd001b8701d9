#pragma once
// Ids that must be unique in the whole document: drawing objects (wp:docPr/@id), paragraph
// ids (w14:paraId) and bookmark and permission ids, the names of bookmarks outside the
// main text, and the names of the package's parts. The document is read once, on first use; from then on new ids are handed out
// from counters, so that adding content many times over (the merge appends hundreds of
// documents) never reads the growing document again. Code that adds such ids takes them
// from here.

#include <QString>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace praxel::wordproc::model {

class Document;

class UniqueIds {
public:
    explicit UniqueIds(Document& document);

    int NewDrawingId();
    // Eight hex digits below 80000000; empty when that space is used up (the attribute is
    // optional: leave it out then).
    std::string NewParagraphId();
    // A bookmark or permission id above every one handed out or read, and above highestLive
    // (the highest the caller sees now in the story it adds to).
    int NewMarkerId(int highestLive);

    // Names (compared without regard to case) of bookmarks in headers, footers, notes and
    // comments; the main text's bookmarks are known to its story.
    bool HasOtherStoryBookmark(const QString& name);
    void AddOtherStoryBookmark(const QString& name);

    // A part name like `like` (its folder and extension, a number in place of the digits
    // its name ends with; `like` itself when free) that the package does not use yet; it
    // counts as used from then on.
    std::string NewPartName(const std::string& like);

private:
    void EnsureRead();
    void ReadPart(const std::string& partName, bool mainText);

    Document& document_;
    bool read_ = false;
    long long drawing_ = 0;
    std::uint32_t paragraph_ = 0;
    long long marker_ = 0;
    std::set<QString> otherBookmarks_;
    std::set<std::string> partNames_;          // lower case
    std::map<std::string, int> nextPartNumber_;  // per name pattern (lower case)

    // Whether the package uses the name (parts added by others since are found too).
    bool PartNameUsed(const std::string& name);
};

}  // namespace praxel::wordproc::model
