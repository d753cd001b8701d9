#pragma once

// Deployment settings of the registry, in section [Registry] of
// Praxelini.ini. They are secrets: read them where they are used and never
// write them to a log or a message.

#include <QString>

namespace praxel {

inline constexpr const char* kRegistrySection = "Registry";

// Key DbPassword: kept for settings files of earlier builds, which
// encrypted the registry database with it. The database is no longer
// encrypted; its file mode and the operators' password hashes protect it.
QString GetRegistryDbPassword();
// Key InitialPassword: the password every new operator receives.
QString GetInitialPassword();
// Keys ManagerName and ManagerPassword: the administrator a fresh program
// home starts with. The password defaults to the initial password.
QString GetFirstManagerName();
QString GetFirstManagerPassword();
// Takes ManagerPassword out of the settings file once the first
// administrator has it, so that the file no longer holds a password that
// logs in. False when the file could not be rewritten.
bool ForgetFirstManagerPassword();

}  // namespace praxel
