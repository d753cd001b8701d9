#pragma once
// Inserting a whole document into another one's main text (what Range.InsertFile does):
// its body with its section breaks, its styles, lists, footnotes, endnotes, comments (with
// their threads, marks and people) and fonts,
// and the parts its content refers to (pictures, embedded and linked objects, charts,
// diagrams, hyperlinks, headers and footers of its sections, custom XML) and the custom
// document properties its fields show, with every id that must be unique made unique.
//
// Sections: the inserted document's section breaks are kept with their headers and footers.
// Its final section properties live on its final paragraph mark, and follow that mark: when
// the replaced range takes in the receiving main text's final paragraph mark (InsertFile on
// the whole Content, which loads a document into another), the inserted document's final
// section properties, with their headers and footers, replace the receiving ones; otherwise
// (an insertion point, Content collapsed to its end) they are dropped, and the inserted
// document's last section continues the receiving section (its page setup, headers, footers).
//
// The inserted document is read and rewritten completely before the receiving document is
// touched: a damaged file leaves it as it was.

#include "wordproc/merge/CommentExtrasMerge.h"
#include "wordproc/merge/ContentRewriter.h"
#include "wordproc/merge/CustomPropertyMerge.h"
#include "wordproc/merge/FontMerge.h"
#include "wordproc/merge/NoteMerge.h"
#include "wordproc/merge/NumberingMerge.h"
#include "wordproc/merge/PartCopier.h"
#include "wordproc/merge/StyleMerge.h"
#include "wordproc/model/Document.h"

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace praxel::wordproc::merge {

class DocumentMerge {
public:
    DocumentMerge(model::Document& target, model::Document& source);

    // Replaces the text from start to end of the target's main text by the source (a
    // paragraph is split at start when it falls inside one; a start inside a field's code
    // moves past the field, see Story::PastFieldCode); answers the position after the
    // inserted material. Raises EngineError when the source cannot be read (the
    // target is then unchanged), and for a start inside the code of a field
    // that never ends. In a table cell the source goes into the cell, its tables nested.
    int Replace(int start, int end);

private:
    // A part the main part refers to by kind (styles, numbering, notes, comments).
    struct Shared {
        std::string sourcePart;  // empty when the source has none
        pugi::xml_node sourceRoot;
        std::string relationshipType;
        std::string targetPart;  // empty when the target has none and needs none
        pugi::xml_node targetRoot;  // null when the target has none (yet)
    };
    enum Kind {
        kStyles, kNumbering, kFootnotes, kEndnotes, kComments, kFonts,
        kCommentsExtended, kCommentsIds, kCommentsExtensible, kPeople, kKinds
    };

    void Prepare();
    void Commit(int position);

    void FindShared();
    void RefuseMixedConformance();
    void RewriteBody();
    // Rewrites what goes into the shared parts (notes and comments, styles, lists, fonts).
    void RewriteShared();
    ContentRewriter SharedRewriter(Kind kind);
    void EnsureStylesPart();
    void CopyCustomXml();
    // Lists of the inserted document over the definition a style the receiving document
    // keeps numbers with count on with that style's restarted list, as they counted on
    // with the style's list in their document: a list restarted by hand in the middle of
    // such a list goes on 1, 2, 3 before and after its first item.
    void FollowKeptStyleLists();
    // Paragraphs numbered through a style the receiving document keeps get a list of their
    // own over the same definition, restarting: each inserted document's lists start as
    // they started in it, instead of continuing the receiving count.
    void RestartStyleLists();
    // Every paragraph of the inserted body, those in tables and text boxes too.
    void ForEachParagraph(const std::function<void(pugi::xml_node)>& visit) const;
    void CopyStory(const std::string& sourcePart, const std::string& targetPart);
    BookmarkRenames RenameBookmarks();
    // The name the target gives a shared part it lacks.
    void NameNewShared(Shared& part);
    void CreateShared(Shared& part, const std::vector<pugi::xml_node>& firstChildren);
    void RenamePrefixes();
    void InsertBody(int position);

    model::Document& target_;
    model::Document& source_;
    PartCopier copier_;
    IdMaps ids_;
    pugi::xml_node sourceRoot_, targetRoot_;
    std::vector<pugi::xml_node> blocks_;  // the source body's content, final sectPr left out
    pugi::xml_node finalSection_;
    bool intoCell_ = false;  // the insertion point lies in a table cell
    bool takesFinalSection_ = false;  // the inserted final section properties replace the receiving ones
    std::array<Shared, kKinds> shared_;
    std::optional<StyleMerge> styles_;
    std::optional<NumberingMerge> numbering_;
    std::optional<NoteMerge> footnotes_, endnotes_, comments_;
    std::optional<FontMerge> fonts_;
    std::optional<CustomPropertyMerge> properties_;
    std::vector<CommentExtrasMerge> commentExtras_;
    std::array<PartMerge*, kKinds> merges_{};
};

}  // namespace praxel::wordproc::merge
