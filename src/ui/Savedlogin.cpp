/*
 * Keeps the remembered login names and their passwords in an ini file, each password sealed with
 * AES-256-GCM under a random key that lives in a separate file in the user's configuration folder.
 * Saving makes that key on first need; reading only looks it up. Listing the names first rewrites
 * values stored without the marker, so they are sealed from then on. Failures travel up as empty
 * optionals, and the password lookup finally turns them into an empty string.
 */
#include "ui/Savedlogin.h"

#include "foundation/Kxcbfunc.h"
#include "foundation/Kxinifile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace praxel {

namespace {

const QString kRememberSection = QStringLiteral("SaveDbcLogPass");
const QString kRememberKey = QStringLiteral("SaveLogPass");
const QString kNamesSection = QStringLiteral("DbcLogname");
// Prefix that tells a sealed value from an older one; what follows it is Base64 of nonce,
// ciphertext and tag.
const QString kMarker = QStringLiteral("PXK1:");

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<QByteArray> ReadKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte more than a key holds, so a file that is too long is refused just like one
    // that is too short.
    const QByteArray key = file.read(kKeyBytes + 1);
    if (key.size() != kKeyBytes)
        return std::nullopt;
    return key;
}

// Makes the key file with O_EXCL, so that two programs starting at once
// cannot each write a key of their own; the loser reads the winner's.
bool MakeKey(const QString& path)
{
    // open() creates the file but not its folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    unsigned char key[kKeyBytes];
    if (RAND_bytes(key, kKeyBytes) != 1)
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // An existing file counts as success, because the caller then reads the key from it.
    if (fd < 0)
        return errno == EEXIST;
    // The key must reach the disk before any password is sealed with it, since a lost key makes
    // those values unreadable.
    const bool written = ::write(fd, key, kKeyBytes) == kKeyBytes && ::fsync(fd) == 0;
    ::close(fd);
    // A partial file left here would block every later O_EXCL attempt while ReadKey kept refusing
    // it.
    if (!written)
        QFile::remove(path);
    return written;
}

// Pass create only when sealing: a fresh key could not open values sealed earlier. After MakeKey
// the file is read again, so the key returned is the one on disk, whichever program wrote it.
std::optional<QByteArray> UserKey(bool create)
{
    const QString path = LoginKeyFileName();
    if (auto key = ReadKey(path))
        return key;
    if (!create || !MakeKey(path))
        return std::nullopt;
    return ReadKey(path);
}

// Returns nonce, ciphertext and tag in one array. GCM does not pad, so an 8-byte password gives 12
// + 8 + 16 = 36 bytes. The nonce is drawn anew on each call, as GCM must not repeat one under the
// same key.
std::optional<QByteArray> Encrypt(const QByteArray& key, const QByteArray& plain)
{
    QByteArray out(kNonceBytes + plain.size() + kTagBytes, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    if (RAND_bytes(bytes, kNonceBytes) != 1)
        return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, keyBytes, bytes) != 1
        || EVP_EncryptUpdate(context.get(), bytes + kNonceBytes, &length,
                             reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), bytes + kNonceBytes + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                               bytes + kNonceBytes + plain.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> Decrypt(const QByteArray& key, const QByteArray& sealed)
{
    // Fewer than 28 bytes cannot hold nonce and tag; exactly 28 is a sealed empty password.
    const int plainSize = int(sealed.size()) - kNonceBytes - kTagBytes;
    if (plainSize < 0)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray plain(plainSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    QByteArray tag = sealed.right(kTagBytes);
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    // The tag has to be set before the final call, which checks it and fails if the key is
    // different or any byte has changed; the decrypted bytes are then discarded.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, keyBytes, bytes) != 1
        || EVP_DecryptUpdate(context.get(), out, &length, bytes + kNonceBytes, plainSize) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(context.get(), out + length, &length) != 1)
        return std::nullopt;
    return plain;
}

}  // namespace

QString LoginKeyFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/praxel/login.key");
}

bool IsProtectedLoginValue(const QString& stored)
{
    return stored.startsWith(kMarker);
}

std::optional<QString> ProtectLoginPassword(const QString& password)
{
    const auto key = UserKey(true);
    if (!key)
        return std::nullopt;
    const auto sealed = Encrypt(*key, password.toUtf8());
    if (!sealed)
        return std::nullopt;
    return kMarker + QString::fromLatin1(sealed->toBase64());
}

std::optional<QString> UnprotectLoginPassword(const QString& stored)
{
    if (!IsProtectedLoginValue(stored))
        return DecodeUueBase64(stored);
    const auto key = UserKey(false);
    if (!key)
        return std::nullopt;
    // Malformed Base64 yields an empty array here, which Decrypt refuses as too short.
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(kMarker.size()).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto plain = Decrypt(*key, sealed);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

TSavedLogins::TSavedLogins(const QString& iniFileName) : iniFileName_(iniFileName) {}

bool TSavedLogins::RememberBoxTicked() const
{
    return TKxIniFile(iniFileName_).ReadBool(kRememberSection, kRememberKey, false);
}

QStringList TSavedLogins::Names()
{
    TKxIniFile ini(iniFileName_);
    UpgradeOlderValues(ini);
    return ini.ReadSection(kNamesSection);
}

void TSavedLogins::UpgradeOlderValues(TKxIniFile& ini)
{
    bool changed = false;
    for (const auto& [name, stored] : ini.ReadSectionValues(kNamesSection)) {
        if (IsProtectedLoginValue(stored))
            continue;
        // A value that cannot be sealed is deleted, so its name also drops out of the list that
        // Names returns.
        const auto protectedValue = ProtectLoginPassword(DecodeUueBase64(stored));
        if (protectedValue)
            ini.WriteString(kNamesSection, name, *protectedValue);
        else
            ini.DeleteKey(kNamesSection, name);
        changed = true;
    }
    if (changed)
        ini.UpdateFile();
}

// An unknown name and a value that cannot be opened both give an empty string.
QString TSavedLogins::Password(const QString& name) const
{
    TKxIniFile ini(iniFileName_);
    if (!ini.ValueExists(kNamesSection, name))
        return {};
    return UnprotectLoginPassword(ini.ReadString(kNamesSection, name, QString())).value_or(QString());
}

bool TSavedLogins::Save(bool ticked, const QString& name, const QString& password)
{
    TKxIniFile ini(iniFileName_);
    ini.WriteBool(kRememberSection, kRememberKey, ticked);
    if (ticked) {
        // Without a key the password is not remembered rather than kept in a
        // form anyone can read.
        if (const auto value = ProtectLoginPassword(password))
            ini.WriteString(kNamesSection, name, *value);
    } else {
        // Unticking the box forgets every remembered name, not just the one passed in.
        ini.EraseSection(kNamesSection);
    }
    return ini.UpdateFile();
}

}  // namespace praxel
