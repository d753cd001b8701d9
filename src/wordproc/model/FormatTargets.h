#pragma once
// What a Font, ParagraphFormat, Shading or PageSetup object reads and writes: the runs or
// paragraphs of a span of a story, a style's definition, or sections. A read gives one
// value when every place agrees and the undefined value when they differ; a write goes to
// every place.

#include "wordproc/model/FormatMembers.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace praxel::wordproc::model {

class Document;
class Story;

class FormatTarget {
public:
    virtual ~FormatTarget() = default;
    // One chain per place, in document order (never empty).
    virtual std::vector<PropertyChain> Chains() = 0;
    // Calls write with a writer for every place (run ends are split first where the
    // target needs it), as one change of the document that its undo list records.
    virtual void Edit(const std::function<void(PropertyWriter&)>& write) = 0;
};

enum class FormatScope { Run, Paragraph };

// The runs of a span (Run: a collapsed span reads and writes the run at its position, or
// the paragraph's mark when it has no text; a span's paragraph marks within it are written
// too), or the paragraphs it touches (Paragraph).
std::unique_ptr<FormatTarget> SpanTarget(Document& document, Story& story, int start, int end, FormatScope scope);
// A style's own run or paragraph properties, read through its based-on chain.
std::unique_ptr<FormatTarget> StyleTarget(Document& document, const std::string& styleId, FormatScope scope);
// Sections of the main text: all of them, or those a span of it touches.
std::unique_ptr<FormatTarget> SectionsTarget(Document& document, std::optional<std::pair<int, int>> span);

// The sections of the main text in order: each one's w:sectPr (the body's own last; null
// when the body has none).
std::vector<pugi::xml_node> SectionProperties(Document& document);

// Direct formatting of the runs of a span (SpanTarget, Run), as the editing view's toolbar
// sets it; a paragraph mark within the span takes it too.
// Switches an on/off property ("b", "i", "strike") on or off, writing its value out; the
// complex-script twin (w:bCs, w:iCs) follows.
void SetRunToggle(Document& document, Story& story, int start, int end, std::string_view local, bool on);
// Font size in points.
void SetRunSize(Document& document, Story& story, int start, int end, double points);
// One family for Latin and Chinese text alike (theme fonts give way to it).
void SetRunFont(Document& document, Story& story, int start, int end, const QString& family);
// "RRGGBB", or "auto".
void SetRunColor(Document& document, Story& story, int start, int end, const QString& colour);
// A w:u value: "single", "double" ... or "none".
void SetRunUnderline(Document& document, Story& story, int start, int end, const std::string& value);
// left, center, right, both: of the paragraphs the span touches.
void SetParagraphAlignment(Document& document, Story& story, int start, int end, const std::string& alignment);

FormatValue ReadFormat(FormatTarget& target, const FormatMember& member);
// Writing an undefined value (a mixed reading passed on) changes nothing.
void WriteFormat(FormatTarget& target, const FormatMember& member, const FormatValue& value);

}  // namespace praxel::wordproc::model
