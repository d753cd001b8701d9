#include "ui/services/Jindushowfm.h"

#include "store/Containerhost.h"
#include "store/Documenthost.h"
#include "word/Olecontainer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace praxel {

namespace {

// Windows alive now, and whether the main window was enabled before the
// first of them disabled it. Only the last one to go enables it again, and
// only when it was enabled before: a modal dialog that disabled it keeps it
// disabled, and windows that close out of order never free it early.
int liveWindows = 0;
bool mainWasEnabled = false;

void HoldMainForm(QWidget* mainWindow)
{
    if (liveWindows++ == 0)
        mainWasEnabled = mainWindow && mainWindow->isEnabled();
    if (mainWindow)
        mainWindow->setEnabled(false);
}

void LetGoOfMainForm(QWidget* mainWindow)
{
    if (--liveWindows == 0 && mainWasEnabled && mainWindow)
        mainWindow->setEnabled(true);
}

constexpr int FormWidth = 525;
constexpr int TopHeight = 75;
constexpr int BottomHeight = 28;

}  // namespace

// Without a parent: a child of the main window would be disabled with it.
// Application-modal, so that over everything else (a modal dialog that
// started the work included) only this window takes input.
TfmJindushow::TfmJindushow(QWidget* mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      OleContainer1(new TOleContainer(this)),
      OleWord(std::make_unique<TContainerDocumentHost>(*OleContainer1)),
      mainWindow_(mainWindow)
{
    // Scratch work on documents happens here, never on screen.
    OleContainer1->setVisible(false);
    HoldMainForm(mainWindow_);
    setWindowTitle(QStringLiteral("运行中......"));
    setWindowModality(Qt::ApplicationModal);
    QFont face(QStringLiteral("宋体"));
    face.setPixelSize(12);
    setFont(face);
    setFixedSize(FormWidth, TopHeight + BottomHeight);

    pnltop = new QFrame(this);
    pnltop->setGeometry(0, 0, FormWidth, TopHeight);
    Image1 = new QLabel(pnltop);
    Image1->setGeometry(16, 8, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    lbHint = new QLabel(QStringLiteral("请稍后..."), pnltop);
    lbHint->setGeometry(60, 16, FormWidth - 72, 20);
    QFont bold = lbHint->font();
    bold.setBold(true);
    lbHint->setFont(bold);
    ProBar = new QProgressBar(pnltop);
    ProBar->setGeometry(12, 44, 502, 25);
    ProBar->setRange(0, 10);
    ProBar->setValue(0);
    ProBar->setTextVisible(false);

    pnlbot = new QFrame(this);
    pnlbot->setGeometry(0, TopHeight, FormWidth, BottomHeight);
    btnCancel = new QToolButton(pnlbot);
    btnCancel->setText(QStringLiteral("取消"));
    btnCancel->setGeometry(456, 2, 65, 25);
    connect(btnCancel, &QToolButton::clicked, this, &TfmJindushow::btnCancelClick);
}

TfmJindushow::~TfmJindushow()
{
    FormDestroy();
}

void TfmJindushow::StepBy(int count)
{
    ProBar->setValue(std::min(ProBar->value() + count, ProBar->maximum()));
}

bool TfmJindushow::ProcessMessagesAndCancelled()
{
    QCoreApplication::processEvents();
    return blCancel;
}

// A bar of range 0 to 0 would run as a busy indicator: no steps shows empty.
void TfmJindushow::SetMaximum(int maximum)
{
    ProBar->setRange(0, std::max(maximum, 1));
    ProBar->setValue(0);
}

void TfmJindushow::SetCancelVisible(bool visible)
{
    btnCancel->setVisible(visible);
}

void TfmJindushow::SetBarVisible(bool visible)
{
    ProBar->setVisible(visible);
}

void TfmJindushow::SetHint(const QString& hint)
{
    lbHint->setText(hint);
}

void TfmJindushow::Show()
{
    show();
    QCoreApplication::processEvents();  // painted before the first item
}

void TfmJindushow::btnCancelClick()
{
    blCancel = true;
    close();
}

void TfmJindushow::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TfmJindushow::FormClose()
{
    ReleaseMainForm();
}

void TfmJindushow::FormDestroy()
{
    ReleaseMainForm();
}

void TfmJindushow::ReleaseMainForm()
{
    if (!holdsMainForm_)
        return;
    holdsMainForm_ = false;
    LetGoOfMainForm(mainWindow_);
}

}  // namespace praxel
