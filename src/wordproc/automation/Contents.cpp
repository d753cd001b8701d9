// Tables of contents.

#include "wordproc/automation/StructureObjects.h"
#include "wordproc/automation/Support.h"
#include "wordproc/layout/PageLayout.h"
#include "wordproc/model/TableOfContents.h"

namespace praxel::wordproc::automation {

namespace {

using Args = AutomationArgs;

// Reads the list of contents fields anew on each call, since edits can add, move or remove them.
// The index counts from 0, while the error names the place counting from 1, so index 0 is reported
// as 1.
model::FieldSpan RequireToc(const DocumentPtr& document, size_t index)
{
    const std::vector<model::FieldSpan> tocs = model::TablesOfContents(*document);
    if (index >= tocs.size())
        throw AutomationError(QStringLiteral("The table of contents %1 is no longer in the document.").arg(index + 1));
    return tocs[index];
}

AutomationValue MainRange(const DocumentPtr& document, std::pair<int, int> span)
{
    return AutomationValue(std::shared_ptr<AutomationObject>(
        RangeObject::Range(StoryRef{document, &document->Main()}, span.first, span.second)));
}

// An argument that is left out or empty gives the fallback, which is not range-checked; a level
// that is given must be 1 to 9.
int LevelArg(const Args& args, size_t at, int fallback)
{
    if (args.size() <= at || args[at].IsEmpty())
        return fallback;
    const int level = args[at].ToInt();
    if (level < 1 || level > 9)
        throw AutomationError(QStringLiteral("There is no heading level %1.").arg(level));
    return level;
}

// Add(Range, [UseHeadingStyles], [UpperHeadingLevel = 1], [LowerHeadingLevel = 3]).
AutomationValue Add(TablesOfContentsObject& self, const DocumentPtr& document, const Args& args)
{
    (void)self;
    const AutomationValue where = RequireArg(args, 0);
    // A value that is no object, or an object that is no range, ends as null and is refused below.
    // The story is compared too, because positions in a header, say, would point at unrelated
    // places in the main text.
    auto range = where.IsObject() ? std::dynamic_pointer_cast<RangeObject>(where.ToObject()) : nullptr;
    if (!range || range->Story().document != document || range->Story().story != &document->Main())
        throw AutomationError(QStringLiteral("A table of contents goes into a range of this document's main text."));
    const int upper = LevelArg(args, 2, model::kTocUpperLevel);
    // The default lower level never falls below the upper one. With the usual 3, an upper level of
    // 5 alone gives 5 to 5 and passes the next check, while an explicit 4 to 2 is refused.
    const int lower = LevelArg(args, 3, std::max(upper, model::kTocLowerLevel));
    if (lower < upper)
        throw AutomationError(QStringLiteral("The heading levels %1 to %2 are the wrong way round.").arg(upper).arg(lower));
    const auto span = model::AddTableOfContents(*document, range->Start(), range->End(), upper, lower);
    // The list is read again after the insertion, because the new field changes the places of
    // those behind it. The search stops at the first field starting at or after the new span: with
    // starts 10, 50 and 90 and a span from 50, the index is 1. It cannot run past the last entry.
    const std::vector<model::FieldSpan> tocs = model::TablesOfContents(*document);
    size_t index = 0;
    while (index + 1 < tocs.size() && tocs[index].start < span.first)
        ++index;
    return MakeObject<TableOfContentsObject>(document, index);
}

}  // namespace

AutomationValue TablesOfContentsObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    using Self = TablesOfContentsObject;
    static const AutomationMember<Self> members[] = {
        {"Count",
         [](Self& self, const Args&) {
             return AutomationValue(static_cast<int32_t>(model::TablesOfContents(*self.document_).size()));
         },
         nullptr},
        {"Item",
         [](Self& self, const Args& args) {
             return MakeObject<TableOfContentsObject>(
                 self.document_, CollectionIndex(args, model::TablesOfContents(*self.document_).size()));
         },
         nullptr},
        {"Add", [](Self& self, const Args& args) { return Add(self, self.document_, args); }, nullptr},
    };
    return DispatchMember(*this, members, name, kind, args);
}

// Holds the document and a place in its list of contents, which each member resolves through
// RequireToc at the time of the call.
AutomationValue TableOfContentsObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    using Self = TableOfContentsObject;
    static const AutomationMember<Self> members[] = {
        {"Range",
         [](Self& self, const Args&) {
             return MainRange(self.document_, model::TocRange(*self.document_, RequireToc(self.document_, self.index_)));
         },
         nullptr},
        {"Update",
         [](Self& self, const Args&) {
             model::UpdateTableOfContents(*self.document_, RequireToc(self.document_, self.index_));
             return AutomationValue();
         },
         nullptr},
        // Page numbers come from the page layout, which the engine does not do itself. One
        // layout serves every contents field of the main text, so all of them come out current.
        {"UpdatePageNumbers",
         [](Self& self, const Args&) -> AutomationValue {
             // Called only for its error: a contents field that is gone is reported before the
             // layout is started.
             RequireToc(self.document_, self.index_);
             // Declared outside the lambda, which uses it by reference, so the entries live until
             // WithLayout has returned.
             layout::PageReferenceEntries entries(*self.document_);
             WithLayout([&] { layout::UpdatePageNumbers(*self.document_, entries); });
             return AutomationValue();
         },
         nullptr},
    };
    return DispatchMember(*this, members, name, kind, args);
}

AutomationValue DocumentTablesOfContents(const DocumentPtr& document)
{
    return MakeObject<TablesOfContentsObject>(document);
}

}  // namespace praxel::wordproc::automation
