// The document in its container: loading, showing, protection, content, reading, saving.

#include "word/Olewordcommand.h"

#include "foundation/Services.h"
#include "wordproc/model/Document.h"

#include <QFileInfo>
#include <QStringList>

namespace praxel {

namespace {

using namespace word;

const QString kWarningCaption = QStringLiteral("警告");

bool FileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

// Removes leading and trailing blanks and control characters.
QString TrimText(const QString& text)
{
    // The two indices close in from both ends, last being one past the kept text: for " ab\r" they
    // stop at 1 and 3, giving "ab". In a text of blanks only, first reaches last and the result is
    // empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] <= QChar(u' '))
        ++first;
    while (last > first && text[last - 1] <= QChar(u' '))
        --last;
    return text.mid(first, last - first);
}

// The document of a container as a guarded target.
TKxVariant DocumentOf(TOleContainer& container)
{
    return TKxVariant(container.OleObject());
}

// Walks the document's command bars (guarded): each gets its Enabled put when wanted says so.
template <class Wanted>
void PutCommandBarsEnabled(TOleContainer& container, bool enabled, Wanted wanted)
{
    const TKxVariant bars = DocumentOf(container).Get(QStringLiteral("CommandBars"));
    const int32_t count = bars.Get(QStringLiteral("Count")).ToInt();
    for (int32_t i = 1; i <= count; ++i) {
        const TKxVariant bar = bars.Get(QStringLiteral("Item"), i);
        if (wanted(bar))
            bar.Set(QStringLiteral("Enabled"), enabled);
    }
}

// Puts the document map on or off when it reads otherwise; nothing when the window or the
// map cannot be read at all.
void PutDocumentMap(TOleContainer& container, bool shown)
{
    // The catch-all also takes in Run raising on an empty container, so the two document map
    // operations can be called in any state.
    try {
        container.Run();
        const TKxVariant window = DocumentOf(container).Get(QStringLiteral("ActiveWindow"));
        if (window.Get(QStringLiteral("DocumentMap")).ToBool() != shown)
            window.Set(QStringLiteral("DocumentMap"), shown);
    } catch (...) {
    }
}

// Tells the user what the engine met reading the file at path into the container's
// document (damaged parts, and what saving does with them).
void TellNotices(TOleContainer& container, const QString& path)
{
    const std::shared_ptr<wordproc::model::Document> document = container.Document();
    if (!document)
        return;
    QStringList notices;
    for (const std::string& notice : document->TakeNotices())
        notices << QString::fromStdString(notice);
    // Both places are filled in one arg call: chained calls would expand a %1 or %2 that stands in
    // the path itself.
    if (!notices.isEmpty())
        Services().ShowMessage({QStringLiteral("文档“%1”有损坏的部分：\n%2").arg(path, notices.join(u'\n')), kWarningCaption});
}

}  // namespace

int32_t TOleWordCommand::OpenDocument(const QString& path, TOleContainer& container)
{
    if (!FileExists(path))
        return -1;
    const auto load = [&] { container.CreateObjectFromFile(path, false); };
    // A first failure of any kind is dropped and the load is tried once more; only the second
    // failure chooses a message. The container keeps its former document when -1 comes back from
    // here.
    try {
        load();
    } catch (...) {
        try {
            load();
        } catch (const TOleFileError& error) {
            Services().ShowMessage({QStringLiteral("文档“%1”无法打开：%2").arg(path, error.Message()), kWarningCaption});
            return -1;
        } catch (...) {
            Services().ShowMessage({QStringLiteral("未安装word软件或word软件有问题!"), kWarningCaption});
            return -1;
        }
    }
    // Run stands outside the try: if it fails, the error goes to the caller and not into a -1, and
    // no notices are told.
    container.Run();
    TellNotices(container, path);
    return 0;
}

void TOleWordCommand::ShowDocument(TOleContainer& container, bool hideCommandBars, int32_t zoom)
{
    // An active document is left entirely alone, so calling this again with another zoom or bar
    // setting changes nothing; SetZoom and the command bar methods do that on a shown document.
    if (container.State() == osEmpty || container.State() == osUIActive)
        return;
    container.SetVisible(true);
    container.DoVerb(kPrimaryVerb);
    SetZoom(container, zoom);
    if (hideCommandBars)
        DisableCommandBars(container);
    else
        EnableCommandBars(container);
}

void TOleWordCommand::ActivateDocument(TOleContainer& container)
{
    if (container.State() != osEmpty)
        container.DoVerb(kPrimaryVerb);
}

void TOleWordCommand::CloseDocument(TOleContainer& container)
{
    if (container.State() == osEmpty)
        return;
    // The view is taken down while its document still exists, then the document is discarded.
    // Nothing is saved or asked, so unsaved changes are lost.
    container.Close();
    container.DestroyObject();
}

void TOleWordCommand::SetZoom(TOleContainer& container, int32_t percent)
{
    container.Run();
    const TKxVariant window = DocumentOf(container).Get(QStringLiteral("ActiveWindow"));
    const TKxVariant zoom(window.Value().Get(QStringLiteral("View")).Get(QStringLiteral("Zoom")));
    if (percent != 0)
        zoom.Set(QStringLiteral("Percentage"), percent);
    else
        zoom.Set(QStringLiteral("PageFit"), kPageFitBestFit);
}

void TOleWordCommand::EnableCommandBars(TOleContainer& container)
{
    if (container.State() == osEmpty)
        return;
    container.Run();
    // Every bar is put on without being read, so this is no exact undo of DisableCommandBars: with
    // bars on, off, on, disabling puts two of them and enabling afterwards turns on all three.
    PutCommandBarsEnabled(container, true, [](const TKxVariant&) { return true; });
}

void TOleWordCommand::DisableCommandBars(TOleContainer& container)
{
    container.Run();
    PutCommandBarsEnabled(container, false,
                          [](const TKxVariant& bar) { return bar.Get(QStringLiteral("Enabled")).ToBool(); });
}

void TOleWordCommand::ShowDocumentMap(TOleContainer& container)
{
    PutDocumentMap(container, true);
}

void TOleWordCommand::HideDocumentMap(TOleContainer& container)
{
    PutDocumentMap(container, false);
}

int32_t TOleWordCommand::GetProtectionType(TOleContainer& container)
{
    if (container.State() != osUIActive)
        return protection::kNone;
    return container.OleObject().Get(QStringLiteral("ProtectionType")).ToInt();
}

bool TOleWordCommand::IsFormProtected(TOleContainer& container)
{
    // A loaded document that is not shown answers false even if it is protected for forms, because
    // GetProtectionType then reports none.
    return GetProtectionType(container) == protection::kForms;
}

void TOleWordCommand::ProtectDocument(TOleContainer& container, int32_t type, const QString& password)
{
    if (container.State() != osUIActive)
        return;
    // The calls are plain so that a wrong password stops the method at Unprotect, with the former
    // protection still in place.
    const AutomationValue document = container.OleObject();
    if (document.Get(QStringLiteral("ProtectionType")).ToInt() != protection::kNone) {
        // The protection being replaced may carry the same password: lifting it without one
        // would fail on every re-protection of a password-protected document.
        if (password.isEmpty())
            document.Call(QStringLiteral("Unprotect"));
        else
            document.CallWith(QStringLiteral("Unprotect"), password);
    }
    document.CallWith(QStringLiteral("Protect"), type, false, password);
}

void TOleWordCommand::ProtectForForms(TOleContainer& container)
{
    ProtectDocument(container, protection::kForms, QString());
}

void TOleWordCommand::UnprotectDocument(TOleContainer& container, int32_t type, const QString& password)
{
    if (container.State() != osUIActive)
        return;
    const TKxVariant document = DocumentOf(container);
    const int32_t current = document.Get(QStringLiteral("ProtectionType")).ToInt();
    // A named type lifts only its own kind: asking for kForms on a read-only document does
    // nothing. Because the call is guarded, a refused password goes unreported; GetProtectionType
    // shows whether the protection is gone.
    if (current != protection::kNone && (type == protection::kAny || type == current))
        document.Exec(QStringLiteral("Unprotect"), password);
}

void TOleWordCommand::AllowEditRange(TOleContainer& container, int32_t start, int32_t end)
{
    if (container.State() != osUIActive)
        return;
    try {
        const AutomationValue document = container.OleObject();
        const AutomationValue content = document.Get(QStringLiteral("Content"));
        // Clamping keeps the range inside the content: with content 0 to 100, a request for -5 to
        // 500 becomes 0 to 100.
        start = std::max(start, content.Get(QStringLiteral("Start")).ToInt());
        end = std::min(end, content.Get(QStringLiteral("End")).ToInt());
        document.CallWith(QStringLiteral("Range"), start, end)
            .Get(QStringLiteral("Editors"))
            .CallWith(QStringLiteral("Add"), kEditorEveryone);
        // Reached only when the editor was added, since a failure above jumps to the handler.
        // Otherwise the document would be locked without the range meant to stay open.
        ProtectDocument(container, protection::kReadOnly, QString());
    } catch (...) {
    }
}

void TOleWordCommand::ClearDocument(TOleContainer& container)
{
    if (container.State() != osUIActive)
        return;
    const TKxVariant document = DocumentOf(container);
    const TKxVariant type = document.Get(QStringLiteral("ProtectionType"));
    // A protection that cannot be read is left as it was rather than taken for one.
    if (type.IsEmpty() || type.ToInt() == protection::kNone) {
        document.Get(QStringLiteral("Content")).TryExec(QStringLiteral("Delete"));
        return;
    }
    // The content can be deleted only with the protection off, so lifting comes first and
    // protecting last. Forms protection is what returns, whatever type was lifted.
    UnprotectDocument(container, protection::kAny, QString());
    document.Get(QStringLiteral("Content")).TryExec(QStringLiteral("Delete"));
    ProtectForForms(container);
}

int32_t TOleWordCommand::InsertDocumentFile(TOleContainer& container, const QString& path)
{
    if (!FileExists(path))
        return 0;
    container.SetVisible(true);
    container.Run();
    UnprotectDocument(container, protection::kAny, QString());
    // The ranges everyone may edit belong to the content being replaced; their marks
    // would outlive it, empty, and be saved with the next document.
    DocumentOf(container).Exec(QStringLiteral("DeleteAllEditableRanges"), kEditorEveryone);
    const AutomationValue content = DocumentOf(container).Get(QStringLiteral("Content")).Value();
    content.CallWith(QStringLiteral("InsertFile"), path);
    // Collapse has to come before Delete: on the uncollapsed range Delete would take its whole
    // text instead of acting at its end.
    content.CallWith(QStringLiteral("Collapse"), kCollapseEnd);
    content.Call(QStringLiteral("Delete"));
    TellNotices(container, path);
    return 1;
}

void TOleWordCommand::SetRangeStyle(const TKxVariant& range, int32_t style)
{
    // Word numbers its built-in styles below zero, Heading 1 being -2, so a negative number is a
    // style to apply and anything else means leave the range as it is.
    if (style < 0)
        range.Set(QStringLiteral("Style"), style);
}

void TOleWordCommand::ResetRangeStyle(const TKxVariant& range, int32_t style)
{
    if (style >= 0)
        return;
    // Clearing works on the application's selection, not on a range, so the user's selection is
    // moved and not put back. The Selection read is plain and may raise.
    const TKxVariant selection(
        range.Get(QStringLiteral("Document")).Get(QStringLiteral("Application")).Value().Get(QStringLiteral("Selection")));
    const int32_t start = range.Get(QStringLiteral("Start")).ToInt();
    const int32_t end = range.Get(QStringLiteral("End")).ToInt();
    // For a range of 10 to 25 the selection becomes 10 to 25, is cleared, and ends as a caret at
    // 25.
    selection.Set(QStringLiteral("Start"), start);
    selection.Set(QStringLiteral("End"), end);
    selection.TryExec(QStringLiteral("ClearFormatting"));
    selection.Set(QStringLiteral("Start"), end);
    selection.Set(QStringLiteral("End"), end);
    // The style goes on last, because clearing the formatting afterwards would take it off again.
    range.Set(QStringLiteral("Style"), style);
}

bool TOleWordCommand::IsDocumentModified(TOleContainer& container)
{
    container.Run();
    // The negation is made on the guarded value before ToBool, which is how an unreadable Saved
    // comes out as modified.
    return (!DocumentOf(container).Get(QStringLiteral("Saved"))).ToBool();
}

QString TOleWordCommand::GetLeadingWords(const AutomationValue& range, int32_t n)
{
    const int32_t count = range.Get(QStringLiteral("Words")).Get(QStringLiteral("Count")).ToInt();
    QString text;
    for (int32_t i = 1; i <= count && i <= n; ++i) {
        QString word;
        try {
            word = range.Get(QStringLiteral("Words")).CallWith(QStringLiteral("Item"), i).ToText();
        } catch (...) {
            return QStringLiteral("文档内容...");
        }
        // Each join is trimmed at once, which drops the blank a word carries at its end and the
        // paragraph mark: "年度 " and "报告\r" give "年度报告".
        text = TrimText(text + word);
    }
    return text;
}

QString TOleWordCommand::GetDocumentLead(TOleContainer& container, int32_t n)
{
    if (container.State() == osEmpty)
        return QStringLiteral("ole is Empty!");
    container.Run();
    // Only the first paragraph counts, so a document opening with an empty line gives an empty
    // lead even when text follows.
    const AutomationValue first =
        container.OleObject().Get(QStringLiteral("Paragraphs")).CallWith(QStringLiteral("Item"), 1);
    return GetLeadingWords(first.Get(QStringLiteral("Range")), n);
}

int32_t TOleWordCommand::GetParagraphCount(TOleContainer& container, TKxVariant& paragraphs)
{
    container.Run();
    paragraphs = DocumentOf(container).Get(QStringLiteral("Paragraphs"));
    return paragraphs.Get(QStringLiteral("Count")).ToInt();
}

int32_t TOleWordCommand::GetParagraphOutlineLevel(const TKxVariant& paragraphs, int32_t index, TKxVariant& range)
{
    const TKxVariant paragraph = paragraphs.Exec(QStringLiteral("Item"), index);
    range = paragraph.Get(QStringLiteral("Range"));
    return paragraph.Get(QStringLiteral("OutlineLevel")).ToInt();
}

bool TOleWordCommand::SaveDocumentAs(TOleContainer& container, const QString& path, QString* reason)
{
    if (container.State() != osRunning)
        container.Run();
    // Only the part after the last dot counts, in upper or lower case: "A.DOCX" is accepted,
    // "a.docx.bak" is not. A refused format leaves reason untouched and shows no message.
    const QString extension = QFileInfo(path).suffix().toLower();
    // Another format is not saved here; answering true would tell the caller it was.
    if (extension != QLatin1String("docx") && extension != QLatin1String("doc"))
        return false;
    QString why;
    try {
        container.OleObject().CallWith(QStringLiteral("SaveAs"), path);
        return true;
    } catch (const AutomationError& error) {
        why = error.Message();
    } catch (...) {
        why = QStringLiteral("未知错误");
    }
    if (reason)
        *reason = why;
    else
        Services().ShowMessage({QStringLiteral("文档无法保存到“%1”：%2").arg(path, why), kWarningCaption});
    return false;
}

}  // namespace praxel
