#pragma once

// What the user-interface tests share: a program home laid out by
// praxel-setup-home, and an answerer for the modal windows a step opens.

#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace praxel {
class TBookDbcmanage;
class TPraxelmainfm;
}

namespace praxel::test {

// The application object the widgets need, made once.
void EnsureApplication();

// Runs the event loop until done() or the time is up; done()'s last answer.
bool Await(const std::function<bool()>& done, int timeoutMs = 10000);

// A fresh program home in a temporary folder, used as PRAXEL_HOME and as the
// user's configuration folder while it lives.
class UiHome {
public:
    UiHome();
    ~UiHome();
    bool Made() const { return made_; }
    QString Path(const QString& file = {}) const;

private:
    QTemporaryDir dir_;
    bool made_ = false;
    QByteArray previousHome_;
    QByteArray previousConfig_;
};

inline constexpr const char* kManager = "管理员";
inline constexpr const char* kManagerPassword = "90817263";

// With PRAXEL_SHOTS naming a folder, saves a picture of widget there as
// "<nn>-<name>.png", numbered in the order taken, so that the windows a test
// walks through can be looked at afterwards. Does nothing without it.
void Picture(QWidget* widget, const QString& name);

// Answers the modal windows that come up while it lives. Message boxes are
// recorded and answered with the next queued button (else their default,
// else Escape); other modal windows go to the next queued handler. Each is
// pictured (see Picture) as it is answered. A modal window that no queued handler is
// left for fails the test after kUnansweredLimitMs and is closed, naming the window,
// so that a test whose handler did not close its window ends instead of waiting for
// ever; progress windows, which close themselves, are left alone.
class ModalAnswers : public QObject {
public:
    ModalAnswers();
    ~ModalAnswers() override;

    QStringList texts;
    QStringList captions;
    std::deque<QMessageBox::StandardButton> buttons;
    std::deque<std::function<void(QWidget*)>> dialogs;

    static constexpr int kUnansweredLimitMs = 20000;

private:
    void Answer();
    void CloseIfUnanswered(QWidget* modal);
    QTimer timer_;
    bool handling_ = false;
    QPointer<QWidget> unanswered_;  // the modal window waiting without a handler, since when
    QElapsedTimer unansweredSince_;
};

// A handler for the login dialog: fills in name and password, ticks the
// remember box as asked and clicks "确定".
std::function<void(QWidget*)> LogIn(const QString& name, const QString& password, bool remember = false);

// A main window shown with the operator logged in; Started() tells whether
// its start-up went through.
std::unique_ptr<TPraxelmainfm> StartMainWindow(ModalAnswers& answers, const QString& name = kManager,
                                               const QString& password = kManagerPassword);

// Adds a document node with a one-paragraph document under the personal
// library's top node; false when the library could not be changed.
bool AddPersonalDocument(const QString& name, const QString& text);

// The personal library's tree as its file holds it (test::Shape), read
// after the window has let go of it; "<why>" when it cannot be opened.
std::string SavedPersonalShape();

}  // namespace praxel::test
