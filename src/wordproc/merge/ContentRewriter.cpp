/*
 * Walks content of an inserted document and replaces each id or name that would mean something
 * else in the receiving one. Rewrite takes a node and its descendants through RewriteElement,
 * which sends word-processing elements to RewriteWordElement and relationship attributes to
 * RewriteRelationships. Known replacements come from the shared IdMaps; new paragraph ids and the
 * properties that fields show are written back there for the merges that run later. Marker ids are
 * kept per rewriter, so one rewriter should serve all the content of a part whose ranges may cross
 * the nodes given to Rewrite.
 */
#include "wordproc/merge/ContentRewriter.h"

#include "wordproc/merge/Namespaces.h"
#include "wordproc/merge/PartCopier.h"
#include "wordproc/model/UniqueIds.h"
#include "wordproc/xml/Prefixes.h"
#include "wordproc/xml/WordXml.h"

#include <cstring>

namespace praxel::wordproc::merge {

namespace {


// "p:" for the prefix root binds to one of the namespaces, fallback's when it binds none.
std::string Prefix(pugi::xml_node root, std::initializer_list<std::string_view> uris, const char* fallback)
{
    // An empty prefix means the namespace is the default one; it stays without a colon, and
    // HasPrefix then looks for names that have none.
    const std::string prefix = xml::PrefixOfAny(root, uris).value_or(fallback);
    return prefix.empty() ? prefix : prefix + ":";
}

// Splits a qualified name: w:p with the prefix "w:" leaves p in local. With an empty prefix, names
// holding a colon are refused as belonging to another namespace. local is set only when the answer
// is true.
bool HasPrefix(std::string_view name, const std::string& prefix, std::string_view* local)
{
    if (prefix.empty()) {
        if (name.find(':') != std::string_view::npos)
            return false;
        *local = name;
        return true;
    }
    if (!name.starts_with(prefix))
        return false;
    *local = name.substr(prefix.size());
    return true;
}

bool OneOf(std::string_view local, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names)
        if (local == name)
            return true;
    return false;
}

// The node after node in document order.
pugi::xml_node NextInDocument(pugi::xml_node node)
{
    // Children come first, then the next sibling, then that of the nearest ancestor having one.
    // The walk thus leaves a run or paragraph and ends with a null node after the last one in the
    // tree.
    if (node.first_child())
        return node.first_child();
    while (node && !node.next_sibling())
        node = node.parent();
    return node ? node.next_sibling() : node;
}

}  // namespace

ContentRewriter::ContentRewriter(IdMaps& maps, PartCopier& copier, pugi::xml_node sourceRoot, std::string sourcePart,
                                 std::string targetPart)
    : maps_(maps), copier_(copier), sourcePart_(std::move(sourcePart)), targetPart_(std::move(targetPart))
{
    w_ = Prefix(sourceRoot, {xml::kWordNs, xml::kWordStrictNs}, "w");
    r_ = Prefix(sourceRoot, {xml::kRelationshipsNs, xml::kRelationshipsStrictNs}, "r");
    wp_ = Prefix(sourceRoot, {xml::kDrawingNs}, "wp");
    w14_ = Prefix(sourceRoot, {xml::kWord2010Ns}, "w14");
    o_ = Prefix(sourceRoot, {xml::kVmlOfficeNs}, "o");
    // Attribute names are put together once here, with the prefix the source uses, since they are
    // looked up for a great many elements.
    val_ = w_ + "val";
    id_ = w_ + "id";
    name_ = w_ + "name";
    anchor_ = w_ + "anchor";
    instr_ = w_ + "instr";
    fldCharType_ = w_ + "fldCharType";
    paraId_ = w14_ + "paraId";
}

void ContentRewriter::Rewrite(pugi::xml_node node)
{
    std::vector<pugi::xml_node> dropped;
    // traverse visits just the descendants, so the node itself is handled first.
    RewriteElement(node, dropped);
    struct Walker : pugi::xml_tree_walker {
        ContentRewriter* rewriter;
        std::vector<pugi::xml_node>* dropped;
        bool for_each(pugi::xml_node& child) override
        {
            if (child.type() == pugi::node_element)
                rewriter->RewriteElement(child, *dropped);
            return true;
        }
    } walker;
    walker.rewriter = this;
    walker.dropped = &dropped;
    node.traverse(walker);
    // Removal waits until the walk is over, because taking out the node the walker stands on would
    // break the traversal.
    for (pugi::xml_node gone : dropped)
        gone.parent().remove_child(gone);
}

