// A style: its font, paragraph format and list numbering.

#include "wordproc/automation/Support.h"
#include "wordproc/model/Numbering.h"
#include "wordproc/model/Styles.h"

namespace praxel::wordproc::automation {

namespace {

using Args = AutomationArgs;
using Self = StyleObject;

// The name comes from the style's name element. A style without one answers with its id, so
// callers still get something to show.
AutomationValue NameLocal(Self& self, const Args&)
{
    model::Styles& styles = self.Document()->GetStyles();
    const pugi::xml_node style = styles.Style(self.Id());
    return AutomationValue(QString::fromStdString(styles.Names().ChildVal(style, "name").value_or(self.Id())));
}

// The list template is required. The level is optional, and an argument left empty counts as
// omitted, so both forms link at level 1. Changed() comes after the link, so a call that raises on
// its arguments does not report a change.
AutomationValue LinkToListTemplate(Self& self, const Args& args)
{
    const int level = args.size() > 1 && !args[1].IsEmpty() ? args[1].ToInt() : 1;
    LinkStyleToListTemplate(self.Document(), self.Id(), RequireArg(args, 0), level);
    self.Document()->Changed();
    return {};
}

// The third column is the handler for assignments. It is null in each row, so a style's members
// are read or called but have no setter.
const AutomationMember<Self> kMembers[] = {
    {"NameLocal", NameLocal, nullptr},
    {"", NameLocal, nullptr},
    {"Font", [](Self& self, const Args&) { return StyleFontOf(self.Document(), self.Id()); }, nullptr},
    {"ParagraphFormat", [](Self& self, const Args&) { return StyleParagraphFormatOf(self.Document(), self.Id()); },
     nullptr},
    {"ListLevelNumber",
     [](Self& self, const Args&) {
         return AutomationValue(static_cast<int32_t>(model::Numbering(*self.Document()).StyleLevel(self.Id())));
     },
     nullptr},
    {"ListTemplate", [](Self& self, const Args&) { return StyleListTemplate(self.Document(), self.Id()); }, nullptr},
    {"LinkToListTemplate", LinkToListTemplate, nullptr},
};

}  // namespace

// The whole call runs inside one undo group, so the several edits LinkToListTemplate may make are
// undone together.
AutomationValue StyleObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    return DispatchStep(*document_, *this, kMembers, name, kind, args);
}

}  // namespace praxel::wordproc::automation
