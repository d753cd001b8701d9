// Copy, cut, paste and deletion of subtrees in a library (members of
// TWordDocumentDbc kept apart from its life cycle).

#include "store/Worddocdbc.h"

#include "store/Copynode.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Librarytreefile.h"
#include "store/Nodekind.h"
#include "store/Treecommand.h"
#include "store/Treenodes.h"

#include "foundation/Bookfunction.h"
#include "foundation/Kxconnection.h"
#include "foundation/Kxtransaction.h"
#include "foundation/Services.h"

#include <QFile>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace praxel {

namespace {

void Tell(const QString& text, const QString& caption, TMessageIcon icon, TMessageOwner owner)
{
    Services().ShowMessage({text, caption, icon, owner});
}

void TellDatabaseError(const QString& what, const TBookDataSource& library)
{
    const QString reason = library.Connection() ? library.Connection()->ErrorText() : library.DatabaseError();
    Tell(QStringLiteral("%1：%2\n%3").arg(what, library.MdbFile, reason), QStringLiteral("警告"), TMessageIcon::Warning,
         TMessageOwner::Application);
}

bool MayHoldFoldersAndBidFiles(int kind)
{
    return kind == NodeKindFolder || kind == NodeKindRecycleBin || kind == NodeKindRoot;
}

// The subtree may go below target without passing the depth the tree
// reader takes; a refusal is reported.
bool FitsOrTell(const TTreeNode* target, const TTreeNode* subtree)
{
    if (FitsTreeDepth(target, SubtreeHeight(subtree)))
        return true;
    Tell(TreeTooDeepMessage(), QStringLiteral("警告"), TMessageIcon::Warning, TMessageOwner::Application);
    return false;
}

// The paste rules; a refusal is reported.
bool PasteAllowed(const TTreeNode* target, const TTreeNode* source)
{
    const QString refused = QStringLiteral("不能粘贴到该节点下！");
    const int targetKind = GetNodeKind(target);
    if (targetKind == NodeKindDoc) {
        Tell(refused, QStringLiteral("提示"), TMessageIcon::Information, TMessageOwner::Topmost);
        return false;
    }
    const int sourceKind = GetNodeKind(source);
    if ((sourceKind == NodeKindFolder || sourceKind == NodeKindBiaoshu) && !MayHoldFoldersAndBidFiles(targetKind)) {
        Tell(refused, QStringLiteral("警告"), TMessageIcon::Warning, TMessageOwner::Application);
        return false;
    }
    if (TTreeCommand().IsInSubtree(source, target)) {
        Tell(QStringLiteral("操作错误！"), GetProductTitle(), TMessageIcon::None, TMessageOwner::Application);
        return false;
    }
    return FitsOrTell(target, source);
}

void Collapse(TTreeNode* node)
{
    node->SetExpanded(false);
    for (int i = 0; i < node->Count(); ++i)
        Collapse(node->Item(i));
}

// One copy of a subtree into a library, in one database transaction. A
// failure at a node drops that node (its new id given back) and ends the
// copy; what was copied whole before stays. Should the database lose the
// transaction, the whole copy is taken back: its nodes and files go too.
class TSubtreePaste {
public:
    TSubtreePaste(TWordDocumentDbc& library, TWordDocumentDbc* sourceLibrary, TProgressWindow& progress)
        : library_(library), sourceLibrary_(sourceLibrary ? sourceLibrary : &library), progress_(progress)
    {
    }

    // False when a failure (reported) ended it.
    bool Run(TTreeNode* target, TTreeNode* source)
    {
        TBookDataSource& data = library_.DataSource;
        TKxTransaction transaction(data.Connection());
        if (data.DatabaseOpen() && !transaction.Active()) {
            TellDatabaseError(QStringLiteral("标书库数据库出错，没有粘贴"), data);
            return false;
        }
        transaction_ = transaction.Active() ? &transaction : nullptr;
        Copy(target, source);
        if (transaction_ && !transaction.Commit()) {
            TakeBack();
            TellDatabaseError(QStringLiteral("标书库数据库出错，粘贴的内容已撤消"), data);
            return false;
        }
        data.PublishPendingFiles(&progress_);
        return !failed_;
    }

private:
    bool Stopped() const { return cancelled_ || failed_; }
    bool TransactionLost() const { return transaction_ && !transaction_->Active(); }

