// Font, ParagraphFormat, Shading, Borders and PageSetup: members read and written through
// the model's format members, over a target made afresh on each call (the objects hold no
// copy of the formatting).

#include "wordproc/automation/Support.h"
#include "wordproc/model/FormatTargets.h"
#include "wordproc/model/UndoList.h"

#include <functional>

namespace praxel::wordproc::automation {

namespace {

using TargetMaker = std::function<std::unique_ptr<model::FormatTarget>()>;
// Raises when the target may not be changed; empty for targets that always may.
using ChangeCheck = std::function<void()>;

// Chooses the table of member names a FormatObject answers to. Where the values are read and
// written is decided separately by the target, which is how Shading can reuse the target of the
// paragraph format it came from.
enum class FormatKind { Font, ParagraphFormat, Shading, PageSetup };

// PageSetup leaves the switch and is served by the last return, so the function has a result on
// every path.
model::FormatMembers MembersOf(FormatKind kind)
{
    switch (kind) {
    case FormatKind::Font:
        return model::FontMembers();
    case FormatKind::ParagraphFormat:
        return model::ParagraphMembers();
    case FormatKind::Shading:
        return model::ShadingMembers();
    case FormatKind::PageSetup:
        break;
    }
    return model::PageSetupMembers();
}

// Integer and Real values both sit in the number field as a double; the kind alone tells which
// type the host gets. An Integer holding 12 goes out as a 32-bit integer, a Real holding 12 as a
// double.
AutomationValue ToAutomation(const model::FormatValue& value)
{
    switch (value.kind) {
    case model::FormatValue::Kind::Integer:
        return AutomationValue(static_cast<int32_t>(value.number));
    case model::FormatValue::Kind::Real:
        return AutomationValue(value.number);
    case model::FormatValue::Kind::Text:
        break;
    }
    return AutomationValue(value.text);
}

model::FormatValue FromAutomation(const AutomationValue& value, model::FormatValue::Kind kind)
{
    if (kind == model::FormatValue::Kind::Text)
        return model::FormatValue::Text(value.ToText());
    // On/off members take booleans as well; true is -1 to the word processor.
    const double number = value.kind() == AutomationValue::Kind::Boolean ? (value.ToBool() ? -1 : 0) : value.ToDouble();
    return model::FormatValue{kind, number, {}};
}

class BordersObject;

// One class serves all four kinds of formatting. A call looks the name up in the table for kind_,
// has target_ make a target, and reads or writes that member through it. Puts first pass the
// change check and then run in an undo group.
class FormatObject : public AutomationObject {
public:
    FormatObject(DocumentPtr document, FormatKind kind, TargetMaker target, ChangeCheck changeable = {})
        : document_(std::move(document)), kind_(kind), target_(std::move(target)), changeable_(std::move(changeable))
    {
    }

    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

private:
    AutomationValue Borders(InvokeKind kind, const AutomationArgs& args);

    // Style and page setup objects are made without a check, so for them this does nothing.
    // Calling an empty std::function would throw, hence the test.
    void RequireChangeable() const
    {
        if (changeable_)
            changeable_();
    }

    DocumentPtr document_;
    FormatKind kind_;
    // Copied into the Shading and Borders objects handed out, so those go on working after the
    // format object they came from is gone.
    TargetMaker target_;
    ChangeCheck changeable_;
};

// A paragraph's borders (w:pBdr): handed from one paragraph format to another whole.
class BordersObject : public AutomationObject {
public:
    // Takes no change check because this object only reads. When borders are assigned, the check
    // that counts is that of the receiving format, made in FormatObject::Borders.
    BordersObject(DocumentPtr document, TargetMaker target) : document_(std::move(document)), target_(std::move(target)) {}

    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs&) override
    {
        if (name.compare(QLatin1String("Enable"), Qt::CaseInsensitive) != 0)
            throw AutomationError(QStringLiteral("Unknown member \"%1\".").arg(name));
        if (kind == InvokeKind::Put)
            throw AutomationError(QStringLiteral("Borders are set by handing a Borders object to a paragraph format."));
        return AutomationValue(static_cast<int32_t>(AnyBorder() ? -1 : 0));
    }

    // The borders as they take effect on the first place of the target (null: none).
    model::PropertyChain::Found Effective() const
    {
        // The first chain stands for the whole target, so a span of several paragraphs answers
        // with the borders of its first one. The target must yield at least one chain.
        const std::vector<model::PropertyChain> chains = target_()->Chains();
        return chains.front().Element("pBdr");
    }

private:
    bool AnyBorder() const
    {
        const model::PropertyChain::Found borders = Effective();
        if (!borders)
            return false;
        // The element can be present and still draw nothing, so each side is looked at. Sides that
        // are all "nil" or carry no val give false; one side with "single" gives true.
        for (pugi::xml_node side : borders.element.children()) {
            const std::string style = borders.names.Value(side, "val").value_or("none");
            if (style != "none" && style != "nil")
                return true;
        }
        return false;
    }

