#include "generation/Makebook.h"

#include "foundation/Services.h"
#include "generation/Bookstyle.h"
#include "store/Bookdatasource.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "word/Olecontainer.h"
#include "word/Olewordcommand.h"
#include "word/Wordconstants.h"

#include <QFileInfo>

#include <memory>

namespace praxel {

namespace {

using namespace word;

// PagenumberptCol: 1 puts the numbers in the header, anything else in the footer.
constexpr int32_t kNumbersInHeader = 1;
constexpr int32_t kZoom = 100;
// A title of image i is a heading of style id 11 - i: images 13 to 21 give Heading 1 to 9.
constexpr int kTitleStyleBase = 11;

QString ErrorText(const std::exception& error)
{
    if (const auto* automation = dynamic_cast<const AutomationError*>(&error))
        return automation->Message();
    return QString::fromUtf8(error.what());
}

AutomationValue Document(TOleContainer& container)
{
    return container.OleObject();
}

AutomationValue HeaderFooter(const AutomationValue& section, const char* collection)
{
    return section.Get(QString::fromLatin1(collection)).CallWith(QStringLiteral("Item"), kHeaderFooterPrimary);
}

void LinkHeaderFooter(const AutomationValue& section, bool link)
{
    HeaderFooter(section, "Footers").Put(QStringLiteral("LinkToPrevious"), link);
    HeaderFooter(section, "Headers").Put(QStringLiteral("LinkToPrevious"), link);
}

int32_t PageNumberAlignment(int32_t row)
{
    // PagenumberptRow: 0 left, 2 right, any other value centred.
    if (row == 2)
        return kAlignPageNumberRight;
    if (row == 0)
        return kAlignPageNumberLeft;
    return kAlignPageNumberCenter;
}

bool LastParagraphEmpty(const TKxVariant& document)
{
    const TKxVariant paragraphs = document.Get(QStringLiteral("Paragraphs"));
    const TKxVariant last =
        paragraphs.Exec(QStringLiteral("Item"), paragraphs.Get(QStringLiteral("Count")).ToInt()).Get(QStringLiteral("Range"));
    // Only its paragraph mark.
    return last.Get(QStringLiteral("End")).ToInt() - last.Get(QStringLiteral("Start")).ToInt() <= 1;
}

// Calls visit for every node below parent in tree order until it answers false; false
// when the walk was ended so.
bool WalkBelow(TTreeNode* parent, const std::function<bool(TTreeNode*)>& visit)
{
    for (int i = 0; i < parent->Count(); ++i) {
        TTreeNode* child = parent->Item(i);
        if (!visit(child) || !WalkBelow(child, visit))
            return false;
    }
    return true;
}

// The store's progress window: a bar with a step for each node added and a cancel button
// that stops the walk.
class TProgressWindowHost : public TMakeBookHost {
public:
    void RunStarts(int nodes) override
    {
        window_ = Services().CreateProgressWindow();
        window_->SetHint(QStringLiteral("正在生成标书..."));
        window_->SetMaximum(nodes);
        window_->Show();
    }
    bool NodeReached(TTreeNode*) override { return window_->ProcessMessagesAndCancelled(); }
    void NodeDone(TTreeNode*) override { window_->StepBy(1); }
    void WalkEnded() override { window_->SetCancelVisible(false); }

private:
    std::unique_ptr<TProgressWindow> window_;
};

}  // namespace

QString TMakeBookReport::Text() const
{
    if (Complete())
        return QStringLiteral("制作完成！");
    QString text = begun ? QStringLiteral("制作完成，但标书不完整：") : QStringLiteral("标书没有生成：");
    if (stopped)
        text += QStringLiteral("\n· 生成已停止，从“%1”起的内容没有生成。").arg(stoppedAt);
    for (const QString& problem : problems)
        text += QStringLiteral("\n· ") + problem;
    return text;
}

bool TMakeBook::IsStopped(TOleContainer&)
{
    if (!Stopped)
        return false;
    State = 1;
    return true;
}

bool TMakeBook::Begin(const QString& styleFileName, TOleContainer& container)
{
    Stopped = false;
    State = 0;
    report_ = TMakeBookReport();
    ownContents_ = false;
    TOleWordCommand command;
    QString path = GetStyleFilePath(styleFileName);
    const bool styleMissing = !QFileInfo::exists(path);
    if (styleMissing) {
        // The host's own document (a library document being viewed) must never become the
        // base of the bid: the start document stands in, emptied.
        path = GetStartDotFileName();
        report_.problems << QStringLiteral("样式文档“%1”不存在，标书按“%2”的样式生成。")
                                .arg(styleFileName, QFileInfo(path).fileName());
    }
    if (command.OpenDocument(path, container) != 0) {
        report_.problems << QStringLiteral("样式文档“%1”不能打开。").arg(QFileInfo(path).fileName());
        State = -1;
        return false;
    }
    command.ShowDocument(container, false, kZoom);
    if (styleMissing)
        command.ClearDocument(container);
    report_.begun = true;
    return true;
}

void TMakeBook::AddTitle(TOleContainer& container, const QString& text, int16_t style)
{
    const TKxVariant document(Document(container));
    const TKxVariant selection = document.Get(QStringLiteral("Application")).Get(QStringLiteral("Selection"));
    // The end of the document is the end of its last paragraph: a title must not run on
    // from the text of the document inserted before it.
    if (!LastParagraphEmpty(document))
        document.Get(QStringLiteral("Content")).Exec(QStringLiteral("InsertParagraphAfter"));
    const TKxVariant end = document.Get(QStringLiteral("Content")).Get(QStringLiteral("End"));
    selection.Set(QStringLiteral("Start"), end.Value());
    selection.Set(QStringLiteral("End"), end.Value());
    selection.Exec(QStringLiteral("TypeText"), text);
    // Cleared first: a title never keeps the list number or indents of the paragraph it
    // was typed into.
    TOleWordCommand().ResetRangeStyle(selection, style);
    selection.Exec(QStringLiteral("InsertParagraphAfter"));
    selection.Exec(QStringLiteral("Collapse"), kCollapseEnd);
}

int32_t TMakeBook::AddDocContent(TWordDocumentDbc* library, TOleContainer& container, const Tiddoc* document,
                                 const TIdBiaoshu* bidFile, const TBookStyle* style)
{
    const TKxVariant content(Document(container));
    const TKxVariant range = content.Get(QStringLiteral("Content"));
    range.Exec(QStringLiteral("Collapse"), kCollapseEnd);
    const int32_t start = range.Get(QStringLiteral("Start")).ToInt();
    const bool present = document && library->DataSource.HasDocumentFile(document->DocId);
    // A file that cannot be inserted is an error of this node, not a silent gap.
    if (present)
        range.Value().CallWith(QStringLiteral("InsertFile"), library->DataSource.GetDocumentPath(document->DocId));
    range.Set(QStringLiteral("Start"), start);
    range.Set(QStringLiteral("End"), content.Get(QStringLiteral("Content")).Get(QStringLiteral("End")).Value());
    ReplaceMarcos(range, bidFile, &library->DataSource);
    ApplyContentStyle(range, style);
    return present ? 1 : 0;
}

void TMakeBook::ReplaceMarcos(const TKxVariant& range, const TIdBiaoshu* bidFile, TBookDataSource* dataSource)
{
    if (!bidFile)
        return;
    const QString path = dataSource->GetMacroFilePath(bidFile->MarcoNo);
    if (!QFileInfo::exists(path))
        return;
    const TKxVariant bookmarks = range.Get(QStringLiteral("Bookmarks"));
    const int32_t count = bookmarks.Get(QStringLiteral("Count")).ToInt();
    QList<TKxVariant> list;
    for (int32_t i = 1; i <= count; ++i)
        list << bookmarks.Exec(QStringLiteral("Item"), i);
    TOleWordCommand().FillMacroBookmarks(list, path);
}

void TMakeBook::ApplyContentStyle(const TKxVariant& range, const TBookStyle* style)
{
    TOleWordCommand command;
    const int32_t body = style->GetZwStyle();
    const int32_t table = style->GetTableStyle();
    const bool hasTables = range.Get(QStringLiteral("Tables")).Get(QStringLiteral("Count")).ToInt() > 0;
    if (table == style::kKeep && hasTables && body != style::kKeep) {
        // Tables keep their styles: only the paragraphs outside them take the body style.
        const TKxVariant paragraphs = range.Get(QStringLiteral("Paragraphs"));
        const int32_t count = paragraphs.Get(QStringLiteral("Count")).ToInt();
        for (int32_t i = 1; i <= count; ++i) {
            const TKxVariant paragraph = paragraphs.Exec(QStringLiteral("Item"), i).Get(QStringLiteral("Range"));
            if (!paragraph.Exec(QStringLiteral("Information"), kWithinTable).ToBool())
                command.ResetRangeStyle(paragraph, body);
        }
        return;
    }
    command.ResetRangeStyle(range, body);
    command.SetRangeTablesStyle(range, table);
}

void TMakeBook::SetHeadersFooters(const TBookStyle* style, TOleContainer& container)
{
    TOleWordCommand command;
    const TKxVariant sections = TKxVariant(Document(container)).Get(QStringLiteral("Sections"));
    const int32_t count = sections.Get(QStringLiteral("Count")).ToInt();
    const QString header = style->blYemei ? style->YemeiText : QString();
    const QString footer = style->blYejiao ? style->YejiaoText : QString();
    // Every later section is linked to the first and shows its header and footer: they are
    // written once, and each section is touched once.
    for (int32_t i = 1; i <= count; ++i) {
        const TKxVariant section = sections.Exec(QStringLiteral("Item"), i);
        if (i > 1) {
            LinkHeaderFooter(section.Value(), true);
            continue;
        }
        command.SetHeaderText(section, header, style->GetHeaderStyle());
        command.SetFooterText(section, footer, style->GetFooterStyle());
    }
}

void TMakeBook::AddTableOfContents(const TBookStyle* style, TOleContainer& container)
{
    if (!style->blmulu)
        return;
    const TKxVariant contents = TKxVariant(Document(container)).Get(QStringLiteral("TablesOfContents"));
    const int32_t before = contents.Get(QStringLiteral("Count")).ToInt();
    TOleWordCommand().InsertTableOfContents(container, style->MuluTitle);
    // Made at the very start, the bid's own contents come before any a document brought.
    ownContents_ = contents.Get(QStringLiteral("Count")).ToInt() > before;
}

bool TMakeBook::BreakAfterOwnContents(TOleContainer& container)
{
    if (!ownContents_)
        return false;
    const TKxVariant document(Document(container));
    const TKxVariant sections = document.Get(QStringLiteral("Sections"));
    const int32_t before = sections.Get(QStringLiteral("Count")).ToInt();
    const TKxVariant range =
        document.Get(QStringLiteral("TablesOfContents")).Exec(QStringLiteral("Item"), 1).Get(QStringLiteral("Range"));
    range.Set(QStringLiteral("Start"), range.Get(QStringLiteral("End")).ToInt() - 1);
    range.Set(QStringLiteral("End"), range.Get(QStringLiteral("End")).ToInt() - 1);
    range.Exec(QStringLiteral("InsertBreak"), kSectionBreakNextPage);
    return sections.Get(QStringLiteral("Count")).ToInt() > before;
}

void TMakeBook::SetSectionNumbering(const TBookStyle* style, TOleContainer& container)
{
    const AutomationValue sections = Document(container).Get(QStringLiteral("Sections"));
    int32_t count = 1;
    int32_t first = 1;
    if (style->blYemaStartofmuluend) {
        // Numbering restarts only behind the bid's own contents, never at a section break
        // or contents some inserted document brought.
        const bool broken = BreakAfterOwnContents(container);
        count = sections.Get(QStringLiteral("Count")).ToInt();
        if (broken && count >= 2) {
            const AutomationValue second = sections.CallWith(QStringLiteral("Item"), 2);
            LinkHeaderFooter(second, false);
            AddPageNumbers(style, second, true);
            first = 3;
        }
    }
    for (int32_t i = first; i <= count; ++i) {
        const AutomationValue section = sections.CallWith(QStringLiteral("Item"), i);
        LinkHeaderFooter(section, true);
        // A linked section shows the number already put in the footer it shares.
        AddPageNumbers(style, section, false, i == 1);
    }
}

void TMakeBook::AddPageNumbers(const TBookStyle* style, const AutomationValue& section, bool restart, bool add)
{
    if (!style->blPagenumber)
        return;
    const char* collection = style->PagenumberptCol == kNumbersInHeader ? "Headers" : "Footers";
    const AutomationValue pageNumbers = HeaderFooter(section, collection).Get(QStringLiteral("PageNumbers"));
    pageNumbers.Put(QStringLiteral("RestartNumberingAtSection"), restart);
    if (add)
        pageNumbers.CallWith(QStringLiteral("Add"), PageNumberAlignment(style->PagenumberptRow));
}

void TMakeBook::UpdateContentsPageNumbers(TOleContainer& container)
{
    const AutomationValue contents = Document(container).Get(QStringLiteral("TablesOfContents"));
    // One layout brings every contents field of the document up to date, theirs too.
    if (contents.Get(QStringLiteral("Count")).ToInt() > 0)
        contents.CallWith(QStringLiteral("Item"), 1).Call(QStringLiteral("UpdatePageNumbers"));
}

void TMakeBook::Finish(TOleContainer& container)
{
    Stopped = true;
    State = 1;
    TOleWordCommand command;
    // The view was made for the style document: show the generated one, from its start (a
    // view takes the caret where the document's selection is when it is made).
    container.Close();
    command.GoToDocumentStart(container);
    command.ShowDocument(container, false, kZoom);
    command.ShowDocumentMap(container);
}

void TMakeBook::Close(TOleContainer& container)
{
    State = -1;
    TOleWordCommand().HideDocumentMap(container);
}

void TMakeBook::RunStep(TMakeBookHost& host, const char* phase, const QString& what, const std::function<void()>& step)
{
    try {
        host.Run(step);
    } catch (const std::exception& error) {
        report_.problems << QStringLiteral("%1没有完成：%2").arg(what, ErrorText(error));
    }
    PhaseDone(phase);
}

void TMakeBook::PhaseDone(const char* phase) const
{
    if (OnPhaseDone)
        OnPhaseDone(phase);
}

void TMakeBook::AddNode(TWordDocumentDbc& library, TOleContainer& container, TTreeNode* node,
                        const TIdBiaoshu* bidFile, const TBookStyle& style)
{
    const QString name = node->Text().trimmed();
    try {
        switch (GetNodeKind(node)) {
        case NodeKindDoc:
            if (AddDocContent(&library, container, node->DataAs<Tiddoc>(), bidFile, &style) == 0)
                report_.problems << QStringLiteral("“%1”的文档文件不存在，没有插入。").arg(name);
            break;
        case NodeKindTitle:
            AddTitle(container, name, static_cast<int16_t>(kTitleStyleBase - node->ImageIndex()));
            container.UpdateObject();
            break;
        default:
            break;
        }
    } catch (const std::exception& error) {
        report_.problems << QStringLiteral("“%1”没有插入：%2").arg(name, ErrorText(error));
    }
}

void TMakeBook::WalkOutline(TWordDocumentDbc& library, TOleContainer& container, TTreeNode* bidFile,
                            const TBookStyle& style, TMakeBookHost& host)
{
    const TIdBiaoshu* bid = bidFile->DataAs<TIdBiaoshu>();
    WalkBelow(bidFile, [&](TTreeNode* node) {
        if (host.NodeReached(node))
            Stopped = true;
        if (GetNodeKind(node) == NodeKindRecycleBin)
            return false;
        if (IsStopped(container)) {
            report_.stopped = true;
            report_.stoppedAt = node->Text().trimmed();
            return false;
        }
        host.Run([&] { AddNode(library, container, node, bid, style); });
        host.NodeDone(node);
        return true;
    });
}

const TMakeBookReport& TMakeBook::MakeBook(TWordDocumentDbc& library, TOleContainer& container, TTreeNode* bidFile,
                                           const TBookStyle& style)
{
    TProgressWindowHost host;
    return MakeBook(library, container, bidFile, style, host);
}

const TMakeBookReport& TMakeBook::MakeBook(TWordDocumentDbc& library, TOleContainer& container, TTreeNode* bidFile,
                                           const TBookStyle& style, TMakeBookHost& host)
{
    host.RunStarts(bidFile ? library.CountDescendants(bidFile) : 0);
    if (!Begin(style.StyleFile, container))
        return report_;
    host.DocumentBegun(container);
    PhaseDone("begin");
    // Without a bid file the document is the style document with headers, footers,
    // contents and page numbers.
    if (bidFile)
        WalkOutline(library, container, bidFile, style, host);
    host.WalkEnded();
    PhaseDone("walk");
    RunStep(host, "headers", QStringLiteral("页眉页脚"), [&] { SetHeadersFooters(&style, container); });
    RunStep(host, "contents", QStringLiteral("目录"), [&] { AddTableOfContents(&style, container); });
    RunStep(host, "numbering", QStringLiteral("页码"), [&] { SetSectionNumbering(&style, container); });
    RunStep(host, "page numbers", QStringLiteral("目录页码"), [&] { UpdateContentsPageNumbers(container); });
    Finish(container);
    PhaseDone("finish");
    return report_;
}

}  // namespace praxel