    void Copy(TTreeNode* parent, TTreeNode* source)
    {
        if (Stopped())
            return;
        if (progress_.ProcessMessagesAndCancelled()) {
            cancelled_ = true;
            return;
        }
        TTreeNodes* nodes = parent->Owner();
        TTreeNode* copy = nodes->AddChild(parent, source->Text());
        copy->SetImages(source->ImageIndex(), source->SelectedIndex());
        if (!top_)
            top_ = copy;
        const bool copied = CopyData(copy, source);
        if (TransactionLost()) {
            failed_ = true;  // everything goes when the commit fails
            return;
        }
        if (!copied) {
            failed_ = true;
            nodes->Remove(copy);
            return;
        }
        const int count = source->Count();
        for (int i = 0; i < count && !Stopped(); ++i)
            Copy(copy, source->Item(i));
    }

    bool CopyData(TTreeNode* copy, const TTreeNode* source)
    {
        switch (GetNodeKind(source)) {
        case NodeKindDoc: {
            progress_.StepBy(1);
            if (!library_.CopyDocumentData(copy, source, progress_.ScratchHost(), sourceLibrary_))
                return false;
            const auto* doc = copy->DataAs<Tiddoc>();
            if (doc && doc->DocId >= 0)
                files_ << library_.DataSource.GetDocumentPath(doc->DocId);
            return true;
        }
        case NodeKindBiaoshu: {
            if (!library_.CopyBidFileData(copy, source, sourceLibrary_))
                return false;
            const auto* bid = copy->DataAs<TIdBiaoshu>();
            if (bid && bid->MarcoNo >= 0)
                files_ << library_.DataSource.GetMacroFilePath(bid->MarcoNo);
            return true;
        }
        default:
            if (const auto* rights = source->DataAs<TNodeData>())
                copy->SetData(std::make_shared<TIdMulu>(rights->PopeDomList));
            return true;
        }
    }

    void TakeBack()
    {
        if (top_)
            top_->Owner()->Remove(top_);
        library_.DataSource.DiscardPendingFiles();
        for (const QString& file : files_)
            QFile::remove(file);
    }

    TWordDocumentDbc& library_;
    TWordDocumentDbc* sourceLibrary_;
    TProgressWindow& progress_;
    TKxTransaction* transaction_ = nullptr;
    TTreeNodeRef top_;
    QStringList files_;
    bool cancelled_ = false;
    bool failed_ = false;
};

// What a subtree deleted for good holds: its documents' and bid files' data.
struct TDeletedMaterial {
    std::vector<std::shared_ptr<Tiddoc>> docs;
    std::vector<std::shared_ptr<TIdBiaoshu>> bids;
};

// Collects what a subtree holds and asks the database, in a transaction
// that is rolled back, whether it would free the rows: a database that
// refuses (reported) keeps the subtree where it is. The rows themselves are
// freed once a saved tree file no longer names them.
class TSubtreeDeletion {
public:
    TSubtreeDeletion(TBookDataSource& data, TProgressWindow& progress) : data_(data), progress_(progress) {}

    std::optional<TDeletedMaterial> Run(TTreeNode* node)
    {
        TKxTransaction trial(data_.Connection());
        if (data_.DatabaseOpen() && !trial.Active()) {
            TellDatabaseError(QStringLiteral("标书库数据库出错，没有删除"), data_);
            return std::nullopt;
        }
        if (!Collect(node))
            return std::nullopt;  // reported
        return std::move(material_);
    }

private:
    bool Collect(TTreeNode* node)
    {
        progress_.ProcessMessagesAndCancelled();  // a deletion cannot be cancelled
        progress_.StepBy(1);
        const std::shared_ptr<TTreeNodeData>& data = node->Data();
        if (IsDocNode(node)) {
            auto doc = std::dynamic_pointer_cast<Tiddoc>(data);
            if (doc && doc->DocId >= 0) {
                if (!data_.FreeContentRow(doc->DocId))
                    return false;
                material_.docs.push_back(std::move(doc));
            }
            return true;
        }
        auto bid = std::dynamic_pointer_cast<TIdBiaoshu>(data);
        if (IsBiaoshuNode(node) && bid && bid->MarcoNo >= 0)
            material_.bids.push_back(std::move(bid));
        for (int i = 0; i < node->Count(); ++i)
            if (!Collect(node->Item(i)))
                return false;
        return true;
    }

