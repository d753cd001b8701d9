/*
 * Keeps a bid file's replacement items in a numbered ini file whose number sits in the bid file
 * node's data. Load turns that number into a path and falls back to the example items when there
 * is no number or no file. Save cleans the list and then either writes a complete new file or
 * deletes the old one. The number in the node changes only after the file operation succeeded, and
 * the library tree is saved only when the number changed. A node that is no bid file leaves data_
 * null, which Path, Load and Save test first.
 */
#include "ui/Marcoitems.h"

#include "foundation/Kxcbfiles.h"
#include "foundation/Kxinifile.h"
#include "store/Idbiaoshu.h"
#include "store/Nodekind.h"
#include "store/Worddocdbc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <set>

namespace praxel {

namespace {

const QString kMarcoSection = QStringLiteral("bsMarco");

}  // namespace

TMarcoItems ExampleMarcoItems()
{
    return {{QStringLiteral("项目名称"), QStringLiteral("某市大型工程项目")},
            {QStringLiteral("单位名称"), QStringLiteral("某工程公司")}};
}

QString MarcoNameProblem(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("替换名不能为空！");
    // The checks look at the trimmed name because Save stores it trimmed: "  [a" would otherwise
    // pass and then start a section line in the file.
    const QString trimmed = name.trimmed();
    if (trimmed.contains(u'=') || trimmed.contains(u'\n') || trimmed.contains(u'\r') || trimmed.startsWith(u'[') ||
        trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
        return QStringLiteral("替换名不能含有“=”或换行，也不能以“[”、“;”或“#”开头！");
    return {};
}

int FindMarcoItem(const TMarcoItems& items, const QString& name, int except)
{
    // Both sides are trimmed, so " Name" and "name" match; except lets a row that is being renamed
    // skip itself.
    const QString wanted = name.trimmed();
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        if (i != except && items[i].name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<TMarcoItems> LoadMarcoItems(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const TKxIniFile file(path);
    TMarcoItems items;
    // A file that exists but has no entries gives an empty list, not nothing, so Load then shows
    // no examples.
    for (const auto& [name, value] : file.ReadSectionValues(kMarcoSection))
        items.push_back({name, value});
    return items;
}

// ---- the bid file's item file ----

TMarcoFile::TMarcoFile(TTreeNode* bidFile, TWordDocumentDbc* library) : bidFile_(bidFile), library_(library)
{
    data_ = bidFile_ ? bidFile_->DataAs<TIdBiaoshu>() : nullptr;
    if (bidFile_ && !data_ && GetNodeKind(bidFile_) == NodeKindBiaoshu) {
        auto made = std::make_shared<TIdBiaoshu>();
        // The raw pointer is taken before the shared pointer moves into the node. The node owns
        // the data from then on, and data_ is good only while the node keeps it.
        data_ = made.get();
        bidFile_->SetData(std::move(made));
    }
}

QString TMarcoFile::Path() const
{
    return data_ && library_ ? library_->DataSource.GetMacroFilePath(data_->MarcoNo) : QString();
}

TMarcoItems TMarcoFile::Load() const
{
    if (!data_ || !library_ || data_->MarcoNo < 0)
        return ExampleMarcoItems();
    return LoadMarcoItems(Path()).value_or(ExampleMarcoItems());
}

// The first n whose file does not exist and that no other bid file of the
// library holds: a number held by a bid file whose file is missing still
// belongs to it.
int TMarcoFile::FreeNumber() const
{
    // Numbers below 1 may land in the set too, but the search starts at 1. With 1 and 3 held and a
    // file present for 2, the result is 4.
    std::set<int> held;
    if (TTreeNodes* tree = bidFile_->Owner())
        tree->ForEach([&](TTreeNode* node) {
            if (const auto* other = node->DataAs<TIdBiaoshu>(); other && node != bidFile_)
                held.insert(other->MarcoNo);
        });
    for (int n = 1;; ++n)
        if (!held.contains(n) && !QFileInfo::exists(library_->DataSource.GetMacroFilePath(n)))
            return n;
}

bool TMarcoFile::WriteWhole(const QString& path, const TMarcoItems& items, QString& reason) const
{
    // A library without documents yet has no document folder either.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        reason = QStringLiteral("文件夹“%1”无法建立。").arg(QFileInfo(path).absolutePath());
        return false;
    }
    // A new file beside the old one replaces it once complete.
    const QString fresh = path + QStringLiteral(".new");
    // A leftover from an interrupted save has to go first, or its entries could end up in the new
    // file.
    QFile::remove(fresh);
    TKxIniFile file(fresh);
    for (const TMarcoItem& item : items)
        if (!file.WriteString(kMarcoSection, item.name, item.text)) {
            reason = QStringLiteral("替换项“%1”无法保存。").arg(item.name);
            return false;
        }
    if (!file.UpdateFile()) {
        reason = file.ErrorString();
        QFile::remove(fresh);
        return false;
    }
    // On POSIX systems std::rename replaces an existing target in one step, while QFile::rename
    // refuses to overwrite.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        reason = QStringLiteral("文件“%1”无法写入。").arg(path);
        QFile::remove(fresh);
        return false;
    }
    return true;
}

bool TMarcoFile::Save(const TMarcoItems& items, QString& reason)
{
    if (!data_ || !library_) {
        reason = QStringLiteral("该节点不是标书文件。");
        return false;
    }
    TMarcoItems kept;
    // The first of several equal names wins: "Name" followed by " name " keeps just the first row
    // and its text.
    for (const TMarcoItem& item : items)
        if (!item.name.trimmed().isEmpty() && FindMarcoItem(kept, item.name) < 0)
            kept.push_back({item.name.trimmed(), item.text.trimmed()});

    const int oldNumber = data_->MarcoNo;
    if (kept.empty()) {
        // Nothing to keep: the file goes, and with it the number, so that
        // no other bid file can come to share it.
        if (oldNumber >= 0 && QFileInfo::exists(Path()) && !QFile::remove(Path())) {
            reason = QStringLiteral("文件“%1”无法删除。").arg(Path());
            return false;
        }
        data_->MarcoNo = -1;
    } else {
        // A bid file that has a number keeps it, so its file is replaced in place.
        const int number = oldNumber >= 0 ? oldNumber : FreeNumber();
        if (!WriteWhole(library_->DataSource.GetMacroFilePath(number), kept, reason))
            return false;
        data_->MarcoNo = number;
    }
    // Changing only texts leaves the number alone, and the tree file then needs no rewrite.
    if (data_->MarcoNo != oldNumber)
        library_->SaveTree();
    return true;
}

}  // namespace praxel
