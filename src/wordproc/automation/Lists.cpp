// List templates, their levels, and how styles are numbered by them. The objects name a
// template by its id and a level by its place, and read the numbering part on each call.

#include "wordproc/automation/Support.h"
#include "wordproc/model/Numbering.h"
#include "wordproc/model/Properties.h"
#include "wordproc/model/Styles.h"
#include "wordproc/model/UndoList.h"
#include "wordproc/xml/Text.h"

#include <cmath>

namespace praxel::wordproc::automation {

namespace {

using Args = AutomationArgs;

// The order is the numbering of Alignment: 0 left, 1 center, 2 right. PutAlignment checks the
// range before it uses the number as an index.
constexpr const char* kJustifications[] = {"left", "center", "right"};

// Objects keep only the template's id, and the template can vanish between two calls. Each use
// therefore comes through here and raises, so no later step works on an empty node.
pugi::xml_node RequireTemplate(model::Numbering& numbering, const std::string& templateId)
{
    const pugi::xml_node listTemplate = numbering.Template(templateId);
    if (!listTemplate)
        throw AutomationError(QStringLiteral("The list template no longer exists."));
    return listTemplate;
}

// Stands for one level of one template. It holds no XML node, since edits could leave such a node
// stale; Find looks the level up again for each call. index_ counts from zero, while hosts and
// error texts count levels from 1.
class ListLevelObject : public AutomationObject {
public:
    ListLevelObject(DocumentPtr document, std::string templateId, size_t index)
        : document_(std::move(document)), templateId_(std::move(templateId)), index_(index)
    {
    }
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

