/*
 * Claims one of a fixed number of profile folders in the user's cache through a lock file, then
 * writes the fontconfig file that goes with it. The order matters: the font file is named after
 * the profile, so holding the lock keeps other copies from writing the same one. The lock is held
 * as long as the object lives.
 */
#include "office/OfficeHome.h"

#include "office/FontTable.h"
#include "office/OfficeError.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace praxel::office {

namespace {

constexpr int kProfileSlots = 32;

QString OfficeCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/praxel/office");
}

}  // namespace

QString FontConfigText(const QString& include)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                                  "  <include ignore_missing=\"yes\">%1</include>\n")
                       .arg(include.toHtmlEscaped());
    // Strong bindings: the office asks for the document's name and must get the same face
    // the editing view draws, not whatever the system ranks first for the language.
    for (const FontSubstitute& entry : FontSubstitutes()) {
        // The family goes in front of the requested name, which stays as a fallback. One arg call
        // fills both places, so a %2 inside a name is not replaced.
        text += QStringLiteral("  <match target=\"pattern\"><test name=\"family\"><string>%1</string></test>"
                               "<edit name=\"family\" mode=\"prepend\" binding=\"strong\"><string>%2</string></edit></match>\n")
                    .arg(QString::fromUtf8(entry.documentName).toHtmlEscaped(), QString::fromUtf8(entry.family).toHtmlEscaped());
    }
    return text + QStringLiteral("</fontconfig>\n");
}

OfficeHome::OfficeHome(const QString& task)
{
    const QString folder = OfficeCacheFolder();
    const auto failure = [&task, &folder]() {
        return OfficeError(QStringLiteral("排版组件 LibreOffice 的工作目录 %1 不能写入，不能%2。").arg(folder, task));
    };
    if (!QDir().mkpath(folder))
        throw failure();
    for (int slot = 0; slot < kProfileSlots && !lock_; ++slot) {
        auto lock = std::make_unique<QLockFile>(folder + QStringLiteral("/profile-%1.lock").arg(slot));
        // Zero turns off expiry by age: a copy running for hours keeps its slot.
        lock->setStaleLockTime(0);
        // No waiting: with slots 0 and 1 held, a third copy goes straight on to profile-2.
        if (!lock->tryLock(0))
            continue;
        lock_ = std::move(lock);
        profile_ = folder + QStringLiteral("/profile-%1").arg(slot);
    }
    if (!lock_)
        throw failure();

    // The user's own font settings stay in force; ours only add names.
    QString include = qEnvironmentVariable("FONTCONFIG_FILE");
    if (include.isEmpty())
        include = QStringLiteral("/etc/fonts/fonts.conf");
    // Beside the profile folder, as profile-0.fonts.conf for slot 0, so DiscardProfile leaves it
    // in place.
    fontConfig_ = profile_ + QStringLiteral(".fonts.conf");
    // The old file is replaced only at commit, so a failed write leaves it whole.
    QSaveFile file(fontConfig_);
    if (!file.open(QIODevice::WriteOnly) || file.write(FontConfigText(include).toUtf8()) < 0 || !file.commit())
        throw failure();
}

void OfficeHome::DiscardProfile()
{
    QDir(profile_).removeRecursively();
}

}  // namespace praxel::office
