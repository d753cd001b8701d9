#pragma once
// Automation objects for the structure of a document: sections with their headers, footers
// and page numbers, tables of contents, and the ranges everyone may edit. Like the others
// they hold their document and where they are, and read the model on each call.

#include "wordproc/automation/Objects.h"
#include "wordproc/model/Sections.h"

namespace praxel::wordproc::automation {

// The word processor's numbers for what these members take.
namespace constants {
inline constexpr int kHeaderFooterPrimary = 1;
inline constexpr int kSectionBreakNextPage = 2;
inline constexpr int kSectionBreakContinuous = 3;
inline constexpr int kSectionBreakEvenPage = 4;
inline constexpr int kSectionBreakOddPage = 5;
inline constexpr int kLineBreak = 6;
inline constexpr int kPageBreak = 7;
inline constexpr int kColumnBreak = 8;
inline constexpr int kAlignPageNumberLeft = 0;
inline constexpr int kAlignPageNumberCenter = 1;
inline constexpr int kAlignPageNumberRight = 2;
inline constexpr int kEditorEveryone = -1;
}  // namespace constants

class SectionsObject : public AutomationObject {
public:
    explicit SectionsObject(DocumentPtr document) : document_(std::move(document)) {}
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

private:
    DocumentPtr document_;
};

// One section, by its place among the document's sections (0-based).
class SectionObject : public AutomationObject {
public:
    SectionObject(DocumentPtr document, size_t index) : document_(std::move(document)), index_(index) {}
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

private:
    DocumentPtr document_;
    size_t index_;
};

// A section's headers or its footers; and one of them (only the primary one is kept apart).
class HeadersFootersObject : public AutomationObject {
public:
    HeadersFootersObject(DocumentPtr document, size_t section, model::HeaderFooterKind kind)
        : document_(std::move(document)), section_(section), kind_(kind)
    {
    }
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

protected:
    DocumentPtr document_;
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

class TablesOfContentsObject : public AutomationObject {
public:
    explicit TablesOfContentsObject(DocumentPtr document) : document_(std::move(document)) {}
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

private:
    DocumentPtr document_;
};

// A table of contents, by its place among the document's tables of contents (0-based).
class TableOfContentsObject : public AutomationObject {
public:
    TableOfContentsObject(DocumentPtr document, size_t index) : document_(std::move(document)), index_(index) {}
    AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) override;

private:
    DocumentPtr document_;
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
