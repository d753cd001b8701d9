#pragma once
// Databases built from fuzz input: a schema built into the program, then the
// input run on it as SQL by the engine without any of the program's
// defences, so that views, triggers, odd schema rows and large values reach
// the program as a hostile file would bring them.

#include <QString>

#include <string_view>

namespace praxel::fuzz {

// A schema built into the store: "book.sql" or "registry.sql".
QString BuiltInSchema(const char* name);

// Creates the database file path from schema and runs sql on it until the
// first error. Kept small and quick: values and the work of the SQL are
// bounded, and nothing outside the file can be written (no ATTACH, no
// VACUUM INTO).
void BuildHostileDatabase(const QString& path, const QString& schema, std::string_view sql);

}  // namespace praxel::fuzz
