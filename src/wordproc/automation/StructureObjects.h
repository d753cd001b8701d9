#pragma once
// Automation objects for the structure of a document: sections with their headers, footers
// and page numbers, tables of contents, and the ranges everyone may edit. Like the others
// they hold their document and where they are, and read the model on each call.

#include "wordproc/automation/Constants.h"
#include "wordproc/automation/Objects.h"
#include "wordproc/model/Sections.h"

namespace praxel::wordproc::automation {

class SectionsObject : public DocumentBoundObject {
public:
    using DocumentBoundObject::DocumentBoundObject;
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
};

// One section, by its place among the document's sections (0-based).
class SectionObject : public DocumentBoundObject {
public:
    SectionObject(DocumentPtr document, size_t index) : DocumentBoundObject(std::move(document)), index_(index) {}
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

private:
    size_t index_;
};

// A section's headers or its footers; and one of them (only the primary one is kept apart).
class HeadersFootersObject : public DocumentBoundObject {
public:
    HeadersFootersObject(DocumentPtr document, size_t section, model::HeaderFooterKind kind)
        : DocumentBoundObject(std::move(document)), section_(section), kind_(kind)
    {
    }
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

protected:
    size_t section_;
    model::HeaderFooterKind kind_;
};

class HeaderFooterObject : public HeadersFootersObject {
public:
    using HeadersFootersObject::HeadersFootersObject;
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
};

class PageNumbersObject : public HeadersFootersObject {
public:
    using HeadersFootersObject::HeadersFootersObject;
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
};

class TablesOfContentsObject : public DocumentBoundObject {
public:
    using DocumentBoundObject::DocumentBoundObject;
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
};

// A table of contents, by its place among the document's tables of contents (0-based).
class TableOfContentsObject : public DocumentBoundObject {
public:
    TableOfContentsObject(DocumentPtr document, size_t index) : DocumentBoundObject(std::move(document)), index_(index) {}
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

private:
    size_t index_;
};

// The ranges everyone may edit that hold a span of a story.
class EditorsObject : public SpanObject {
public:
    using SpanObject::SpanObject;
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;
};

// "Everyone" on one editable range, found again by its id on each call.
class EditorObject : public AutomationObject {
public:
    EditorObject(StoryRef story, std::string id) : story_(std::move(story)), id_(std::move(id)) {}
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

private:
    StoryRef story_;
    std::string id_;
};

// Document members (rows of the Document's table).
AutomationValue DocumentSections(const DocumentPtr& document);
AutomationValue DocumentTablesOfContents(const DocumentPtr& document);
AutomationValue DocumentProtectionType(const DocumentPtr& document);
// Protect(Type, NoReset, Password); Unprotect([Password]); DeleteAllEditableRanges([-1]).
AutomationValue DocumentProtect(const DocumentPtr& document, const AutomationArgs& args);
AutomationValue DocumentUnprotect(const DocumentPtr& document, const AutomationArgs& args);
AutomationValue DocumentDeleteAllEditableRanges(const DocumentPtr& document, const AutomationArgs& args);

// Range members: InsertBreak([type]) replaces the range by a break; Editors.
AutomationValue RangeInsertBreak(RangeObject& range, const AutomationArgs& args);
AutomationValue RangeEditors(RangeObject& range);

}  // namespace praxel::wordproc::automation