    // The level element and the names of its part, found afresh.
    struct Level {
        // The node is only a handle, and the names needed to read it come from the numbering, so
        // the two travel together. Keep the Level alive for as long as either is in use.
        model::Numbering numbering;
        pugi::xml_node node;
        const xml::WordXml& Names() const { return numbering.Names(); }
    };
    Level Find() const
    {
        model::Numbering numbering(*document_);
        const std::vector<pugi::xml_node> levels = numbering.Levels(RequireTemplate(numbering, templateId_));
        // The index was in range when the object was made, but the template may have lost levels
        // since. With index_ 8 and only three levels left, this reports level 9.
        if (index_ >= levels.size())
            throw AutomationError(QStringLiteral("The list template no longer has level %1.").arg(index_ + 1));
        // Taken out before the numbering is moved into the result. Copying a pugi node copies the
        // handle, not the XML, so the caller edits the real element.
        const pugi::xml_node node = levels[index_];
        return {std::move(numbering), node};
    }
    int LevelNumber() const { return static_cast<int>(index_) + 1; }
    const DocumentPtr& Document() const { return document_; }

private:
    DocumentPtr document_;
    std::string templateId_;
    size_t index_;
};

using Level = ListLevelObject;

// The fallback is used only when the child or its value is absent. A stored 0 is returned as 0,
// which matters for lvlRestart, where 0 means never.
int ChildNumber(const Level::Level& level, std::string_view local, int fallback)
{
    const auto value = level.Names().ChildVal(level.node, local);
    return value ? xml::Number(*value) : fallback;
}

// Creates the child if it is missing and overwrites its value otherwise, so repeated puts leave
// one element. The order list decides where a new child goes, because WordprocessingML fixes the
// sequence of elements within a level.
void SetChild(const Level::Level& level, std::string_view local, const std::string& value)
{
    const xml::WordXml& names = level.Names();
    names.SetValue(names.EnsureOrderedChild(level.node, local, xml::kListLevelPropertyOrder), "val", value);
}

// Called by each put handler after its edit, so a put that raises on a bad value does not report a
// change.
void Changed(Level& self)
{
    self.Document()->Changed();
}

// The level restarts after a higher level's number: by default after the level above it
// (0, never, for the first level).
AutomationValue GetResetOnHigher(Level& self, const Args&)
{
    // Without a stored value the answer is worked out from the level's own number: level 3 gives
    // 2, level 1 gives 0.
    return AutomationValue(static_cast<int32_t>(ChildNumber(self.Find(), "lvlRestart", self.LevelNumber() - 1)));
}

void PutResetOnHigher(Level& self, const Args& args)
{
    const int level = PutValue(args).ToInt();
    // Level 3 accepts 0, 1 and 2. Its own number and anything deeper are refused, as is a negative
    // number.
    if (level < 0 || level >= self.LevelNumber())
        throw AutomationError(QStringLiteral("Level %1 restarts only after a level above it.").arg(self.LevelNumber()));
    const Level::Level found = self.Find();
    // The default is written as the absence of the element, matching what the getter assumes. For
    // level 3, putting 2 removes lvlRestart, while 1 or 0 is stored.
    if (level == self.LevelNumber() - 1) {
        pugi::xml_node node = found.node;
        node.remove_child(found.Names().Child(node, "lvlRestart"));
    } else {
        SetChild(found, "lvlRestart", std::to_string(level));
    }
    Changed(self);
}

AutomationValue GetAlignment(Level& self, const Args&)
{
    const Level::Level level = self.Find();
    const std::string word = level.Names().ChildVal(level.node, "lvlJc").value_or("left");
    // "end" is the newer word for right in the file format and reads as 2. Other words, "start"
    // among them, and a missing element read as 0, left.
    return AutomationValue(static_cast<int32_t>(word == "center" ? 1 : word == "right" || word == "end" ? 2 : 0));
}

void PutAlignment(Level& self, const Args& args)
{
    const int alignment = PutValue(args).ToInt();
    if (alignment < 0 || alignment > 2)
        throw AutomationError(QStringLiteral("A list level aligns its number left (0), centred (1) or right (2)."));
    SetChild(self.Find(), "lvlJc", kJustifications[alignment]);
    Changed(self);
}

// Positions in points: the number starts at the indent less the hanging part; the text at the indent.
model::PropertyWriter IndentWriter(const Level::Level& level)
{
    // Needs two orders: the first places pPr among the level's children, the second places ind
    // among the children of pPr.
    return model::PropertyWriter(level.node, "pPr", xml::kListLevelPropertyOrder, xml::kParagraphPropertyOrder,
                                 level.Names());
}

// Gives the raw value in twentieths of a point, the unit of w:ind. A missing pPr, ind or attribute
// gives 0, so callers can add and subtract the parts without testing for them.
double IndentAttribute(const Level::Level& level, std::string_view attribute)
{
    const xml::WordXml& names = level.Names();
    const pugi::xml_node indent = names.Child(names.Child(level.node, "pPr"), "ind");
    const auto value = names.Value(indent, attribute);
    return value ? std::atof(value->c_str()) : 0;
}

AutomationValue GetTextPosition(Level& self, const Args&)
{
    // From twentieths to points: a stored 720 answers 36.
    return AutomationValue(IndentAttribute(self.Find(), "left") / 20);
}

AutomationValue GetNumberPosition(Level& self, const Args&)
{
    const Level::Level level = self.Find();
    // hanging pulls the number left of the indent and firstLine pushes it right; the put handlers
    // store one of the two, so the other adds 0. Left 720 with hanging 360 gives 360 / 20 = 18
    // points.
    return AutomationValue(
        (IndentAttribute(level, "left") - IndentAttribute(level, "hanging") + IndentAttribute(level, "firstLine")) / 20);
}

// Moving the text keeps where the number starts; moving the number keeps where the text starts.
void PutTextPosition(Level& self, const Args& args)
{
    const Level::Level level = self.Find();
    // Read before anything is written, since it depends on the left indent that is about to
    // change. With the number at 18 points, moving the text to 36 gives left 720 and hanging 720 -
    // 360 = 360.
    const double number = GetNumberPosition(self, {}).ToDouble();
    const long left = std::lround(PutValue(args).ToDouble() * 20);
    // Negative when the number starts to the right of the text indent. With the number at 18
    // points and the text moved to 10, left is 200 and hanging -160, which is stored as firstLine
    // 160; reading back gives (200 + 160) / 20 = 18.
    const long hanging = left - std::lround(number * 20);
    model::PropertyWriter writer = IndentWriter(level);
    writer.SetAttribute("ind", "left", std::to_string(left));
    // The opposite attribute must go, because GetNumberPosition counts both and a leftover would
    // shift the number.
    writer.RemoveAttribute("ind", hanging >= 0 ? "firstLine" : "hanging");
    writer.SetAttribute("ind", hanging >= 0 ? "hanging" : "firstLine", std::to_string(std::labs(hanging)));
    Changed(self);
}

void PutNumberPosition(Level& self, const Args& args)
{
    const Level::Level level = self.Find();
    const long left = std::lround(IndentAttribute(level, "left"));
    // The new distance is measured from the unchanged indent. With left 720, putting the number at
    // 0 gives hanging 720; putting it at 45 points gives 720 - 900 = -180, stored as firstLine
    // 180.
    const long hanging = left - std::lround(PutValue(args).ToDouble() * 20);
    model::PropertyWriter writer = IndentWriter(level);
    // The value is the one just read, but writing it makes the indent explicit: a level that had
    // no left attribute now carries 0, the value the distance was computed from.
    writer.SetAttribute("ind", "left", std::to_string(left));
    writer.RemoveAttribute("ind", hanging >= 0 ? "firstLine" : "hanging");
    writer.SetAttribute("ind", hanging >= 0 ? "hanging" : "firstLine", std::to_string(std::labs(hanging)));
    Changed(self);
}

// The paragraph style the level numbers, by its name ("" when none).
AutomationValue GetLinkedStyle(Level& self, const Args&)
{
    const Level::Level level = self.Find();
    const auto styleId = level.Names().ChildVal(level.node, "pStyle");
    if (!styleId)
        return AutomationValue(QString());
    // The level stores a style id, while hosts work with names, so the name is looked up in the
    // styles part. If the style is missing or has no name, the id itself is returned.
    model::Styles& styles = self.Document()->GetStyles();
    return AutomationValue(QString::fromStdString(
        styles.Names().ChildVal(styles.Style(*styleId), "name").value_or(*styleId)));
}

void PutLinkedStyle(Level& self, const Args& args)
{
    const QString name = PutValue(args).ToText();
    const Level::Level level = self.Find();
    // An empty name is how a host unlinks the level, the counterpart of the empty text the getter
    // gives for an unlinked one.
    if (name.isEmpty()) {
        pugi::xml_node node = level.node;
        node.remove_child(level.Names().Child(node, "pStyle"));
    } else {
        // The host's name is turned into an id first, so an error raised there comes before the
        // numbering is changed.
        const std::string styleId = ResolveStyle(*self.Document(), AutomationValue(name));
        model::Numbering numbering(*self.Document());
        // LinkStyle takes the template element and a level number from 1. The template is the
        // parent of the level's node, so it need not be looked up again by id.
        numbering.LinkStyle(styleId, level.node.parent(), self.LevelNumber());
    }
    Changed(self);
}

// The put handlers open no undo group or parts edit of their own: ListLevelObject::Invoke has
// opened both before a handler runs. Call them only from there.
const AutomationMember<Level> kLevelMembers[] = {
    {"NumberFormat",
     [](Level& self, const Args&) {
         const Level::Level level = self.Find();
         return AutomationValue(QString::fromStdString(level.Names().ChildVal(level.node, "lvlText").value_or("")));
     },
     [](Level& self, const Args& args) {
         SetChild(self.Find(), "lvlText", PutValue(args).ToText().toStdString());
         Changed(self);
     }},
    {"NumberStyle",
     [](Level& self, const Args&) {
         const Level::Level level = self.Find();
         return AutomationValue(static_cast<int32_t>(model::NumberStyleOf(level.Names(), level.node)));
     },
     [](Level& self, const Args& args) {
         const Level::Level level = self.Find();
         // Hosts see number styles as integers. The model does the conversion both ways, so no
         // mapping is kept here.
         model::SetNumberStyle(level.Names(), level.node, PutValue(args).ToInt());
         Changed(self);
     }},
    {"Alignment", GetAlignment, PutAlignment},
    {"ResetOnHigher", GetResetOnHigher, PutResetOnHigher},
    {"StartAt",
     [](Level& self, const Args&) { return AutomationValue(static_cast<int32_t>(ChildNumber(self.Find(), "start", 0))); },
     [](Level& self, const Args& args) {
         // Zero is a valid start, and also what the getter answers when no start is stored.
         const int start = PutValue(args).ToInt();
         if (start < 0)
             throw AutomationError(QStringLiteral("A list cannot start below 0."));
         SetChild(self.Find(), "start", std::to_string(start));
         Changed(self);
     }},
    {"TextPosition", GetTextPosition, PutTextPosition},
    {"NumberPosition", GetNumberPosition, PutNumberPosition},
    {"LinkedStyle", GetLinkedStyle, PutLinkedStyle},
};

// The collection of a template's levels. Like the level objects it keeps just the document and the
// template id, so Count and Item follow the template as it is at the time of the call.
class ListLevelsObject : public AutomationObject {
public:
    ListLevelsObject(DocumentPtr document, std::string templateId)
        : document_(std::move(document)), templateId_(std::move(templateId))
    {
    }
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override
    {
        using Self = ListLevelsObject;
        // Built on the first call and shared by all objects of the class. It sits inside the
        // method so that its lambdas can reach the private members.
        static const AutomationMember<Self> members[] = {
            {"Count", [](Self& self, const Args&) { return AutomationValue(static_cast<int32_t>(self.Count())); }, nullptr},
            {"Item",
             [](Self& self, const Args& args) {
                 // CollectionIndex checks the argument against the current count and gives a place
                 // from zero, which is what ListLevelObject expects.
                 return MakeObject<ListLevelObject>(self.document_, self.templateId_, CollectionIndex(args, self.Count()));
             },
             nullptr},
        };
        return DispatchMember(*this, members, name, kind, args);
    }

private:
    size_t Count() const
    {
        model::Numbering numbering(*document_);
        return numbering.Levels(RequireTemplate(numbering, templateId_)).size();
    }

