#pragma once
// The engine's automation objects: thin objects over the model, reached by member name
// through AutomationObject::Invoke. They hold the document they belong to and, where the
// object is a place in a story (a range, a paragraph, a table), its story and its
// positions; everything else is read from the model on each call.
//
// Adding a member: add a row {name, get-or-call, put} to the object's table in its .cpp.
// A get row serves property gets and method calls alike; a put row receives the value as
// the last argument. Raise AutomationError (or any std::exception) for failures; the
// dispatcher turns every failure into AutomationError.

#include "foundation/Kxautomation.h"
#include "wordproc/model/Document.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace praxel::wordproc::automation {

using DocumentPtr = std::shared_ptr<model::Document>;

// A story of a document; the document owns the story, and the pointer keeps the document.
struct StoryRef {
    DocumentPtr document;
    model::Story* story = nullptr;
};

// Opens a .docx as a Document object; raises AutomationError with the reason when it
// cannot be opened (missing, damaged, not a .docx).
AutomationValue OpenDocument(const QString& path);
// The Document object of a loaded model document.
AutomationValue DocumentObjectOf(const DocumentPtr& document);
// The model document behind a Document object (or any engine object); null for others.
DocumentPtr ModelOf(const AutomationValue& value);

// An object that holds its document; one that is an item of a collection adds the key it
// is found again by on each call.
class DocumentBoundObject : public AutomationObject {
public:
    explicit DocumentBoundObject(DocumentPtr document) : document_(std::move(document)) {}
    const DocumentPtr& Document() const { return document_; }

protected:
    DocumentPtr document_;
};

class ApplicationObject : public DocumentBoundObject {
public:
    using DocumentBoundObject::DocumentBoundObject;
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
};

class DocumentObject : public DocumentBoundObject {
public:
    using DocumentBoundObject::DocumentBoundObject;
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
};

// A range of a story, or the document's selection (whose positions live in the document).
class RangeObject : public AutomationObject {
public:
    static std::shared_ptr<RangeObject> Range(const StoryRef& story, int start, int end);
    static std::shared_ptr<RangeObject> Selection(const DocumentPtr& document);
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

    const StoryRef& Story() const { return story_; }
    int Start() const;
    int End() const;
    void SetSpan(int start, int end);

private:
    RangeObject(StoryRef story, int start, int end, bool selection);

    StoryRef story_;
    int start_ = 0;
    int end_ = 0;
    bool selection_ = false;
};

// An object over a span of a story: its members read the model on each call.
class SpanObject : public AutomationObject {
public:
    SpanObject(StoryRef story, int start, int end) : story_(std::move(story)), start_(start), end_(end) {}

protected:
    StoryRef story_;
    int start_;
    int end_;
};

// Paragraphs, tables, words and bookmarks of a span of a story, counted on each call.
class ParagraphsObject : public SpanObject {
public:
    using SpanObject::SpanObject;
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
};

class ParagraphObject : public SpanObject {
public:
    using SpanObject::SpanObject;
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
};

class TablesObject : public SpanObject {
public:
    using SpanObject::SpanObject;
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
};

class TableObject : public SpanObject {
public:
    using SpanObject::SpanObject;
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
};

class WordsObject : public SpanObject {
public:
    using SpanObject::SpanObject;
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
};

// The document's bookmarks (whole = true), or those wholly inside a span of a story.
class BookmarksObject : public SpanObject {
public:
    BookmarksObject(StoryRef story, int start, int end, bool whole)
        : SpanObject(std::move(story), start, end), whole_(whole)
    {
    }
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

private:
    bool whole_;
};

// One bookmark, found again by its name on each call.
class BookmarkObject : public AutomationObject {
public:
    BookmarkObject(StoryRef story, QString name) : story_(std::move(story)), name_(std::move(name)) {}
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

private:
    StoryRef story_;
    QString name_;
};

class StylesObject : public DocumentBoundObject {
public:
    using DocumentBoundObject::DocumentBoundObject;
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
};

// A paragraph style of a document, by its id; it can be given to a range's Style.
class StyleObject : public DocumentBoundObject {
public:
    StyleObject(DocumentPtr document, std::string id) : DocumentBoundObject(std::move(document)), id_(std::move(id)) {}
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
    const std::string& Id() const { return id_; }

private:
    std::string id_;
};

// Application.CompareDocuments(original, revised, ...) (Compare.cpp): a new document.
AutomationValue CompareDocumentsCall(const AutomationArgs& args);

// Document.Revisions (Revisions.cpp): the tracked changes of the main text.
AutomationValue RevisionsOf(const DocumentPtr& document);

// Range.Copy and Range.Paste through the engine's own clip (RangeCopy.cpp): a pasted range
// brings its formatting, styles, lists and pictures; the user's clipboard is left alone.
AutomationValue CopyRange(RangeObject& range);
AutomationValue PasteRange(RangeObject& range);

// Font, ParagraphFormat, Shading and PageSetup objects (Formats.cpp): the formatting of a
// span of a story, of a style, or of sections.
AutomationValue FontOf(const StoryRef& story, int start, int end);
AutomationValue ParagraphFormatOf(const StoryRef& story, int start, int end);
AutomationValue StyleFontOf(const DocumentPtr& document, const std::string& styleId);
AutomationValue StyleParagraphFormatOf(const DocumentPtr& document, const std::string& styleId);
// List templates (Lists.cpp): the document's collection, and a style's template and link.
AutomationValue ListTemplatesOf(const DocumentPtr& document);
AutomationValue StyleListTemplate(const DocumentPtr& document, const std::string& styleId);
void LinkStyleToListTemplate(const DocumentPtr& document, const std::string& styleId, const AutomationValue& listTemplate,
                             int level);

// The window showing a document, its command bars and the built-in dialogs (Window.cpp).
AutomationValue WindowOf(const DocumentPtr& document);
AutomationValue CommandBarsOf(const DocumentPtr& document);
AutomationValue DialogsOf(const DocumentPtr& document);

// The page setup of every section (no span) or of the sections a span of the main text touches.
AutomationValue PageSetupOf(const DocumentPtr& document, std::optional<std::pair<int, int>> span);

}  // namespace praxel::wordproc::automation
