/*
 * Puts one document into another's main text in two phases. Replace settles the range, Prepare
 * maps ids and rewrites the source's XML trees in place, and Commit then brings the result over,
 * shared parts first and the body last. Each shared part has a slot in shared_ and a merge in
 * merges_ under the same Kind index, and ids_ carries the id maps from those merges to the
 * rewriters. The nodes in blocks_ belong to the source tree, so the source must outlive the merge.
 */
#include "wordproc/merge/DocumentMerge.h"

#include "wordproc/merge/Namespaces.h"
#include "wordproc/model/Editing.h"
#include "wordproc/model/Inline.h"
#include "wordproc/model/Styles.h"
#include "wordproc/model/UniqueIds.h"
#include "wordproc/xml/Prefixes.h"
#include "wordproc/xml/Text.h"
#include "wordproc/xml/WordXml.h"

#include <algorithm>
#include <stdexcept>

namespace praxel::wordproc::merge {

namespace {

// Indexed by DocumentMerge::Kind, so both lists must keep the same order. Each entry is the last
// segment of a relationship type, which SharedParts compares exactly.
constexpr const char* kKindNames[] = {"styles",           "numbering",   "footnotes",          "endnotes",
                                      "comments",         "fontTable",   "commentsExtended",   "commentsIds",
                                      "commentsExtensible", "people"};

// The names of the bookmarks started under node.
void CollectBookmarkNames(pugi::xml_node node, std::set<QString>& names)
{
    struct Walker : pugi::xml_tree_walker {
        std::set<QString>* names;
        bool for_each(pugi::xml_node& child) override
        {
            // Local names are compared, so the prefix a part binds to the word processing
            // namespace does not matter.
            if (child.type() == pugi::node_element && xml::LocalName(child) == "bookmarkStart")
                for (pugi::xml_attribute attribute : child.attributes())
                    if (xml::LocalName(attribute) == "name")
                        names->insert(QString::fromUtf8(attribute.value()));
            return true;
        }
    } walker;
    walker.names = &names;
    node.traverse(walker);
}

int HighestBookmarkId(model::Story& story)
{
    // A story without bookmarks answers 0.
    int highest = 0;
    for (const model::BookmarkSpan& span : story.Bookmarks())
        highest = std::max(highest, xml::Number(span.id));
    return highest;
}

// The list (and level, if it names one) a style numbers with, through the styles it is
// based on.
std::pair<std::optional<std::string>, std::optional<std::string>> StyleList(const model::StyleIndex& styles,
                                                                            const std::string& id)
{
    const xml::WordXml& names = styles.Names();
    std::pair<std::optional<std::string>, std::optional<std::string>> found;
    for (pugi::xml_node style : model::StyleChain(styles, id)) {
        const pugi::xml_node numbering = names.Child(names.Child(style, "pPr"), "numPr");
        // The list is read afresh from each style, while the level stays with the first style that
        // names one. If the first style gives just ilvl 1 and the next gives numId 5 and ilvl 0,
        // the answer is list 5 at level 1. A numId of 0 ends the walk too, and the callers test
        // for it.
        found.first = names.ChildVal(numbering, "numId");
        if (!found.second)
            found.second = names.ChildVal(numbering, "ilvl");
        if (found.first)
            break;
    }
    return found;
}

// The style of styles a paragraph is numbered through: none when it has a list of its own
// (its list is copied anew) or its style is not one of styles.
std::optional<std::string> NumberingStyle(const xml::WordXml& names, pugi::xml_node paragraph,
                                          const std::set<std::string>& styles)
{
    const pugi::xml_node properties = names.Child(paragraph, "pPr");
    const std::optional<std::string> style = names.ChildVal(properties, "pStyle");
    // A numPr that holds just an ilvl still counts as numbering through the style; it takes a
    // numId to give the paragraph a list of its own.
    if (!style || !styles.contains(*style) || names.Child(names.Child(properties, "numPr"), "numId"))
        return std::nullopt;
    return style;
}

struct PartReference {
    std::string name;
    std::string type;  // of the relationship
};

// The parts of the shared kinds the document's main part refers to, by kind.
std::array<std::optional<PartReference>, std::size(kKindNames)> SharedParts(model::Document& document)
{
    std::array<std::optional<PartReference>, std::size(kKindNames)> parts;
    Package& package = document.GetPackage();
    for (const Relationship& relationship : Relationships(package, document.MainPartName()).All()) {
        // The kind is what follows the last slash: a type ending in /styles gives styles. A type
        // without a slash names no kind.
        const size_t slash = relationship.type.rfind('/');
        if (slash == std::string::npos || relationship.external)
            continue;
        const std::string_view kindName = std::string_view(relationship.type).substr(slash + 1);
        const auto kind = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                       [&](const char* name) { return kindName == name; });
        // The first usable relationship of a kind wins. One whose part is absent from the package
        // leaves the slot open for a later one.
        if (kind == std::end(kKindNames) || parts[kind - std::begin(kKindNames)])
            continue;
        const std::string part = Relationships::ResolveTarget(document.MainPartName(), relationship.target);
        if (package.Has(part))
            parts[kind - std::begin(kKindNames)] = PartReference{part, relationship.type};
    }
    return parts;
}

// Removes the section breaks (w:pPr/w:sectPr) of the paragraphs in block.
void DropSectionBreaks(const xml::WordXml& names, pugi::xml_node block)
{
    std::vector<pugi::xml_node> breaks;
    for (const pugi::xpath_node& found : block.select_nodes(".//*"))
        if (names.Is(found.node(), "sectPr") && names.Is(found.node().parent(), "pPr"))
            breaks.push_back(found.node());
    if (names.Is(block, "p"))
        if (pugi::xml_node own = names.Child(names.Child(block, "pPr"), "sectPr"))
            breaks.push_back(own);
    for (pugi::xml_node sectionBreak : breaks)
        sectionBreak.parent().remove_child(sectionBreak);
}

std::string FileName(const std::string& part)
{
    return part.substr(Relationships::FolderOf(part).size());
}

}  // namespace

