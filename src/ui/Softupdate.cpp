/*
 * Starts the update check and shows what it finds. The short StartUpdateCheck fills in this
 * edition's address and build date for the full one, which runs a TUpdateCheck and opens a
 * TfmSoftUpdate window when the answer holds an offer. The window keeps its own copy of the offer,
 * whose texts decide which buttons can be used or seen. Both links open a page and close the
 * window, while the upgrade button gets the program closed through closeProgram before it starts
 * the updater and quits.
 */
#include "ui/Softupdate.h"

#include "foundation/Bookbanben.h"
#include "foundation/Bookfunction.h"
#include "foundation/Webaddress.h"
#include "ui/Programversion.h"
#include "ui/Weblink.h"
#include "ui/services/Messagebox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace praxel {

// ---- the check ----

TUpdateCheck* StartUpdateCheck(const QString& address, int programDate, QWidget* owner,
                               std::function<bool()> closeProgram)
{
    const QUrl url = WebAddress(address);
    // Nothing has been created or connected yet, so null means there is no check to wait for.
    if (!url.isValid())
        return nullptr;
    auto* check = new TUpdateCheck(url, programDate, owner);
    // Connected before Start, so that even an early answer is received. With owner as the context
    // object, the connection ends when owner is destroyed, and no window is built on a dead owner.
    // Qt refuses a null context, so owner must be given.
    QObject::connect(check, &TUpdateCheck::Finished, owner,
                     [check, owner, closeProgram = std::move(closeProgram)](const TUpdateOffer& offer) {
                         // The check is still emitting its signal here, so it may not be deleted
                         // directly. The pointer returned to the caller is valid only until the
                         // event loop carries out this deletion.
                         check->deleteLater();
                         if (offer.Any())
                             (new TfmSoftUpdate(offer, closeProgram, owner))->show();
                     });
    check->Start();
    return check;
}

TUpdateCheck* StartUpdateCheck(QWidget* owner, std::function<bool()> closeProgram)
{
    // A re-branded copy has no address and checks nothing.
    return StartUpdateCheck(GetUpdateInfoUrl(), kProgramBuildDate, owner, std::move(closeProgram));
}

// ---- the update window ----

namespace {

// A flat push button made to look like a link, so it has the ordinary clicked signal and follows
// setEnabled.
QPushButton* LinkButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline; text-align: left;"));
    return button;
}

// The maker's site as the second link names it: the host of its home page.
QString SiteName()
{
    const QString host = WebAddress(GetSoftWebUrl()).host();
    return host.isEmpty() ? GetProductTitle() : host;
}

}  // namespace

TfmSoftUpdate::TfmSoftUpdate(const TUpdateOffer& offer, std::function<bool()> closeProgram, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      offer_(offer), closeProgram_(std::move(closeProgram)), programFolder_(QCoreApplication::applicationDirPath())
{
    setObjectName(QStringLiteral("fmSoftUpdate"));
    setWindowTitle(QStringLiteral("软件更新"));
    // The window is made with new and nobody keeps the pointer, so closing it must also free it.
    // Qt does that later from the event loop, so a click handler may still finish after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* banner = new QLabel(QStringLiteral("%1 有新版本可用").arg(GetProductTitle()), this);
    QFont large = banner->font();
    large.setPointSize(large.pointSize() + 4);
    large.setBold(true);
    banner->setFont(large);
    layout->addWidget(banner);
    auto* group = new QGroupBox(QStringLiteral("发现新版本"), this);
    group->setObjectName(QStringLiteral("grpNewVersion"));
    auto* links = new QVBoxLayout(group);
    QPushButton* download = LinkButton(group, QStringLiteral("btnDownloadfile"), QStringLiteral("可直接点击这里下载"));
    QPushButton* http =
        LinkButton(group, QStringLiteral("btnHttp"), QStringLiteral("或者到%1下载中心下载").arg(SiteName()));
    links->addWidget(download);
    links->addWidget(http);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* update = new QPushButton(QStringLiteral("自动升级"), this);
    update->setObjectName(QStringLiteral("btnAutpSoft"));
    update->setStyleSheet(QStringLiteral("color: red;"));
    auto* ok = new QPushButton(QStringLiteral("退出"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    buttons->addWidget(update);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    // The group holds both links, so without a download link the page link is disabled too, even
    // when webPage has a text. Texts of blanks only count as empty.
    group->setEnabled(!offer_.downloadLink.trimmed().isEmpty());
    http->setEnabled(!offer_.webPage.trimmed().isEmpty());
    update->setVisible(!offer_.updaterArgs.trimmed().isEmpty());
    connect(download, &QPushButton::clicked, this, &TfmSoftUpdate::btnDownloadfileClick);
    connect(http, &QPushButton::clicked, this, &TfmSoftUpdate::btnHttpClick);
    connect(update, &QPushButton::clicked, this, &TfmSoftUpdate::btnAutpSoftClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfmSoftUpdate::btnDownloadfileClick()
{
    OpenWebLink(offer_.downloadLink);
    close();
}

void TfmSoftUpdate::btnHttpClick()
{
    OpenWebLink(offer_.webPage);
    close();
}

QString TfmSoftUpdate::UpdaterPath() const
{
    // A relative folder is resolved against the current directory at the time of the call.
    return QFileInfo(programFolder_ + QChar(u'/') + QString::fromLatin1(kUpdaterName)).absoluteFilePath();
}

// The steps that can still refuse come first: the file test, the user's answer, then
// closeProgram_. An empty closeProgram_ counts as closed.
void TfmSoftUpdate::btnAutpSoftClick()
{
    const QString updater = UpdaterPath();
    const QFileInfo file(updater);
    if (!file.isFile() || !file.isExecutable()) {
        ShowBox(TBox::Topmost(QStringLiteral("没找到升级程序！"), QStringLiteral("提示"), QMessageBox::Information));
        return;
    }
    const QMessageBox::StandardButton answer =
        ShowBox(TBox::Topmost(QStringLiteral("请确认文件是否保存，继续吗！"), QStringLiteral("自动关闭当前程序"),
                              QMessageBox::Information)
                    .Buttons(QMessageBox::Yes | QMessageBox::No, QMessageBox::No));
    if (answer != QMessageBox::Yes)
        return;
    // The program closes first, with its own save questions; kept open, nothing starts.
    if (closeProgram_ && !closeProgram_())
        return;
    // splitCommand cuts at spaces but keeps quoted parts whole: -d "my files" becomes the two
    // arguments -d and my files. Started detached, the updater outlives this process.
    QProcess::startDetached(updater, QProcess::splitCommand(offer_.updaterArgs));
    close();
    QCoreApplication::quit();
}

}  // namespace praxel
