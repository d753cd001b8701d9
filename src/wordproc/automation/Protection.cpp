// Document protection and the ranges everyone may edit.

#include "wordproc/automation/StructureObjects.h"
#include "wordproc/automation/Support.h"
#include "wordproc/model/Protection.h"
#include "wordproc/model/UndoList.h"

namespace praxel::wordproc::automation {

namespace {

using Args = AutomationArgs;

// A missing or empty argument passes here, so each caller decides whether it may be left out:
// DocumentDeleteAllEditableRanges allows that, while Add asks for it with RequireArg first.
void RequireEveryone(const Args& args, size_t at)
{
    if (args.size() <= at || args[at].IsEmpty())
        return;
    // The kind is tested before ToInt, so text is refused with this message and never converted;
    // even the text "-1" does not count as the number.
    if (args[at].kind() == AutomationValue::Kind::Text || args[at].ToInt() != constants::kEditorEveryone)
        throw AutomationError(QStringLiteral("Only ranges everyone may edit (-1) are kept."));
}

// The editable ranges that hold the whole span (both ends included).
std::vector<model::EditableRange> RangesHolding(const StoryRef& story, int start, int end)
{
    std::vector<model::EditableRange> holding;
    // A range that only overlaps the span is left out. For the span 10 to 20, ranges 5 to 20 and
    // 10 to 20 hold it, but 12 to 30 does not. An empty span at 20 is still held by 5 to 20,
    // because both ends count.
    for (const model::EditableRange& range : model::EditableRanges(*story.story))
        if (range.start <= start && end <= range.end)
            holding.push_back(range);
    return holding;
}

}  // namespace

// Count and Item each search the model again, so a range added or deleted between two calls
// changes both the count and the position an editor is found at.
AutomationValue EditorsObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    using Self = EditorsObject;
    static const AutomationMember<Self> members[] = {
        {"Count",
         [](Self& self, const Args&) {
             return AutomationValue(static_cast<int32_t>(RangesHolding(self.story_, self.start_, self.end_).size()));
         },
         nullptr},
        {"Item",
         [](Self& self, const Args& args) {
             const auto ranges = RangesHolding(self.story_, self.start_, self.end_);
             // The position is used only for this lookup. The new object keeps the range's id, so
             // it still means the same range when positions shift later.
             return MakeObject<EditorObject>(self.story_, ranges[CollectionIndex(args, ranges.size())].id);
         },
         nullptr},
        // Add(-1): everyone may edit the span.
        {"Add",
         [](Self& self, const Args& args) {
             // Needed before RequireEveryone, which would let a missing argument through.
             RequireArg(args, 0);
             RequireEveryone(args, 0);
             const std::string id = model::AddEditableRange(*self.story_.document, *self.story_.story, self.start_, self.end_);
             return MakeObject<EditorObject>(self.story_, id);
         },
         nullptr},
    };
    return DispatchMember(*this, members, name, kind, args);
}

AutomationValue EditorObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    using Self = EditorObject;
    static const AutomationMember<Self> members[] = {
        {"Name", [](Self&, const Args&) { return AutomationValue(QStringLiteral("Everyone")); }, nullptr},
        {"Delete",
         [](Self& self, const Args&) {
             // The range is looked up by its id at the time of the call, and a false result
             // becomes an error instead of passing silently.
             if (!model::DeleteEditableRange(*self.story_.document, *self.story_.story, self.id_))
                 throw AutomationError(QStringLiteral("The editable range is no longer in the document."));
             return AutomationValue();
         },
         nullptr},
    };
    return DispatchMember(*this, members, name, kind, args);
}

AutomationValue DocumentProtectionType(const DocumentPtr& document)
{
    return AutomationValue(static_cast<int32_t>(model::ProtectionType(*document)));
}

AutomationValue DocumentProtect(const DocumentPtr& document, const AutomationArgs& args)
{
    const int type = RequireArg(args, 0).ToInt();
    // The password is the third argument; the second is not read. When it is left out, a null
    // QString goes to the model and protection is still applied.
    const QString password = args.size() > 2 ? args[2].ToText() : QString();
    // A named local, so the record of part changes stays open until Protect has returned; a
    // temporary would close before it ran.
    const model::PartsEdit edit(*document);
    model::Protect(*document, type, password);
    return {};
}

AutomationValue DocumentUnprotect(const DocumentPtr& document, const AutomationArgs& args)
{
    // No password (nullopt) is kept apart from a given but empty text, so the model can tell the
    // two cases from each other.
    const std::optional<QString> password =
        args.empty() || args[0].IsEmpty() ? std::nullopt : std::optional<QString>(args[0].ToText());
    const model::PartsEdit edit(*document);
    model::Unprotect(*document, password);
    return {};
}

AutomationValue DocumentDeleteAllEditableRanges(const DocumentPtr& document, const AutomationArgs& args)
{
    // Checked before anything is deleted, so a refused argument leaves the ranges in place.
    RequireEveryone(args, 0);
    model::DeleteAllEditableRanges(*document);
    return {};
}

AutomationValue RangeEditors(RangeObject& range)
{
    // The positions are copied now: moving the range or the selection afterwards does not move the
    // span that the returned object works on.
    return MakeObject<EditorsObject>(range.Story(), range.Start(), range.End());
}

}  // namespace praxel::wordproc::automation
