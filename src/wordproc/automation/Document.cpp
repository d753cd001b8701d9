// Application and Document, and how a host gets a Document object.

#include "wordproc/automation/Constants.h"
#include "wordproc/automation/StructureObjects.h"
#include "wordproc/automation/Support.h"
#include "wordproc/layout/PageLayout.h"
#include "wordproc/xml2003/Word2003Xml.h"

#include <QFileInfo>

namespace praxel::wordproc::automation {

namespace {

using namespace constants;
// SaveAs(FileName, FileFormat, LockComments, Password, AddToRecentFiles, WritePassword, ...)
constexpr size_t kPasswordArg = 3;
// Positions count from zero, so FileName is 0 and FileFormat is 1. SaveAs looks at both password
// places before it writes anything.
constexpr size_t kWritePasswordArg = 5;

using Args = AutomationArgs;

// Pairs the main story with the document that owns it. The story is a plain pointer into the
// document, so the reference carries the document along, and objects built on it can reach the
// model without a separate argument.
StoryRef MainOf(const DocumentPtr& document)
{
    return StoryRef{document, &document->Main()};
}

AutomationValue Content(DocumentObject& self, const Args&)
{
    const DocumentPtr& document = self.Document();
    return AutomationValue(std::shared_ptr<AutomationObject>(
        RangeObject::Range(MainOf(document), 0, document->Main().Length())));
}

// Both arguments may be left out: start falls back to 0 and end to the length of the main story,
// so Range() covers the same span as Content.
AutomationValue Range(DocumentObject& self, const Args& args)
{
    const int length = self.Document()->Main().Length();
    const int start = args.size() > 0 ? args[0].ToInt() : 0;
    const int end = args.size() > 1 ? args[1].ToInt() : length;
    // Positions lie between characters, so the length itself is a valid position. With a length of
    // 10, Range(10, 10) is accepted as an empty range at the end, while Range(0, 11) raises.
    if (start < 0 || end < 0 || start > length || end > length)
        throw AutomationError(QStringLiteral("The range %1 to %2 lies outside the document.").arg(start).arg(end));
    return AutomationValue(std::shared_ptr<AutomationObject>(RangeObject::Range(MainOf(self.Document()), start, end)));
}

AutomationValue SaveAs(DocumentObject& self, const Args& args)
{
    const QString path = RequireArg(args, 0).ToText();
    // A caller that skips the format by position hands in an empty value, which counts the same as
    // a missing one. Both give the XML document format.
    const int format = args.size() > 1 && !args[1].IsEmpty() ? args[1].ToInt() : kFormatXmlDocument;
    // The other arguments (comments locked, recent files, recommendations, fonts, pictures,
    // form data) change nothing in what is written here; a password would have to, and is
    // refused rather than dropped.
    for (size_t passwordArg : {kPasswordArg, kWritePasswordArg})
        if (args.size() > passwordArg && !args[passwordArg].ToText().isEmpty())
            throw AutomationError(QStringLiteral("Saving with a password is not available."));
    model::Document& document = *self.Document();
    // The writers report trouble as EngineError. It is turned into AutomationError here with its
    // text unchanged, so a host meets one kind of error whichever format was asked for.
    try {
        switch (format) {
        case kFormatXmlDocument:
        case kFormatDocumentDefault:
            document.SaveAs(path);
            break;
        case kFormatPdf:
            // The PDF is written from laid-out pages, so it goes through WithLayout, as PrintOut
            // does below. The other two writers work from the model directly.
            WithLayout([&] { layout::SavePdf(document, path); });
            break;
        case kFormatWord2003Xml:
            xml2003::SaveWord2003Xml(document, path);
            break;
        default:
            throw AutomationError(QStringLiteral("Saving in format %1 is not available.").arg(format));
        }
    } catch (const EngineError& error) {
        throw AutomationError(QString::fromUtf8(error.what()));
    }
    return {};
}

// Undo(Times) and Redo(Times): answer whether every step asked for was there.
template <bool (model::UndoList::*step)()>
AutomationValue UndoSteps(DocumentObject& self, const Args& args)
{
    // A missing or empty count means one step. Zero or a negative count runs no step and still
    // answers true, since nothing that was asked for was missing.
    const int times = args.empty() || args[0].IsEmpty() ? 1 : args[0].ToInt();
    bool done = true;
    // Stops at the first step that is not there. Undo(5) with three steps in the list takes back
    // those three, finds no fourth and answers false; the three stay undone.
    for (int i = 0; i < times && done; ++i)
        done = (self.Document()->Undo().*step)();
    return AutomationValue(done);
}

// Makes a collection over the whole main story. T must be constructible from a story, a start and
// an end. The length is read at the time of the call, so asking for the member again after an edit
// gives the new extent.
template <class T>
AutomationValue WholeMain(DocumentObject& self, const Args&)
{
    return MakeObject<T>(MainOf(self.Document()), 0, self.Document()->Main().Length());
}

// Each row holds a name, the handler for a get or call, and the handler for a put. Saved is the
// one member here with a put handler. A new member of the document needs a row here and no change
// in Invoke.
const AutomationMember<DocumentObject> kDocumentMembers[] = {
    {"Content", Content, nullptr},
    {"Range", Range, nullptr},
    {"Paragraphs", WholeMain<ParagraphsObject>, nullptr},
    {"Tables", WholeMain<TablesObject>, nullptr},
    {"Bookmarks",
     [](DocumentObject& self, const Args&) {
         return MakeObject<BookmarksObject>(MainOf(self.Document()), 0, self.Document()->Main().Length(), true);
     },
     nullptr},
    {"Styles", [](DocumentObject& self, const Args&) { return MakeObject<StylesObject>(self.Document()); }, nullptr},
    {"Saved", [](DocumentObject& self, const Args&) { return AutomationValue(self.Document()->Saved()); },
     [](DocumentObject& self, const Args& args) { self.Document()->SetSaved(PutValue(args).ToBool()); }},
    {"Undo", UndoSteps<&model::UndoList::Undo>, nullptr},
    {"Redo", UndoSteps<&model::UndoList::Redo>, nullptr},
    {"UndoClear",
     [](DocumentObject& self, const Args&) {
         self.Document()->Undo().Clear();
         return AutomationValue();
     },
     nullptr},
    {"SaveAs", SaveAs, nullptr},
    {"Revisions", [](DocumentObject& self, const Args&) { return RevisionsOf(self.Document()); }, nullptr},
    {"ActiveWindow", [](DocumentObject& self, const Args&) { return WindowOf(self.Document()); }, nullptr},
    {"CommandBars", [](DocumentObject& self, const Args&) { return CommandBarsOf(self.Document()); }, nullptr},
    {"ListTemplates", [](DocumentObject& self, const Args&) { return ListTemplatesOf(self.Document()); }, nullptr},
    {"PageSetup", [](DocumentObject& self, const Args&) { return PageSetupOf(self.Document(), std::nullopt); }, nullptr},
    {"Select",
     [](DocumentObject& self, const Args&) {
         self.Document()->SetSelection(0, self.Document()->Main().Length());
         return AutomationValue();
     },
     nullptr},
    {"Application", [](DocumentObject& self, const Args&) { return MakeObject<ApplicationObject>(self.Document()); },
     nullptr},
    {"Sections", [](DocumentObject& self, const Args&) { return DocumentSections(self.Document()); }, nullptr},
    {"TablesOfContents", [](DocumentObject& self, const Args&) { return DocumentTablesOfContents(self.Document()); },
     nullptr},
    {"ProtectionType", [](DocumentObject& self, const Args&) { return DocumentProtectionType(self.Document()); },
     nullptr},
    {"Protect", [](DocumentObject& self, const Args& args) { return DocumentProtect(self.Document(), args); }, nullptr},
    {"Unprotect", [](DocumentObject& self, const Args& args) { return DocumentUnprotect(self.Document(), args); },
     nullptr},
    {"DeleteAllEditableRanges",
     [](DocumentObject& self, const Args& args) { return DocumentDeleteAllEditableRanges(self.Document(), args); },
     nullptr},
};

// An application object is bound to one document, the one it was reached from, and its members act
// on that. CompareDocuments is the exception: it ignores the object and works from its arguments
// alone.
const AutomationMember<ApplicationObject> kApplicationMembers[] = {
    // The document of this application goes to the default printer, without a dialog.
    {"PrintOut",
     [](ApplicationObject& self, const Args&) {
         WithLayout([&] { layout::PrintOut(*self.Document()); });
         return AutomationValue();
     },
     nullptr},
    {"Selection",
     [](ApplicationObject& self, const Args&) {
         return AutomationValue(std::shared_ptr<AutomationObject>(RangeObject::Selection(self.Document())));
     },
     nullptr},
    {"CompareDocuments", [](ApplicationObject&, const Args& args) { return CompareDocumentsCall(args); }, nullptr},
    {"Dialogs", [](ApplicationObject& self, const Args&) { return DialogsOf(self.Document()); }, nullptr},
    {"ActiveWindow", [](ApplicationObject& self, const Args&) { return WindowOf(self.Document()); }, nullptr},
};

}  // namespace

// Both Invoke methods leave the name lookup to DispatchStep and their own table. They pass the
// model document next to the object itself, so the dispatcher has both at hand for the call.
AutomationValue DocumentObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    return DispatchStep(*document_, *this, kDocumentMembers, name, kind, args);
}

