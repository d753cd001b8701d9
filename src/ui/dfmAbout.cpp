/*
 * Builds the about dialog and fills its texts from the program's shared functions. The constructor
 * creates the widgets first and calls FormShow at the end, which writes the product name,
 * telephone text, version and web address into them. A click on the address goes to btnWebClick,
 * which hands the link over to OpenWebLink.
 */
#include "ui/dfmAbout.h"

#include "foundation/Bookfunction.h"
#include "ui/Programversion.h"
#include "ui/Weblink.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace praxel {

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于"));
    auto* layout = new QGridLayout(this);
    auto* ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // An application without a window icon of its own gets the style's computer icon, so the label
    // does not stay blank.
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                           : QApplication::windowIcon();
    ProgramIcon->setPixmap(icon.pixmap(48, 48));
    layout->addWidget(ProgramIcon, 0, 0, 3, 1, Qt::AlignTop);
    softname = new QLabel(this);
    softname->setObjectName(QStringLiteral("softname"));
    QFont title = softname->font();
    // Relative to the inherited font, so a 9 point dialog font gives a 15 point title.
    title.setPointSize(title.pointSize() + 6);
    title.setBold(true);
    softname->setFont(title);
    layout->addWidget(softname, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("版本号:"), this), 1, 1);
    lbbanbenhao = new QLabel(this);
    lbbanbenhao->setObjectName(QStringLiteral("lbbanbenhao"));
    layout->addWidget(lbbanbenhao, 1, 2);
    lbTEL = new QLabel(this);
    lbTEL->setObjectName(QStringLiteral("lbTEL"));
    lbTEL->setStyleSheet(QStringLiteral("color: blue;"));
    layout->addWidget(lbTEL, 2, 1, 1, 2);
    btnWeb = new QPushButton(this);
    btnWeb->setObjectName(QStringLiteral("btnWeb"));
    btnWeb->setFlat(true);
    btnWeb->setCursor(Qt::PointingHandCursor);
    btnWeb->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline; text-align: left;"));
    layout->addWidget(btnWeb, 3, 1, 1, 2);
    auto* btnExit = new QPushButton(QStringLiteral("退出"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    layout->addWidget(btnExit, 4, 2, Qt::AlignRight);
    connect(btnWeb, &QPushButton::clicked, this, &TAboutBox::btnWebClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
    // The dialog keeps to the size its contents ask for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Comes last because FormShow writes through the label and button pointers set above.
    FormShow();
}

void TAboutBox::FormShow()
{
    softname->setText(GetProductName());
    lbTEL->setText(GetSoftTel());
    ShowVersion();
    btnWeb->setText(GetSoftWebUrl());
}

void TAboutBox::ShowVersion()
{
    lbbanbenhao->setText(QString::fromLatin1(kProgramVersion));
}

// The box stays open.
void TAboutBox::btnWebClick()
{
    // Asks for the address again instead of reading the button's text, so the caption plays no
    // part in where the link goes.
    OpenWebLink(GetSoftWebUrl());
}

}  // namespace praxel
