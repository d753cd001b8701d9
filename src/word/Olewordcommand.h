#pragma once
// The one place that knows how to drive a document in its container: load, show, protect,
// clear, insert, style, read and save it; shape it (tables, contents, headers, footers,
// replacement bookmarks); and edit style documents through the built-in dialogs.
//
// Every call to the engine is late-bound by member name: guarded through TKxVariant (a
// failure gives an empty value) or plain on an AutomationValue (a failure raises
// AutomationError to the caller). Each operation says which steps are which.

#include "foundation/Kxvariant.h"
#include "word/Olecontainer.h"

#include <QList>
#include <QString>

#include <functional>

namespace praxel {

class TOleWordCommand {
public:
    TOleWordCommand() = default;
    ~TOleWordCommand() = default;

    // ---- the document in its container ----

    // 0 loaded (and running), -1 not. A missing file answers -1 silently; a file the engine
    // cannot load is named to the user; only an engine failure gives the message that the
    // word processor is missing or broken. A file that loads with damaged parts is loaded,
    // and the user is told which parts and what saving does with them.
    int32_t OpenDocument(const QString& path, TOleContainer& container);
    // Activates and shows a loaded document with the zoom (0 best fit) and its command bars
    // disabled or enabled. The zoom's View and Zoom reads are plain.
    void ShowDocument(TOleContainer& container, bool hideCommandBars, int32_t zoom);
    void ActivateDocument(TOleContainer& container);
    void CloseDocument(TOleContainer& container);
    void SetZoom(TOleContainer& container, int32_t percent);
    void EnableCommandBars(TOleContainer& container);
    void DisableCommandBars(TOleContainer& container);
    void ShowDocumentMap(TOleContainer& container);
    void HideDocumentMap(TOleContainer& container);

    // -1 unless the document is shown; plain read.
    int32_t GetProtectionType(TOleContainer& container);
    bool IsFormProtected(TOleContainer& container);
    // Protects a shown document with type and password. A document already protected is
    // unprotected first with password (none when empty); a wrong password raises.
    void ProtectDocument(TOleContainer& container, int32_t type, const QString& password);
    void ProtectForForms(TOleContainer& container);
    // Lifts protection of that type (word::protection::kAny for any); guarded.
    void UnprotectDocument(TOleContainer& container, int32_t type, const QString& password);
    // Everyone may edit start..end (clamped to the content); the rest becomes read only.
    void AllowEditRange(TOleContainer& container, int32_t start, int32_t end);
    // Empties a shown document. A protected one ends protected for form fields; when the
    // protection cannot be read it is left as it was.
    void ClearDocument(TOleContainer& container);
    // The file replaces the document's whole content: 1 inserted, 0 file missing. Damaged
    // parts of the file are told to the user as OpenDocument tells them.
    int32_t InsertDocumentFile(TOleContainer& container, const QString& path);
    // Style below 0: the range takes it (Reset clears direct formatting first); 0 or
    // above: nothing.
    void SetRangeStyle(const TKxVariant& range, int32_t style);
    void ResetRangeStyle(const TKxVariant& range, int32_t style);
    // True when the document has unsaved changes, or when that cannot be read.
    bool IsDocumentModified(TOleContainer& container);
    // The first n words of the range, trimmed and joined; "文档内容..." when a word cannot
    // be read.
    QString GetLeadingWords(const AutomationValue& range, int32_t n);
    // The first n words of the first paragraph; "ole is Empty!" for an empty container.
    QString GetDocumentLead(TOleContainer& container, int32_t n);
    int32_t GetParagraphCount(TOleContainer& container, TKxVariant& paragraphs);
    // Word's outline level (1 to 9, 10 body text), 0 when it cannot be read.
    int32_t GetParagraphOutlineLevel(const TKxVariant& paragraphs, int32_t index, TKxVariant& range);
    // Saves as .docx or .doc; false when the save failed or the path names another format
    // (nothing is saved then). Why a save failed goes to reason when the caller tells the
    // user itself, else to the user.
    bool SaveDocumentAs(TOleContainer& container, const QString& path, QString* reason = nullptr);

    // Compares the document at revised with the one at original into a new document, loaded
    // into result: the revised text with what differs from the original as tracked changes,
    // word by word. Plain: a file the engine cannot open or a comparison it refuses raises
    // AutomationError, and result keeps what it held.
    void CompareDocuments(const QString& original, const QString& revised, TOleContainer& result);

    // ---- styles, contents, headers, footers and replacement bookmarks ----

    void SetAllTablesStyle(TOleContainer& container, int32_t style);
    void SetRangeTablesStyle(const TKxVariant& range, int32_t style);
    void GoToDocumentStart(TOleContainer& container);
    // A table of contents at the start with a title paragraph in the Title style above it.
    void InsertTableOfContents(TOleContainer& container, const QString& title);
    // A break of that type just inside the end of the last table of contents, whose page
    // numbers are then brought up to date: 1 done, 0 no table of contents.
    int32_t BreakAfterTableOfContents(TOleContainer& container, int32_t breakType);
    void SetHeaderText(const TKxVariant& section, const QString& text, int32_t style);
    void SetFooterText(const TKxVariant& section, const QString& text, int32_t style);
    // Binds the replacement item to start..end of a shown document. False, with the user
    // told, when no bookmark could be made.
    bool AddMacroBookmark(TOleContainer& container, int32_t start, int32_t end, const QString& itemName);
    // Removes the first replacement bookmark holding position (both ends included): 0
    // removed, -1 none there, -2 document not shown. Other bookmarks are never touched.
    int32_t DeleteBookmarkAt(TOleContainer& container, int32_t position);
    // Gives every replacement bookmark of the list the value of its item in the
    // replacement file; an item without a value leaves its bookmark alone. The text put is
    // plain and raises.
    void FillMacroBookmarks(const QList<TKxVariant>& bookmarks, const QString& path);

    // ---- style documents edited through the built-in dialogs ----

    // Each shows its dialog on a temporary copy of the style document in container; OK
    // (and, for paragraph and font, the change carried into the style) saves the copy
    // over the style document. True when the style document was saved; on cancel, a
    // failed save (the user is told) or a failure, the style document is left as it was.
    // The container is empty and the copy gone afterwards on every path.
    bool EditPageSetup(TOleContainer& container, const QString& styleDocumentPath);
    bool EditStyleParagraph(TOleContainer& container, const QString& styleDocumentPath, int32_t styleId);
    bool EditStyleFont(TOleContainer& container, const QString& styleDocumentPath, int32_t styleId);
    // The same cycle without a dialog: edit changes the loaded copy and answers whether it
    // is to be saved over the style document.
    bool EditStyleDocument(TOleContainer& container, const QString& styleDocumentPath,
                           const std::function<bool(const AutomationValue& document)>& edit);
    void CopyParagraphFormat(const AutomationValue& source, const AutomationValue& target);
    void CopyShading(const AutomationValue& source, const AutomationValue& target);
    void CopyFont(const AutomationValue& source, const AutomationValue& target);

private:
    void SetHeaderFooterText(const TKxVariant& section, const char* collection, const QString& text, int32_t style);
};

}  // namespace praxel
