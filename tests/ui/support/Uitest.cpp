/*
 * Lets tests run the real windows without a user. UiHome points the process at a freshly set up
 * program home, and ModalAnswers polls on a timer for the active modal window and answers it from
 * queues the test fills beforehand. Await keeps events flowing while a test waits, which is also
 * what lets that timer fire. The library helpers at the end open the personal library directly,
 * without a window, to add a document or read back what was saved.
 */
#include "support/Uitest.h"

#include "store/Bookdbcmanage.h"
#include "store/Iddoc.h"
#include "store/Nodekind.h"
#include "store/Treenodes.h"
#include "store/Worddocdbc.h"
#include "store/support/Shape.h"
#include "support/DocxFixture.h"
#include "ui/dfmPraxelmain.h"

#include "foundation/Kxfilecb.h"
#include "foundation/Services.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

namespace praxel::test {

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    // QApplication keeps references to argc and argv for its whole life, so they are static. The
    // application itself is never deleted and serves all later calls.
    static int argc = 1;
    static char name[] = "ui_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

bool Await(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0. A modal loop entered from processEvents delays the next check until it returns.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

UiHome::UiHome()
{
    InstallFileCallbacks();
    previousHome_ = qgetenv("PRAXEL_HOME");
    previousConfig_ = qgetenv("XDG_CONFIG_HOME");
    // Both variables are set before the tool starts, because a child process inherits the
    // environment as it is at that moment.
    qputenv("PRAXEL_HOME", QFile::encodeName(Path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
    QProcess tool;
    tool.start(QStringLiteral(PRAXEL_BIN_DIR "/praxel-setup-home"), {Path()});
    // False if the tool could not start, ran longer than 60 s, crashed or returned a nonzero code.
    made_ = tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

UiHome::~UiHome()
{
    // The environment belongs to the whole process, so the changed values would otherwise reach
    // later tests.
    qputenv("PRAXEL_HOME", previousHome_);
    qputenv("XDG_CONFIG_HOME", previousConfig_);
}

QString UiHome::Path(const QString& file) const
{
    return dir_.filePath(QStringLiteral("home/")) + file;
}

void Picture(QWidget* widget, const QString& name)
{
    // Counts across the whole process and only for pictures taken, so file names sort in order:
    // 01-message.png, then 02-.
    static int taken = 0;
    const QString folder = qEnvironmentVariable("PRAXEL_SHOTS");
    if (folder.isEmpty() || !widget)
        return;
    // Layouts and shows still posted would leave the picture half built.
    QCoreApplication::sendPostedEvents();
    QDir().mkpath(folder);
    const QString file = QStringLiteral("%1-%2.png").arg(++taken, 2, 10, QLatin1Char('0')).arg(name);
    widget->grab().save(QDir(folder).filePath(file));
}

ModalAnswers::ModalAnswers()
{
    EnsureApplication();
    connect(&timer_, &QTimer::timeout, this, &ModalAnswers::Answer);
    // A modal window's exec runs its own event loop, which still delivers this timer; that is how
    // a window gets answered while the code that opened it is blocked.
    timer_.start(10);
}

ModalAnswers::~ModalAnswers() = default;

void ModalAnswers::Answer()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        Picture(box, QStringLiteral("message"));
        texts << box->text();
        captions << box->windowTitle();
        QAbstractButton* button = nullptr;
        if (!buttons.empty()) {
            // Null if the box has no such button. The queued answer is used up all the same, and
            // the default button, or else the escape button, is taken below.
            button = box->button(buttons.front());
            buttons.pop_front();
        }
        if (!button)
            button = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton()) : box->escapeButton();
        if (button)
            button->click();
        else
            box->reject();
        return;
    }
    // The front handler goes to whichever modal window other than a message box is up, so handlers
    // must be queued in the order their dialogs appear.
    if (!dialogs.empty() && !handling_) {
        // The handler may open modal windows of its own: it runs outside this
        // timer's slot, which Qt does not enter again while it runs.
        handling_ = true;
        // handling_ keeps further ticks from handing out the next handler before this one starts.
        // It is cleared before the handler runs, so that windows the handler opens can be answered
        // in turn. The QPointer turns null if the window is destroyed in between, and the handler
        // is then dropped.
        QTimer::singleShot(0, this, [this, handler = std::move(dialogs.front()), modal = QPointer<QWidget>(modal)]() {
            handling_ = false;
            if (!modal)
                return;
            Picture(modal, modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                                         : modal->objectName());
            handler(modal);
        });
        dialogs.pop_front();
        return;
    }
    if (!handling_)
        CloseIfUnanswered(modal);
}

void ModalAnswers::CloseIfUnanswered(QWidget* modal)
{
    // Progress windows are exempt from the limit, however long they stay open.
    if (dynamic_cast<TProgressWindow*>(modal))
        return;
    // The first tick that sees a window only starts its clock; later ticks measure from there.
    if (modal != unanswered_) {
        unanswered_ = modal;
        unansweredSince_.start();
        return;
    }
    if (unansweredSince_.elapsed() < kUnansweredLimitMs)
        return;
    const QString name = modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                                       : modal->objectName();
    ADD_FAILURE() << "the modal window " << name.toStdString() << " (\"" << modal->windowTitle().toStdString()
                  << "\") waited " << kUnansweredLimitMs / 1000
                  << " s for an answer that no queued handler gave: it is closed";
    // Forgetting the window gives it, or a new one at the same address, the full limit again.
    unanswered_ = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

std::function<void(QWidget*)> LogIn(const QString& name, const QString& password, bool remember)
{
    // Captures by value, since the handler runs long after LogIn has returned. The fields are
    // filled before the click that submits them.
    return [=](QWidget* dialog) {
        auto* names = dialog->findChild<QComboBox*>(QStringLiteral("namecob"));
        names->setEditText(name);
        dialog->findChild<QLineEdit*>(QStringLiteral("edtpassword"))->setText(password);
        dialog->findChild<QCheckBox*>(QStringLiteral("chkSavePass"))->setChecked(remember);
        dialog->findChild<QPushButton*>(QStringLiteral("Okbut"))->click();
    };
}

std::unique_ptr<TPraxelmainfm> StartMainWindow(ModalAnswers& answers, const QString& name, const QString& password)
{
    answers.dialogs.push_back(LogIn(name, password));
    auto window = std::make_unique<TPraxelmainfm>();
    window->show();
    // A window that gets hidden ends the wait early, and a timeout is not reported, so the caller
    // has to check Started() itself.
    Await([&] { return window->Started() || !window->isVisible(); });
    return window;
}

bool AddPersonalDocument(const QString& name, const QString& text)
{
    TBookDbcmanage registry;
    TTreeNodes nodes;
    QString error;
    std::unique_ptr<TWordDocumentDbc> library = registry.OpenUserLibraryExclusive(&nodes, error);
    if (!library || !nodes.GetFirstNode())
        return false;
    const int32_t id = library->DataSource.AllocateContentId();
    if (id < 0)
        return false;
    // The library derives the file's place from the id, so the document must be written at exactly
    // this path for the node's Tiddoc to refer to it.
    const QFileInfo target(library->DataSource.GetDocumentPath(id));
    QDir().mkpath(target.absolutePath());
    WriteDocx(target.absolutePath(), target.fileName().toStdString(), DocxEntries(Para(text.toStdString())));
    TTreeNode* node = nodes.AddChild(nodes.GetFirstNode(), name);
    node->SetImages(DocumentImage, DocumentSelected);
    node->SetData(std::make_shared<Tiddoc>(library.get(), id));
    return library->SaveTree();
}

std::string SavedPersonalShape()
{
    TTreeNodes nodes;
    QString error;
    // Reads the tree afresh from the library instead of from a window's nodes. If opening fails,
    // the error in angle brackets takes the shape's place and shows up in the test's comparison.
    auto library = TBookDbcmanage().OpenUserLibraryExclusive(&nodes, error);
    return library ? Shape(nodes) : "<" + error.toStdString() + ">";
}

}  // namespace praxel::test
