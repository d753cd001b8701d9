#include "ui/Backgroundstep.h"

#include "foundation/Services.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <exception>
#include <memory>

namespace praxel {

namespace {

// Hands what a background step asks of the user to the window's thread, which waits in
// its event loop for the step, and waits for the answer.
class TWindowThreadServices : public TServices {
public:
    explicit TWindowThreadServices(TServices& windowServices) : window_(windowServices) {}

    void ShowMessage(const TMessage& message) override
    {
        OnWindowThread([&] { window_.ShowMessage(message); });
    }
    bool AskYesNo(const TMessage& message) override
    {
        bool answer = false;
        OnWindowThread([&] { answer = window_.AskYesNo(message); });
        return answer;
    }
    TAnswer AskYesNoCancel(const TMessage& message) override
    {
        TAnswer answer = TAnswer::Cancel;
        OnWindowThread([&] { answer = window_.AskYesNoCancel(message); });
        return answer;
    }
    // A progress window is a window: a background step makes none.
    std::unique_ptr<TProgressWindow> CreateProgressWindow() override { return window_.CreateProgressWindow(); }
    std::optional<QString> AskSaveFileName(const TFileRequest& request) override
    {
        std::optional<QString> answer;
        OnWindowThread([&] { answer = window_.AskSaveFileName(request); });
        return answer;
    }
    std::optional<QString> AskOpenFileName(const TFileRequest& request) override
    {
        std::optional<QString> answer;
        OnWindowThread([&] { answer = window_.AskOpenFileName(request); });
        return answer;
    }

private:
    static void OnWindowThread(const std::function<void()>& call)
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application || QThread::currentThread() == application->thread()) {
            call();
            return;
        }
        QMetaObject::invokeMethod(application, call, Qt::BlockingQueuedConnection);
    }

    TServices& window_;
};

// Installs services for the time it lives and puts the earlier ones back.
class TServicesScope {
public:
    explicit TServicesScope(TServices* services) : previous_(InstallServices(services)) {}
    ~TServicesScope() { InstallServices(previous_); }
    TServicesScope(const TServicesScope&) = delete;
    TServicesScope& operator=(const TServicesScope&) = delete;

private:
    TServices* previous_;
};

}  // namespace

TDisabledWindow::TDisabledWindow(QWidget& window) : window_(window), wasEnabled_(window.isEnabled())
{
    window_.setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

TDisabledWindow::~TDisabledWindow()
{
    QApplication::restoreOverrideCursor();
    window_.setEnabled(wasEnabled_);
}

void RunInBackground(const std::function<void()>& step)
{
    if (!QCoreApplication::instance()) {
        step();
        return;
    }
    TWindowThreadServices services(Services());
    TServicesScope installed(&services);
    std::exception_ptr error;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            step();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Queued to this thread: the loop also ends when the step is done before it runs.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    thread->wait();
    if (error)
        std::rethrow_exception(error);
}

}  // namespace praxel