// Both documents are held by reference, and new ids are drawn from the target's own UniqueIds, so
// they stay distinct from those already in use there.
DocumentMerge::DocumentMerge(model::Document& target, model::Document& source)
    : target_(target), source_(source), copier_(source.GetPackage(), target.GetPackage(), target.Ids())
{
}

int DocumentMerge::Replace(int start, int end)
{
    model::Story& story = target_.Main();
    end = std::clamp(end, 0, story.Length());
    // A range that takes in the final paragraph mark gives way to the inserted document's
    // final mark, which holds its final section properties. (A range collapsed at the end
    // inserts before the final mark.)
    takesFinalSection_ = end == story.Length() && start < end;
    // Lowering start has to wait until takesFinalSection_ is settled. With a length of 100 and
    // start and end both 100, start becomes 99, and the test start < end would then take an
    // insertion point for a range over the final mark.
    start = std::clamp(start, 0, story.Length() - 1);
    // A start inside a field's code moves past the field, which would else take the whole
    // document into its code.
    const std::optional<int> outsideField = story.PastFieldCode(start);
    if (!outsideField)
        throw model::DocumentError("不能把文档插入到没有结尾的域代码中。");
    start = *outsideField;
    // Moving past a field can carry start beyond end; the range is then empty at the new start and
    // nothing is deleted.
    end = std::max(start, end);
    // Into a table cell the document goes as the word processor puts it there: its paragraphs
    // and tables (nested) into the cell, and no section properties, which a cell cannot hold.
    intoCell_ = static_cast<bool>(story.Unit(story.LocateParagraph(start).unit).table);
    takesFinalSection_ = takesFinalSection_ && !intoCell_;
    // Runs before the deletion, so that an exception from reading the source leaves the text in
    // place. It also means that bookmarks inside the replaced range still count as live when
    // clashing names are looked for.
    Prepare();
    if (end > start)
        model::DeleteRange(story, start, end);
    // The material after the insertion point keeps its length: the answer is counted back
    // from the new end.
    const model::Story::Location paragraph = story.LocateParagraph(start);
    // With 100 characters and the insertion point at 45, the distance is 55; if the story is 180
    // long after the commit, the answer is 125. The location is taken after the deletion, since
    // that shifts positions.
    const int distanceToEnd = story.Length() - (story.UnitStart(paragraph.unit) + paragraph.offset);
    Commit(start);
    return story.Length() - distanceToEnd;
}

