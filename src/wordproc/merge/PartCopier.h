#pragma once
// Copies parts of one package into another together with their relationships and content
// types: pictures, embedded and linked objects, charts and diagrams with the parts they
// refer to, custom XML. Each copied part gets a name of its own in the target; a part that
// several relationships refer to is copied once. Nothing reaches the target package before
// Commit, so a failure on the way leaves it as it was.

#include "wordproc/model/UniqueIds.h"
#include "wordproc/package/Package.h"
#include "wordproc/package/Relationships.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace praxel::wordproc::merge {

class PartCopier {
public:
    // names: the target document's unique names, which the copies' names come from.
    PartCopier(Package& source, Package& target, model::UniqueIds& names);

    // Parts whose content is a story (headers and footers) are not copied byte for byte:
    // copyStory(sourcePart, targetPart) rewrites their content and adds the target part.
    using StoryCopy = std::function<void(const std::string& sourcePart, const std::string& targetPart)>;
    void SetStoryCopy(StoryCopy copyStory) { copyStory_ = std::move(copyStory); }

    // The relationship of sourcePart with id sourceId, as a relationship of targetPart:
    // its new id there, with the part it points to copied. None when the source has no
    // relationship of that id or its part is missing.
    std::optional<std::string> MapRelationship(const std::string& sourcePart, const std::string& sourceId,
                                               const std::string& targetPart);
    // The source's relationship of sourcePart with that id, if any.
    std::optional<Relationship> SourceRelationship(const std::string& sourcePart, const std::string& id);

    // A part name like `like` (same folder and extension) that the target does not use yet.
    std::string NewPartName(const std::string& like) { return names_.NewPartName(like); }
    // A part the caller made (a rewritten story, a new shared part) to add at commit, with
    // its content type.
    void AddPart(const std::string& name, std::string bytes, const std::string& contentType);
    // A content type to declare for a part the caller adds to the target itself.
    void AddOverride(const std::string& name, const std::string& contentType);
    // A relationship of targetPart to add at commit; answers its id.
    std::string AddRelationship(const std::string& targetPart, const std::string& type, const std::string& target,
                                bool external = false);
    // The content type the source declares for a part.
    std::string SourceContentType(const std::string& sourcePart);

    void Commit();

private:
    struct PendingPart {
        std::string name;
        std::string bytes;
    };

    // The part whose relationship led to a copy, in the source and in the target.
    struct Referrer {
        const std::string& sourcePart;
        const std::string& targetPart;
    };
    // The target name of a copy of source part name, copying it (and what it refers to) on first use.
    std::string CopyPart(const std::string& name, const std::string& type, const Referrer& referrer);
    // A diagram's data part with the id by which it names its drawing (a relationship of
    // the part showing the diagram) rewritten for the target.
    std::string DiagramData(const std::string& name, const Referrer& referrer);
    void NoteContentType(const std::string& sourcePart, const std::string& targetPart);
    int NextRelationshipNumber(const std::string& targetPart);
    const Relationships& SourceRelationships(const std::string& sourcePart);

    Package& source_;
    Package& target_;
    model::UniqueIds& names_;
    StoryCopy copyStory_;
    std::map<std::string, std::string> copies_;              // source part -> target part
    std::map<std::string, Relationships> sourceRelationships_;
    std::map<std::string, int> nextRelationship_;            // target part -> next rId number
    std::vector<PendingPart> parts_;
    std::map<std::string, std::vector<Relationship>> relationships_;  // target part -> new ones
    ContentTypes sourceTypes_;
    ContentTypes targetTypes_;
    std::map<std::string, std::string> newDefaults_;         // extension (lower) -> type
    std::vector<std::pair<std::string, std::string>> overrides_;
};

}  // namespace praxel::wordproc::merge
