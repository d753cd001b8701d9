#include "ui/Wordimport.h"

#include "foundation/Services.h"
#include "office/LayoutBridge.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "ui/Backgroundstep.h"
#include "ui/Filetreecommands.h"
#include "ui/Nodetreemodel.h"
#include "ui/Outlinecommands.h"
#include "ui/Wordsplit.h"
#include "ui/dfmPraxelmain.h"
#include "ui/services/Messagebox.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"
#include "wordproc/layout/PageLayout.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

namespace praxel {

namespace {

const QString kHint = QStringLiteral("提示");
const QString kFilter = QStringLiteral("docx;doc (*.docx *.doc *.DOCX *.DOC)");
const QString kProgressHint = QStringLiteral("请稍后...(文档导入中)");

// A step of the import that could not be done; the message says which.
class TImportError : public std::runtime_error {
public:
    explicit TImportError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

QString ReasonOf(const std::exception& error)
{
    if (const auto* automation = dynamic_cast<const AutomationError*>(&error))
        return automation->Message();
    return QString::fromStdString(error.what());
}

// Copies stretches of a loaded source into new documents of the library.
// Each document starts from the program's start document, so that it has the
// library's page and styles, and takes the library's body and table styles
// as a document the user makes would.
class TStretchCopier {
public:
    TStretchCopier(TPraxelmainfm& window, TOleContainer& source, TTreeNodes& nodes)
        : window_(window), source_(source), nodes_(nodes)
    {
    }

    // Fills the stretch's node; on failure the node goes and TImportError or
    // AutomationError is raised.
    void Fill(const TSplitStretch& stretch)
    {
        if (!stretch)
            return;
        try {
            Copy(stretch);
        } catch (...) {
            nodes_.Remove(stretch.node);
            throw;
        }
    }

private:
    void Copy(const TSplitStretch& stretch)
    {
        // A fresh container for each document: nothing of the one before
        // (styles, pictures) is carried into the next.
        TOleContainer target;
        const QString start = window_.MakeStyle.GetStartDocFile();
        const int32_t bodyStyle = window_.MakeStyle.GetZwStyle();
        const int32_t tableStyle = window_.MakeStyle.GetTableStyle();
        TWordDocumentDbc& library = *window_.BookDbc;
        int32_t id = -1;
        QString lead;
        // The copy reads the whole of a long source and a long stretch takes
        // a while to write: that runs away from the window's thread, which
        // goes on painting. Neither document is shown (the containers are
        // hidden and have no view), and nothing else uses the library while
        // the import runs.
        RunInBackground([&] {
            if (command_.OpenDocument(start, target) == -1)
                throw TImportError(QStringLiteral("无法新建文档"));
            // The engine's own range copy: the user's clipboard is not touched.
            source_.OleObject().CallWith(QStringLiteral("Range"), stretch.start, stretch.end).Call(QStringLiteral("Copy"));
            const AutomationValue document = target.OleObject();
            document.Get(QStringLiteral("Content")).Call(QStringLiteral("Paste"));
            command_.SetRangeStyle(TKxVariant(document.Get(QStringLiteral("Content"))), bodyStyle);
            command_.SetAllTablesStyle(target, tableStyle);
            id = library.SaveNewDocument(target);
            lead = Lead(target);
        });
        if (id < 0)
            throw TImportError(QStringLiteral("文档无法保存到文档库"));
        stretch.node->SetData(std::make_shared<Tiddoc>(&library, id));
        stretch.node->SetText(lead + QStringLiteral("..."));
    }

    QString Lead(TOleContainer& target)
    {
        try {
            return command_.GetDocumentLead(target, 3);
        } catch (const AutomationError&) {
            return QString();
        }
    }

