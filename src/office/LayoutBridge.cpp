#include "office/LayoutBridge.h"

#include "foundation/Kxcbfiles.h"

#include "office/OfficeHome.h"
#include "office/OfficeProcess.h"
#include "office/UnoOffice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace praxel::office {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(50);
// The office asks to be started again after it made a fresh profile.
constexpr int kRestartExitCode = 81;

const char* const kTaskPageNumbers = "更新目录页码";
const char* const kTaskPdf = "保存 PDF 文件";
const char* const kTaskPrint = "打印";
const char* const kTaskDocx = "读入 .doc 文件";
const char* const kTaskStart = "启动排版组件";

QString Task(const char* task)
{
    return QString::fromUtf8(task);
}

OfficeError NotInstalled(const QString& task)
{
    return OfficeError(QStringLiteral("排版组件 LibreOffice 没有安装，不能%1。").arg(task));
}

// The pipe's name goes into the office's accept string, where ',' and ';' separate
// settings: only letters, digits and '_' of the user's name are kept.
QString PipeName(int generation)
{
    QString user = qEnvironmentVariable("USER");
    user.removeIf([](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'); });
    return QStringLiteral("praxel_%1_%2_%3").arg(user.isEmpty() ? QString::number(getuid()) : user).arg(getpid()).arg(generation);
}

// Where the office's pipe lives; an office that was killed leaves it behind.
QString PipeFile(const QString& pipeName)
{
    return QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(getuid()).arg(pipeName);
}

bool OfficeTypesInstalled()
{
    return QFileInfo::exists(QStringLiteral(LIBREOFFICE_PROGRAM_DIR "/types/offapi.rdb"));
}

// The office ended while it worked on a call.
class OfficeCrashed : public OfficeError {
public:
    explicit OfficeCrashed(const QString& task)
        : OfficeError(QStringLiteral("排版组件 LibreOffice 意外退出，不能%1。").arg(task))
    {
    }
};

// What one call shares with the thread that talks to the office.
struct Talk {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;
    std::atomic<bool> stop{false};
    std::atomic<bool> connected{false};
};

}  // namespace

struct LayoutBridge::Connection {
    uno::Desktop desktop;
};

struct LayoutBridge::State {
    bool settingsRead = false;
    OfficeSettings settings;
    std::unique_ptr<OfficeHome> home;
    OfficeProcess process;
    QString pipeName;
    int generation = 0;
    Connection connection;
    // The document the last page-number update laid out, and the key of the content it
    // shows (empty while nobody vouched for it). Touched only inside a call to the office.
    uno::LaidOutDocument laidOut;
    QByteArray laidOutKey;
};

LayoutBridge::LayoutBridge() : state_(std::make_unique<State>())
{
    // Lives as long as the program: the office it starts is killed when it ends.
    std::thread([this] { Serve(); }).detach();
}

LayoutBridge::~LayoutBridge() = default;

LayoutBridge& LayoutBridge::Instance()
{
    // Never destroyed: UNO references must not outlive the UNO runtime, whose own statics
    // go at exit in an order nobody controls, and the office's thread runs to the end. The
    // office is ended at exit instead.
    static LayoutBridge* const bridge = [] {
        // Talking to an office that just died (or was ended) writes into a pipe nobody
        // reads; that must fail as a call, not end the program with the user's work.
        std::signal(SIGPIPE, SIG_IGN);
        auto* made = new LayoutBridge();
        std::atexit([] { Instance().EndOfficeAtExit(); });
        return made;
    }();
    return *bridge;
}

OfficeCall LayoutBridge::Submit(const QString& task, Job job, const QString& target, std::function<bool()> wanted,
                                bool repeatable)
{
    auto call = std::make_shared<CallState>(task);
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back({call, std::move(job), target, std::move(wanted), repeatable});
    }
    queueChanged_.notify_one();
    return OfficeCall(call);
}

void LayoutBridge::Serve()
{
    for (;;) {
        const Request request = NextRequest();
        if (!request.call->Begin())
            continue;  // stopped while it waited
        try {
            Execute(request);
            request.call->Finish(nullptr);
        } catch (...) {
            request.call->Finish(std::current_exception());
        }
        std::lock_guard lock(queueMutex_);
        current_.reset();
    }
}

