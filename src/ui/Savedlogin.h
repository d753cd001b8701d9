#pragma once

// The names and passwords remembered at login, in Praxelini.ini: section
// [SaveDbcLogPass] key SaveLogPass (the remember box at the last successful
// login) and section [DbcLogname], one key per remembered name. Passwords are
// stored encrypted for the current user of this computer (AES-256-GCM with a
// random key kept in a file only that user may read); values of the older,
// merely encoded form are still read, and are re-stored encrypted (or dropped
// when they cannot be read) the first time the section is read.

#include <QString>
#include <QStringList>

#include <optional>

namespace praxel {

class TKxIniFile;

// The encrypted form: a marker, then Base64 of nonce, cipher text and tag.
// Nothing when the user's key cannot be made or read.
std::optional<QString> ProtectLoginPassword(const QString& password);
// The password a stored value holds, in either form; nothing when it cannot
// be read (another user's key, a damaged value).
std::optional<QString> UnprotectLoginPassword(const QString& stored);
bool IsProtectedLoginValue(const QString& stored);

// Where the user's key lives: the user's configuration folder.
QString LoginKeyFileName();

class TSavedLogins {
public:
    explicit TSavedLogins(const QString& iniFileName);

    bool RememberBoxTicked() const;
    // The remembered names in file order, after older values have been
    // re-stored in the encrypted form.
    QStringList Names();
    // The remembered password of a name (compared without regard to letter
    // case); empty when there is none.
    QString Password(const QString& name) const;

    // After a successful login: ticked keeps this name's password (others stay),
    // unticked forgets every remembered name. False when the file could not be
    // written.
    bool Save(bool ticked, const QString& name, const QString& password);

private:
    void UpgradeOlderValues(TKxIniFile& ini);

    QString iniFileName_;
};

}  // namespace praxel