void ContentRewriter::RewriteElement(pugi::xml_node node, std::vector<pugi::xml_node>& dropped)
{
    const std::string_view name = node.name();
    std::string_view local;
    if (HasPrefix(name, w_, &local))
        RewriteWordElement(node, local);
    else if (HasPrefix(name, wp_, &local) && local == "docPr")
        node.attribute("id").set_value(maps_.uniqueIds->NewDrawingId());
    // Relationship attributes also sit on elements outside the word-processing namespace, such as
    // pictures, so this check is not tied to the branches above.
    if (node.first_attribute())
        RewriteRelationships(node, dropped);
}

void ContentRewriter::RewriteWordElement(pugi::xml_node node, std::string_view local)
{
    // The first five occur in content or style definitions, the last ones in list definitions as
    // well; their val holds a style id. MapValue leaves an id without an entry as it is.
    if (OneOf(local, {"pStyle", "rStyle", "tblStyle", "basedOn", "next", "link", "numStyleLink", "styleLink"})) {
        MapValue(node, maps_.styles, val_);
    } else if (local == "numId") {
        pugi::xml_attribute value = node.attribute(val_.c_str());
        if (value && maps_.listId)
            value.set_value(maps_.listId(value.value()).c_str());
    } else if (local == "p") {
        if (pugi::xml_attribute paraId = node.attribute(paraId_.c_str())) {
            const std::string fresh = maps_.uniqueIds->NewParagraphId();
            // Without a fresh id the attribute goes altogether, since the old value might already
            // be used in the receiving document.
            if (fresh.empty()) {
                node.remove_attribute(paraId);
            } else {
                // Comment extras find their paragraphs by this entry, so the old id is noted
                // before it is overwritten.
                maps_.paragraphIds[paraId.value()] = fresh;
                paraId.set_value(fresh.c_str());
            }
        }
    } else if (OneOf(local, {"bookmarkStart", "bookmarkEnd", "permStart", "permEnd"})) {
        NewMarkerId(node);
        // The end marker carries no name, just the id that ties it to its start.
        if (local == "bookmarkStart") {
            pugi::xml_attribute name = node.attribute(name_.c_str());
            const QString current = QString::fromUtf8(name.value());
            const std::optional<QString> renamed = RenamedBookmark(maps_.bookmarks, current);
            if (renamed)
                name.set_value(renamed->toUtf8().constData());
            // The listener gets the name as it will stand in the receiving document.
            if (onBookmark_)
                onBookmark_(renamed.value_or(current));
        }
    } else if (local == "footnoteReference") {
        MapValue(node, maps_.footnotes, id_);
    } else if (local == "endnoteReference") {
        MapValue(node, maps_.endnotes, id_);
    } else if (OneOf(local, {"commentRangeStart", "commentRangeEnd", "commentReference"})) {
        MapValue(node, maps_.comments, id_);
    } else if (local == "hyperlink") {
        if (pugi::xml_attribute anchor = node.attribute(anchor_.c_str()))
            if (const auto renamed = RenamedBookmark(maps_.bookmarks, QString::fromUtf8(anchor.value())))
                anchor.set_value(renamed->toUtf8().constData());
    } else if (local == "fldChar") {
        // The code is read once, from the begin mark; separators and ends need nothing. A nested
        // field gets its turn at its own begin mark.
        if (std::string_view(node.attribute(fldCharType_.c_str()).value()) == "begin")
            RenameInFieldCode(node);
    } else if (local == "fldSimple") {
        if (pugi::xml_attribute instruction = node.attribute(instr_.c_str()))
            if (const auto renamed = RenameInInstruction(instruction.value()))
                instruction.set_value(renamed->c_str());
    }
}

std::optional<std::string> ContentRewriter::RenameInInstruction(const std::string& instruction)
{
    // A field names either a bookmark or a property, so the property is tried once no bookmark was
    // renamed.
    if (auto renamed = RenameFieldBookmark(instruction, maps_.bookmarks))
        return renamed;
    const std::optional<QString> property = FieldPropertyName(instruction);
    if (!property || !RenamedBookmark(maps_.properties, *property))
        return std::nullopt;
    // CustomPropertyMerge::Commit copies a renamed property only when its folded name is among
    // those shown, so the use has to be recorded along with the renaming.
    maps_.shownProperties.insert(property->toCaseFolded());
    return RenameFieldProperty(instruction, maps_.properties);
}

