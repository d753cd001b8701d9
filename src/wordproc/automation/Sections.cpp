// Sections, their primary headers and footers, page numbers, and breaks put into a range.

#include "wordproc/automation/StructureObjects.h"
#include "wordproc/automation/Support.h"
#include "wordproc/model/Editing.h"

namespace praxel::wordproc::automation {

namespace {

using Args = AutomationArgs;
using model::HeaderFooterKind;

// The number of sections is read on each call, so the index is checked against the document as it
// is now.
size_t SectionIndex(const DocumentPtr& document, const Args& args)
{
    return CollectionIndex(args, model::SectionCount(*document));
}

// An unknown value raises an error instead of falling back to a default. PageNumbersObject calls
// this while building the arguments of AddPageNumber, so a bad alignment stops the call before the
// model is touched.
model::PageNumberAlignment Alignment(int value)
{
    switch (value) {
    case constants::kAlignPageNumberLeft:
        return model::PageNumberAlignment::Left;
    case constants::kAlignPageNumberCenter:
        return model::PageNumberAlignment::Center;
    case constants::kAlignPageNumberRight:
        return model::PageNumberAlignment::Right;
    default:
        throw AutomationError(QStringLiteral("Page numbers cannot be aligned as %1.").arg(value));
    }
}

// An empty result is not an error: it says that the type is no section break, and RangeInsertBreak
// then tries it as a character with BreakCharacter.
std::optional<model::SectionStart> SectionStartOf(int type)
{
    switch (type) {
    case constants::kSectionBreakNextPage:
        return model::SectionStart::NextPage;
    case constants::kSectionBreakContinuous:
        return model::SectionStart::Continuous;
    case constants::kSectionBreakEvenPage:
        return model::SectionStart::EvenPage;
    case constants::kSectionBreakOddPage:
        return model::SectionStart::OddPage;
    default:
        return std::nullopt;
    }
}

// The character a break that is not a section break puts into the text.
QChar BreakCharacter(int type)
{
    // These are control characters placed in the story's text: 11 is the vertical tab, 12 the form
    // feed and 14 the shift-out character.
    switch (type) {
    case constants::kLineBreak:
        return QChar(11);
    case constants::kPageBreak:
        return QChar(12);
    case constants::kColumnBreak:
        return QChar(14);
    default:
        // RangeInsertBreak comes here only after SectionStartOf has found no match, so a type that
        // reaches this line is neither kind of break.
        throw AutomationError(QStringLiteral("There is no break of type %1.").arg(type));
    }
}

}  // namespace

AutomationValue SectionsObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    using Self = SectionsObject;
    static const AutomationMember<Self> members[] = {
        {"Count",
         [](Self& self, const Args&) { return AutomationValue(static_cast<int32_t>(model::SectionCount(*self.document_))); },
         nullptr},
        {"Item",
         [](Self& self, const Args& args) {
             // The section object keeps the document and an index, not a pointer to the section,
             // so it means whichever section has that index when it is used.
             return MakeObject<SectionObject>(self.document_, SectionIndex(self.document_, args));
         },
         nullptr},
    };
    return DispatchMember(*this, members, name, kind, args);
}

AutomationValue SectionObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    using Self = SectionObject;
    static const AutomationMember<Self> members[] = {
        {"Headers",
         [](Self& self, const Args&) {
             // Headers and Footers lead to the same classes; only the kind given here, carried
             // down through each object, decides which of the two the model works on.
             return MakeObject<HeadersFootersObject>(self.document_, self.index_, HeaderFooterKind::Header);
         },
         nullptr},
        {"Footers",
         [](Self& self, const Args&) {
             return MakeObject<HeadersFootersObject>(self.document_, self.index_, HeaderFooterKind::Footer);
         },
         nullptr},
    };
    return DispatchMember(*this, members, name, kind, args);
}

AutomationValue HeadersFootersObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    using Self = HeadersFootersObject;
    static const AutomationMember<Self> members[] = {
        {"Item",
         [](Self& self, const Args& args) {
             const int index = RequireArg(args, 0).ToInt();
             // Any other index is refused rather than mapped to the primary one, so a script never
             // edits a different header than it asked for.
             if (index != constants::kHeaderFooterPrimary)
                 throw AutomationError(QStringLiteral("Only the primary header or footer (1) is available, not %1.").arg(index));
             return MakeObject<HeaderFooterObject>(self.document_, self.section_, self.kind_);
         },
         nullptr},
    };
    return DispatchMember(*this, members, name, kind, args);
}

