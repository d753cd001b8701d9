/*
 * Looks up, adds and removes the entries of a package's content types part and of its .rels parts,
 * working on the parsed trees that Package holds. ContentTypes and Relationships each build an
 * index on first use that maps names or ids to nodes of those trees, so a change has to reach both
 * the tree and a built index. Relationships reads through ReadRoot and changes through Root or
 * EnsureRoot, which lets a journal note the part beforehand. ResolveTarget turns written targets
 * into part names, and TargetFor goes the opposite way. AddPart and Unrelate keep part,
 * relationship and content type in step.
 */
#include "wordproc/package/Relationships.h"

#include "wordproc/xml/Text.h"

#include <algorithm>

namespace praxel::wordproc {

namespace {

std::string XmlDeclaration()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
}

// Strict documents name each relationship type under their own root: ".../purl.oclc.org/
// ooxml/officeDocument/relationships/styles" is the transitional ".../2006/relationships/
// styles", and a reader asking for one must find the other.
bool IsOfType(std::string_view stored, std::string_view asked)
{
    if (stored == asked)
        return true;
    constexpr std::string_view kTransitional = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    constexpr std::string_view kStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
    // Both prefixes are checked before the cuts, as substr throws on a start past the end; then
    // only the tails ("styles") are compared. The strict form is looked for on the stored side
    // only, so callers ask with the transitional one.
    return asked.starts_with(kTransitional) && stored.starts_with(kStrict) &&
           stored.substr(kStrict.size()) == asked.substr(kTransitional.size());
}

// The last segment of a part name or target ("header3.xml" of "word/header3.xml").
std::string_view FileName(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether the relationship node of owner reaches part inside the package. The file names are
// compared first: most relationships are passed over without resolving their targets, which
// keeps a search of every relationship of a large package cheap.
bool Reaches(const std::string& owner, pugi::xml_node node, const std::string& part)
{
    const std::string_view target = node.attribute("Target").value();
    if (FileName(target) != FileName(part))
        return false;
    // An external target, such as a web address, may end in the same file name without naming an
    // entry of the zip.
    if (xml::Lower(node.attribute("TargetMode").value()) == "external")
        return false;
    return Relationships::ResolveTarget(owner, std::string(target)) == part;
}

}  // namespace

// ---- content types ----

std::string ContentTypes::Extension(const std::string& partName)
{
    const size_t slash = partName.rfind('/');
    const size_t dot = partName.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/item" has no extension, while
    // "_rels/.rels" has "rels".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return xml::Lower(partName.substr(dot + 1));
}

// Goes through Xml, not ReadXml, so during a journal even the look-up that builds the index notes
// this part, unless it is excepted.
pugi::xml_node ContentTypes::Root() const
{
    return package_.Xml(Package::kContentTypesName).document_element();
}

// Keys are in lower case, so look-ups ignore case, and emplace keeps the first of several entries
// under one key. The values are handles into the package's tree, not copies.
ContentTypes::Index& ContentTypes::Indexed() const
{
    if (index_)
        return *index_;
    index_.emplace();
    for (pugi::xml_node node : Root().children("Override"))
        index_->overrides.emplace(xml::Lower(node.attribute("PartName").value()), node);
    for (pugi::xml_node node : Root().children("Default"))
        index_->defaults.emplace(xml::Lower(node.attribute("Extension").value()), node);
    return *index_;
}

std::optional<std::string> ContentTypes::DefaultOf(const std::string& extension) const
{
    const auto found = Indexed().defaults.find(xml::Lower(extension));
    if (found == Indexed().defaults.end())
        return std::nullopt;
    return std::string(found->second.attribute("ContentType").value());
}

std::string ContentTypes::Of(const std::string& partName) const
{
    // Package names parts without a leading slash, PartName has one: "word/styles.xml" is sought
    // as "/word/styles.xml".
    const auto found = Indexed().overrides.find(xml::Lower("/" + partName));
    if (found != Indexed().overrides.end())
        return found->second.attribute("ContentType").value();
    return DefaultOf(Extension(partName)).value_or(std::string());
}

void ContentTypes::SetOverride(const std::string& partName, const std::string& contentType)
{
    const std::string slashed = "/" + partName;
    // For a new name operator[] puts an empty node into the index, and the reference lets the
    // assignment below fill that same slot. For a known name only ContentType changes, so no
    // second Override appears.
    pugi::xml_node& node = Indexed().overrides[xml::Lower(slashed)];
    if (!node) {
        node = Root().append_child("Override");
        node.append_attribute("PartName") = slashed.c_str();
        node.append_attribute("ContentType");
    }
    node.attribute("ContentType").set_value(contentType.c_str());
}

void ContentTypes::RemoveOverride(const std::string& partName)
{
    const auto found = Indexed().overrides.find(xml::Lower("/" + partName));
    if (found == Indexed().overrides.end())
        return;
    // The tree goes first because erasing the index entry would invalidate found, which still
    // supplies the node here.
    Root().remove_child(found->second);
    Indexed().overrides.erase(found);
}

void ContentTypes::EnsureDefault(const std::string& extension, const std::string& contentType)
{
    pugi::xml_node& node = Indexed().defaults[xml::Lower(extension)];
    // A default already declared stays, even with another content type, since parts without an
    // override may rely on it.
    if (node)
        return;
    // Becomes the first child of the root, ahead of the Override entries.
    node = Root().prepend_child("Default");
    node.append_attribute("Extension") = extension.c_str();
    node.append_attribute("ContentType") = contentType.c_str();
}

// ---- relationships ----

Relationships::Relationships(Package& package, std::string sourcePart)
    : package_(package), source_(std::move(sourcePart))
{
}

std::string Relationships::FolderOf(const std::string& part)
{
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// "word/document.xml" gives "word/_rels/document.xml.rels"; the package itself, named "", gives
// "_rels/.rels".
std::string Relationships::RelsPartName(const std::string& sourcePart)
{
    const std::string folder = FolderOf(sourcePart);
    return folder + "_rels/" + sourcePart.substr(folder.size()) + ".rels";
}

std::string Relationships::ResolveTarget(const std::string& sourcePart, const std::string& target)
{
    // A leading slash counts from the package root, so the source's folder plays no part.
    std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : FolderOf(sourcePart) + target;
    std::vector<std::string> segments;
    size_t begin = 0;
    while (begin <= path.size()) {
        // Without another slash find gives npos, which min cuts to the path's length; begin then
        // lands one past it and the loop ends.
        const size_t end = std::min(path.find('/', begin), path.size());
        const std::string segment = path.substr(begin, end - begin);
        // In "word/../media/a.png" the ".." takes "word" off again. With nothing left to take off
        // it is ignored, so the result stays inside the package.
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        begin = end + 1;
    }
    std::string joined;
    for (const std::string& segment : segments)
        joined += (joined.empty() ? "" : "/") + segment;
    return joined;
}

std::string Relationships::TargetFor(const std::string& fromPart, const std::string& toPart)
{
    const std::string from = FolderOf(fromPart);
    // For the package itself the folder is "", which every name starts with, so the whole part
    // name is the target.
    if (toPart.starts_with(from))
        return toPart.substr(from.size());
    // Climb to the folders' common start, then down to the part.
    size_t common = 0;
    // The common start moves only past a matching slash, so folders that merely begin alike do not
    // count: "word/" and "work/a.xml" share "wor", yet common stays 0 and the target is
    // "../work/a.xml".
    for (size_t i = 0; i < from.size() && i < toPart.size() && from[i] == toPart[i]; ++i)
        if (from[i] == '/')
            common = i + 1;
    std::string result;
    for (size_t i = common; i < from.size(); ++i)
        if (from[i] == '/')
            result += "../";
    return result + toPart.substr(common);
}

// The root for changing: Xml notes the part for a journal before the caller alters it. Without a
// .rels part the node is empty.
pugi::xml_node Relationships::Root() const
{
    const std::string name = RelsPartName(source_);
    if (!package_.Has(name))
        return {};
    return package_.Xml(name).document_element();
}

pugi::xml_node Relationships::ReadRoot() const
{
    const std::string name = RelsPartName(source_);
    if (!package_.Has(name))
        return {};
    return package_.ReadXml(name).document_element();
}

pugi::xml_node Relationships::EnsureRoot()
{
    const std::string name = RelsPartName(source_);
    // Asked first because CreateXml would replace the relationships already there.
    if (!package_.Has(name))
        package_.CreateXml(name, XmlDeclaration() + "<Relationships xmlns=\"" + xml::kPackageRelationshipsNs + "\"/>");
    return package_.Xml(name).document_element();
}

Relationships::Index& Relationships::Indexed() const
{
    if (index_)
        return *index_;
    index_.emplace();
    index_->highest = 0;
    for (pugi::xml_node node : ReadRoot().children("Relationship")) {
        const std::string_view id = node.attribute("Id").value();
        // Of two relationships under one id the first is kept, the same one that the scan in
        // NodeOf finds.
        index_->byId.emplace(std::string(id), node);
        // Ids of another form are indexed but not counted: "rId3", "rId12" and "img40" give 12.
        if (id.starts_with("rId"))
            index_->highest = std::max(index_->highest, xml::Number(id.substr(3)));
    }
    return *index_;
}

Relationship Relationships::Read(pugi::xml_node node) const
{
    Relationship relationship;
    relationship.id = node.attribute("Id").value();
    relationship.type = node.attribute("Type").value();
    relationship.target = node.attribute("Target").value();
    relationship.external = xml::Lower(node.attribute("TargetMode").value()) == "external";
    return relationship;
}

std::vector<Relationship> Relationships::All() const
{
    std::vector<Relationship> result;
    for (pugi::xml_node node : ReadRoot().children("Relationship"))
        result.push_back(Read(node));
    return result;
}

pugi::xml_node Relationships::NodeOf(const std::string& id) const
{
    // A single look-up reads the relationships once; building the index pays only from the
    // second on (a large package has thousands of relationships).
    if (!index_ && !lookedUp_) {
        // Set before the scan, so an id that is not found also counts as the first look-up and the
        // next one builds the index.
        lookedUp_ = true;
        for (pugi::xml_node node : ReadRoot().children("Relationship"))
            if (node.attribute("Id").value() == id)
                return node;
        return {};
    }
    const auto found = Indexed().byId.find(id);
    return found == Indexed().byId.end() ? pugi::xml_node() : found->second;
}

std::optional<Relationship> Relationships::FindById(const std::string& id) const
{
    const pugi::xml_node node = NodeOf(id);
    if (!node)
        return std::nullopt;
    return Read(node);
}

// Takes the first match in document order, external ones included, unlike TargetPartOfType.
std::optional<Relationship> Relationships::FindByType(const std::string& type) const
{
    for (pugi::xml_node node : ReadRoot().children("Relationship"))
        if (IsOfType(node.attribute("Type").value(), type))
            return Read(node);
    return std::nullopt;
}

// The name returned is not checked against the package; PartOf does that.
std::optional<std::string> Relationships::TargetPartOfType(const std::string& type) const
{
    for (const Relationship& relationship : All())
        if (IsOfType(relationship.type, type) && !relationship.external)
            return ResolveTarget(source_, relationship.target);
    return std::nullopt;
}

std::optional<std::string> Relationships::PartOf(const std::string& id) const
{
    const std::optional<Relationship> relationship = FindById(id);
    if (!relationship || relationship->external)
        return std::nullopt;
    std::string part = ResolveTarget(source_, relationship->target);
    if (!package_.Has(part))
        return std::nullopt;
    return part;
}

// Removing relationships does not lower a built index's highest: after "rId12" is removed this
// object still gives 13, while a new one counts afresh.
int Relationships::NextNumber() const
{
    return Indexed().highest + 1;
}

std::string Relationships::Add(const std::string& type, const std::string& target, bool external)
{
    Relationship relationship{"rId" + std::to_string(NextNumber()), type, target, external};
    Add(relationship);
    return relationship.id;
}

void Relationships::Add(const Relationship& relationship)
{
    pugi::xml_node node = EnsureRoot().append_child("Relationship");
    node.append_attribute("Id") = relationship.id.c_str();
    node.append_attribute("Type") = relationship.type.c_str();
    node.append_attribute("Target") = relationship.target.c_str();
    if (relationship.external)
        node.append_attribute("TargetMode") = "External";
    // If the index is first built here, it already finds the appended node and the emplace changes
    // nothing; if it was built before, the emplace adds the node.
    Index& index = Indexed();
    index.byId.emplace(relationship.id, node);
    if (std::string_view(relationship.id).starts_with("rId"))
        index.highest = std::max(index.highest, xml::Number(std::string_view(relationship.id).substr(3)));
}

std::string Relationships::AddPart(const std::string& type, const std::string& partName, const std::string& xmlText,
                                   const std::string& contentType)
{
    // Replaces a part that already has this name.
    package_.CreateXml(partName, xmlText);
    ContentTypes(package_).SetOverride(partName, contentType);
    return Add(type, TargetFor(source_, partName));
}

void Relationships::Remove(const std::string& id)
{
    RemoveNode(NodeOf(id));
}

void Relationships::RemoveNode(pugi::xml_node node)
{
    if (!node)
        return;
    // Only this node's own entry goes: of two relationships under one id, the index holds
    // the first.
    if (index_) {
        // Must come before remove_child, which destroys the node whose Id is read here.
        const auto found = index_->byId.find(node.attribute("Id").value());
        if (found != index_->byId.end() && found->second == node)
            index_->byId.erase(found);
    }
    // Nodes found through ReadRoot belong to the same tree, so they can be removed here; going
    // through Root gets the part noted for undo first.
    Root().remove_child(node);
}

// Gathers the nodes into a list, so Unrelate can remove them without disturbing a walk over the
// tree.
std::vector<pugi::xml_node> Relationships::NodesReaching(const std::string& part) const
{
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node node : ReadRoot().children("Relationship"))
        if (Reaches(source_, node, part))
            nodes.push_back(node);
    return nodes;
}

std::vector<std::string> Relationships::IdsOf(const std::string& part) const
{
    std::vector<std::string> ids;
    for (pugi::xml_node node : NodesReaching(part))
        ids.emplace_back(node.attribute("Id").value());
    return ids;
}

// The part also goes, with true as the answer, when the source had no relationship to it and
// nothing else reaches it. Parts that only the removed part reached are not followed and stay in
// the package.
bool Relationships::Unrelate(const std::string& part)
{
    for (pugi::xml_node node : NodesReaching(part))
        RemoveNode(node);
    for (const std::string& name : package_.Names()) {
        // The part's own relationships are passed over, so one that points back at the part does
        // not keep it.
        if (!name.ends_with(".rels") || name == RelsPartName(part))
            continue;
        // The part a .rels part belongs to: "word/_rels/document.xml.rels" -> "word/document.xml".
        const size_t rels = name.rfind("_rels/");
        if (rels == std::string::npos)
            continue;
        // The 6 is the length of "_rels/" and the 5 that of ".rels": in the 28 characters of
        // "word/_rels/document.xml.rels" rels is 5, so 12 characters from 11 on give
        // "document.xml". "_rels/.rels" gives "", the package itself.
        const std::string owner = name.substr(0, rels) + name.substr(rels + 6, name.size() - rels - 6 - 5);
        // One remaining relationship is enough to keep the part; those of the source are gone by
        // now all the same.
        if (!Relationships(package_, owner).NodesReaching(part).empty())
            return false;
    }
    package_.Remove(RelsPartName(part));
    package_.Remove(part);
    ContentTypes(package_).RemoveOverride(part);
    return true;
}

}  // namespace praxel::wordproc
