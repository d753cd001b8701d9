#pragma once
// The relationships of one part (its _rels/<name>.rels part): ids, types and targets.

#include "wordproc/package/Package.h"

#include <optional>
#include <string>
#include <vector>

namespace praxel::wordproc {

namespace reltype {
inline constexpr const char* kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kHeader = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline constexpr const char* kFooter = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
inline constexpr const char* kSettings = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
}  // namespace reltype

struct Relationship {
    std::string id;
    std::string type;
    std::string target;  // as written (relative to the source part's folder unless external)
    bool external = false;
};

class Relationships {
public:
    // The relationships of sourcePart ("" for the package itself); a missing .rels part
    // reads as none, and is created when one is added.
    Relationships(Package& package, std::string sourcePart);

    static std::string RelsPartName(const std::string& sourcePart);
    // The part name a target of sourcePart refers to ("../media/a.png" from "word/x.xml"
    // gives "word/../media/a.png" resolved to "media/a.png").
    static std::string ResolveTarget(const std::string& sourcePart, const std::string& target);

    std::vector<Relationship> All() const;
    std::optional<Relationship> FindById(const std::string& id) const;
    std::optional<Relationship> FindByType(const std::string& type) const;
    // The resolved part name of the first internal relationship of type.
    std::optional<std::string> TargetPartOfType(const std::string& type) const;
    // Adds a relationship and returns its new id.
    std::string Add(const std::string& type, const std::string& target);
    void Remove(const std::string& id);

private:
    pugi::xml_node Root() const;

    Package& package_;
    std::string source_;
};

// The content types part: defaults by extension, overrides by part name.
class ContentTypes {
public:
    explicit ContentTypes(Package& package) : package_(package) {}

    std::string Of(const std::string& partName) const;
    void SetOverride(const std::string& partName, const std::string& contentType);
    void EnsureDefault(const std::string& extension, const std::string& contentType);
    void RemoveOverride(const std::string& partName);

private:
    Package& package_;
};

}  // namespace praxel::wordproc
