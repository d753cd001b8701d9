#include "wordproc/merge/PartCopier.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace praxel::wordproc::merge {

namespace {

constexpr const char* kRelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Extension(const std::string& part)
{
    const size_t slash = part.rfind('/');
    const size_t dot = part.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string()
                                                                                  : Lower(part.substr(dot + 1));
}

bool IsStoryType(const std::string& type)
{
    return type.ends_with("/header") || type.ends_with("/footer");
}

}  // namespace

std::string PartFolder(const std::string& part)
{
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string RelativeTarget(const std::string& fromPart, const std::string& toPart)
{
    const std::string from = PartFolder(fromPart);
    if (toPart.starts_with(from))
        return toPart.substr(from.size());
    // Climb to the folders' common start, then down to the part.
    size_t common = 0;
    for (size_t i = 0; i < from.size() && i < toPart.size() && from[i] == toPart[i]; ++i)
        if (from[i] == '/')
            common = i + 1;
    std::string result;
    for (size_t i = common; i < from.size(); ++i)
        if (from[i] == '/')
            result += "../";
    return result + toPart.substr(common);
}

PartCopier::PartCopier(Package& source, Package& target, model::UniqueIds& names)
    : source_(source), target_(target), names_(names)
{
    sourceDefaults_ = Defaults(source_);
    targetDefaults_ = Defaults(target_);
}

std::map<std::string, std::string> PartCopier::Defaults(Package& package)
{
    std::map<std::string, std::string> defaults;
    pugi::xml_node root = package.Xml(Package::kContentTypesName).document_element();
    for (pugi::xml_node node : root.children("Default"))
        defaults.emplace(Lower(node.attribute("Extension").value()), node.attribute("ContentType").value());
    return defaults;
}

const std::vector<Relationship>& PartCopier::SourceRelationships(const std::string& sourcePart)
{
    auto found = sourceRelationships_.find(sourcePart);
    if (found == sourceRelationships_.end())
        found = sourceRelationships_.emplace(sourcePart, Relationships(source_, sourcePart).All()).first;
    return found->second;
}

std::optional<Relationship> PartCopier::SourceRelationship(const std::string& sourcePart, const std::string& id)
{
    for (const Relationship& relationship : SourceRelationships(sourcePart))
        if (relationship.id == id)
            return relationship;
    return std::nullopt;
}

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
    return AddRelationship(targetPart, relationship->type, RelativeTarget(targetPart, copy));
}

std::string PartCopier::CopyPart(const std::string& name, const std::string& type, const Referrer& referrer)
{
    if (const auto done = copies_.find(name); done != copies_.end())
        return done->second;
    const std::string copy = NewPartName(name);
    copies_.emplace(name, copy);
    if (IsStoryType(type) && copyStory_) {
        copyStory_(name, copy);
        return copy;
    }
    parts_.push_back({copy, type.ends_with("/diagramData") ? DiagramData(name, referrer) : source_.Bytes(name)});
    NoteContentType(name, copy);
    // The copy keeps the ids of its own relationships, so its content needs no rewriting.
    for (const Relationship& relationship : SourceRelationships(name)) {
        Relationship moved = relationship;
        if (!relationship.external) {
            const std::string part = Relationships::ResolveTarget(name, relationship.target);
            if (!source_.Has(part))
                continue;  // a relationship to nothing stays behind
            moved.target = RelativeTarget(copy, CopyPart(part, relationship.type, Referrer{name, copy}));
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
    return ContentTypes(source_).Of(sourcePart);
}

void PartCopier::NoteContentType(const std::string& sourcePart, const std::string& targetPart)
{
    const std::string type = SourceContentType(sourcePart);
    if (type.empty())
        return;
    const std::string extension = Extension(targetPart);
    std::optional<std::string> current;  // what the target's defaults say for the extension
    if (const auto known = targetDefaults_.find(extension); known != targetDefaults_.end())
        current = known->second;
    else if (const auto added = newDefaults_.find(extension); added != newDefaults_.end())
        current = added->second;
    if (current == type)
        return;
    const auto sourceDefault = sourceDefaults_.find(extension);
    if (!current && !extension.empty() && sourceDefault != sourceDefaults_.end() && sourceDefault->second == type) {
        newDefaults_.emplace(extension, type);
        return;
    }
    overrides_.emplace_back(targetPart, type);
}

int PartCopier::NextRelationshipNumber(const std::string& targetPart)
{
    auto found = nextRelationship_.find(targetPart);
    if (found == nextRelationship_.end()) {
        // Read the ids straight from the XML: the main part's relationships grow with every
        // insertion, and this runs once per insertion.
        int highest = 0;
        const std::string relsName = Relationships::RelsPartName(targetPart);
        if (target_.Has(relsName)) {
            for (pugi::xml_node node : target_.Xml(relsName).document_element().children("Relationship")) {
                const std::string_view id = node.attribute("Id").value();
                int number = 0;
                if (id.starts_with("rId") &&
                    std::from_chars(id.data() + 3, id.data() + id.size(), number).ec == std::errc())
                    highest = std::max(highest, number);
            }
        }
        found = nextRelationship_.emplace(targetPart, highest + 1).first;
    }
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
        const std::string relsName = Relationships::RelsPartName(part);
        if (!target_.Has(relsName))
            target_.CreateXml(relsName, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                                                    "<Relationships xmlns=\"") + kRelationshipsNs + "\"/>");
        pugi::xml_node root = target_.Xml(relsName).document_element();
        for (const Relationship& relationship : added) {
            pugi::xml_node node = root.append_child("Relationship");
            node.append_attribute("Id") = relationship.id.c_str();
            node.append_attribute("Type") = relationship.type.c_str();
            node.append_attribute("Target") = relationship.target.c_str();
            if (relationship.external)
                node.append_attribute("TargetMode") = "External";
        }
    }
    pugi::xml_node types = target_.Xml(Package::kContentTypesName).document_element();
    for (const auto& [extension, type] : newDefaults_) {
        pugi::xml_node node = types.prepend_child("Default");
        node.append_attribute("Extension") = extension.c_str();
        node.append_attribute("ContentType") = type.c_str();
    }
    for (const auto& [part, type] : overrides_) {
        pugi::xml_node node = types.append_child("Override");
        node.append_attribute("PartName") = ("/" + part).c_str();
        node.append_attribute("ContentType") = type.c_str();
    }
    parts_.clear();
    relationships_.clear();
    newDefaults_.clear();
    overrides_.clear();
}

}  // namespace praxel::wordproc::merge
