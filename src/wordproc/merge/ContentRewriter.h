#pragma once
// Rewrites content of an inserted document (paragraphs, tables, notes, headers, styles,
// list definitions) for the receiving document: style ids, list ids, note and comment ids,
// bookmark and permission ids and renamed bookmark names, drawing ids, paragraph ids, and
// relationship ids (copying the parts they point to). The content is rewritten where it
// stands, in the inserted document's tree, before it is copied over.

#include "wordproc/merge/BookmarkNames.h"

#include <pugixml.hpp>

#include <functional>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace praxel::wordproc::model {
class UniqueIds;
}

namespace praxel::wordproc::merge {

class PartCopier;

// The ids of one inserted document and what they become in the receiving document.
struct IdMaps {
    std::map<std::string, std::string> styles;  // source style id -> receiving style id
    // Source list (w:num) id -> receiving one; "0" (no list) for ids the source lacks.
    std::function<std::string(const std::string&)> listId;
    std::map<std::string, std::string> footnotes;
    std::map<std::string, std::string> endnotes;
    std::map<std::string, std::string> comments;
    BookmarkRenames bookmarks;
    // Custom document properties renamed for DOCPROPERTY fields, and the ones (case-folded
    // source names) a rewritten field was found to show.
    BookmarkRenames properties;
    std::set<QString> shownProperties;
    std::map<std::string, std::string> paragraphIds;  // w14:paraId -> its new value
    std::map<std::string, std::string> durableIds;    // of comments
    model::UniqueIds* uniqueIds = nullptr;
    int highestLiveMarker = 0;  // the highest bookmark id of the receiving main text now
};

class ContentRewriter {
public:
    // sourceRoot: the root element of the source part (it declares the prefixes).
    ContentRewriter(IdMaps& maps, PartCopier& copier, pugi::xml_node sourceRoot, std::string sourcePart,
                    std::string targetPart);

    // Rewrites node and everything under it.
    void Rewrite(pugi::xml_node node);

    // Called with the name of every bookmark the rewritten content starts.
    void OnBookmark(std::function<void(const QString&)> note) { onBookmark_ = std::move(note); }

private:
    void RewriteElement(pugi::xml_node node, std::vector<pugi::xml_node>& dropped);
    void RewriteWordElement(pugi::xml_node node, std::string_view local);
    void RewriteRelationships(pugi::xml_node node, std::vector<pugi::xml_node>& dropped);
    void MapValue(pugi::xml_node node, const std::map<std::string, std::string>& map, const std::string& attribute);
    void NewMarkerId(pugi::xml_node node);
    // Renames the bookmark or property the code of the field begun at begin names, the code
    // being read over all the runs it is split into.
    void RenameInFieldCode(pugi::xml_node begin);
    // The instruction with what it names renamed; none when nothing changes.
    std::optional<std::string> RenameInInstruction(const std::string& instruction);

    IdMaps& maps_;
    PartCopier& copier_;
    std::string sourcePart_;
    std::string targetPart_;
    std::string w_;      // "w:" (the prefixes with their colon)
    std::string r_;
    std::string wp_;
    std::string w14_;
    std::string o_;
    std::string val_;    // "w:val", "w:id" ...
    std::string id_;
    std::string name_;
    std::string anchor_;
    std::string instr_;
    std::string fldCharType_;
    std::string paraId_;
    std::map<std::string, std::string> markerIds_;  // this part's bookmark/permission ids
    std::function<void(const QString&)> onBookmark_;
};

}  // namespace praxel::wordproc::merge