AutomationValue HeaderFooterObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    using Self = HeaderFooterObject;
    static const AutomationMember<Self> members[] = {
        {"Range",
         [](Self& self, const Args&) {
             // The story is asked for again on each call. The range is cut to its length at this
             // moment, so a range obtained earlier does not grow when other code adds text to the
             // header. StoryRef carries the document along, which keeps the story's owner alive.
             model::Story& story = model::HeaderFooterStory(*self.document_, self.section_, self.kind_);
             return AutomationValue(std::shared_ptr<AutomationObject>(
                 RangeObject::Range(StoryRef{self.document_, &story}, 0, story.Length())));
         },
         nullptr},
        {"LinkToPrevious",
         [](Self& self, const Args&) {
             return AutomationValue(model::IsLinkedToPrevious(*self.document_, self.section_, self.kind_));
         },
         [](Self& self, const Args& args) {
             model::SetLinkToPrevious(*self.document_, self.section_, self.kind_, PutValue(args).ToBool());
         }},
        {"PageNumbers",
         [](Self& self, const Args&) { return MakeObject<PageNumbersObject>(self.document_, self.section_, self.kind_); },
         nullptr},
    };
    return DispatchMember(*this, members, name, kind, args);
}

// Only Add uses the header or footer kind. Restarting and the starting number are read and written
// by section alone, so the objects reached through a section's header and through its footer share
// those two settings.
AutomationValue PageNumbersObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    using Self = PageNumbersObject;
    static const AutomationMember<Self> members[] = {
        // Add([PageNumberAlignment = right], [FirstPage = true]).
        {"Add",
         [](Self& self, const Args& args) {
             // An empty argument counts as left out, so a script can skip the alignment and still
             // give the second one: Add(empty, false) aligns right and passes false for the first
             // page.
             const int alignment = args.size() > 0 && !args[0].IsEmpty() ? args[0].ToInt()
                                                                        : constants::kAlignPageNumberRight;
             const bool firstPage = args.size() > 1 && !args[1].IsEmpty() ? args[1].ToBool() : true;
             model::AddPageNumber(*self.document_, self.section_, self.kind_, Alignment(alignment), firstPage);
             return AutomationValue();
         },
         nullptr},
        {"RestartNumberingAtSection",
         [](Self& self, const Args&) { return AutomationValue(model::RestartsNumbering(*self.document_, self.section_)); },
         [](Self& self, const Args& args) {
             model::SetRestartNumbering(*self.document_, self.section_, PutValue(args).ToBool());
         }},
        {"StartingNumber",
         [](Self& self, const Args&) {
             return AutomationValue(static_cast<int32_t>(model::StartingNumber(*self.document_, self.section_)));
         },
         [](Self& self, const Args& args) {
             const int number = PutValue(args).ToInt();
             // Zero is allowed; -1 raises the error before the model is changed.
             if (number < 0)
                 throw AutomationError(QStringLiteral("Page numbers cannot start at %1.").arg(number));
             model::SetStartingNumber(*self.document_, self.section_, number);
         }},
    };
    return DispatchMember(*this, members, name, kind, args);
}

AutomationValue DocumentSections(const DocumentPtr& document)
{
    return MakeObject<SectionsObject>(document);
}

// Range's member table wraps this in Changing, which opens the record of part changes and checks
// the protection first; a direct call gets neither. All refusals come before the first edit, so a
// wrong type or story leaves the range's text as it was.
AutomationValue RangeInsertBreak(RangeObject& range, const AutomationArgs& args)
{
    // No argument, or an empty one, means a page break.
    const int type = args.empty() || args[0].IsEmpty() ? constants::kPageBreak : args[0].ToInt();
    const StoryRef& story = range.Story();
    const std::optional<model::SectionStart> start = SectionStartOf(type);
    // Line, page and column breaks leave start empty and pass this test, so they can also go into
    // a header or footer.
    if (start && story.story != &story.document->Main())
        throw AutomationError(QStringLiteral("Section breaks belong in the main text."));
    // Looked up before the deletion below, because an unknown type raises here and must not cost
    // the range its text.
    const QChar character = start ? QChar() : BreakCharacter(type);
    // Kept in a local because the selection's Start() reads the document on each call, and the
    // edits below must all use the same position.
    const int at = range.Start();
    // The break replaces the range's text: for 5 to 9 that stretch is deleted and the break goes
    // in at 5. An empty range deletes nothing.
    if (range.End() > at)
        model::DeleteRange(*story.story, at, range.End());
    const int after = start ? model::InsertSectionBreak(*story.document, at, *start)
                            : model::InsertText(*story.story, at, QString(character));
    // The range ends up empty, at the position the insertion returned, so text put into it next
    // goes there and does not replace the break.
    range.SetSpan(after, after);
    story.document->Changed();
    return {};
}

}  // namespace praxel::wordproc::automation