LayoutBridge::Request LayoutBridge::NextRequest()
{
    std::unique_lock lock(queueMutex_);
    queueChanged_.wait(lock, [this] { return !queue_.empty(); });
    Request request = std::move(queue_.front());
    queue_.pop_front();
    current_ = request.call;
    return request;
}

void LayoutBridge::Stop()
{
    std::lock_guard lock(queueMutex_);
    for (const Request& request : queue_)
        request.call->Stop();
    if (current_)
        current_->Stop();
}

void LayoutBridge::SetSettings(const OfficeSettings& settings)
{
    std::lock_guard guard(mutex_);
    state_->settings = settings;
    state_->settingsRead = true;
}

pid_t LayoutBridge::OfficeProcessId()
{
    std::lock_guard guard(mutex_);
    return state_->process.Running() ? state_->process.Pid() : -1;
}

void LayoutBridge::Shutdown()
{
    Stop();
    std::lock_guard guard(mutex_);
    EndOffice();
}

void LayoutBridge::EndOffice()
{
    state_->process.Kill();
    try {
        state_->laidOutKey.clear();
        state_->laidOut.reset();
        state_->connection.desktop.clear();
    } catch (...) {
        // The bridge to a killed office may already be gone.
    }
    if (!state_->pipeName.isEmpty())
        QFile::remove(PipeFile(state_->pipeName));
}

void LayoutBridge::EndOfficeAtExit()
{
    // The UNO runtime may be gone by now: the connection is left as it is, untouched. An
    // office at work on a call is killed without waiting for the call.
    std::unique_lock guard(mutex_, std::try_to_lock);
    state_->process.Kill();
    if (!guard.owns_lock())
        return;
    if (!state_->pipeName.isEmpty())
        QFile::remove(PipeFile(state_->pipeName));
}

void LayoutBridge::StartOffice(const QString& task)
{
    EndOffice();
    if (!state_->home)
        state_->home = std::make_unique<OfficeHome>(task);
    state_->pipeName = PipeName(++state_->generation);
    state_->process.Start(state_->settings.program, state_->pipeName, state_->home->ProfileFolder(),
                          state_->home->FontConfigFile(), task);
}

void LayoutBridge::Execute(const Request& request)
{
    std::lock_guard guard(mutex_);
    State& state = *state_;
    if (request.wanted && !request.wanted())
        return;
    if (!state.settingsRead) {
        state.settings = OfficeSettings::Load();
        state.settingsRead = true;
    }
    const QString& task = request.call->Task();
    if (state.settings.program.isEmpty() || !QFileInfo(state.settings.program).isExecutable() || !OfficeTypesInstalled())
        throw NotInstalled(task);
    if (request.target.isEmpty())
        Run(request, QString());
    else
        ExecuteInto(request);
}