    TPraxelmainfm& window_;
    TOleContainer& source_;
    TTreeNodes& nodes_;
    TOleWordCommand command_;
};

// The paragraph's outline level and place; a level that cannot be read
// counts as body text, a place that cannot be read ends the split.
TSourceParagraph ReadParagraph(const TKxVariant& paragraphs, int index)
{
    TKxVariant range;
    TSourceParagraph paragraph;
    paragraph.level = TOleWordCommand().GetParagraphOutlineLevel(paragraphs, index, range);
    const AutomationValue place = range.Value();
    if (place.IsEmpty())
        throw TImportError(QStringLiteral("段落无法读取"));
    paragraph.start = place.Get(QStringLiteral("Start")).ToInt();
    paragraph.end = place.Get(QStringLiteral("End")).ToInt();
    if (IsHeadingLevel(paragraph.level))
        paragraph.text = place.Get(QStringLiteral("Text")).ToText();
    return paragraph;
}

// Waits for the office's call with the window's events running and the bar
// following the office's progress; true when the user cancelled, which stops
// the call. Raises the call's OfficeError otherwise. User input is handled
// only through the progress window's own pumping, so that after a cancel
// nothing more reaches the windows until the import has ended.
bool WaitForOffice(const office::OfficeCall& call, TProgressWindow& progress)
{
    constexpr int kPercent = 100;
    constexpr int kPollMs = 50;
    progress.SetMaximum(kPercent);
    int shown = 0;
    bool cancelled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (const int percent = call.Progress(); percent > shown) {
            progress.StepBy(percent - shown);
            shown = percent;
        }
        if (!cancelled && progress.ProcessMessagesAndCancelled()) {
            cancelled = true;
            call.Stop();
        }
    });
    poll.start(kPollMs);
    try {
        call.WaitProcessingEvents(QEventLoop::ExcludeUserInputEvents);
    } catch (const office::OfficeError&) {
        if (!cancelled)
            throw;
    }
    return cancelled;
}

// How reading the source ended.
struct TSourceRead {
    TImportResult::TOutcome outcome = TImportResult::TOutcome::Done;
    QString reason;
};

// Loads the file into source away from the window's thread, which goes on
// painting; a file of the older binary format is converted by the office
// first, and the progress window's cancel stops the conversion.
TSourceRead ReadSource(const QString& path, TOleContainer& source, TProgressWindow& progress)
{
    using TOutcome = TImportResult::TOutcome;
    std::optional<QTemporaryDir> folder;  // the converted copy, gone once loaded
    QString loaded = path;
    if (wordproc::layout::IsBinaryWordFile(path)) {
        if (!folder.emplace().isValid())
            return {TOutcome::Failed, QStringLiteral("无法建立临时文件夹")};
        loaded = folder->filePath(QStringLiteral("converted.docx"));
        try {
            if (WaitForOffice(office::LayoutBridge::Instance().ConvertToDocx(path, loaded), progress))
                return {TOutcome::Cancelled, {}};
        } catch (const office::OfficeError& error) {
            return {TOutcome::Failed, QString::fromUtf8(error.what())};
        }
    }
    bool opened = false;
    // The container is hidden and has no view: loading touches nothing of a widget.
    RunInBackground([&] { opened = TOleWordCommand().OpenDocument(loaded, source) != -1; });
    if (!opened)
        return {TOutcome::Failed, QStringLiteral("文件无法打开")};
    return {};
}

QString FailureLine(const TImportResult& result)
{
    const QString name = QFileInfo(result.path).fileName();
    const QString where = result.paragraph > 0 ? QStringLiteral("（第%1段）").arg(result.paragraph) : QString();
    return QStringLiteral("“%1”%2：%3").arg(name, where, result.reason);
}

}  // namespace

QString ImportMessage(const std::vector<TImportResult>& results)
{
    QStringList failures;
    bool cancelled = false;
    bool kept = false;
    for (const TImportResult& result : results) {
        if (result.outcome == TImportResult::TOutcome::Failed)
            failures << FailureLine(result);
        cancelled = cancelled || result.outcome == TImportResult::TOutcome::Cancelled;
        kept = kept || result.kept;
    }
    QStringList lines;
    if (!failures.isEmpty())
        lines << QStringLiteral("文档导入出错！") << failures;
    if (cancelled)
        lines << QStringLiteral("文档导入已取消！");
    if (lines.isEmpty())
        return QStringLiteral("文档导入完成！");
    // Said only when there is something to keep: a file that could not be
    // read at all leaves nothing behind.
    if (kept)
        lines << QStringLiteral("已导入的内容已保留。");
    return lines.join(u'\n');
}

TWordImportCommands::TWordImportCommands(TPraxelmainfm& window) : QObject(&window), window_(window)
{
    chooseFiles_ = [this](bool multiple) {
        if (multiple)
            return QFileDialog::getOpenFileNames(&window_, QString(), QString(), kFilter);
        const QString path = QFileDialog::getOpenFileName(&window_, QString(), QString(), kFilter);
        return path.isEmpty() ? QStringList() : QStringList{path};
    };
    window.OnTriggered(QStringLiteral("popminputdocedit"), [this]() { popminputdoceditClick(); });
    window.OnTriggered(QStringLiteral("popminputwordbookedit"), [this]() { popminputwordbookeditClick(); });
    window.OnTriggered(QStringLiteral("popmInputWord"), [this]() { popmInputWordClick(); });
}