    TBookDataSource& data_;
    TProgressWindow& progress_;
    TDeletedMaterial material_;
};

// Frees the rows of the documents in one transaction and, once it is
// committed, removes their files and the bid files' replacement-item files.
// The data objects may be shared with the outline's working copy: they stop
// naming the freed ids and files, so that no copy can save them again.
// A progress window, when given, keeps the window painting between files.
void Release(TBookDataSource& data, const TDeletedMaterial& material, TProgressWindow* progress)
{
    TKxTransaction transaction(data.Connection());
    for (const auto& doc : material.docs)
        if (!data.FreeContentRow(doc->DocId))
            return;  // reported; the rows wait for the next open's tidying
    if (transaction.Active() && !transaction.Commit()) {
        TellDatabaseError(QStringLiteral("标书库数据库出错，没有删除"), data);
        return;
    }
    QStringList left;
    for (const auto& doc : material.docs) {
        if (progress)
            progress->ProcessMessagesAndCancelled();
        data.DeleteDocumentFiles(doc->DocId);
        const QString path = data.GetDocumentPath(doc->DocId);
        if (QFile::exists(path))
            left << path;
        doc->DocId = -1;
    }
    for (const auto& bid : material.bids) {
        const QString path = data.GetMacroFilePath(bid->MarcoNo);
        if (!QFile::remove(path) && QFile::exists(path))
            left << path;
        bid->MarcoNo = -1;
    }
    if (!left.isEmpty())
        Tell(QStringLiteral("下列文件不能删除，请手工删除：\n%1").arg(left.join('\n')), QStringLiteral("警告"),
             TMessageIcon::Warning, TMessageOwner::Application);
}

// Moves the items of pending that named does not hold into released.
template <typename Data, typename Number>
void TakeUnnamed(std::vector<std::shared_ptr<Data>>& pending, std::vector<std::shared_ptr<Data>>& released,
                 const std::set<int32_t>& named, Number number)
{
    std::erase_if(pending, [&](const std::shared_ptr<Data>& data) {
        if (named.contains(data.get()->*number))
            return false;
        released.push_back(data);
        return true;
    });
}

}  // namespace

void TWordDocumentDbc::CopyNode(Tcopynode& buffer, TTreeNode* node)
{
    if (buffer.Node)
        buffer.Node->SetCut(false);
    buffer.Node = node;
    buffer.Dbc = node ? this : nullptr;
}

void TWordDocumentDbc::CutNode(Tcopynode& buffer, TTreeNode* node)
{
    CopyNode(buffer, node);
    if (buffer.Node)
        buffer.Node->SetCut(true);
}

// A cut node moves only within its own tree of this library. Pasted into
// another library, or between the outline and the file tree (which share
// their node data), a move would leave two nodes with one data object and
// one content id, so it is copied instead.
int TWordDocumentDbc::Paste(TTreeNode* target, Tcopynode& buffer)
{
    TTreeNode* source = buffer.Node;
    // A node whose library went (an outline node kept past a library switch)
    // has no files left to copy.
    if (!source || !target || !buffer.Dbc || !PasteAllowed(target, source))
        return 0;
    auto progress = Services().CreateProgressWindow();
    progress->SetMaximum(CountDocuments(source));
    progress->SetCancelVisible(true);
    progress->Show();
    bool whole = true;
    if (source->Cut() && buffer.Dbc == this && source->Owner() == target->Owner()) {
        MoveSubtree(target, source);
        buffer.Clear();
    } else {
        whole = PasteCopy(target, buffer, *progress);
    }
    TTreeCommand().UpdateSubtreeImages(target);
    progress.reset();
    // The database kept what was copied: the tree file must name it now.
    if (!whole && target->Owner() == TreeView)
        SaveTree();
    return 1;
}

void TWordDocumentDbc::MoveSubtree(TTreeNode* target, TTreeNode* source)
{
    if (!target || !source || source->Owner() != target->Owner() || !FitsOrTell(target, source))
        return;
    source->SetCut(false);
    if (target->Owner()->MoveAsLastChild(source, target))
        Collapse(source);
}