    DocumentPtr document_;
    std::string templateId_;
};

// Serves hosts as the way to the levels, and LinkStyleToListTemplate as a token: the document and
// id are public so that function can find the template and tell whose it is.
class ListTemplateObject : public AutomationObject {
public:
    ListTemplateObject(DocumentPtr document, std::string templateId)
        : document_(std::move(document)), templateId_(std::move(templateId))
    {
    }
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override
    {
        using Self = ListTemplateObject;
        static const AutomationMember<Self> members[] = {
            {"ListLevels", [](Self& self, const Args&) { return MakeObject<ListLevelsObject>(self.document_, self.templateId_); },
             nullptr},
        };
        return DispatchMember(*this, members, name, kind, args);
    }
    const DocumentPtr& Document() const { return document_; }
    const std::string& TemplateId() const { return templateId_; }

private:
    DocumentPtr document_;
    std::string templateId_;
};

class ListTemplatesObject : public AutomationObject {
public:
    explicit ListTemplatesObject(DocumentPtr document) : document_(std::move(document)) {}
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override
    {
        using Self = ListTemplatesObject;
        static const AutomationMember<Self> members[] = {
            {"Count",
             [](Self& self, const Args&) {
                 return AutomationValue(static_cast<int32_t>(model::Numbering(*self.document_).Templates().size()));
             },
             nullptr},
            {"Item",
             [](Self& self, const Args& args) {
                 model::Numbering numbering(*self.document_);
                 const std::vector<pugi::xml_node> templates = numbering.Templates();
                 // The place is used only within this call. The object made below gets the
                 // template's id instead, so it keeps naming the same template if others are added
                 // or removed before it.
                 const pugi::xml_node listTemplate = templates[CollectionIndex(args, templates.size())];
                 return MakeObject<ListTemplateObject>(self.document_, numbering.TemplateId(listTemplate));
             },
             nullptr},
        };
        return DispatchMember(*this, members, name, kind, args);
    }

private:
    DocumentPtr document_;
};

}  // namespace

// Defined after the table because it dispatches through it. Gets return early, so reading a level
// leaves no undo step behind.
AutomationValue ListLevelObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    if (kind != InvokeKind::Put)
        return DispatchMember(*this, kLevelMembers, name, kind, args);
    // The order of these two matters. Locals are destroyed in reverse, so the parts edit ends
    // while the undo group is still open and its changes belong to that step. This holds when a
    // handler throws, too.
    const model::UndoGroup step(document_->Undo());
    const model::PartsEdit edit(*document_);
    return DispatchMember(*this, kLevelMembers, name, kind, args);
}