AutomationValue ApplicationObject::Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args)
{
    return DispatchStep(*document_, *this, kApplicationMembers, name, kind, args);
}

// Entry point for a host that has a path rather than an open document. The model is opened first
// and then wrapped, and a failure to open reaches the host as AutomationError with the engine's
// text.
AutomationValue OpenDocument(const QString& path)
{
    try {
        return DocumentObjectOf(model::Document::Open(path));
    } catch (const EngineError& error) {
        throw AutomationError(QString::fromUtf8(error.what()));
    }
}

// Wraps the model in a fresh object on each call. Two wrappers of one document are different
// objects over the same model, so compare ModelOf results, not the objects, to tell whether they
// mean the same document.
AutomationValue DocumentObjectOf(const DocumentPtr& document)
{
    return MakeObject<DocumentObject>(document);
}

// The way back from an automation value to the model. It answers null, without raising, for a
// value that is no object and for an object of a kind it does not know, so callers must test the
// result.
DocumentPtr ModelOf(const AutomationValue& value)
{
    if (!value.IsObject())
        return nullptr;
    const std::shared_ptr<AutomationObject> object = value.ToObject();
    if (auto bound = std::dynamic_pointer_cast<DocumentBoundObject>(object))
        return bound->Document();
    // A range keeps its document inside its story reference, so it is asked for separately from
    // the objects that hold the document themselves.
    if (auto range = std::dynamic_pointer_cast<RangeObject>(object))
        return range->Story().document;
    return nullptr;
}

}  // namespace praxel::wordproc::automation
