/*
 * Turns the values scripts pass into what the model works with, and the failures of the model and
 * the layout into AutomationError. Style values become style ids and 1-based collection indexes
 * become 0-based ones. The guards for protection and layout run a model call or a caller's work
 * and pass on the message of its error.
 */
#include "wordproc/automation/Support.h"

#include "office/OfficeError.h"

#include "wordproc/model/Protection.h"
#include "wordproc/model/Styles.h"

namespace praxel::wordproc::automation {

std::string ResolveStyle(model::Document& document, const AutomationValue& value)
{
    model::Styles& styles = document.GetStyles();
    if (value.IsObject()) {
        if (auto style = std::dynamic_pointer_cast<StyleObject>(value.ToObject()))
            return style->Id();
        throw AutomationError(QStringLiteral("The object is not a style."));
    }
    if (value.kind() == AutomationValue::Kind::Text) {
        const QString name = value.ToText();
        // Names are tried before ids, so where one text is the name of one style and the id of
        // another, the name wins.
        if (const auto id = styles.IdOfName(name))
            return *id;
        if (styles.HasId(name.toStdString()))
            return name.toStdString();
        throw AutomationError(QStringLiteral("The document has no style \"%1\".").arg(name));
    }
    const int number = value.ToInt();
    if (model::Styles::BuiltinName(number).isEmpty())
        throw AutomationError(QStringLiteral("There is no built-in style %1.").arg(number));
    // A built-in style the document already has is found by name, so the edit below opens only
    // when one must be added.
    if (const auto id = styles.IdOfName(model::Styles::BuiltinName(number)))
        return *id;
    // Held until the return, so EnsureBuiltin runs while the edit is open.
    const model::PartsEdit edit(document);
    return styles.EnsureBuiltin(number);
}

void RequireChangeable(const StoryRef& story, int start, int end)
{
    try {
        model::RequireChangeable(*story.document, *story.story, start, end);
    } catch (const model::ProtectionError& error) {
        throw AutomationError(QString::fromUtf8(error.what()));
    }
}

void WithLayout(const std::function<void()>& work)
{
    try {
        work();
    } catch (const office::OfficeError& error) {
        throw AutomationError(error.Message());
    }
}

// With a count of 3, index 3 gives 2, while 0 and 4 raise. Testing for less than 1 first keeps 0
// and negative numbers away from the unsigned cast and the subtraction.
size_t CollectionIndex(const AutomationArgs& args, size_t count)
{
    const int index = RequireArg(args, 0).ToInt();
    if (index < 1 || static_cast<size_t>(index) > count)
        throw AutomationError(QStringLiteral("The collection has no item %1.").arg(index));
    return static_cast<size_t>(index - 1);
}

}  // namespace praxel::wordproc::automation