// A kind that a document lacks leaves its root null and its part name empty, which the merges and
// CreateShared go by. The relationship type comes from the source alone, because it is needed just
// when the target must be given the part.
void DocumentMerge::FindShared()
{
    const auto sourceParts = SharedParts(source_);
    const auto targetParts = SharedParts(target_);
    for (int kind = 0; kind < kKinds; ++kind) {
        Shared& shared = shared_[kind];
        if (const auto& found = sourceParts[kind]) {
            shared.sourcePart = found->name;
            shared.sourceRoot = source_.GetPackage().Xml(found->name).document_element();
            shared.relationshipType = found->type;
        }
        if (const auto& found = targetParts[kind]) {
            shared.targetPart = found->name;
            shared.targetRoot = target_.GetPackage().Xml(found->name).document_element();
        }
    }
}

// The two forms bind the word processing elements to different namespaces, so content copied from
// one would not be recognised in the other. Declaring the strict namespace on the root is what
// marks a document as strict.
void DocumentMerge::RefuseMixedConformance()
{
    const bool sourceStrict = xml::PrefixOf(sourceRoot_, xml::kWordStrictNs).has_value();
    const bool targetStrict = xml::PrefixOf(targetRoot_, xml::kWordStrictNs).has_value();
    if (sourceStrict != targetStrict)
        throw model::DocumentError("严格格式（Strict）的文档和过渡格式的文档不能合并。");
}

void DocumentMerge::Prepare()
{
    sourceRoot_ = source_.GetPackage().Xml(source_.MainPartName()).document_element();
    targetRoot_ = target_.GetPackage().Xml(target_.MainPartName()).document_element();
    RefuseMixedConformance();
    FindShared();

    styles_.emplace(shared_[kStyles].sourceRoot, shared_[kStyles].targetRoot);
    numbering_.emplace(shared_[kNumbering].sourceRoot, shared_[kNumbering].targetRoot);
    footnotes_.emplace(shared_[kFootnotes].sourceRoot, shared_[kFootnotes].targetRoot, "footnote");
    endnotes_.emplace(shared_[kEndnotes].sourceRoot, shared_[kEndnotes].targetRoot, "endnote");
    comments_.emplace(shared_[kComments].sourceRoot, shared_[kComments].targetRoot, "comment");
    fonts_.emplace(shared_[kFonts].sourceRoot, shared_[kFonts].targetRoot);
    using Extras = CommentExtrasMerge::Kind;
    // The pairs stand in the order of the last four Kind values, because merges_ below takes these
    // entries by position.
    for (const auto& [extras, kind] : {std::pair{Extras::Extended, kCommentsExtended}, std::pair{Extras::Ids, kCommentsIds},
                                       std::pair{Extras::Extensible, kCommentsExtensible}, std::pair{Extras::People, kPeople}})
        commentExtras_.emplace_back(extras, shared_[kind].sourceRoot, shared_[kind].targetRoot);
    // These pointers reach into the optionals and into the commentExtras_ vector. Adding to that
    // vector later could move its entries and leave them dangling.
    merges_ = {&*styles_, &*numbering_, &*footnotes_, &*endnotes_, &*comments_, &*fonts_,
               &commentExtras_[0], &commentExtras_[1], &commentExtras_[2], &commentExtras_[3]};

    ids_.styles = styles_->IdMap();
    // A function instead of a finished map: the numbering merge is asked at each use, and so
    // learns which lists the rewritten content refers to. It captures this, so the object must
    // stay where it is.
    ids_.listId = [this](const std::string& id) { return numbering_->MapList(id); };
    ids_.footnotes = footnotes_->IdMap();
    ids_.endnotes = endnotes_->IdMap();
    ids_.comments = comments_->IdMap();
    ids_.uniqueIds = &target_.Ids();
    ids_.highestLiveMarker = HighestBookmarkId(target_.Main());
    properties_.emplace(source_.GetPackage(), target_.GetPackage());
    ids_.properties = properties_->Renames();

    const xml::WordXml names(sourceRoot_);
    pugi::xml_node body = names.Child(sourceRoot_, "body");
    for (pugi::xml_node block : body.children())
        if (xml::IsElement(block))
            blocks_.push_back(block);
    // The body's own sectPr is its last child. A body of p, tbl, sectPr leaves p and tbl in
    // blocks_, and the section properties are handled apart, since they are inserted just when
    // takesFinalSection_ is set.
    if (!blocks_.empty() && names.Is(blocks_.back(), "sectPr")) {
        finalSection_ = blocks_.back();
        blocks_.pop_back();
    }
    // The renames must be in ids_ before the first rewriter runs, as bookmarks and the references
    // to them are changed in the same pass.
    ids_.bookmarks = RenameBookmarks();
    copier_.SetStoryCopy([this](const std::string& from, const std::string& to) { CopyStory(from, to); });

    // The order matters. This step reads source style ids and must come before RewriteBody
    // replaces them. RestartStyleLists looks for receiving style ids and writes receiving list
    // ids, so it must come after; an id written earlier would be mapped a second time.
    FollowKeptStyleLists();
    RewriteBody();
    RewriteShared();
    RestartStyleLists();
    CopyCustomXml();
}

