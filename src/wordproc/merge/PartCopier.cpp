/*
 * Collects copied parts, relationships and content types in pending lists while content is being
 * rewritten, and writes them to the target in Commit. MapRelationship is the usual way in: it
 * hands the referenced part to CopyPart, which follows that part's own relationships recursively.
 * Ids and names are final as soon as they are returned, so callers can write them into content
 * before anything has reached the package.
 */
#include "wordproc/merge/PartCopier.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace praxel::wordproc::merge {

namespace {

// The argument is a relationship type, not a content type; its last segment tells the kind.
bool IsStoryType(const std::string& type)
{
    return type.ends_with("/header") || type.ends_with("/footer");
}

}  // namespace

PartCopier::PartCopier(Package& source, Package& target, model::UniqueIds& names)
    : source_(source), target_(target), names_(names), sourceTypes_(source), targetTypes_(target)
{
    // Read now: a damaged content types part of the source is found before anything changes.
    sourceTypes_.DefaultOf(std::string());
    targetTypes_.DefaultOf(std::string());
}

// Loaded on first use and kept. References into a std::map stay valid as entries are added, which
// CopyPart relies on: it walks one part's relationships while its recursion loads others.
const Relationships& PartCopier::SourceRelationships(const std::string& sourcePart)
{
    auto found = sourceRelationships_.find(sourcePart);
    if (found == sourceRelationships_.end())
        found = sourceRelationships_.try_emplace(sourcePart, source_, sourcePart).first;
    return found->second;
}

std::optional<Relationship> PartCopier::SourceRelationship(const std::string& sourcePart, const std::string& id)
{
    return SourceRelationships(sourcePart).FindById(id);
}

// Each call adds a relationship of its own, even for an id mapped before; only the part behind it
// is shared. An external target is taken over as it stands, with no part copied.
std::optional<std::string> PartCopier::MapRelationship(const std::string& sourcePart, const std::string& sourceId,
                                                       const std::string& targetPart)
{
    const std::optional<Relationship> relationship = SourceRelationship(sourcePart, sourceId);
    if (!relationship)
        return std::nullopt;
    if (relationship->external)
        return AddRelationship(targetPart, relationship->type, relationship->target, true);
    const std::string part = Relationships::ResolveTarget(sourcePart, relationship->target);
    if (!source_.Has(part))
        return std::nullopt;
    const std::string copy = CopyPart(part, relationship->type, Referrer{sourcePart, targetPart});
    return AddRelationship(targetPart, relationship->type, Relationships::TargetFor(targetPart, copy));
}

std::string PartCopier::CopyPart(const std::string& name, const std::string& type, const Referrer& referrer)
{
    if (const auto done = copies_.find(name); done != copies_.end())
        return done->second;
    const std::string copy = NewPartName(name);
    // Recorded before the part's relationships are followed, so parts that refer back to each
    // other end the recursion here instead of looping.
    copies_.emplace(name, copy);
    // The callback supplies the content, so neither bytes nor relationships are queued here.
    if (IsStoryType(type) && copyStory_) {
        copyStory_(name, copy);
        return copy;
    }
    parts_.push_back({copy, type.ends_with("/diagramData") ? DiagramData(name, referrer) : source_.Bytes(name)});
    NoteContentType(name, copy);
    // The copy keeps the ids of its own relationships, so its content needs no rewriting.
    for (const Relationship& relationship : SourceRelationships(name).All()) {
        Relationship moved = relationship;
        if (!relationship.external) {
            const std::string part = Relationships::ResolveTarget(name, relationship.target);
            if (!source_.Has(part))
                continue;  // a relationship to nothing stays behind
            // The id stays, but the target path is worked out anew, since the copy and the part it
            // refers to may both have new names.
            moved.target = Relationships::TargetFor(copy, CopyPart(part, relationship.type, Referrer{name, copy}));
        }
        relationships_[copy].push_back(std::move(moved));
    }
    return copy;
}

