// The window showing a document (its view, zoom and document map), its command bars and
// the built-in dialogs. Their state lives in the engine document; the view installed on it
// follows the state and shows the dialogs.

#include "wordproc/automation/Support.h"

namespace praxel::wordproc::automation {

namespace {

using Args = AutomationArgs;
using model::WindowState;

// The view is told after every change so that it shows the new state.
void WindowChanged(const DocumentPtr& document)
{
    // A document may have no view. Its state is still changed then, and there is nobody to tell.
    if (const std::shared_ptr<model::DocumentPresenter> presenter = document->Presenter())
        presenter->WindowStateChanged();
}

// An object that only names its document; Derived lists its members in Members().
template <class Derived>
class DocumentPart : public DocumentBoundObject {
public:
    explicit DocumentPart(DocumentPtr document) : DocumentBoundObject(std::move(document)) {}
    // The cast is valid because each class passes itself as Derived. Members() returns a reference
    // to a static array, which keeps the array's length in its type and outlives the call. The
    // call goes to DispatchMember rather than DispatchStep, so window state changes open no undo
    // step here.
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override
    {
        return DispatchMember(static_cast<Derived&>(*this), Derived::Members(), name, kind, args);
    }

protected:
    // Returns the document's own state, not a copy. Objects made separately for one document
    // therefore see each other's changes, and a setter needs no step to store them back.
    WindowState& State() { return document_->Window(); }
};

// The zoom of the document's window, kept as two values: a percentage and a way of fitting the
// page. Both setters check the number first, write the state next and tell the view last, so a
// refused value leaves the state as it was and the view undisturbed.
class ZoomObject : public DocumentPart<ZoomObject> {
public:
    using DocumentPart::DocumentPart;
    static auto& Members()
    {
        using Self = ZoomObject;
        static const AutomationMember<Self> members[] = {
            {"Percentage", [](Self& self, const Args&) { return AutomationValue(static_cast<int32_t>(self.State().zoomPercentage)); },
             [](Self& self, const Args& args) {
                 const int percent = PutValue(args).ToInt();
                 // Both limits are themselves allowed.
                 if (percent < WindowState::kSmallestZoom || percent > WindowState::kLargestZoom)
                     throw AutomationError(QStringLiteral("The zoom is %1 to %2 percent.")
                                               .arg(WindowState::kSmallestZoom)
                                               .arg(WindowState::kLargestZoom));
                 // A percentage of its own ends fitting the page.
                 self.State().zoomPercentage = percent;
                 self.State().pageFit = WindowState::kPageFitNone;
                 WindowChanged(self.document_);
             }},
            {"PageFit", [](Self& self, const Args&) { return AutomationValue(static_cast<int32_t>(self.State().pageFit)); },
             [](Self& self, const Args& args) {
                 const int fit = PutValue(args).ToInt();
                 // The check is a range from kPageFitNone to kPageFitBestFit, so a new kind of fit
                 // has to be numbered between them or the upper limit moved.
                 if (fit < WindowState::kPageFitNone || fit > WindowState::kPageFitBestFit)
                     throw AutomationError(QStringLiteral("There is no page fit %1.").arg(fit));
                 // The percentage stays as it was: choosing a fit does not compute a new one here.
                 self.State().pageFit = fit;
                 WindowChanged(self.document_);
             }},
        };
        return members;
    }
};

// The middle step on the way from a window to its zoom. Each read of Zoom makes a new object,
// which loses nothing because the values live in the document.
class ViewObject : public DocumentPart<ViewObject> {
public:
    using DocumentPart::DocumentPart;
    static auto& Members()
    {
        using Self = ViewObject;
        static const AutomationMember<Self> members[] = {
            {"Zoom", [](Self& self, const Args&) { return MakeObject<ZoomObject>(self.document_); }, nullptr},
        };
        return members;
    }
};

class WindowObject : public DocumentPart<WindowObject> {
public:
    using DocumentPart::DocumentPart;
    static auto& Members()
    {
        using Self = WindowObject;
        static const AutomationMember<Self> members[] = {
            {"View", [](Self& self, const Args&) { return MakeObject<ViewObject>(self.document_); }, nullptr},
            {"DocumentMap", [](Self& self, const Args&) { return AutomationValue(self.State().documentMap); },
             [](Self& self, const Args& args) {
                 // The value is converted before the assignment, so an argument that fails to
                 // convert changes nothing.
                 self.State().documentMap = PutValue(args).ToBool();
                 WindowChanged(self.document_);
             }},
        };
        return members;
    }
};

// One command bar, known by its 0-based position in the window state. It keeps the position rather
// than a pointer, so it does not dangle if the vector moves its elements.
class CommandBarObject : public DocumentPart<CommandBarObject> {
public:
    CommandBarObject(DocumentPtr document, size_t index) : DocumentPart(std::move(document)), index_(index) {}
    static auto& Members()
    {
        using Self = CommandBarObject;
        static const AutomationMember<Self> members[] = {
            {"Name", [](Self& self, const Args&) { return AutomationValue(self.Bar().name); }, nullptr},
            {"Enabled", [](Self& self, const Args&) { return AutomationValue(self.Bar().enabled); },
             [](Self& self, const Args& args) {
                 self.Bar().enabled = PutValue(args).ToBool();
                 WindowChanged(self.document_);
             }},
        };
        return members;
    }

private:
    // Looked up again on each use. at() throws if the list has become too short for the position,
    // instead of reading past its end.
    WindowState::CommandBar& Bar() { return State().commandBars.at(index_); }
    size_t index_;
};

// The command bars of the window state. Item finds a position once and hands it to a new
// CommandBarObject, which from then on follows the position and not the name it was found by.
class CommandBarsObject : public DocumentPart<CommandBarsObject> {
public:
    using DocumentPart::DocumentPart;
    static auto& Members()
    {
        using Self = CommandBarsObject;
        static const AutomationMember<Self> members[] = {
            {"Count", [](Self& self, const Args&) { return AutomationValue(static_cast<int32_t>(self.State().commandBars.size())); },
             nullptr},
            {"Item", [](Self& self, const Args& args) { return MakeObject<CommandBarObject>(self.document_, self.Find(args)); },
             nullptr},
        };
        return members;
    }

private:
    // By position from 1, or by name.
    size_t Find(const Args& args)
    {
        const std::vector<WindowState::CommandBar>& bars = State().commandBars;
        // Anything but text is read as a number from 1: Item(1) gives position 0. Text holding
        // digits is still taken as a name.
        if (RequireArg(args, 0).kind() != AutomationValue::Kind::Text)
            return CollectionIndex(args, bars.size());
        // Case is ignored, and of several bars with the same name the first is found.
        for (size_t i = 0; i < bars.size(); ++i)
            if (bars[i].name.compare(args[0].ToText(), Qt::CaseInsensitive) == 0)
                return i;
        throw AutomationError(QStringLiteral("There is no command bar \"%1\".").arg(args[0].ToText()));
    }
};

// One built-in dialog of a document, known by its number. It shows nothing itself: Show hands the
// number to the document's presenter and waits for the answer.
class DialogObject : public DocumentPart<DialogObject> {
public:
    DialogObject(DocumentPtr document, int dialogId) : DocumentPart(std::move(document)), dialogId_(dialogId) {}
    static auto& Members()
    {
        using Self = DialogObject;
        static const AutomationMember<Self> members[] = {
            {"Show", [](Self& self, const Args&) { return AutomationValue(static_cast<int32_t>(self.Show())); }, nullptr},
        };
        return members;
    }

private:
    int Show()
    {
        // The presenter is asked for at each Show, not when the object is made, so a view
        // installed in between is used. The shared pointer keeps it alive while the dialog is
        // open.
        const std::shared_ptr<model::DocumentPresenter> presenter = document_->Presenter();
        if (!presenter)
            throw AutomationError(QStringLiteral("Dialog %1 cannot be shown: no view shows the document.").arg(dialogId_));
        // Any answer other than kOk is reported as kCancel, so scripts see just these two values.
        return presenter->Show(dialogId_) == model::DocumentPresenter::kOk ? model::DocumentPresenter::kOk
                                                                           : model::DocumentPresenter::kCancel;
    }