void DocumentMerge::FollowKeptStyleLists()
{
    const pugi::xml_node sourceStyles = shared_[kStyles].sourceRoot;
    const pugi::xml_node targetStyles = shared_[kStyles].targetRoot;
    // Without styles on both sides and a receiving numbering part there is no kept style whose
    // list could be followed.
    if (!sourceStyles || !targetStyles || !shared_[kNumbering].targetRoot)
        return;
    const xml::WordXml names(sourceRoot_);
    std::set<std::string> numbering;  // source ids of kept styles that number inserted paragraphs
    ForEachParagraph([&](pugi::xml_node paragraph) {
        if (const std::optional<std::string> style = NumberingStyle(names, paragraph, styles_->Receiving()))
            numbering.insert(*style);
    });
    const model::StyleIndex sourceIndex(sourceStyles);
    const model::StyleIndex targetIndex(targetStyles);
    for (const std::string& sourceId : numbering) {
        const std::optional<std::string> sourceList = StyleList(sourceIndex, sourceId).first;
        // The same style goes by its source id in the source index and by its mapped id in the
        // receiving one. Every id in Receiving() must have an entry in ids_.styles, or at()
        // throws.
        const std::optional<std::string> receivingList = StyleList(targetIndex, ids_.styles.at(sourceId)).first;
        // A numId of 0 means no numbering, so there is a list to follow just when both styles name
        // a real one.
        if (sourceList && receivingList && *sourceList != "0" && *receivingList != "0")
            numbering_->FollowReceiving(*sourceList, *receivingList);
    }
}