    DocumentPtr document_;
    TargetMaker target_;
};

AutomationValue FormatObject::Borders(InvokeKind kind, const AutomationArgs& args)
{
    if (kind != InvokeKind::Put)
        return MakeObject<BordersObject>(document_, target_);
    const AutomationValue& value = PutValue(args);
    // Anything but a Borders object, a plain number or another kind of object included, leaves
    // source null and raises before the document is touched.
    auto source = value.IsObject() ? std::dynamic_pointer_cast<BordersObject>(value.ToObject()) : nullptr;
    if (!source)
        throw AutomationError(QStringLiteral("Borders takes a Borders object."));
    RequireChangeable();
    // The source is read before the edit starts, since it may belong to the same paragraphs that
    // are about to be changed.
    const model::PropertyChain::Found borders = source->Effective();
    const model::UndoGroup step(document_->Undo());
    // The target takes over the source's state as a whole. A source without borders removes the
    // element, because leaving it would keep the old borders in place.
    target_()->Edit([&](model::PropertyWriter& writer) {
        if (borders)
            writer.ReplaceWith("pBdr", borders.element);
        else
            writer.Remove("pBdr");
    });
    document_->Changed();
    return {};
}

AutomationValue FormatObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    // Shading and Borders answer with objects, which a FormatValue cannot hold, so they are picked
    // out before the member table is searched. A put to Shading is not handled here and goes on to
    // the table lookup.
    if (kind_ == FormatKind::ParagraphFormat) {
        if (name.compare(QLatin1String("Shading"), Qt::CaseInsensitive) == 0 && kind != InvokeKind::Put)
            return MakeObject<FormatObject>(document_, FormatKind::Shading, target_, changeable_);
        if (name.compare(QLatin1String("Borders"), Qt::CaseInsensitive) == 0)
            return Borders(kind, args);
    }
    const model::FormatMember* member = model::FindFormatMember(MembersOf(kind_), name);
    if (!member)
        throw AutomationError(QStringLiteral("Unknown member \"%1\".").arg(name));
    try {
        if (kind != InvokeKind::Put)
            return ToAutomation(model::ReadFormat(*target_(), *member));
        // The check comes before the undo group, so a refused put opens none. Reads have returned
        // by now and need neither.
        RequireChangeable();
        const model::UndoGroup step(document_->Undo());
        model::WriteFormat(*target_(), *member, FromAutomation(PutValue(args), member->kind));
        document_->Changed();
        // Passed on as it is, so a refusal from RequireChangeable keeps its own wording. Other
        // exceptions get the member's name put in front, as in "Size failed: ...".
        return {};
    } catch (const AutomationError&) {
        throw;
    } catch (const std::exception& error) {
        throw AutomationError(QStringLiteral("%1 failed: %2").arg(name, QString::fromUtf8(error.what())));
    }
}

// The closures copy the story reference and the positions, because they run on later calls, long
// after this one has returned. The positions are plain numbers fixed here; they are not moved when
// text is inserted before them.
AutomationValue SpanFormat(const StoryRef& story, int start, int end, FormatKind kind, model::FormatScope scope)
{
    TargetMaker maker = [story, start, end, scope] {
        return model::SpanTarget(*story.document, *story.story, start, end, scope);
    };
    return MakeObject<FormatObject>(story.document, kind, std::move(maker),
                                    [story, start, end] { RequireChangeable(story, start, end); });
}

// The style is held by its id and looked up on each call. The id is copied into the closure, since
// the caller's string may be gone by then.
AutomationValue StyleFormat(const DocumentPtr& document, const std::string& styleId, FormatKind kind,
                            model::FormatScope scope)
{
    TargetMaker maker = [document, styleId, scope] { return model::StyleTarget(*document, styleId, scope); };
    return MakeObject<FormatObject>(document, kind, std::move(maker));
}

}  // namespace

// Font works at run scope and ParagraphFormat at paragraph scope, for spans and styles alike. Kind
// and scope must be paired this way, as the kind names the members and the scope says which
// properties they act on.
AutomationValue FontOf(const StoryRef& story, int start, int end)
{
    return SpanFormat(story, start, end, FormatKind::Font, model::FormatScope::Run);
}

AutomationValue ParagraphFormatOf(const StoryRef& story, int start, int end)
{
    return SpanFormat(story, start, end, FormatKind::ParagraphFormat, model::FormatScope::Paragraph);
}

AutomationValue StyleFontOf(const DocumentPtr& document, const std::string& styleId)
{
    return StyleFormat(document, styleId, FormatKind::Font, model::FormatScope::Run);
}

AutomationValue StyleParagraphFormatOf(const DocumentPtr& document, const std::string& styleId)
{
    return StyleFormat(document, styleId, FormatKind::ParagraphFormat, model::FormatScope::Paragraph);
}

// An empty span is handed on as it is; the document's own PageSetup asks in that way, while a
// caller with a range gives its start and end.
AutomationValue PageSetupOf(const DocumentPtr& document, std::optional<std::pair<int, int>> span)
{
    TargetMaker maker = [document, span] { return model::SectionsTarget(*document, span); };
    return MakeObject<FormatObject>(document, FormatKind::PageSetup, std::move(maker));
}

}  // namespace praxel::wordproc::automation
