/*
 * Turns passwords into salted PBKDF2 strings and checks entered passwords against such a string or
 * the older complemented text. Making and verifying share Pbkdf2, but verifying takes salt and
 * round count from the stored string through ParseHashedForm. Changing roundsForNewForms therefore
 * leaves existing strings verifiable.
 */
#include "store/Peoplepassword.h"

#include "foundation/Kxcbfunc.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace praxel {

namespace {

const QString Marker = QStringLiteral("\u2021pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
// The program writes kDefaultPasswordRounds; a stored count far beyond it is
// damage or a planted value, and refusing it keeps a replaced registry from
// stalling every login for minutes.
constexpr int MaxRounds = 4 * kDefaultPasswordRounds;

int roundsForNewForms = kDefaultPasswordRounds;

struct HashedForm {
    int rounds = 0;
    QByteArray salt;
    QByteArray hash;
};

// Gives HashBytes bytes, or an empty array when OpenSSL reports failure, which callers must treat
// as no hash.
QByteArray Pbkdf2(const QString& password, const QByteArray& salt, int rounds)
{
    const QByteArray text = password.toUtf8();
    QByteArray out(HashBytes, '\0');
    const int done = PKCS5_PBKDF2_HMAC(text.constData(), static_cast<int>(text.size()),
                                       reinterpret_cast<const unsigned char*>(salt.constData()),
                                       static_cast<int>(salt.size()), rounds, EVP_sha256(), HashBytes,
                                       reinterpret_cast<unsigned char*>(out.data()));
    return done == 1 ? out : QByteArray();
}

// The Base64 alphabet has no '$', so an intact value splits into exactly four parts. On false,
// form may be partly filled and must not be used.
bool ParseHashedForm(const QString& stored, HashedForm& form)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != Marker)
        return false;
    bool ok = false;
    form.rounds = parts.at(1).toInt(&ok);
    // With the default of 600000 the limit is 2400000: that count still passes, 2400001 does not.
    if (!ok || form.rounds < 1 || form.rounds > MaxRounds)
        return false;
    const auto decode = [](const QString& text, QByteArray& bytes) {
        // Aborting on errors refuses a value with stray characters, which lenient decoding would
        // skip.
        auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        bytes = *result;
        return result.decodingStatus == QByteArray::Base64DecodingStatus::Ok && !bytes.isEmpty();
    };
    // The salt may have any length but zero, so SaltBytes can change without locking out stored
    // values; the hash length is fixed.
    return decode(parts.at(2), form.salt) && decode(parts.at(3), form.hash) && form.hash.size() == HashBytes;
}

}  // namespace

void SetPasswordRounds(int rounds)
{
    // Zero or a negative count restores the default.
    roundsForNewForms = rounds > 0 ? rounds : kDefaultPasswordRounds;
}

int PasswordRounds()
{
    return roundsForNewForms;
}

// An empty result means failure and must not be stored as a password.
QString MakeStoredPassword(const QString& password)
{
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SaltBytes) != 1)
        return QString();  // no randomness: nothing that could be stored
    const QByteArray hash = Pbkdf2(password, salt, roundsForNewForms);
    if (hash.isEmpty())
        return QString();
    return Marker + QLatin1Char('$') + QString::number(roundsForNewForms) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool IsHashedPasswordForm(const QString& stored)
{
    // Looks at the prefix only, so a damaged new value still counts as hashed and is never
    // compared as old text.
    return stored.startsWith(Marker + QLatin1Char('$'));
}

bool IsDamagedStoredPassword(const QString& stored)
{
    HashedForm form;
    return IsHashedPasswordForm(stored) && !ParseHashedForm(stored, form);
}

bool VerifyStoredPassword(const QString& stored, const QString& password, bool* oldForm)
{
    const bool hashed = IsHashedPasswordForm(stored);
    // Set before any check, so it is valid even when the password is wrong.
    if (oldForm)
        *oldForm = !hashed;
    if (!hashed)
        return ComplementText(stored) == password;
    HashedForm form;
    if (!ParseHashedForm(stored, form))
        return false;  // a damaged value lets nobody in
    const QByteArray hash = Pbkdf2(password, form.salt, form.rounds);
    // The size test comes first because a failed derivation gives an empty hash, and comparing
    // zero bytes would count as a match. CRYPTO_memcmp takes the same time wherever the bytes
    // differ.
    return hash.size() == form.hash.size() && CRYPTO_memcmp(hash.constData(), form.hash.constData(), hash.size()) == 0;
}

}  // namespace praxel
