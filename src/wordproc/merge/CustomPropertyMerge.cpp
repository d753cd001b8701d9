/*
 * Brings the custom document properties of an inserted document into the receiving one. The
 * constructor compares both sets by case-folded name and sorts the source's properties into
 * lacking, equal and clashing, the last of which get new names. Commit comes after the content has
 * been rewritten, since it needs to know which renamed properties a field shows. It then adds to
 * the receiving part or makes a new one.
 */
#include "wordproc/merge/CustomPropertyMerge.h"

#include "wordproc/merge/Namespaces.h"
#include "wordproc/merge/PartCopier.h"
#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Prefixes.h"
#include "wordproc/xml/Text.h"

#include <algorithm>
#include <map>

namespace praxel::wordproc::merge {

namespace {

constexpr const char* kCustomPropertiesPart = "docProps/custom.xml";
// Property names as the word processor allows them.
constexpr int kMaxPropertyName = 255;
// The first id of a custom property (0 and 1 are reserved).
constexpr int kFirstPropertyId = 2;

using xml::LocalName;

// A property's value as its type and text, whatever prefix the type's element carries.
std::string ValueOf(pugi::xml_node property)
{
    // The type is part of the comparison, so the text 1 and the number 1 count as different
    // values. The first child element alone is looked at, and a property without one gives an
    // empty string.
    for (pugi::xml_node value : property.children())
        if (value.type() == pugi::node_element)
            return std::string(LocalName(value)) + '\n' + value.child_value();
    return {};
}

int NextPropertyId(pugi::xml_node root)
{
    // One above the highest id in use, and at least 2: ids 2 and 5 give 6, an empty part gives 2.
    int next = kFirstPropertyId;
    for (pugi::xml_node property : root.children())
        if (property.type() == pugi::node_element && LocalName(property) == "property")
            next = std::max(next, xml::Number(property.attribute("pid").value()) + 1);
    return next;
}

}  // namespace

CustomPropertyMerge::CustomPropertyMerge(Package& source, Package& target)
{
    sourcePart_ = PartOf(source);
    // source_ stays empty on this path, so Commit adds nothing.
    if (sourcePart_.empty())
        return;
    sourceRoot_ = source.Xml(sourcePart_).document_element();
    targetPart_ = PartOf(target);
    std::map<QString, pugi::xml_node> receiving;  // case-folded name -> property
    if (!targetPart_.empty()) {
        // If this fails, source_ and renames_ are still empty, so no field is renamed and Commit
        // has nothing to add.
        try {
            targetRoot_ = target.Xml(targetPart_).document_element();
        } catch (const PackageError&) {
            return;  // the receiving properties cannot be read: they stay as they are
        }
        for (const Property& property : PropertiesOf(targetRoot_))
            receiving.emplace(property.name.toCaseFolded(), property.node);
    }
    source_ = PropertiesOf(sourceRoot_);
    std::set<QString> names;
    std::set<QString> sourceFolded;
    std::set<QString> clashing;  // case-folded
    for (const Property& property : source_) {
        const QString folded = property.name.toCaseFolded();
        // A property with the same name and value in both documents enters neither lacking_ nor
        // clashing: the receiving one serves the inserted fields too.
        names.insert(property.name);
        sourceFolded.insert(folded);
        const auto found = receiving.find(folded);
        if (found == receiving.end())
            lacking_.insert(folded);
        else if (ValueOf(found->second) != ValueOf(property.node))
            clashing.insert(folded);
    }
    // A source name is renamed when it clashes; a new name must be free in both documents.
    renames_ = RenameClashingBookmarks(
        names,
        [&](const QString& name) {
            // This answers two questions. For a source name it tells whether the name has to
            // change, so an equal property keeps its name; for a proposed new name it tells
            // whether the receiving document uses it already.
            const QString folded = name.toCaseFolded();
            return sourceFolded.contains(folded) ? clashing.contains(folded) : receiving.contains(folded);
        },
        kMaxPropertyName);
}

std::string CustomPropertyMerge::PartOf(Package& package)
{
    // The empty part name stands for the relationships of the package itself. A relationship whose
    // part is absent counts as no part.
    const std::optional<std::string> part = Relationships(package, "").TargetPartOfType(reltype::kCustomProperties);
    return part && package.Has(*part) ? *part : std::string();
}

std::vector<CustomPropertyMerge::Property> CustomPropertyMerge::PropertiesOf(pugi::xml_node root)
{
    std::vector<Property> properties;
    // Properties without a name are passed over, as nothing could refer to them or compare them.
    for (pugi::xml_node node : root.children())
        if (node.type() == pugi::node_element && LocalName(node) == "property" && *node.attribute("name").value())
            properties.push_back({QString::fromUtf8(node.attribute("name").value()), node});
    return properties;
}

void CustomPropertyMerge::Commit(PartCopier& copier, const std::set<QString>& shown)
{
    // Copies are collected apart from the target, so that a merge with nothing to add changes
    // neither the receiving part nor the package.
    pugi::xml_document added;
    pugi::xml_node holder = added.append_child("properties");
    for (const Property& property : source_) {
        const QString folded = property.name.toCaseFolded();
        const std::optional<QString> renamed = RenamedBookmark(renames_, property.name);
        // Lacking properties go over in any case, renamed ones only when a rewritten field shows
        // them, equal ones not at all.
        if (!lacking_.contains(folded) && !(renamed && shown.contains(folded)))
            continue;
        pugi::xml_node copy = holder.append_copy(property.node);
        if (renamed)
            copy.attribute("name").set_value(renamed->toUtf8().constData());
    }
    if (!holder.first_child())
        return;
    pugi::xml_document made;
    pugi::xml_node root = targetRoot_;
    if (!root) {
        // A new part starts as the source's root, with its namespace declarations.
        root = xml::StartPartLike(made, sourceRoot_);
    }
    const NamespacePlan plan(sourceRoot_, root);
    int id = NextPropertyId(root);
    for (pugi::xml_node property : holder.children()) {
        pugi::xml_node copy = root.append_copy(property);
        plan.RenamePrefixes(copy);
        // The source's pid may be taken in the receiving part, so the copies are numbered on from
        // its highest: if that is 4, they get 5, 6 and so on.
        pugi::xml_attribute pid = copy.attribute("pid") ? copy.attribute("pid") : copy.append_attribute("pid");
        pid.set_value(id++);
    }
    plan.Apply(root);
    // An existing part was extended in its own tree above; only a new one still needs a name, its
    // content written and a relationship from the package.
    if (targetRoot_)
        return;
    const std::string part = copier.NewPartName(kCustomPropertiesPart);
    copier.AddPart(part, WritePartXml(made), contenttype::kCustomProperties);
    copier.AddRelationship("", reltype::kCustomProperties, part);
}

}  // namespace praxel::wordproc::merge