void LayoutBridge::ExecuteInto(const Request& request)
{
    const QString& task = request.call->Task();
    const QFileInfo info(request.target);
    QTemporaryFile partial(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!partial.open())
        throw OfficeError(QStringLiteral("文件夹 %1 不能写入，不能%2。").arg(QDir::toNativeSeparators(info.absolutePath()), task));
    partial.close();
    Run(request, partial.fileName());
    // What the office wrote reaches the disk before it takes the target's place, so that
    // the target is the old file or the whole new one, also after a power cut.
    if (!SyncToDisk(partial.fileName()) ||
        std::rename(QFile::encodeName(partial.fileName()).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
        throw OfficeError(QStringLiteral("文件 %1 不能写入，不能%2。").arg(QDir::toNativeSeparators(request.target), task));
    partial.setAutoRemove(false);
}

void LayoutBridge::Run(const Request& request, const QString& output)
{
    const Clock::time_point deadline = Clock::now() + state_->settings.timeLimit;
    try {
        Attempt(request.call, request.job, output, deadline);
        return;
    } catch (const OfficeCrashed& crash) {
        if (!request.repeatable)
            throw OfficeError(crash.Message());
    }
    // An office can end by a passing fault: the call is made once more, in a new office.
    try {
        Attempt(request.call, request.job, output, deadline);
    } catch (const OfficeCrashed&) {
        // Twice on the same document: the document makes the office fail, and asking again
        // would only fail again.
        throw OfficeError(QStringLiteral("排版组件 LibreOffice 处理这个文档时两次意外退出，不能%1。"
                                         "它处理不了这个文档的内容，再试也是一样。")
                              .arg(request.call->Task()));
    }
}

void LayoutBridge::Attempt(const std::shared_ptr<CallState>& call, const Job& job, const QString& output,
                           std::chrono::steady_clock::time_point deadline)
{
    State& state = *state_;
    const QString& task = call->Task();
    // An office that died since the last call is started again, here on the bridge's own
    // thread, which lives as long as the program.
    if (!state.process.Running())
        StartOffice(task);
    bool restarted = false;

    auto talk = std::make_shared<Talk>();
    const QString pipeName = state.pipeName;
    Connection connection = state.connection;
    // The office is talked to on a thread of the call's own, so that this one can end the
    // office when the call takes too long or is stopped.
    std::thread worker([talk, pipeName, &connection, &job, &output, call]() {
        // The office may report late, from a thread of its own: the report holds the call.
        const uno::ProgressReport progress([call](int percent) { call->SetProgress(percent); });
        try {
            while (!connection.desktop.is()) {
                try {
                    connection.desktop = uno::Connect(pipeName);
                } catch (const css::connection::NoConnectException&) {
                    if (talk->stop)
                        throw;
                    std::this_thread::sleep_for(kPollInterval);
                }
            }
            talk->connected = true;
            job(connection, output);
        } catch (...) {
            talk->error = std::current_exception();
        }
        std::lock_guard lock(talk->mutex);
        talk->done = true;
        talk->finished.notify_all();
    });

    enum class Ending { Done, TimeLimit, Stopped, Died } ending = Ending::Done;
    {
        std::unique_lock lock(talk->mutex);
        while (!talk->finished.wait_for(lock, kPollInterval, [&talk] { return talk->done; })) {
            if (call->StopAsked()) {
                ending = Ending::Stopped;
                break;
            }
            if (Clock::now() >= deadline) {
                ending = Ending::TimeLimit;
                break;
            }
            if (state.process.Running())
                continue;
            if (!talk->connected && !restarted && state.process.ExitCode() == kRestartExitCode) {
                restarted = true;
                state.process.Start(state.settings.program, pipeName, state.home->ProfileFolder(),
                                    state.home->FontConfigFile(), task);
                continue;
            }
            ending = Ending::Died;
            break;
        }
    }
    if (ending != Ending::Done) {
        talk->stop = true;
        // Killing the office ends every call waiting on it, so the worker returns; what it
        // held of the office goes after that.
        state.process.Kill();
        worker.join();
        EndOffice();
        if (ending == Ending::Stopped)
            throw call->Stopped();
        if (ending == Ending::TimeLimit) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(state.settings.timeLimit).count();
            throw OfficeError(QStringLiteral("排版组件 LibreOffice 在 %1 秒内没有完成，已被结束，不能%2。请再试一次。")
                                  .arg(seconds)
                                  .arg(task));
        }
        if (!talk->connected) {
            state.home->DiscardProfile();
            throw OfficeError(QStringLiteral("排版组件 LibreOffice 不能启动，不能%1。").arg(task));
        }
        throw OfficeCrashed(task);
    }
    worker.join();
    state.connection = connection;
    if (!talk->error)
        return;
    try {
        std::rethrow_exception(talk->error);
    } catch (const OfficeError&) {
        throw;
    } catch (const css::lang::DisposedException&) {
        EndOffice();
        throw OfficeCrashed(task);
    } catch (const css::uno::Exception& error) {
        if (!state.process.Running())
            EndOffice();
        throw OfficeError(QStringLiteral("排版组件 LibreOffice 不能%1：%2").arg(task, uno::MessageOf(error)));
    }
}

namespace {

// The numbers found; the document laid out for them is kept in laidOut.
HeadingPages Kept(uno::PageNumbers found, uno::LaidOutDocument& laidOut)
{
    laidOut = std::move(found.document);
    return {std::move(found.numbers), found.settled, found.asRead};
}

}  // namespace

OfficeResult<std::optional<HeadingPages>> LayoutBridge::PageNumbersByContents(const QString& docx,
                                                                         std::shared_ptr<const ContentsMatching> entries)
{
    auto pages = std::make_shared<std::optional<HeadingPages>>();
    OfficeCall call = Submit(Task(kTaskPageNumbers), [this, pages, docx, entries = std::move(entries)](const Connection& connection, const QString&) {
        ForgetLaidOut();
        if (std::optional<uno::PageNumbers> found = uno::PageNumbersByContents(connection.desktop, docx, *entries))
            *pages = Kept(std::move(*found), state_->laidOut);
    });
    return {call, pages};
}

OfficeResult<HeadingPages> LayoutBridge::PageNumbersAtMarks(const QString& docx, const std::vector<QString>& marks,
                                                            std::shared_ptr<const ContentsMatching> entries)
{
    auto pages = std::make_shared<HeadingPages>();
    OfficeCall call = Submit(Task(kTaskPageNumbers), [this, pages, docx, marks, entries = std::move(entries)](const Connection& connection, const QString&) {
        ForgetLaidOut();
        *pages = Kept(uno::PageNumbersAtMarks(connection.desktop, docx, marks, *entries), state_->laidOut);
    });
    return {call, pages};
}

void LayoutBridge::ForgetLaidOut()
{
    state_->laidOutKey.clear();
    state_->laidOut.reset();
}

OfficeCall LayoutBridge::SavePdf(const QString& docx, const QString& pdf)
{
    return Submit(Task(kTaskPdf), [docx](const Connection& connection, const QString& output) {
        uno::StorePdf(connection.desktop, docx, output);
    }, pdf);
}

OfficeCall LayoutBridge::SavePdfInSteps(const QString& docx, const QString& mark, int firstPages, const QString& firstPdf,
                                       const QString& pdf, std::function<void(const PdfFirstPages&)> firstWritten)
{
    return Submit(Task(kTaskPdf), [=](const Connection& connection, const QString& output) {
        const uno::LaidOutDocument document = uno::LoadForLayout(connection.desktop, docx);
        const uno::PageCount count = uno::CountPages(*document, mark);
        PdfFirstPages first;
        first.count = count.pages;
        first.markPage = count.markPage;
        // A document of few pages gains nothing by a first step.
        if (count.pages > firstPages) {
            first.first = std::clamp(count.markPage, 1, count.pages - firstPages + 1);
            first.last = first.first + firstPages - 1;
            uno::StorePdf(*document, firstPdf, first.first, first.last);
        }
        firstWritten(first);
        uno::StorePdf(*document, output);
    }, pdf);
}

void LayoutBridge::KeepLaidOut(const QByteArray& key)
{
    std::lock_guard guard(mutex_);
    if (state_->laidOut)
        state_->laidOutKey = key;
}

OfficeResult<bool> LayoutBridge::SaveLaidOutPdf(const QByteArray& key, const QString& pdf)
{
    auto saved = std::make_shared<bool>(false);
    auto wanted = [this, key] {
        return !key.isEmpty() && state_->laidOutKey == key && state_->process.Running();
    };
    OfficeCall call = Submit(Task(kTaskPdf), [this, saved](const Connection&, const QString& output) {
        uno::StorePdf(*state_->laidOut, output);
        *saved = true;
    }, pdf, wanted);
    return {call, saved};
}

OfficeCall LayoutBridge::ConvertToDocx(const QString& source, const QString& docx)
{
    return Submit(Task(kTaskDocx), [source](const Connection& connection, const QString& output) {
        uno::StoreDocx(connection.desktop, source, output);
    }, docx);
}

OfficeCall LayoutBridge::StartInBackground()
{
    // Starting and connecting is all: the call's own work is empty.
    return Submit(Task(kTaskStart), [](const Connection&, const QString&) {});
}

OfficeCall LayoutBridge::Print(const QString& docx)
{
    return Submit(Task(kTaskPrint), [docx](const Connection& connection, const QString&) {
        if (!uno::Print(connection.desktop, docx))
            throw OfficeError(QStringLiteral("没有设置默认打印机，不能打印。"));
    }, {}, {}, false);  // an office that ended may have printed some pages already
}

}  // namespace praxel::office
