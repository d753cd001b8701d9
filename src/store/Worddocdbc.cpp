#include "store/Worddocdbc.h"

#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Librarytreefile.h"
#include "store/Nodekind.h"
#include "store/Treecommand.h"
#include "store/Treenodes.h"

#include "foundation/Kxcbfiles.h"
#include "foundation/Kxfilecb.h"
#include "foundation/Kxstring.h"
#include "foundation/Services.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace praxel {

namespace {

const QString WarningCaption = QStringLiteral("警告");

void Warn(const QString& text)
{
    Services().ShowMessage({text, WarningCaption, TMessageIcon::Warning, TMessageOwner::Application});
}

// The new file takes the old one's permissions, so that a library shared
// by several users stays open to all of them after one of them saved it.
void KeepPermissions(const std::string& from, const std::string& to)
{
    struct stat old {};
    if (::stat(from.c_str(), &old) == 0)
        ::chmod(to.c_str(), old.st_mode & 07777);
}

// Whether other handles may open a file held in this open mode (its sharing
// bits deny less than everything).
bool SharesWithOthers(int32_t mode)
{
    return ((mode >> 4) & 0xF) >= 2;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

class TDataSourceCopier : public TNodeCopier {
public:
    TDataSourceCopier(TBookDataSource& from, TBookDataSource& to) : from_(from), to_(to) {}
    // A copy that failed (reported) leaves the node without a file.
    int32_t CopyContent(int32_t docId, const QString& name) override
    {
        return std::max(from_.CopyContent(docId, to_, nullptr, name), -1);
    }
    int32_t CopyMacroFile(int32_t marcoNo) override { return std::max(from_.CopyMacroFile(marcoNo, to_), -1); }

private:
    TBookDataSource& from_;
    TBookDataSource& to_;
};

// A file from the handle's position on, read as far as the reader needs it,
// so that reading one NODE costs that NODE and not the rest of the file.
class TFileRecordSource : public TRecordSource {
public:
    explicit TFileRecordSource(FileHandle handle) : handle_(handle), left_(std::max<int64_t>(FileBytesLeft(handle), 0))
    {
    }
    int64_t Left() const override { return left_; }
    bool Append(std::string& out, int64_t count) override
    {
        const size_t start = out.size();
        out.resize(start + static_cast<size_t>(count));
        const int64_t read = std::max<int64_t>(FileReadFully(handle_, out.data() + start, count), 0);
        out.resize(start + static_cast<size_t>(read));
        left_ -= read;
        return read == count;
    }

private:
    FileHandle handle_;
    int64_t left_;
};

}  // namespace

TWordDocumentDbc::TWordDocumentDbc(const TBookDataSource& dataSource, TTreeNodes* view, int32_t mode)
{
    Attach(dataSource, view);
    LoadTree(mode);
}

TWordDocumentDbc::~TWordDocumentDbc()
{
    Close();
}

void TWordDocumentDbc::Init()
{
    LsHandle = nullptr;
    TreeView = nullptr;
    loadRefused_ = false;
    damaged_ = false;
    deletedDocs_.clear();
    deletedBids_.clear();
}

void TWordDocumentDbc::Attach(const TBookDataSource& dataSource, TTreeNodes* view)
{
    ReleaseTreeFile();
    Init();
    SetDataSource(dataSource);
    TreeView = view;
}

void TWordDocumentDbc::SetDataSource(const TBookDataSource& dataSource)
{
    DataSource.Assign(dataSource);
}

int TWordDocumentDbc::GetNodeKind(const TTreeNode* node) const
{
    return praxel::GetNodeKind(node);
}

// ---- moves ----

int TWordDocumentDbc::SwapNodes(TTreeNode* node, TTreeNode* partner)
{
    const int kind = GetNodeKind(partner);
    if (kind == NodeKindRoot || kind == NodeKindOutlineRoot)
        return 0;
    TTreeCommand command;
    const int swapped = command.SwapNodes(node, partner);
    if (kind != NodeKindDoc)
        command.UpdateSubtreeImages(partner->Parent());
    return swapped;
}

int TWordDocumentDbc::MoveNodeUp(TTreeNode* node)
{
    TTreeNode* previous = node->GetPrevSibling();
    return previous ? SwapNodes(previous, node) : 0;
}

int TWordDocumentDbc::MoveNodeDown(TTreeNode* node)
{
    TTreeNode* next = node->GetNextSibling();
    return next ? SwapNodes(next, node) : 0;
}

// ---- opening and closing ----

bool TWordDocumentDbc::OpenLibrary(const TBookDataSource& dataSource, int32_t mode)
{
    if (!dataSource.DatabaseExists()) {
        Warn(QStringLiteral("该标书库不存在！"));
        return false;
    }
    if (!dataSource.DatabaseOpen()) {
        Warn(QStringLiteral("该标书库的数据库不能打开：%1\n%2").arg(dataSource.MdbFile, dataSource.DatabaseError()));
        return false;
    }
    if (!dataSource.TryOpenLibraryFile(mode)) {
        // Without locks no share mode can be held: the refusal is the file
        // system's, and no other user is to be looked for.
        Warn(FileSystemCanLock(WStringToString(dataSource.LsFile))
                 ? QStringLiteral("该标书库正在被使用！")
                 : QStringLiteral("该标书库所在文件夹的文件系统不能锁定文件！"));
        return false;
    }
    Close();
    SetDataSource(dataSource);
    return LoadTree(mode);
}

bool TWordDocumentDbc::LoadTree(int32_t mode)
{
    if (!LoadTreeUntidied(mode))
        return false;
    TidyLibrary();
    return true;
}

bool TWordDocumentDbc::LoadTreeUntidied(int32_t mode)
{
    if (!DataSource.DatabaseExists() || !TreeView)
        return false;
    TreeView->BeginUpdate();
    LoadLibraryFile(*TreeView, DataSource.LsFile, mode);
    TreeView->EndUpdate();
    return !loadRefused_;
}

TWordDocumentDbc::TNamedMaterial TWordDocumentDbc::NamedMaterial(const TTreeNodes& nodes)
{
    TNamedMaterial named;
    nodes.ForEach([&named](TTreeNode* node) {
        if (const auto* doc = node->DataAs<Tiddoc>(); doc && doc->DocId >= 0)
            named.docIds.insert(doc->DocId);
        else if (const auto* bid = node->DataAs<TIdBiaoshu>(); bid && bid->MarcoNo >= 0)
            named.macroNumbers.insert(bid->MarcoNo);
    });
    return named;
}

void TWordDocumentDbc::TidyLibrary()
{
    const TNamedMaterial named = TreeView ? NamedMaterial(*TreeView) : TNamedMaterial();
    // Another user of the library may have named nothing yet of what he
    // just made, and a part of the tree file not read may name anything.
    const bool whole = LsHandle && heldMode_ == kOpenReadWriteExclusive && !damaged_;
    DataSource.TidyDocumentFolder(named.docIds, whole);
    if (whole)
        DataSource.TidyMacroFiles(named.macroNumbers);
}

void TWordDocumentDbc::LoadLibraryFile(TTreeNodes& view, const QString& path, int32_t mode)
{
    damaged_ = false;
    loadRefused_ = false;
    if (!QFileInfo(path).isFile())
        return;  // a new library: its first save creates the file
    ReleaseTreeFile();
    LsHandle = FileCallbackTable.open(WStringToString(path), mode);
    heldMode_ = mode;
    if (!LsHandle) {
        loadRefused_ = true;
        Services().ShowMessage({QStringLiteral("该标书库正在被编辑，不能打开！"), QStringLiteral("提示"),
                          TMessageIcon::Information, TMessageOwner::Topmost});
        return;
    }
    FileCallbackTable.seek(LsHandle, 0, 0);
    const std::string bytes = FileReadRest(LsHandle);
    TTreeFileReader reader(bytes, {this, nullptr, nullptr});
    if (reader.ReadTree(view) == TTreeFileLayout::TextForm)
        ReleaseTreeFile();  // the oldest form is held by nobody until saved
    damaged_ = reader.Damaged();
    if (damaged_)
        Warn(QStringLiteral("标书库文件已损坏，只读出了其中一部分：%1").arg(path));
}

void TWordDocumentDbc::ReleaseTreeFile()
{
    if (LsHandle)
        FileCallbackTable.close(LsHandle);
    LsHandle = nullptr;
}

void TWordDocumentDbc::Close()
{
    ReleaseTreeFile();
    // Not given back yet: the next open tidies them.
    deletedDocs_.clear();
    deletedBids_.clear();
    loadRefused_ = false;
    damaged_ = false;
    if (TreeView)
        TreeView->Clear();  // the nodes' data goes with them
}

// ---- saving ----

bool TWordDocumentDbc::SaveTree()
{
    if (!TreeView || !SaveLibraryFile(DataSource.LsFile, *TreeView))
        return false;
    ReleaseDeletedMaterial();
    return true;
}

bool TWordDocumentDbc::MayReplaceOwnTreeFile()
{
    if (loadRefused_) {
        Warn(QStringLiteral("该标书库没有打开，不能保存！"));
        return false;
    }
    if (!damaged_)
        return true;
    const bool replace = Services().AskYesNo(
        {QStringLiteral("标书库文件已损坏，只读出了其中一部分。保存会用读出的部分替换原文件，是否保存？"),
         QStringLiteral("提示"), TMessageIcon::Question, TMessageOwner::Application});
    damaged_ = !replace;
    return replace;
}

bool TWordDocumentDbc::SaveLibraryFile(const QString& path, TTreeNodes& nodes)
{
    const bool ownFile = path == DataSource.LsFile;
    if (ownFile && !MayReplaceOwnTreeFile())
        return false;
    // A file this library does not hold is replaced only while nobody else
    // holds it either; it stays held until the new file has taken its place.
    // So is one it holds in a mode that lets others hold it too.
    const bool holdsIt = ownFile && LsHandle;
    FileHandle guard = nullptr;
    if (holdsIt ? SharesWithOthers(heldMode_) : QFileInfo::exists(path)) {
        guard = TakeSoleHold(path, holdsIt);
        if (!guard) {
            Warn(QStringLiteral("该标书库正在被使用，不能保存！"));
            return false;
        }
    }
    TRecordWriter out;
    TTreeFileWriter(out, {this, nullptr, nullptr}).WriteTree(nodes);
    const bool saved = ReplaceTreeFile(WStringToString(path), out.Bytes());
    if (guard && holdsIt && !saved) {
        LsHandle = guard;  // still held, now by this library alone
        heldMode_ = kOpenReadWriteExclusive;
    } else if (guard) {
        FileCallbackTable.close(guard);
    }
    if (!saved)
        Warn(QStringLiteral("标书库文件保存失败，原文件没有改动：%1").arg(path));
    return saved;
}

// Holds the file at path exclusively. A library that holds it in a shared
// mode lets go of it for that; when another user holds it too, the library
// takes its shared hold back and null is returned.
FileHandle TWordDocumentDbc::TakeSoleHold(const QString& path, bool holdsIt)
{
    const std::string narrow = WStringToString(path);
    if (holdsIt)
        ReleaseTreeFile();
    FileHandle guard = FileCallbackTable.open(narrow, kOpenReadWriteExclusive);
    if (!guard && holdsIt)
        LsHandle = FileCallbackTable.open(narrow, heldMode_);
    return guard;
}

// Writes the new file beside the old one, flushes it and renames it over the
// old one. The old file stays held until the new one, held exclusively from
// its creation, has taken its place, so the library is locked throughout and
// a crash leaves either the whole old or the whole new file.
bool TWordDocumentDbc::ReplaceTreeFile(const std::string& path, const std::string& bytes)
{
    const std::string fresh = path + ".new";
    FileHandle handle = FileCallbackTable.create(fresh);
    if (!handle)
        return false;
    KeepPermissions(path, fresh);
    if (!FileWriteAll(handle, bytes) || !SyncToDisk(QFile::decodeName(fresh.c_str())) || std::rename(fresh.c_str(), path.c_str()) != 0) {
        FileCallbackTable.close(handle);
        std::remove(fresh.c_str());
        return false;
    }
    SyncToDisk(QFile::decodeName(FolderOf(path).c_str()));
    ReleaseTreeFile();
    LsHandle = handle;
    heldMode_ = kOpenReadWriteExclusive;
    return true;
}

// ---- single nodes at a handle (subtree files) ----

bool TWordDocumentDbc::WriteNode(TTreeNode* node, FileHandle handle, TBookDataSource* target,
                                 TProgress* progress)
{
    std::unique_ptr<TDataSourceCopier> copier;
    if (target)
        copier = std::make_unique<TDataSourceCopier>(DataSource, *target);
    return WriteNodeWith(node, handle, copier.get(), progress);
}

bool TWordDocumentDbc::ReadNode(TTreeNode* node, FileHandle handle, TBookDataSource* source, TProgress* progress)
{
    std::unique_ptr<TDataSourceCopier> copier;
    if (source)
        copier = std::make_unique<TDataSourceCopier>(*source, DataSource);
    return ReadNodeWith(node, handle, copier.get(), progress);
}

bool TWordDocumentDbc::WriteNodeWith(TTreeNode* node, FileHandle handle, TNodeCopier* copier,
                                     TProgress* progress)
{
    TRecordWriter out;
    const bool whole = TTreeFileWriter(out, {this, copier, progress}).WriteNode(node);
    const bool written = FileWriteAll(handle, out.Bytes());
    return whole && written;
}

bool TWordDocumentDbc::ReadNodeWith(TTreeNode* node, FileHandle handle, TNodeCopier* copier,
                                    TProgress* progress)
{
    const int32_t start = FileCallbackTable.seek(handle, 0, 1);
    TFileRecordSource bytes(handle);
    TTreeFileReader reader(bytes, {this, copier, progress});
    const bool read = reader.ReadNode(node);
    FileCallbackTable.seek(handle, start + static_cast<int32_t>(reader.Position()), 0);
    return read;
}

}  // namespace praxel
