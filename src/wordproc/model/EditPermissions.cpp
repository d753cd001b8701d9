/*
 * Works out which kind of protection a document enforces and which stretches of its text stay open
 * to editing under it. One function reads the kind from the settings part, two walk a story's XML
 * and turn markers or field characters into spans of story positions, and the last tests an edit
 * against such spans. Both walks depend on the story's unit index matching the XML. Spans are
 * plain numbers, so an edit to the story makes earlier results stale.
 */
#include "wordproc/model/EditPermissions.h"

#include "wordproc/model/Inline.h"
#include "wordproc/package/Relationships.h"

#include <algorithm>
#include <map>

namespace praxel::wordproc::model {

namespace {

// The match is exact and case-sensitive: any other spelling counts as false.
bool IsTrue(const std::string& value)
{
    return value == "1" || value == "true" || value == "on";
}

// Walks the story's blocks in the order the story indexes them, calling marker for each
// w:permStart/w:permEnd with its position.
class PermissionWalk {
public:
    explicit PermissionWalk(Story& story) : story_(story), names_(story.Names()) {}

    // Good for one call per object, since the unit counter and the collected pairs are not reset.
    std::vector<Span> EveryoneSpans()
    {
        Blocks(story_.Root());
        std::vector<Span> spans;
        // A start whose end never came still holds -1 and opens nothing.
        for (const auto& [id, span] : open_)
            if (span.second >= 0)
                spans.push_back({span.first, span.second});
        // The map is ordered by id text, not by place in the story.
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
        return spans;
    }

private:
    void Marker(pugi::xml_node marker, int position)
    {
        const std::string_view local = names_.LocalName(marker);
        const std::string id = names_.Value(marker, "id").value_or("");
        if (local == "permStart") {
            // Starts for other groups are not recorded, so their ends find no entry below and are
            // ignored.
            if (names_.Value(marker, "edGrp").value_or("") == "everyone")
                open_[id] = {position, -1};
        } else if (local == "permEnd") {
            // The first end after a start wins; a start at 10 and an end at 24 with the same id
            // give 10..24.
            if (const auto found = open_.find(id); found != open_.end() && found->second.second < 0)
                found->second.second = position;
        }
    }

    void Paragraph(pugi::xml_node paragraph)
    {
        const int start = story_.UnitStart(unit_);
        int offset = 0;
        ForEachInline(names_, paragraph, [&](const InlineItem& item) {
            if (item.kind == InlineItem::Kind::StartMarker || item.kind == InlineItem::Kind::EndMarker)
                Marker(item.node, start + offset);
            offset += item.length;
            return true;
        });
        // Markers standing between blocks take the end of the unit before them as their position.
        running_ = story_.UnitEnd(unit_++);
    }

    // The unit counter must advance just as the story's index does, one per paragraph and one per
    // row end; a missed unit would shift every later span.
    void Blocks(pugi::xml_node container)
    {
        for (pugi::xml_node child : container.children()) {
            const std::string_view local = names_.LocalName(child);
            if (local == "p") {
                Paragraph(child);
            } else if (local == "tbl" || local == "tc" || local == "customXml") {
                Blocks(child);
            } else if (local == "sdt") {
                Blocks(names_.Child(child, "sdtContent"));
            } else if (local == "tr") {
                Blocks(child);
                running_ = story_.UnitEnd(unit_++);  // the row's end mark
            } else if (local == "permStart" || local == "permEnd") {
                Marker(child, running_);
            }
        }
    }

    Story& story_;
    const xml::WordXml& names_;
    size_t unit_ = 0;
    int running_ = 0;
    std::map<std::string, std::pair<int, int>> open_;  // id -> start, end (-1 while open)
};

}  // namespace

ProtectionKind EnforcedProtection(Package& package, const std::string& mainPart)
{
    try {
        const auto part = Relationships(package, mainPart).TargetPartOfType(reltype::kSettings);
        // Having no settings part means no protection, unlike settings that fail to read, which
        // end in the catch below.
        if (!part || !package.Has(*part))
            return ProtectionKind::None;
        pugi::xml_node root = package.Xml(*part).document_element();
        const xml::WordXml names(root);
        pugi::xml_node protection = names.Child(root, "documentProtection");
        if (!protection || !IsTrue(names.Value(protection, "enforcement").value_or("")))
            return ProtectionKind::None;
        const std::string edit = names.Value(protection, "edit").value_or("none");
        if (edit == "readOnly")
            return ProtectionKind::ReadOnly;
        if (edit == "comments")
            return ProtectionKind::Comments;
        if (edit == "trackedChanges")
            return ProtectionKind::TrackedChanges;
        if (edit == "forms")
            return ProtectionKind::Forms;
        return ProtectionKind::None;
    } catch (const PackageError&) {
        // Settings that cannot be read cannot unlock anything: the safe reading is read only.
        return ProtectionKind::ReadOnly;
    }
}

std::vector<Span> EveryoneEditableSpans(Story& story)
{
    return PermissionWalk(story).EveryoneSpans();
}

std::vector<Span> FormFieldSpans(Story& story)
{
    const xml::WordXml& names = story.Names();
    struct OpenField {
        bool formText = false;
        int resultStart = -1;
    };
    // A stack, because fields nest; it outlives the paragraph loop, so a field may begin in one
    // paragraph and end in another.
    std::vector<OpenField> open;
    std::vector<Span> spans;
    const auto units = [&story](size_t unit) -> const StoryUnit& { return story.Unit(unit); };
    for (size_t i = 0; i < story.UnitCount(); ++i) {
        if (units(i).kind != StoryUnit::Kind::Paragraph)
            continue;
        int position = story.UnitStart(i);
        ForEachInline(names, units(i).node, [&](const InlineItem& item) {
            if (item.kind == InlineItem::Kind::Character && names.Is(item.node, "fldChar")) {
                const std::string type = names.Value(item.node, "fldCharType").value_or("");
                if (type == "begin") {
                    pugi::xml_node data = names.Child(item.node, "ffData");
                    open.push_back({static_cast<bool>(names.Child(data, "textInput")), -1});
                } else if (type == "separate" && !open.empty()) {
                    // The result starts after the separator's own character: with the separator at
                    // 16 and the end at 22, the span is 17..22.
                    open.back().resultStart = position + 1;
                } else if (type == "end" && !open.empty()) {
                    // A field without a separator has no result and gives no span.
                    if (open.back().formText && open.back().resultStart >= 0)
                        spans.push_back({open.back().resultStart, position});
                    open.pop_back();
                }
            }
            position += item.length;
            return true;
        });
    }
    return spans;
}

// Both ends are inclusive, so inserting at a span's edge is allowed. Spans are not merged: with
// 5..10 and 10..15, a change of 8..12 fails.
bool WithinOneSpan(const std::vector<Span>& spans, int start, int end)
{
    return std::any_of(spans.begin(), spans.end(),
                       [&](const Span& span) { return span.start <= start && end <= span.end; });
}

}  // namespace praxel::wordproc::model
