#pragma once

// The replacement items of one bid file: names such as "项目名称" with the
// text each stands for, kept in the file bsMarco<n>.ini of the bid file's
// library (one section [bsMarco], a line name=text per item, in the order of
// the items). Item names compare without regard to letter case, as the file's
// keys do, so two names that differ only in case are one item.

#include <QString>

#include <optional>
#include <vector>

namespace praxel {

class TIdBiaoshu;
class TTreeNode;
class TWordDocumentDbc;

struct TMarcoItem {
    QString name;
    QString text;
};
using TMarcoItems = std::vector<TMarcoItem>;

// The two items a bid file without an item file starts with.
TMarcoItems ExampleMarcoItems();

// Why name cannot be an item's name (empty when it can): it is empty, or the
// file could not keep it as a key ("=" anywhere, "[", ";" or "#" in front,
// a line break).
QString MarcoNameProblem(const QString& name);

// The index of the item named name (letter case aside), skipping index
// except; -1 when there is none.
int FindMarcoItem(const TMarcoItems& items, const QString& name, int except = -1);

// The items of the file at path in file order (a file written in UTF-8 or in
// the legacy code page); nothing when there is no such file.
std::optional<TMarcoItems> LoadMarcoItems(const QString& path);

// The bid file's item file and its number in the library.
class TMarcoFile {
public:
    // bidFile: a bid-file node of library's tree, given item data when it had none.
    TMarcoFile(TTreeNode* bidFile, TWordDocumentDbc* library);

    // The items of the bid file's file; the examples when it has none yet.
    TMarcoItems Load() const;
    // Writes items (trimmed; rows without a name left out) as the whole file.
    // A bid file without a number gets the first one no file and no other bid
    // file of the library holds, and only when a file is written; one whose
    // items are all gone loses its file and its number. The library's tree
    // file is saved when the number changed. False, with reason, when the file
    // could not be written; the old file is then as it was.
    bool Save(const TMarcoItems& items, QString& reason);

    QString Path() const;

private:
    int FreeNumber() const;
    bool WriteWhole(const QString& path, const TMarcoItems& items, QString& reason) const;

    TTreeNode* bidFile_;
    TWordDocumentDbc* library_;
    TIdBiaoshu* data_;
};

}  // namespace praxel
