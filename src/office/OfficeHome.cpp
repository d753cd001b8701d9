#include "office/OfficeHome.h"

#include "office/OfficeError.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace praxel::office {

namespace {

constexpr int kProfileSlots = 32;

// Names documents give their fonts, by the Noto CJK family that stands in for them.
const char* const kSerifNames[] = {
    "宋体", "SimSun", "新宋体", "NSimSun", "仿宋", "FangSong", "仿宋_GB2312", "FangSong_GB2312",
    "楷体", "KaiTi", "楷体_GB2312", "KaiTi_GB2312", "华文宋体", "STSong", "华文仿宋", "STFangsong",
    "华文楷体", "STKaiti", "华文中宋", "STZhongsong", "方正小标宋简体", "方正小标宋_GBK", "方正仿宋_GBK",
    "方正楷体_GBK", "方正书宋_GBK",
};
const char* const kSansNames[] = {
    "黑体", "SimHei", "微软雅黑", "Microsoft YaHei", "微软雅黑 Light", "Microsoft YaHei Light",
    "等线", "DengXian", "等线 Light", "DengXian Light", "华文黑体", "STHeiti", "华文细黑", "STXihei",
    "幼圆", "YouYuan", "方正黑体_GBK", "方正黑体简体",
};

QString Aliases(const char* const* names, size_t count, const char* family)
{
    QString text;
    for (size_t i = 0; i < count; ++i) {
        text += QStringLiteral("  <alias binding=\"same\"><family>%1</family><prefer><family>%2</family></prefer></alias>\n")
                    .arg(QString::fromUtf8(names[i]).toHtmlEscaped(), QLatin1String(family));
    }
    return text;
}

QString OfficeCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/praxel/office");
}

}  // namespace

QString FontConfigText(const QString& include)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                          "  <include ignore_missing=\"yes\">%1</include>\n")
               .arg(include.toHtmlEscaped()) +
           Aliases(kSerifNames, std::size(kSerifNames), "Noto Serif CJK SC") +
           Aliases(kSansNames, std::size(kSansNames), "Noto Sans CJK SC") + QStringLiteral("</fontconfig>\n");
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
        lock->setStaleLockTime(0);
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
    fontConfig_ = profile_ + QStringLiteral(".fonts.conf");
    QSaveFile file(fontConfig_);
    if (!file.open(QIODevice::WriteOnly) || file.write(FontConfigText(include).toUtf8()) < 0 || !file.commit())
        throw failure();
}

void OfficeHome::DiscardProfile()
{
    QDir(profile_).removeRecursively();
}

}  // namespace praxel::office