    int dialogId_;
};

// Gives out dialogs by number. Unlike the Item of the command bars, the argument is the dialog's
// own number and not a position, so it is checked against the known numbers instead of a count.
class DialogsObject : public DocumentPart<DialogsObject> {
public:
    using DocumentPart::DocumentPart;
    static auto& Members()
    {
        using Self = DialogsObject;
        static const AutomationMember<Self> members[] = {
            {"Item",
             [](Self& self, const Args& args) {
                 const int dialogId = RequireArg(args, 0).ToInt();
                 namespace dialog = model::dialog;
                 // An unknown number is refused here, before an object exists for it. A new dialog
                 // needs its number in this test as well as a case in ShowBuiltinDialog.
                 if (dialogId != dialog::kFont && dialogId != dialog::kParagraph && dialogId != dialog::kPageSetup &&
                     dialogId != dialog::kZoom)
                     throw AutomationError(QStringLiteral("There is no built-in dialog %1.").arg(dialogId));
                 return MakeObject<DialogObject>(self.document_, dialogId);
             },
             nullptr},
        };
        return members;
    }
};

}  // namespace

// The entry point for window state, also used by the zoom dialog to reach View and then Zoom.
AutomationValue WindowOf(const DocumentPtr& document)
{
    return MakeObject<WindowObject>(document);
}

AutomationValue CommandBarsOf(const DocumentPtr& document)
{
    return MakeObject<CommandBarsObject>(document);
}

AutomationValue DialogsOf(const DocumentPtr& document)
{
    return MakeObject<DialogsObject>(document);
}

}  // namespace praxel::wordproc::automation
