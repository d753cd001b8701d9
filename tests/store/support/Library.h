#pragma once

// Libraries on disk for tests: a temporary folder with a library database
// made from the shipped schema, and a message sink that records what the
// store shows.

#include "store/Bookdatasource.h"
#include "store/Storehooks.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace praxel::test {

// A folder of its own with the database of library "book" (and no tree file).
class TempLibrary {
public:
    TempLibrary();
    // Another library "name" in the same folder.
    TBookDataSource Make(const QString& name) const;
    QString Path(const QString& file) const { return dir_.filePath(file); }
    TBookDataSource source;

private:
    QTemporaryDir dir_;
};

// Records every message and answers questions with a fixed answer.
class RecordedMessages : public TStoreMessages {
public:
    RecordedMessages();
    ~RecordedMessages() override;
    void Show(const TStoreMessage& message) override { texts << message.text; }
    bool Ask(const TStoreMessage& message) override
    {
        texts << message.text;
        return answer;
    }
    QStringList texts;
    bool answer = false;

private:
    TStoreMessages* previous_;
};

}  // namespace praxel::test
