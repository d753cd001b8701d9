/*
 * Checks how the program talks to its user when no window is there: messages and questions are
 * written to standard error as "title: text", questions get the declining answer, and file dialogs
 * come back without a name. To see that output, the tests redirect the process's error stream into
 * a temporary file while a call runs. The last test swaps in another implementation and then puts
 * the former one back.
 */
#include "foundation/Services.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace praxel {
namespace {

// Runs work with the standard error output sent to a file; answers what it wrote.
template <typename Work>
QString CaptureStandardError(Work work)
{
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    // Empties the buffer first, so that text written earlier does not land in the captured file.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    work();
    // Flushed before the descriptor is put back, or buffered text would miss the file and go to
    // the real error output.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    file.seek(0);
    return QString::fromUtf8(file.readAll());
}

const TMessage Question{QStringLiteral("是否保存？"), QStringLiteral("提示"), TMessageIcon::Question};

TEST(DefaultServices, MessagesAndDeclinedQuestionsGoToStandardError)
{
    TDefaultServices services;
    EXPECT_EQ(CaptureStandardError([&] { services.ShowMessage({QStringLiteral("文件不存在"), QStringLiteral("错误")}); }),
              QStringLiteral("错误: 文件不存在\n"));
    // Starts as true, so false can come from the call alone.
    bool yes = true;
    EXPECT_EQ(CaptureStandardError([&] { yes = services.AskYesNo(Question); }), QStringLiteral("提示: 是否保存？\n"));
    EXPECT_FALSE(yes);
    TAnswer answer = TAnswer::Yes;
    CaptureStandardError([&] { answer = services.AskYesNoCancel(Question); });
    EXPECT_EQ(answer, TAnswer::Cancel);
}

TEST(DefaultServices, FileDialogsAreCancelledAndProgressIsSilent)
{
    TDefaultServices services;
    EXPECT_EQ(services.AskSaveFileName({QStringLiteral("qnrz"), QStringLiteral("qnrz (*.qnrz)"), QStringLiteral("a")}),
              std::nullopt);
    EXPECT_EQ(services.AskOpenFileName({}), std::nullopt);
    auto progress = services.CreateProgressWindow();
    ASSERT_NE(progress, nullptr);
    progress->SetMaximum(3);
    progress->Show();
    progress->StepBy(5);
    EXPECT_FALSE(progress->ProcessMessagesAndCancelled());
    EXPECT_EQ(progress->ScratchHost(), nullptr);
}

class RecordingServices : public TDefaultServices {
public:
    void ShowMessage(const TMessage& message) override { shown = message.text; }
    QString shown;
};

TEST(Services, AnInstalledImplementationAnswersUntilTheDefaultsComeBack)
{
    RecordingServices recording;
    TServices* before = InstallServices(&recording);
    Services().ShowMessage({QStringLiteral("x"), QStringLiteral("y")});
    EXPECT_EQ(recording.shown, QStringLiteral("x"));
    // The recording object is local, so it has to be uninstalled before the test ends, or
    // Services() would refer to a destroyed object.
    EXPECT_EQ(InstallServices(before), &recording);
    EXPECT_NE(&Services(), &recording);
}

}  // namespace
}  // namespace praxel
