#pragma once
// Helpers shared by the automation objects.

#include "wordproc/automation/Objects.h"

#include <functional>
#include <string>

namespace praxel::wordproc::automation {

template <class T, class... Args>
AutomationValue MakeObject(Args&&... args)
{
    return AutomationValue(std::shared_ptr<AutomationObject>(std::make_shared<T>(std::forward<Args>(args)...)));
}

// The style id a Style value names: a built-in style number (added to the document when
// missing), a style name or id, or a Style object. Raises AutomationError otherwise.
std::string ResolveStyle(model::Document& document, const AutomationValue& value);

// Dispatches a call as one undo step of document: the edits it makes are undone together.
template <class T, size_t N>
AutomationValue DispatchStep(model::Document& document, T& self, const AutomationMember<T> (&members)[N],
                             const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    const model::UndoGroup step(document.Undo());
    return DispatchMember(self, members, name, kind, args);
}

// Raises AutomationError unless the document's protection lets start..end of the story
// change: the object model refuses what the editing view refuses.
void RequireChangeable(const StoryRef& story, int start, int end);

// Runs work that goes through the office's page layout. Its failures are sentences for the
// user: they raise as AutomationError as they are, not as a failure of the member.
void WithLayout(const std::function<void()>& work);

// A collection's Item(index) with a 1-based index; raises AutomationError when out of range.
size_t CollectionIndex(const AutomationArgs& args, size_t count);

}  // namespace praxel::wordproc::automation