bool TWordDocumentDbc::PasteCopy(TTreeNode* target, const Tcopynode& buffer, TProgressWindow& progress)
{
    if (!target || !buffer.Node)
        return true;
    return TSubtreePaste(*this, buffer.Dbc, progress).Run(target, buffer.Node);
}

bool TWordDocumentDbc::CopyDocumentData(TTreeNode* node, const TTreeNode* source, TDocumentHost* host,
                                        TWordDocumentDbc* sourceLibrary)
{
    const auto* doc = source->DataAs<Tiddoc>();
    if (!doc)
        return true;
    // The document's file is in the library that owns its content id.
    TWordDocumentDbc* owner = doc->Dbc ? doc->Dbc.Get() : (sourceLibrary ? sourceLibrary : this);
    const int32_t newId = owner->DataSource.CopyContent(doc->DocId, DataSource, host, source->Text());
    if (newId == TBookDataSource::CopyFailed)
        return false;
    auto copy = std::make_shared<Tiddoc>(this, newId);
    copy->SetProtection(doc->ProtectType, doc->ProtectPassword);
    node->SetData(std::move(copy));
    return true;
}

bool TWordDocumentDbc::CopyBidFileData(TTreeNode* node, const TTreeNode* source, TWordDocumentDbc* sourceLibrary)
{
    if (!IsBiaoshuNode(node) || !IsBiaoshuNode(source))
        return true;
    const auto* bid = source->DataAs<TIdBiaoshu>();
    auto copy = std::make_shared<TIdBiaoshu>(bid ? bid->PopeDomList : std::vector<TPopeDom>());
    if (bid) {
        TWordDocumentDbc* from = sourceLibrary ? sourceLibrary : this;
        const int32_t number = from->DataSource.CopyMacroFile(bid->MarcoNo, DataSource);
        if (number == TBookDataSource::CopyFailed)
            return false;
        copy->MarcoNo = number;
    }
    node->SetData(std::move(copy));
    return true;
}

bool TWordDocumentDbc::DeleteSubtree(TTreeNode* node)
{
    if (!node)
        return false;
    auto progress = Services().CreateProgressWindow();
    progress->SetCancelVisible(false);
    progress->SetMaximum(CountDescendants(node));
    progress->Show();
    std::optional<TDeletedMaterial> material = TSubtreeDeletion(DataSource, *progress).Run(node);
    if (!material)
        return false;
    progress.reset();
    node->Owner()->Remove(node);
    deletedDocs_.insert(deletedDocs_.end(), material->docs.begin(), material->docs.end());
    deletedBids_.insert(deletedBids_.end(), material->bids.begin(), material->bids.end());
    return true;
}

void TWordDocumentDbc::ReleaseDeletedMaterial()
{
    if (deletedDocs_.empty() && deletedBids_.empty())
        return;
    // A node the tree still holds (its data shared with the deleted one)
    // keeps its id and file.
    const TNamedMaterial named = NamedMaterial(*TreeView);
    TDeletedMaterial released;
    TakeUnnamed(deletedDocs_, released.docs, named.docIds, &Tiddoc::DocId);
    TakeUnnamed(deletedBids_, released.bids, named.macroNumbers, &TIdBiaoshu::MarcoNo);
    // Many files take a while: a progress window keeps the window painting
    // and, shown, holds the user's input back meanwhile.
    constexpr size_t kFilesWorthAWindow = 50;
    std::unique_ptr<TProgressWindow> progress;
    if (released.docs.size() >= kFilesWorthAWindow) {
        progress = Services().CreateProgressWindow();
        progress->SetCancelVisible(false);
        progress->Show();
    }
    Release(DataSource, released, progress.get());
}

int TWordDocumentDbc::CountDescendants(const TTreeNode* node) const
{
    int count = 0;
    for (int i = 0; i < node->Count(); ++i)
        count += 1 + CountDescendants(node->Item(i));
    return count;
}

int TWordDocumentDbc::CountDocuments(const TTreeNode* node) const
{
    int count = 0;
    for (int i = 0; i < node->Count(); ++i)
        count += IsDocNode(node->Item(i)) ? 1 : CountDocuments(node->Item(i));
    return count;
}

}  // namespace praxel
