// Range and Selection: a span of a story and what can be done to it.

#include "wordproc/automation/Constants.h"
#include "wordproc/automation/StructureObjects.h"
#include "wordproc/automation/Support.h"
#include "wordproc/merge/InsertDocument.h"
#include "wordproc/model/Editing.h"
#include "wordproc/model/Formatting.h"
#include "wordproc/model/Styles.h"
#include "wordproc/model/UndoList.h"

#include <QFileInfo>

#include <algorithm>

namespace praxel::wordproc::automation {

namespace {

using namespace constants;

using Args = AutomationArgs;
using Self = RangeObject;

model::Story& StoryOf(const Self& self)
{
    return *self.Story().story;
}

AutomationValue SameSpan(const Self& self)
{
    return AutomationValue(std::shared_ptr<AutomationObject>(RangeObject::Range(self.Story(), self.Start(), self.End())));
}

// A member that changes the range's text, paragraphs or formatting: refused where the
// document's protection keeps the range.
template <auto Member>
auto Changing(Self& self, const Args& args)
{
    // The check reads parts (the settings, through the relationships): one record of part
    // changes holds that reading and the edit, so that undoing the edit gives the parts back
    // as they were before either.
    const model::PartsEdit parts(*self.Story().document);
    RequireChangeable(self.Story(), self.Start(), self.End());
    return Member(self, args);
}

// Start and End puts: the other end follows when they would cross.
void PutStart(Self& self, const Args& args)
{
    const int start = std::clamp(PutValue(args).ToInt(), 0, StoryOf(self).Length());
    self.SetSpan(start, std::max(start, self.End()));
}

void PutEnd(Self& self, const Args& args)
{
    const int end = std::clamp(PutValue(args).ToInt(), 0, StoryOf(self).Length());
    self.SetSpan(std::min(self.Start(), end), end);
}

AutomationValue GetText(Self& self, const Args&)
{
    return AutomationValue(StoryOf(self).Text(self.Start(), self.End()));
}

// The new text replaces the range's text, and the range then covers it.
void PutText(Self& self, const Args& args)
{
    const QString text = PutValue(args).ToText();
    model::Story& story = StoryOf(self);
    const int start = self.Start();
    model::DeleteRange(story, start, self.End());
    const int end = text.isEmpty() ? start : model::InsertText(story, start, text);
    self.SetSpan(start, end);
}

AutomationValue TypeText(Self& self, const Args& args)
{
    PutText(self, args);
    self.SetSpan(self.End(), self.End());
    return {};
}

AutomationValue InsertFile(Self& self, const Args& args)
{
    if (self.Story().story != &self.Story().document->Main())
        throw AutomationError(QStringLiteral("Files can be inserted in the main text only."));
    const QString path = RequireArg(args, 0).ToText();
    if (!QFileInfo(path).isFile())
        throw AutomationError(QStringLiteral("The file %1 does not exist.").arg(path));
    model::Story& story = StoryOf(self);
    // Inside a field's code the document goes after the field, where the merge puts it
    // (the merge refuses a field that never ends).
    const int start = story.PastFieldCode(self.Start()).value_or(self.Start());
    // The range's text goes only once the whole file has been read: a file that cannot be
    // read changes nothing.
    const DocumentPtr source = model::Document::Open(path);
    const int end = merge::InsertDocument(*self.Story().document, start, std::max(start, self.End()), *source);
    self.SetSpan(std::min(start, end), end);
    return {};
}

// A paragraph mark after the range, which grows to hold it. As when a paragraph is ended
// by hand, a new paragraph after the end of a heading takes the style that follows it.
AutomationValue InsertParagraphAfter(Self& self, const Args&)
{
    model::Story& story = StoryOf(self);
    const bool atStoryEnd = self.End() >= story.Length();
    const int at = std::min(self.End(), story.Length() - 1);
    const model::Story::Location location = story.LocateParagraph(at);
    const bool atParagraphEnd = location.offset == story.Unit(location.unit).length - 1;
    const int after = model::InsertParagraphMark(story, at);
    if (atParagraphEnd) {
        model::Styles& styles = self.Story().document->GetStyles();
        const std::optional<std::string> style = model::ParagraphStyle(story, styles, story.Unit(location.unit).node);
        const std::optional<std::string> next = style ? styles.NextStyle(*style) : std::nullopt;
        if (next && !next->empty() && next != style)
            model::SetParagraphStyle(story, after, after, *next);
    }
    self.SetSpan(self.Start(), atStoryEnd ? story.Length() : after);
    return {};
}

AutomationValue Collapse(Self& self, const Args& args)
{
    const int direction = args.empty() ? kCollapseStart : args[0].ToInt();
    const int at = direction == kCollapseEnd ? self.End() : self.Start();
    self.SetSpan(at, at);
    return {};
}

// Deletes the range's text; an empty range deletes the character after it (at the end of
// the story: the empty paragraph an insertion left there).
AutomationValue Delete(Self& self, const Args&)
{
    model::Story& story = StoryOf(self);
    const int before = story.Length();
    const int start = self.Start();
    const model::PartsEdit parts(*self.Story().document);
    RequireChangeable(self.Story(), start, self.End() > start ? self.End() : std::min(start + 1, before));
    bool changed = false;
    if (self.End() > start) {
        model::DeleteRange(story, start, self.End());
        changed = story.Length() != before;
    } else if (start < story.Length() - 1) {
        model::DeleteRange(story, start, start + 1);
        changed = story.Length() != before;
    } else {
        changed = model::RemoveEmptyLastParagraph(story);
    }
    self.SetSpan(std::min(start, story.Length()), std::min(start, story.Length()));
    return AutomationValue(static_cast<int32_t>(changed ? 1 : 0));
}

void PutStyle(Self& self, const Args& args)
{
    const std::string id = ResolveStyle(*self.Story().document, PutValue(args));
    model::SetParagraphStyle(StoryOf(self), self.Start(), self.End(), id);
}

AutomationValue ClearFormatting(Self& self, const Args&)
{
    model::ClearFormatting(StoryOf(self), self.Start(), self.End());
    return {};
}

AutomationValue Information(Self& self, const Args& args)
{
    const int type = RequireArg(args, 0).ToInt();
    if (type != kWithinTable)
        throw AutomationError(QStringLiteral("Information(%1) is not available.").arg(type));
    model::Story& story = StoryOf(self);
    return AutomationValue(static_cast<bool>(story.Unit(story.Locate(self.Start()).unit).table));
}

// GoTo(line, first): an insertion point at the start of the story.
AutomationValue GoTo(Self& self, const Args& args)
{
    const int what = args.size() > 0 ? args[0].ToInt() : kGoToLine;
    const int which = args.size() > 1 ? args[1].ToInt() : kGoToFirst;
    if (what != kGoToLine || which != kGoToFirst)
        throw AutomationError(QStringLiteral("GoTo(%1, %2) is not available.").arg(what).arg(which));
    self.SetSpan(0, 0);
    return SameSpan(self);
}

AutomationValue Select(Self& self, const Args&)
{
    if (self.Story().story != &self.Story().document->Main())
        throw AutomationError(QStringLiteral("Only the main text can be selected."));
    self.Story().document->SetSelection(self.Start(), self.End());
    return {};
}

AutomationValue PageSetup(Self& self, const Args&)
{
    if (self.Story().story != &self.Story().document->Main())
        throw AutomationError(QStringLiteral("Only the main text has a page setup."));
    return PageSetupOf(self.Story().document, std::make_pair(self.Start(), self.End()));
}

AutomationValue Paste(Self& self, const Args&)
{
    return PasteRange(self);
}

template <class T>
AutomationValue Part(Self& self, const Args&)
{
    return MakeObject<T>(self.Story(), self.Start(), self.End());
}

const AutomationMember<Self> kMembers[] = {
    {"Start", [](Self& self, const Args&) { return AutomationValue(static_cast<int32_t>(self.Start())); }, PutStart},
    {"End", [](Self& self, const Args&) { return AutomationValue(static_cast<int32_t>(self.End())); }, PutEnd},
    {"Text", GetText, Changing<PutText>},
    {"", GetText, Changing<PutText>},
    {"TypeText", Changing<TypeText>, nullptr},
    {"InsertFile", Changing<InsertFile>, nullptr},
    {"InsertParagraphAfter", Changing<InsertParagraphAfter>, nullptr},
    {"Collapse", Collapse, nullptr},
    {"Delete", Delete, nullptr},
    {"Style", nullptr, Changing<PutStyle>},
    {"ClearFormatting", Changing<ClearFormatting>, nullptr},
    {"Information", Information, nullptr},
    {"GoTo", GoTo, nullptr},
    {"Select", Select, nullptr},
    {"Document", [](Self& self, const Args&) { return DocumentObjectOf(self.Story().document); }, nullptr},
    {"Paragraphs", Part<ParagraphsObject>, nullptr},
    {"Tables", Part<TablesObject>, nullptr},
    {"Words", Part<WordsObject>, nullptr},
    {"ParagraphFormat", [](Self& self, const Args&) { return ParagraphFormatOf(self.Story(), self.Start(), self.End()); },
     nullptr},
    {"Font", [](Self& self, const Args&) { return FontOf(self.Story(), self.Start(), self.End()); }, nullptr},
    {"PageSetup", PageSetup, nullptr},
    {"Copy", [](Self& self, const Args&) { return CopyRange(self); }, nullptr},
    {"Paste", Changing<Paste>, nullptr},
    {"Bookmarks",
     [](Self& self, const Args&) { return MakeObject<BookmarksObject>(self.Story(), self.Start(), self.End(), false); },
     nullptr},
    {"InsertBreak", Changing<RangeInsertBreak>, nullptr},
    {"Editors", [](Self& self, const Args&) { return RangeEditors(self); }, nullptr},
};

}  // namespace

RangeObject::RangeObject(StoryRef story, int start, int end, bool selection)
    : story_(std::move(story)), start_(start), end_(end), selection_(selection)
{
}

std::shared_ptr<RangeObject> RangeObject::Range(const StoryRef& story, int start, int end)
{
    return std::shared_ptr<RangeObject>(new RangeObject(story, start, std::max(start, end), false));
}

std::shared_ptr<RangeObject> RangeObject::Selection(const DocumentPtr& document)
{
    return std::shared_ptr<RangeObject>(new RangeObject(StoryRef{document, &document->Main()}, 0, 0, true));
}

int RangeObject::Start() const
{
    return selection_ ? story_.document->SelectionStart() : start_;
}

int RangeObject::End() const
{
    return selection_ ? story_.document->SelectionEnd() : end_;
}

void RangeObject::SetSpan(int start, int end)
{
    if (selection_) {
        story_.document->SetSelection(start, end);
        return;
    }
    start_ = start;
    end_ = std::max(start, end);
}

AutomationValue RangeObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    return DispatchStep(*story_.document, *this, kMembers, name, kind, args);
}

}  // namespace praxel::wordproc::automation
