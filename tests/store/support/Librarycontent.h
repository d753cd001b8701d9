#pragma once

// What a library holds on disk, for tests that compare libraries before and
// after an operation: files by content, the content ids in use.

#include "store/Bookdatasource.h"

#include "foundation/Kxconnection.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>

namespace praxel::test {

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the file's folder when missing.
inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline std::set<int> IdsInUse(const TBookDataSource& library)
{
    std::set<int> ids;
    StatementPtr rows = library.Connection()->Prepare("SELECT Id FROM book WHERE blContent=1");
    bool error = false;
    while (library.Connection()->StepRow(rows.get(), error))
        ids.insert(TKxConnection::ColumnValue(rows.get(), 0).toInt());
    return ids;
}

}  // namespace praxel::test
