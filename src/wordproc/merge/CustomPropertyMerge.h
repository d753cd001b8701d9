#pragma once
// The custom document properties (docProps/custom.xml) of an inserted document, which its
// DOCPROPERTY fields show. The receiving document gets the properties it lacks. A property
// it holds under the same name (compared without regard to case) with another value keeps
// that value; the inserted document's property comes along under a new name (name_2 ...)
// when an inserted field shows it, and those fields are renamed to it, so that they keep
// showing what they showed, also once fields are updated or the pages laid out.

#include "wordproc/merge/BookmarkNames.h"
#include "wordproc/package/Package.h"

#include <QString>

#include <set>
#include <string>
#include <vector>

namespace praxel::wordproc::merge {

class PartCopier;

class CustomPropertyMerge {
public:
    CustomPropertyMerge(Package& source, Package& target);

    // Case-folded source name -> new name, for the properties whose receiving namesake holds
    // another value.
    const BookmarkRenames& Renames() const { return renames_; }

    // Adds to the receiving document the properties it lacks, and of the renamed ones those
    // in shown (case-folded source names): into its part, or a new part the copier adds.
    void Commit(PartCopier& copier, const std::set<QString>& shown);

private:
    struct Property {
        QString name;
        pugi::xml_node node;
    };
    static std::string PartOf(Package& package);
    static std::vector<Property> PropertiesOf(pugi::xml_node root);

    std::string sourcePart_;
    std::string targetPart_;
    pugi::xml_node sourceRoot_;
    pugi::xml_node targetRoot_;
    std::vector<Property> source_;
    std::set<QString> lacking_;  // case-folded source names the receiving document lacks
    BookmarkRenames renames_;
};

}  // namespace praxel::wordproc::merge
