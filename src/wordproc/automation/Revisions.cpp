// Document.Revisions: the tracked changes of the main text, each accepted or rejected
// alone or all at once.

#include "wordproc/model/Revisions.h"
#include "wordproc/automation/Support.h"

namespace praxel::wordproc::automation {

namespace {

using Args = AutomationArgs;

// One change, by its place in the list; read from the document on each call.
class RevisionObject : public DocumentBoundObject {
public:
    // The index counts from zero and is a place, not an identity: each call works on whichever
    // change stands there at that moment. Code that holds several of these objects must expect
    // them to mean other changes once the list changes.
    RevisionObject(DocumentPtr document, size_t index) : DocumentBoundObject(std::move(document)), index_(index) {}

    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override
    {
        using Self = RevisionObject;
        static const AutomationMember<Self> members[] = {
            {"Type", [](Self& self, const Args&) { return AutomationValue(static_cast<int32_t>(self.Info().type)); },
             nullptr},
            {"Author", [](Self& self, const Args&) { return AutomationValue(self.Info().author); }, nullptr},
            {"Date", [](Self& self, const Args&) { return AutomationValue(self.Info().date); }, nullptr},
            {"Text", [](Self& self, const Args&) { return AutomationValue(self.Info().text); }, nullptr},
            {"Accept",
             [](Self& self, const Args&) {
                 // Accept and Reject do not go through Info, so they check the index themselves
                 // before handing it to the model.
                 self.Check();
                 model::AcceptRevision(*self.document_, self.index_);
                 return AutomationValue();
             },
             nullptr},
            {"Reject",
             [](Self& self, const Args&) {
                 self.Check();
                 model::RejectRevision(*self.document_, self.index_);
                 return AutomationValue();
             },
             nullptr},
        };
        return DispatchStep(*document_, *this, members, name, kind, args);
    }

private:
    void Check() const
    {
        // The index is unsigned, so only the upper bound needs a test. With three changes in the
        // list, index 2 passes and index 3 raises the error; with an empty list every index is
        // refused.
        if (index_ >= model::ListRevisions(*document_).size())
            throw AutomationError(QStringLiteral("The revision is no longer in the document."));
    }
    // Returns a copy, because the list is a temporary that is gone when the call ends; a reference
    // into it would dangle. The list is built twice, once in Check and once for the element, and
    // nothing edits the document in between.
    model::RevisionInfo Info() const
    {
        Check();
        return model::ListRevisions(*document_)[index_];
    }

    size_t index_;
};

// Holds the document and no list, so Count and Item follow every edit made since the object was
// handed out.
class RevisionsObject : public DocumentBoundObject {
public:
    using DocumentBoundObject::DocumentBoundObject;

    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override
    {
        using Self = RevisionsObject;
        static const AutomationMember<Self> members[] = {
            {"Count",
             [](Self& self, const Args&) {
                 return AutomationValue(static_cast<int32_t>(model::ListRevisions(*self.document_).size()));
             },
             nullptr},
            {"Item",
             [](Self& self, const Args& args) {
                 // The size is taken from the list as it is now, and the result is stored as the
                 // zero-based place that RevisionObject checks again on each of its calls.
                 const size_t index = CollectionIndex(args, model::ListRevisions(*self.document_).size());
                 return MakeObject<RevisionObject>(self.document_, index);
             },
             nullptr},
            {"AcceptAll",
             [](Self& self, const Args&) {
                 // One call to the model covers the whole list, so no index has to be kept in step
                 // here while changes disappear from it.
                 model::AcceptAllRevisions(*self.document_);
                 return AutomationValue();
             },
             nullptr},
            {"RejectAll",
             [](Self& self, const Args&) {
                 model::RejectAllRevisions(*self.document_);
                 return AutomationValue();
             },
             nullptr},
        };
        return DispatchStep(*document_, *this, members, name, kind, args);
    }
};

}  // namespace

// Nothing is read from the document yet; a document without changes still gets an object, whose
// Count is 0.
AutomationValue RevisionsOf(const DocumentPtr& document)
{
    return MakeObject<RevisionsObject>(document);
}

}  // namespace praxel::wordproc::automation
