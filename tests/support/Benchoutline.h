#pragma once
// The outline the generation benches build from a folder of documents: a title before each
// document (levels cycling 1, 2, 3; the file name as text), the documents stored in the
// library, and a value for every replacement item their bookmarks bind.

#include "foundation/Kxautomation.h"
#include "foundation/Kxinifile.h"
#include "store/Idbiaoshu.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "word/Macrobookmark.h"
#include "wordproc/automation/Objects.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <stdexcept>

namespace praxel::bench {

inline QStringList ReplacementItemsOf(const QString& path)
{
    const AutomationValue bookmarks = wordproc::automation::OpenDocument(path).Get(QStringLiteral("Bookmarks"));
    QStringList items;
    const int count = bookmarks.Get(QStringLiteral("Count")).ToInt();
    for (int i = 1; i <= count; ++i) {
        const QString name = bookmarks.CallWith(QStringLiteral("Item"), i).Get(QStringLiteral("Name")).ToText();
        if (const std::optional<QString> item = word::MacroItemOfBookmark(name, {}))
            items << *item;
    }
    return items;
}

// Adds the folder's .docx files (in name order) below bid, whose replacement-item file gets
// their items; documents counts the documents added so far (the levels go on from it).
// Raises std::runtime_error when something cannot be stored.
inline void AddFolderToOutline(TWordDocumentDbc& library, TTreeNodes& tree, TTreeNode* bid, const QString& folder,
                               int& documents)
{
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.docx")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw std::runtime_error(QStringLiteral("no .docx files in %1").arg(folder).toStdString());
    TKxIniFile items(library.DataSource.GetMacroFilePath(bid->DataAs<TIdBiaoshu>()->MarcoNo));
    TTreeNode* parents[4] = {bid, nullptr, nullptr, nullptr};
    for (const QFileInfo& file : files) {
        const int level = documents % 3 + 1;
        TTreeNode* title = tree.AddChild(parents[level - 1], file.completeBaseName());
        title->SetImages(FirstTitleImage - 1 + level, FirstTitleImage - 1 + level);
        parents[level] = title;
        const int id = library.DataSource.AllocateContentId();
        if (id < 0 || !QFile::copy(file.filePath(), library.DataSource.MakeDocumentPath(id, QStringLiteral(".docx"))))
            throw std::runtime_error(QStringLiteral("%1 cannot be stored in the library").arg(file.filePath()).toStdString());
        TTreeNode* node = tree.AddChild(title, file.completeBaseName());
        node->SetImages(DocumentImage, DocumentSelected);
        node->SetData(std::make_shared<Tiddoc>(&library, id));
        for (const QString& item : ReplacementItemsOf(file.filePath()))
            items.WriteString(QStringLiteral("bsMarco"), item, QStringLiteral("替换值：") + item);
        ++documents;
    }
    if (!items.UpdateFile())
        throw std::runtime_error(items.ErrorString().toStdString());
}

}  // namespace praxel::bench
