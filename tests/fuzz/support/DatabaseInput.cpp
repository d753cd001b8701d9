/*
 * Lays out the schema without limits, then puts the bounds on the same connection and runs the
 * input on it. Opening and schema are checked with Require, but the result of the input's SQL is
 * dropped: failing is expected of it, and what it did before the error stays.
 */
#include "support/DatabaseInput.h"

#include "support/FuzzSupport.h"

#include <QFile>

#include <sqlite3.h>

#include <string>

namespace praxel::fuzz {

namespace {

constexpr int ProgressSteps = 1000;
// With a call every 1000 virtual machine steps, SQL is interrupted at call 20001, after about 20
// million steps.
constexpr int MaxProgressCalls = 20000;
constexpr int MaxValueBytes = 1 << 20;

int StopWhenTooLong(void* calls)
{
    return ++*static_cast<int*>(calls) > MaxProgressCalls ? 1 : 0;
}

int DenyOutsideFiles(void*, int action, const char*, const char*, const char*, const char*)
{
    return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

// Matches anywhere, even inside a text value or a name such as "attachment"; the whole input is
// then skipped and only the schema remains.
bool WritesOutside(std::string_view sql)
{
    const QByteArray lower = QByteArray(sql.data(), static_cast<qsizetype>(sql.size())).toLower();
    return lower.contains("vacuum") || lower.contains("attach");
}

}  // namespace

QString BuiltInSchema(const char* name)
{
    QFile schema(QStringLiteral(":/home/") + QLatin1String(name));
    Require(schema.open(QIODevice::ReadOnly), "the schema is built into the store");
    return QString::fromUtf8(schema.readAll());
}

void BuildHostileDatabase(const QString& path, const QString& schema, std::string_view sql)
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    Require(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK,
            "creating a database");
    Require(sqlite3_exec(db, schema.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK,
            "laying out the schema");
    if (!WritesOutside(sql)) {
        int calls = 0;
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, MaxValueBytes);
        sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
        sqlite3_set_authorizer(db, &DenyOutsideFiles, nullptr);
        sqlite3_progress_handler(db, ProgressSteps, &StopWhenTooLong, &calls);
        // The view need not end in a zero byte, which sqlite3_exec requires.
        const std::string text(sql);
        sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

}  // namespace praxel::fuzz