QString TWordImportCommands::ChooseFile()
{
    return chooseFiles_(false).value(0);
}

void TWordImportCommands::Report(const std::vector<TImportResult>& results)
{
    const bool failed = std::any_of(results.begin(), results.end(), [](const TImportResult& result) {
        return result.outcome == TImportResult::TOutcome::Failed;
    });
    ShowBox(TBox::Topmost(ImportMessage(results), kHint, failed ? QMessageBox::Warning : QMessageBox::Information));
}

// ---- the split ----

TImportResult TWordImportCommands::ImportWordByBiaoti(QTreeView* tree, TTreeNode* node, const QString& path)
{
    TImportResult result;
    result.path = path;
    if (!window_.BookDbc) {
        result.outcome = TImportResult::TOutcome::Failed;
        result.reason = QStringLiteral("没有打开的文档库");
        return result;
    }
    // Nothing else is started while the import pumps the window's events,
    // also not after a cancel has closed the progress window.
    TDisabledWindow disabled(window_);
    std::unique_ptr<TProgressWindow> progress = Services().CreateProgressWindow();
    progress->SetHint(kProgressHint);
    progress->SetCancelVisible(true);
    // Shown before the file is read: a .doc takes the office a while.
    progress->SetMaximum(0);
    progress->Show();
    TOleWordCommand command;
    TOleContainer source;
    const TSourceRead read = ReadSource(path, source, *progress);
    if (read.outcome != TImportResult::TOutcome::Done) {
        result.outcome = read.outcome;
        result.reason = read.reason;
        return result;
    }
    result.opened = true;
    // Only the last extension goes: "plan.v2.docx" names "plan.v2".
    node->SetText(QFileInfo(path).completeBaseName());
    TTreeNodes& nodes = window_.ModelOf(tree).Nodes();
    TWordSplit split(nodes, node);
    TStretchCopier copier(window_, source, nodes);
    // Everything the split makes goes under node.
    const int childrenBefore = node->Count();
    int index = 0;
    try {
        TKxVariant paragraphs;
        const int count = command.GetParagraphCount(source, paragraphs);
        progress->SetMaximum(count);
        while (index < count) {
            if (progress->ProcessMessagesAndCancelled()) {
                result.outcome = TImportResult::TOutcome::Cancelled;
                break;
            }
            progress->StepBy(1);
            ++index;
            copier.Fill(split.Paragraph(ReadParagraph(paragraphs, index)));
        }
        // What was read since the last heading is kept after a cancel too.
        copier.Fill(split.Finish());
    } catch (const std::exception& error) {
        result.outcome = TImportResult::TOutcome::Failed;
        result.paragraph = std::max(index, 1);
        result.reason = ReasonOf(error);
    }
    result.kept = node->Count() > childrenBefore;
    command.CloseDocument(source);
    return result;
}

void TWordImportCommands::popminputwordbookeditClick()
{
    QTreeView* outline = window_.treebookedit();
    TTreeNode* node = window_.SelectedNode(outline);
    if (!node || !node->Parent() || !window_.BookDbc)
        return;
    if (!IsBiaoshuNode(node) && GetNodeKind(node) != NodeKindTitle)
        return;
    const QString path = ChooseFile();
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        ShowBox(TBox::Application(QStringLiteral("该文件不存在！"), kHint, QMessageBox::Warning));
        return;
    }
    window_.AskSaveModifiedDoc(window_.CurDocContent, outline, window_.oleBookdoc());
    TTreeNodeRef start = node;
    const TImportResult result = ImportWordByBiaoti(outline, node, path);
    // What was imported stays, however the import ended.
    window_.OutlineCommands().CopyOutlineBack();
    if (start) {
        window_.ExpandNode(outline, start);
        window_.SelectNode(outline, start);
    }
    Report({result});
}