void DocumentMerge::RestartStyleLists()
{
    const pugi::xml_node stylesRoot = shared_[kStyles].targetRoot;
    if (!stylesRoot || !shared_[kNumbering].targetRoot)
        return;
    // By now the paragraphs carry receiving style ids, so the set from the merge, which holds
    // source ids, is translated before it is compared with them.
    std::set<std::string> receiving;  // receiving ids of the styles the receiving document kept
    for (const std::string& sourceId : styles_->Receiving())
        receiving.insert(ids_.styles.at(sourceId));
    const xml::WordXml names(sourceRoot_);
    const model::StyleIndex styles(stylesRoot);
    ForEachParagraph([&](pugi::xml_node paragraph) {
        const std::optional<std::string> style = NumberingStyle(names, paragraph, receiving);
        if (!style)
            return;
        const auto [list, level] = StyleList(styles, *style);
        // An empty answer means that there is no restarted list for this one, and the paragraph
        // goes on numbering through its style.
        const std::string restarted = list && *list != "0" ? numbering_->RestartedList(*list) : std::string();
        if (restarted.empty())
            return;
        pugi::xml_node properties = names.Child(paragraph, "pPr");
        pugi::xml_node numbering = names.EnsureOrderedChild(properties, "numPr", xml::kParagraphPropertyOrder);
        // The style's level is written out beside the new list, but a level the paragraph states
        // itself wins: with ilvl 2 on the paragraph and 0 in the style, 2 stays.
        if (level && !names.Child(numbering, "ilvl"))
            names.SetChildVal(numbering, "ilvl", *level);
        names.SetChildVal(numbering, "numId", restarted);
    });
}

void DocumentMerge::ForEachParagraph(const std::function<void(pugi::xml_node)>& visit) const
{
    const xml::WordXml names(sourceRoot_);
    for (pugi::xml_node block : blocks_) {
        if (names.Is(block, "p"))
            visit(block);
        // The query yields descendants without the block itself, hence the test before it. The
        // node set is complete before the first visit, so a visitor may add properties to a
        // paragraph but must not remove elements the set still holds.
        for (const pugi::xpath_node& found : block.select_nodes(".//*"))
            if (names.Is(found.node(), "p"))
                visit(found.node());
    }
}

BookmarkRenames DocumentMerge::RenameBookmarks()
{
    // Names from the body, notes, comments, headers and footers go into one set, so that a single
    // renaming serves a reference in one story to a bookmark in another.
    std::set<QString> names;
    for (pugi::xml_node block : blocks_)
        CollectBookmarkNames(block, names);
    for (int kind : {kFootnotes, kEndnotes, kComments})
        if (shared_[kind].sourceRoot)
            CollectBookmarkNames(shared_[kind].sourceRoot, names);
    Package& package = source_.GetPackage();
    for (const Relationship& relationship : Relationships(package, source_.MainPartName()).All()) {
        const std::string part = Relationships::ResolveTarget(source_.MainPartName(), relationship.target);
        if (!relationship.external && (relationship.type.ends_with("/header") || relationship.type.ends_with("/footer")) &&
            package.Has(part))
            CollectBookmarkNames(package.Xml(part).document_element(), names);
    }
    if (names.empty())
        return {};
    // Main text names are compared case-folded, so an inserted Intro clashes with a live intro.
    // Bookmarks of the receiving document's other stories are asked of UniqueIds, where CopyStory
    // and RewriteShared also register the names they bring in.
    std::set<QString> live;
    for (const model::BookmarkSpan& span : target_.Main().Bookmarks())
        live.insert(span.name.toCaseFolded());
    model::UniqueIds& ids = target_.Ids();
    return RenameClashingBookmarks(names, [&](const QString& name) {
        return live.contains(name.toCaseFolded()) || ids.HasOtherStoryBookmark(name);
    });
}

void DocumentMerge::RewriteBody()
{
    ContentRewriter rewriter(ids_, copier_, sourceRoot_, source_.MainPartName(), target_.MainPartName());
    for (pugi::xml_node block : blocks_)
        rewriter.Rewrite(block);
    // Final section properties that will be dropped are not rewritten, so the headers and footers
    // they refer to are not brought along for nothing.
    if (takesFinalSection_ && finalSection_)
        rewriter.Rewrite(finalSection_);
}

