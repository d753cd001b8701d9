#include "wordproc/package/Relationships.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace praxel::wordproc {

namespace {

constexpr const char* kRelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";

std::string Folder(const std::string& part)
{
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool SameNoCase(const char* a, const std::string& b)
{
    return Lower(a) == Lower(b);
}

}  // namespace

Relationships::Relationships(Package& package, std::string sourcePart)
    : package_(package), source_(std::move(sourcePart))
{
}

std::string Relationships::RelsPartName(const std::string& sourcePart)
{
    const std::string folder = Folder(sourcePart);
    return folder + "_rels/" + sourcePart.substr(folder.size()) + ".rels";
}

std::string Relationships::ResolveTarget(const std::string& sourcePart, const std::string& target)
{
    std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : Folder(sourcePart) + target;
    std::vector<std::string> segments;
    size_t begin = 0;
    while (begin <= path.size()) {
        const size_t end = std::min(path.find('/', begin), path.size());
        const std::string segment = path.substr(begin, end - begin);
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

pugi::xml_node Relationships::Root() const
{
    const std::string name = RelsPartName(source_);
    if (!package_.Has(name))
        return {};
    return package_.Xml(name).document_element();
}

std::vector<Relationship> Relationships::All() const
{
    std::vector<Relationship> result;
    for (pugi::xml_node node : Root().children("Relationship")) {
        Relationship relationship;
        relationship.id = node.attribute("Id").value();
        relationship.type = node.attribute("Type").value();
        relationship.target = node.attribute("Target").value();
        relationship.external = SameNoCase(node.attribute("TargetMode").value(), "External");
        result.push_back(std::move(relationship));
    }
    return result;
}

std::optional<Relationship> Relationships::FindById(const std::string& id) const
{
    for (Relationship& relationship : All())
        if (relationship.id == id)
            return relationship;
    return std::nullopt;
}

std::optional<Relationship> Relationships::FindByType(const std::string& type) const
{
    for (Relationship& relationship : All())
        if (relationship.type == type)
            return relationship;
    return std::nullopt;
}

std::optional<std::string> Relationships::TargetPartOfType(const std::string& type) const
{
    for (const Relationship& relationship : All())
        if (relationship.type == type && !relationship.external)
            return ResolveTarget(source_, relationship.target);
    return std::nullopt;
}

std::string Relationships::Add(const std::string& type, const std::string& target)
{
    const std::string name = RelsPartName(source_);
    if (!package_.Has(name))
        package_.CreateXml(name, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                                             "<Relationships xmlns=\"") + kRelationshipsNs + "\"/>");
    pugi::xml_node root = package_.Xml(name).document_element();
    int number = 1;
    for (;;) {
        const std::string candidate = "rId" + std::to_string(number);
        if (!root.find_child_by_attribute("Relationship", "Id", candidate.c_str()))
            break;
        ++number;
    }
    const std::string id = "rId" + std::to_string(number);
    pugi::xml_node node = root.append_child("Relationship");
    node.append_attribute("Id") = id.c_str();
    node.append_attribute("Type") = type.c_str();
    node.append_attribute("Target") = target.c_str();
    return id;
}

void Relationships::Remove(const std::string& id)
{
    pugi::xml_node root = Root();
    if (pugi::xml_node node = root.find_child_by_attribute("Relationship", "Id", id.c_str()))
        root.remove_child(node);
}

std::string ContentTypes::Of(const std::string& partName) const
{
    pugi::xml_node root = package_.Xml(Package::kContentTypesName).document_element();
    const std::string slashed = "/" + partName;
    for (pugi::xml_node node : root.children("Override"))
        if (SameNoCase(node.attribute("PartName").value(), slashed))
            return node.attribute("ContentType").value();
    const auto dot = partName.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : partName.substr(dot + 1);
    for (pugi::xml_node node : root.children("Default"))
        if (SameNoCase(node.attribute("Extension").value(), extension))
            return node.attribute("ContentType").value();
    return {};
}

void ContentTypes::SetOverride(const std::string& partName, const std::string& contentType)
{
    pugi::xml_node root = package_.Xml(Package::kContentTypesName).document_element();
    const std::string slashed = "/" + partName;
    for (pugi::xml_node node : root.children("Override")) {
        if (SameNoCase(node.attribute("PartName").value(), slashed)) {
            node.attribute("ContentType").set_value(contentType.c_str());
            return;
        }
    }
    pugi::xml_node node = root.append_child("Override");
    node.append_attribute("PartName") = slashed.c_str();
    node.append_attribute("ContentType") = contentType.c_str();
}

void ContentTypes::RemoveOverride(const std::string& partName)
{
    pugi::xml_node root = package_.Xml(Package::kContentTypesName).document_element();
    const std::string slashed = "/" + partName;
    for (pugi::xml_node node : root.children("Override")) {
        if (SameNoCase(node.attribute("PartName").value(), slashed)) {
            root.remove_child(node);
            return;
        }
    }
}

void ContentTypes::EnsureDefault(const std::string& extension, const std::string& contentType)
{
    pugi::xml_node root = package_.Xml(Package::kContentTypesName).document_element();
    for (pugi::xml_node node : root.children("Default"))
        if (SameNoCase(node.attribute("Extension").value(), extension))
            return;
    pugi::xml_node node = root.prepend_child("Default");
    node.append_attribute("Extension") = extension.c_str();
    node.append_attribute("ContentType") = contentType.c_str();
}

}  // namespace praxel::wordproc
