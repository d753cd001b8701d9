#pragma once
// The relationships of one part (its _rels/<name>.rels part) and the package's content
// types: every reading and writing of .rels parts and [Content_Types].xml goes through here.
// Both index their entries on first use, so lookups stay cheap on the long relationship
// lists of documents that had many files inserted. An object reads its part as it is when
// it is made; make a new one after someone else changed the part.

#include "wordproc/package/Package.h"
#include "wordproc/xml/Schemas.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace praxel::wordproc {

struct Relationship {
    std::string id;
    std::string type;
    std::string target;  // as written (relative to the source part's folder unless external)
    bool external = false;
};

// The content types part: defaults by extension, overrides by part name.
class ContentTypes {
public:
    explicit ContentTypes(Package& package) : package_(package) {}

    // The type of a part: its override, else the default of its extension; empty when none.
    std::string Of(const std::string& partName) const;
    // The default for an extension, if the package declares one.
    std::optional<std::string> DefaultOf(const std::string& extension) const;
    void SetOverride(const std::string& partName, const std::string& contentType);
    void EnsureDefault(const std::string& extension, const std::string& contentType);
    void RemoveOverride(const std::string& partName);

    // The extension of a part name, in lower case ("" when it has none).
    static std::string Extension(const std::string& partName);

private:
    struct Index {
        std::map<std::string, pugi::xml_node> overrides;  // lower-case part name -> Override
        std::map<std::string, pugi::xml_node> defaults;   // lower-case extension -> Default
    };
    pugi::xml_node Root() const;
    Index& Indexed() const;

    Package& package_;
    mutable std::optional<Index> index_;
};

class Relationships {
public:
    // The relationships of sourcePart ("" for the package itself); a missing .rels part
    // reads as none, and is created when one is added.
    Relationships(Package& package, std::string sourcePart);

    static std::string RelsPartName(const std::string& sourcePart);
    // The folder of a part name with its slash ("word/" for "word/document.xml").
    static std::string FolderOf(const std::string& part);
    // The part name a target of sourcePart refers to ("../media/a.png" from "word/x.xml"
    // gives "word/../media/a.png" resolved to "media/a.png").
    static std::string ResolveTarget(const std::string& sourcePart, const std::string& target);
    // The target by which a relationship of fromPart reaches toPart: relative to fromPart's
    // folder ("media/a.png", "../customXml/item1.xml").
    static std::string TargetFor(const std::string& fromPart, const std::string& toPart);

    const std::string& SourcePart() const { return source_; }
    std::vector<Relationship> All() const;
    std::optional<Relationship> FindById(const std::string& id) const;
    std::optional<Relationship> FindByType(const std::string& type) const;
    // The resolved part name of the first internal relationship of type.
    std::optional<std::string> TargetPartOfType(const std::string& type) const;
    // The part an internal relationship reaches, when the package holds it.
    std::optional<std::string> PartOf(const std::string& id) const;
    // The ids of the internal relationships that reach part.
    std::vector<std::string> IdsOf(const std::string& part) const;

    // The number of the next new "rIdN" id: one past the highest in use.
    int NextNumber() const;
    // Adds a relationship and returns its new id.
    std::string Add(const std::string& type, const std::string& target, bool external = false);
    // Adds a relationship under the id it has (one read from another package).
    void Add(const Relationship& relationship);
    // Adds a new XML part with its content type and relates it: returns the relationship's id.
    std::string AddPart(const std::string& type, const std::string& partName, const std::string& xmlText,
                        const std::string& contentType);
    void Remove(const std::string& id);
    // Removes the relationships of the source to part. When no relationship of the package
    // reaches the part any more, the part goes too, with its own relationships and its
    // content type; answers whether it went.
    bool Unrelate(const std::string& part);

private:
    struct Index {
        std::map<std::string, pugi::xml_node> byId;
        int highest;  // the highest N of the "rIdN" ids
    };
    pugi::xml_node Root() const;
    // The root for reading: reading is not noted for undo (see Package::ReadXml).
    pugi::xml_node ReadRoot() const;
    pugi::xml_node EnsureRoot();
    Index& Indexed() const;
    pugi::xml_node NodeOf(const std::string& id) const;
    std::vector<pugi::xml_node> NodesReaching(const std::string& part) const;
    void RemoveNode(pugi::xml_node node);
    Relationship Read(pugi::xml_node node) const;

    Package& package_;
    std::string source_;
    mutable std::optional<Index> index_;
    mutable bool lookedUp_ = false;
};

}  // namespace praxel::wordproc
