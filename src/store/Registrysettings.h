#pragma once

// Deployment settings of the registry, in section [Registry] of
// Praxelini.ini. They are secrets: read them where they are used and never
// write them to a log or a message.

#include <QString>

namespace praxel {

inline constexpr const char* kRegistrySection = "Registry";

// Key DbPassword: the database password (key) of the registry database.
QString GetRegistryDbPassword();
// Key InitialPassword: the password every new operator receives.
QString GetInitialPassword();
// Keys ManagerName and ManagerPassword: the administrator a fresh program
// home starts with. The password defaults to the initial password.
QString GetFirstManagerName();
QString GetFirstManagerPassword();

}  // namespace praxel