// Rewrites a story part of the source in place and hands its text to the copier as a new part
// under the source's content type. The bookmark callback is set before rewriting, so that the
// names met are registered as taken in the receiving document.
void DocumentMerge::CopyStory(const std::string& sourcePart, const std::string& targetPart)
{
    pugi::xml_document& document = source_.GetPackage().Xml(sourcePart);
    ContentRewriter rewriter(ids_, copier_, document.document_element(), sourcePart, targetPart);
    rewriter.OnBookmark([this](const QString& name) { target_.Ids().AddOtherStoryBookmark(name); });
    rewriter.Rewrite(document.document_element());
    copier_.AddPart(targetPart, WritePartXml(document), copier_.SourceContentType(sourcePart));
}

void DocumentMerge::NameNewShared(Shared& part)
{
    // A name already set is kept, so the rewriter and CreateShared agree on it although both ask.
    if (part.targetPart.empty())
        part.targetPart = copier_.NewPartName(Relationships::FolderOf(target_.MainPartName()) + FileName(part.sourcePart));
}

ContentRewriter DocumentMerge::SharedRewriter(Kind kind)
{
    Shared& part = shared_[kind];
    // Styles refer to no other part: the styles part a target lacks is made at commit.
    if (kind != kStyles)
        NameNewShared(part);
    return ContentRewriter(ids_, copier_, part.sourceRoot, part.sourcePart, part.targetPart);
}

void DocumentMerge::RewriteShared()
{
    for (Kind kind : {kFootnotes, kEndnotes, kComments}) {
        // The cast holds because Prepare puts a NoteMerge at each of these three kinds.
        NoteMerge& notes = static_cast<NoteMerge&>(*merges_[kind]);
        if (notes.CopiesNothing())
            continue;
        ContentRewriter rewriter = SharedRewriter(kind);
        rewriter.OnBookmark([this](const QString& name) { target_.Ids().AddOtherStoryBookmark(name); });
        notes.Rewrite(rewriter);
    }
    // After the comments, whose paragraphs have their new ids now (ids before dates).
    for (CommentExtrasMerge& extras : commentExtras_)
        extras.Rewrite(ids_);
    // Styles before lists: copied styles note the lists they use.
    if (!styles_->CopiesNothing()) {
        ContentRewriter rewriter = SharedRewriter(kStyles);
        styles_->Rewrite(rewriter);
    }
    // Lists come after the body, the notes and the styles, whose rewriting asks for the lists they
    // use through ids_.listId.
    if (!numbering_->CopiesNothing()) {
        ContentRewriter rewriter = SharedRewriter(kNumbering);
        numbering_->Rewrite(rewriter, styles_->Receiving());
    }
    if (!fonts_->CopiesNothing()) {
        ContentRewriter rewriter = SharedRewriter(kFonts);
        fonts_->Rewrite(rewriter);
    }
}

void DocumentMerge::CopyCustomXml()
{
    // Content controls bind to custom XML by store item id, not by relationship id, so rewriting
    // the body does not lead to these parts. They are mapped from the main part's relationships
    // instead.
    for (const Relationship& relationship : Relationships(source_.GetPackage(), source_.MainPartName()).All())
        if (!relationship.external && relationship.type.ends_with("/customXml"))
            copier_.MapRelationship(source_.MainPartName(), relationship.id, target_.MainPartName());
}

void DocumentMerge::CreateShared(Shared& part, const std::vector<pugi::xml_node>& firstChildren)
{
    NameNewShared(part);
    // The new part starts as the source's root (its namespace declarations) without content.
    pugi::xml_document document;
    pugi::xml_node root = xml::StartPartLike(document, part.sourceRoot);
    for (pugi::xml_node child : firstChildren)
        root.append_copy(child);
    // With targetRoot set, Commit treats the new part like one the target already had and fills it
    // in the same loop. The relationship and the content type go through the copier, so this must
    // run before copier_.Commit.
    part.targetRoot = target_.GetPackage().CreateXml(part.targetPart, WritePartXml(document)).document_element();
    copier_.AddRelationship(target_.MainPartName(), part.relationshipType,
                            Relationships::TargetFor(target_.MainPartName(), part.targetPart));
    copier_.AddOverride(part.targetPart, copier_.SourceContentType(part.sourcePart));
}