void ContentRewriter::RenameInFieldCode(pugi::xml_node begin)
{
    // Spares every field the walk below when there is nothing to rename.
    if (maps_.bookmarks.empty() && maps_.properties.empty())
        return;
    // The pieces of this field's code, up to its separator or end (nested fields have their own).
    std::vector<pugi::xml_node> pieces;
    // How many inner fields are open. For an IF field holding a PAGEREF, the inner begin raises it
    // to 1, the inner separator changes nothing and the inner end brings it back to 0; the outer
    // separator then stops the loop. Inner code is passed over while the count is above 0.
    int nested = 0;
    for (pugi::xml_node node = NextInDocument(begin); node; node = NextInDocument(node)) {
        std::string_view local;
        if (node.type() != pugi::node_element || !HasPrefix(node.name(), w_, &local))
            continue;
        if (local == "fldChar") {
            const std::string_view type = node.attribute(fldCharType_.c_str()).value();
            if (type == "begin")
                ++nested;
            else if (nested == 0)
                break;
            else if (type == "end")
                --nested;
        } else if (local == "instrText" && nested == 0) {
            pieces.push_back(node);
        }
    }
    std::string code;
    // A name may be split over runs: "REF Ma" and "rk1 \h" show the bookmark Mark1 only when
    // joined.
    for (pugi::xml_node piece : pieces)
        code += piece.text().get();
    const std::optional<std::string> renamed = RenameInInstruction(code);
    if (!renamed || pieces.empty())
        return;
    // The whole code goes into the first piece, its spaces kept.
    pugi::xml_node first = pieces.front();
    first.text().set(renamed->c_str());
    if (!first.attribute("xml:space"))
        first.append_attribute("xml:space") = "preserve";
    // The other pieces would repeat parts of the code. They are emptied rather than removed, as
    // the walk in Rewrite has yet to pass over them.
    for (size_t i = 1; i < pieces.size(); ++i)
        pieces[i].text().set("");
}

void ContentRewriter::RewriteRelationships(pugi::xml_node node, std::vector<pugi::xml_node>& dropped)
{
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;) {
        // Taken beforehand, because the attribute may be removed below.
        pugi::xml_attribute next = attribute.next_attribute();
        const std::string_view name = attribute.name();
        std::string_view local;
        // With an empty r_ every attribute without a prefix would count as a relationship; the o_
        // test needs no such guard because it also asks for the name relid.
        const bool relationship = (!r_.empty() && HasPrefix(name, r_, &local)) ||
                                  (HasPrefix(name, o_, &local) && local == "relid");
        if (relationship) {
            // The answer is the id to use in the target part; none means there is nothing to point
            // to.
            const std::optional<std::string> id = copier_.MapRelationship(sourcePart_, attribute.value(), targetPart_);
            if (id) {
                attribute.set_value(id->c_str());
            } else {
                // A relationship to nothing: a header or footer reference cannot stand
                // without it, other elements lose only the dangling attribute.
                std::string_view element;
                if (HasPrefix(node.name(), w_, &element) && (element == "headerReference" || element == "footerReference"))
                    dropped.push_back(node);
                else
                    node.remove_attribute(attribute);
            }
        }
        attribute = next;
    }
}

// Replaces the attribute's value by its entry in map; a missing attribute or an unknown value is
// left untouched.
void ContentRewriter::MapValue(pugi::xml_node node, const std::map<std::string, std::string>& map,
                               const std::string& attributeName)
{
    pugi::xml_attribute attribute = node.attribute(attributeName.c_str());
    if (!attribute)
        return;
    const auto found = map.find(attribute.value());
    if (found != map.end())
        attribute.set_value(found->second.c_str());
}

// Start and end of a range share an id and must go on sharing it. The first one met draws a new
// number and the other finds it in markerIds_: if the start with id 5 becomes 112, so does the end
// with id 5, even in a later call of Rewrite.
void ContentRewriter::NewMarkerId(pugi::xml_node node)
{
    pugi::xml_attribute id = node.attribute(id_.c_str());
    if (!id)
        return;
    auto found = markerIds_.find(id.value());
    if (found == markerIds_.end())
        found = markerIds_.emplace(id.value(), std::to_string(maps_.uniqueIds->NewMarkerId(maps_.highestLiveMarker))).first;
    id.set_value(found->second.c_str());
}

}  // namespace praxel::wordproc::merge