std::string PartCopier::DiagramData(const std::string& name, const Referrer& referrer)
{
    pugi::xml_document& data = source_.Xml(name);
    std::vector<pugi::xml_node> extensions;
    for (const pugi::xpath_node& found : data.select_nodes("//*[local-name()='dataModelExt'][@relId]"))
        extensions.push_back(found.node());
    for (pugi::xml_node extension : extensions) {
        pugi::xml_attribute link = extension.attribute("relId");
        // The id belongs to the part showing the diagram, not to the data part, so it is resolved
        // against the referrer and the new relationship is added to the referrer's target.
        const std::optional<std::string> id = MapRelationship(referrer.sourcePart, link.value(), referrer.targetPart);
        if (id)
            link.set_value(id->c_str());
        else
            extension.remove_attribute(link);  // no drawing: the diagram is laid out afresh
    }
    return WritePartXml(data);
}

void PartCopier::AddPart(const std::string& name, std::string bytes, const std::string& contentType)
{
    parts_.push_back({name, std::move(bytes)});
    AddOverride(name, contentType);
}

void PartCopier::AddOverride(const std::string& name, const std::string& contentType)
{
    if (!contentType.empty())
        overrides_.emplace_back(name, contentType);
}

std::string PartCopier::SourceContentType(const std::string& sourcePart)
{
    return sourceTypes_.Of(sourcePart);
}

// Declares a type only where the target would not already give it. If the target has no default
// for "png" and the source's default is image/png, that becomes a new default. If the target's
// default for "xml" differs from the part's type, the part gets an override.
void PartCopier::NoteContentType(const std::string& sourcePart, const std::string& targetPart)
{
    const std::string type = SourceContentType(sourcePart);
    if (type.empty())
        return;
    const std::string extension = ContentTypes::Extension(targetPart);
    std::optional<std::string> current = targetTypes_.DefaultOf(extension);  // what the target says for it
    // A default queued for an earlier part counts as the target's, so a second part with the same
    // extension and type adds nothing.
    if (const auto added = newDefaults_.find(extension); !current && added != newDefaults_.end())
        current = added->second;
    if (current == type)
        return;
    // The source must use the type as its own default for the extension; a type it gives to a
    // single part stays an override.
    if (!current && !extension.empty() && sourceTypes_.DefaultOf(extension) == type) {
        newDefaults_.emplace(extension, type);
        return;
    }
    overrides_.emplace_back(targetPart, type);
}

int PartCopier::NextRelationshipNumber(const std::string& targetPart)
{
    auto found = nextRelationship_.find(targetPart);
    // The target is asked once per part and counting goes on here, because queued relationships
    // are not in the package yet. If it answers 8, the next two ids are rId8 and rId9.
    if (found == nextRelationship_.end())
        found = nextRelationship_.emplace(targetPart, Relationships(target_, targetPart).NextNumber()).first;
    return found->second++;
}

std::string PartCopier::AddRelationship(const std::string& targetPart, const std::string& type,
                                        const std::string& target, bool external)
{
    const std::string id = "rId" + std::to_string(NextRelationshipNumber(targetPart));
    relationships_[targetPart].push_back({id, type, target, external});
    return id;
}

void PartCopier::Commit()
{
    for (PendingPart& part : parts_)
        target_.SetBytes(part.name, std::move(part.bytes));
    for (const auto& [part, added] : relationships_) {
        Relationships relationships(target_, part);
        for (const Relationship& relationship : added)
            relationships.Add(relationship);
    }
    for (const auto& [extension, type] : newDefaults_)
        targetTypes_.EnsureDefault(extension, type);
    for (const auto& [part, type] : overrides_)
        targetTypes_.SetOverride(part, type);
    // Emptied so that another Commit does not add the same things twice. The copied names and
    // relationship counters remain, so later calls reuse existing copies and continue the
    // numbering.
    parts_.clear();
    relationships_.clear();
    newDefaults_.clear();
    overrides_.clear();
}

}  // namespace praxel::wordproc::merge
