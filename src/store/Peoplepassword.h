#pragma once

// The stored form of operator passwords.
//
// New form: PBKDF2 with HMAC-SHA-256 over the password's UTF-8 bytes with a
// random salt of the operator's own, kept as
//     "‡pbkdf2-sha256$<rounds>$<salt, Base64>$<hash, Base64>"
// so that the algorithm and its cost can change later. The leading "‡"
// (U+2021) is the complement of a low surrogate, which no text can start
// with, so a new value is never taken for an old one.
//
// Old form: the password with every UTF-16 unit complemented. It is still
// accepted, and the caller re-stores such a password in the new form.

#include <QString>

namespace praxel {

inline constexpr int kDefaultPasswordRounds = 600000;

// The stored form of a new password, with a fresh salt and the current
// round count.
QString MakeStoredPassword(const QString& password);

// Whether password is the one stored. oldForm, when given, says whether the
// stored value is of the old form (then it should be stored anew).
bool VerifyStoredPassword(const QString& stored, const QString& password,
                          bool* oldForm = nullptr);

bool IsHashedPasswordForm(const QString& stored);

// A value of the new form that cannot be checked: damaged, or with a round
// count far above the one the program writes. It lets nobody in.
bool IsDamagedStoredPassword(const QString& stored);

// The round count new stored forms get. Only tests lower it, to keep the
// hashing cheap; stored values keep the count they were made with.
void SetPasswordRounds(int rounds);
int PasswordRounds();

}  // namespace praxel