void TWordImportCommands::popmInputWordClick()
{
    QTreeView* tree = window_.treebook();
    TFileTreeCommands& fileTree = window_.FileTreeCommands();
    TTreeNodeRef parent = window_.SelectedNode(tree);
    if (!parent) {
        fileTree.AddNewBookNode(nullptr);  // tells the user to select a node
        return;
    }
    if (!window_.BookDbc)
        return;
    const QStringList paths = chooseFiles_(true);
    if (paths.isEmpty())
        return;
    std::vector<TImportResult> results;
    for (const QString& path : paths) {
        TTreeNode* book = parent ? fileTree.AddNewBookNode(parent) : nullptr;
        if (!book) {
            ShowBox(TBox::Application(QStringLiteral("新建标书节点失败！"), kHint, QMessageBox::Warning));
            break;
        }
        results.push_back(ImportWordByBiaoti(tree, book, path));
        // A file that could not be read leaves no empty bid file behind.
        if (!results.back().opened)
            window_.BookNodes().Remove(book);
        else
            window_.CollapseNode(tree, book);
        fileTree.SaveBookTree();
        if (results.back().outcome == TImportResult::TOutcome::Cancelled)
            break;
    }
    if (parent) {
        window_.ExpandNode(tree, parent);
        window_.SelectNode(tree, parent);
    }
    if (!results.empty())
        Report(results);
}

// ---- whole files ----

bool TWordImportCommands::InsertWordFile(const QString& path, QString& reason)
{
    constexpr int kCollapseStart = 1;
    TOleContainer& host = window_.oleBookdoc();
    try {
        if (host.State() != osUIActive)
            TOleWordCommand().ActivateDocument(host);
        const AutomationValue selection =
            host.OleObject().Get(QStringLiteral("Application")).Get(QStringLiteral("Selection"));
        selection.CallWith(QStringLiteral("InsertFile"), path);
        // The inserted text is left selected by the insert: one keystroke
        // would replace it all. The caret goes to its start instead.
        selection.CallWith(QStringLiteral("Collapse"), kCollapseStart);
        return true;
    } catch (const std::exception& error) {
        reason = ReasonOf(error);
    }
    return false;
}

void TWordImportCommands::popminputdoceditClick()
{
    QTreeView* outline = window_.treebookedit();
    TTreeNode* node = window_.SelectedNode(outline);
    // The fixed root and the recycle bin take no document.
    if (!node || !node->Parent())
        return;
    const QString path = ChooseFile();
    if (!path.isEmpty()) {
        if (!QFileInfo(path).isFile())
            ShowBox(TBox::Application(QStringLiteral("文件不存在！"), QStringLiteral("警告"), QMessageBox::Warning));
        else if (IsDocNode(node))
            InsertIntoShownDocument(node, path);
        else
            InsertIntoNewDocument(node, path);
    }
    window_.OutlineCommands().CopyOutlineBack();
}

// The file goes into the node's own document only, opened for editing: a
// document shown for viewing, or another node's, never takes it.
void TWordImportCommands::InsertIntoShownDocument(TTreeNode* node, const QString& path)
{
    if (!window_.blEditing || window_.CurDocContent.Node.Get() != node) {
        ShowBox(TBox::Application(QStringLiteral("请先编辑该文档，再导入！"), kHint, QMessageBox::Warning));
        return;
    }
    InsertAndStore(path);
}

// A new document under node, made by the outline's own command (which asks
// about unsaved edits first); when none was made the file is not imported.
void TWordImportCommands::InsertIntoNewDocument(TTreeNode* node, const QString& path)
{
    std::set<TTreeNode*> before;
    for (int i = 0; i < node->Count(); ++i)
        before.insert(node->Item(i));
    TTreeNodeRef parent = node;
    window_.AddDocNode(window_.treebookedit(), node);
    TTreeNode* made = window_.CurDocContent.Node.Get();
    const bool isNew = parent && made && made->Parent() == parent.Get() && IsDocNode(made) && !before.contains(made);
    if (!isNew || !window_.blEditing) {
        ShowBox(TBox::Application(QStringLiteral("未能新建文档，文件没有导入！"), kHint, QMessageBox::Warning));
        return;
    }
    InsertAndStore(path);
}

// The import is the user's work: it is stored in the library as soon as it
// is made, not only when the user saves, so that nothing of it is lost when
// the program ends before that.
void TWordImportCommands::InsertAndStore(const QString& path)
{
    QString reason;
    if (!InsertWordFile(path, reason)) {
        Report({{TImportResult::TOutcome::Failed, path, true, 0, reason}});
        return;
    }
    window_.SaveCurrentDoc(window_.CurDocContent);
}

}  // namespace praxel