void DocumentMerge::EnsureStylesPart()
{
    if (styles_->CopiesNothing() || shared_[kStyles].targetRoot)
        return;
    // The document makes its own styles part here. Its root is then no longer null, so the loop in
    // Commit does not pass styles to CreateShared.
    shared_[kStyles].targetPart = target_.GetStyles().EnsurePart();
    shared_[kStyles].targetRoot = target_.GetPackage().Xml(shared_[kStyles].targetPart).document_element();
}

void DocumentMerge::Commit(int position)
{
    EnsureStylesPart();
    for (int kind = 0; kind < kKinds; ++kind)
        if (!merges_[kind]->CopiesNothing() && !shared_[kind].targetRoot)
            CreateShared(shared_[kind], merges_[kind]->FirstChildren());
    // shownProperties must be complete here; it is gathered while the fields are rewritten in
    // Prepare.
    properties_->Commit(copier_, ids_.shownProperties);
    copier_.Commit();

    // Copied content keeps its prefixes: the receiving roots declare them (or the content
    // takes the receiving prefixes).
    auto align = [](pugi::xml_node sourceRoot, pugi::xml_node targetRoot) {
        // The plan is drawn from both roots before either changes. Prefixes are renamed in the
        // source tree, so this has to come before the nodes are copied out of it.
        const NamespacePlan plan(sourceRoot, targetRoot);
        plan.RenamePrefixes(sourceRoot);
        plan.Apply(targetRoot);
    };
    for (int kind = 0; kind < kKinds; ++kind) {
        if (merges_[kind]->CopiesNothing())
            continue;
        align(shared_[kind].sourceRoot, shared_[kind].targetRoot);
        merges_[kind]->Commit(shared_[kind].targetRoot);
    }
    align(sourceRoot_, targetRoot_);
    InsertBody(position);
}

void DocumentMerge::InsertBody(int position)
{
    model::Story& story = target_.Main();
    const model::StoryEdit edit(story, position, position);
    // Taken before the split, which adds a paragraph and would make both the offset and the
    // final-paragraph test describe another state.
    const model::Story::Location at = story.LocateParagraph(position);
    const bool finalParagraph = at.unit + 1 == story.UnitCount();
    pugi::xml_node before = model::SplitParagraphAt(story, position);
    pugi::xml_node parent = before.parent();
    pugi::xml_node last;
    for (pugi::xml_node block : blocks_) {
        // Each block goes directly before the same paragraph, the one that follows the insertion
        // point, so the blocks keep their order.
        last = parent.insert_copy_before(block, before);
        if (intoCell_)
            DropSectionBreaks(story.Names(), last);
    }
    // An empty paragraph left after the inserted document, made by the split at the end of
    // a paragraph or the story's final one, would show the receiving paragraph's list
    // number or heading style with nothing in it: the inserted document's last paragraph
    // takes its place (and its section break, if any).
    const xml::WordXml& names = story.Names();
    // An insertion at offset 0 of a paragraph that is not the final one made no leftover: an empty
    // paragraph there belonged to the receiving document and stays.
    if ((at.offset > 0 || finalParagraph) && names.Is(last, "p") && model::InlineLength(names, before) == 0)
        model::JoinParagraphs(names, last, before);
    if (takesFinalSection_ && finalSection_) {
        const xml::WordXml& names = story.Names();
        pugi::xml_node body = story.Root();
        pugi::xml_node current = names.Child(body, "sectPr");
        if (current) {
            // The new properties are placed next to the old ones before those are removed, which
            // keeps their place in the body. A body without any gets them as its last child, where
            // section properties belong.
            body.insert_copy_after(finalSection_, current);
            body.remove_child(current);
        } else {
            body.append_copy(finalSection_);
        }
    }
}

}  // namespace praxel::wordproc::merge