AutomationValue ListTemplatesOf(const DocumentPtr& document)
{
    return MakeObject<ListTemplatesObject>(document);
}

// Goes from a style to the template that numbers it. A style without one raises rather than giving
// an empty object, so the object returned named an existing template when it was made.
AutomationValue StyleListTemplate(const DocumentPtr& document, const std::string& styleId)
{
    model::Numbering numbering(*document);
    const pugi::xml_node listTemplate = numbering.StyleTemplate(styleId);
    if (!listTemplate)
        throw AutomationError(QStringLiteral("The style is not numbered by a list template."));
    return MakeObject<ListTemplateObject>(document, numbering.TemplateId(listTemplate));
}

void LinkStyleToListTemplate(const DocumentPtr& document, const std::string& styleId, const AutomationValue& listTemplate,
                             int level)
{
    auto object = listTemplate.IsObject() ? std::dynamic_pointer_cast<ListTemplateObject>(listTemplate.ToObject()) : nullptr;
    // A template id has meaning only within its own document, and another document may use the
    // same id for a different list. The documents are compared by identity, so a second copy
    // opened from the same file is refused.
    if (!object || object->Document() != document)
        throw AutomationError(QStringLiteral("LinkToListTemplate takes a list template of the same document."));
    // Opened before the template is looked up, as in ListLevelObject::Invoke, so that whatever
    // LinkStyle changes falls inside the edit.
    const model::PartsEdit edit(*document);
    model::Numbering numbering(*document);
    numbering.LinkStyle(styleId, RequireTemplate(numbering, object->TemplateId()), level);
}

}  // namespace praxel::wordproc::automation
