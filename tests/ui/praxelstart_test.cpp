// One copy per user and product title: a second start finds the first
// (another process), asks it to come to the top and ends.

#include "support/Uitest.h"
#include "ui/Praxelstart.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

namespace praxel {
namespace {

// A second process that claims a title and reports on its output, one line for each event. A real
// process is needed, since a claim has to be seen across process borders.
class Peer {
public:
    explicit Peer(const QString& title)
    {
        process_.start(QStringLiteral(PRAXEL_BIN_DIR "/ui_instance_peer"), {title});
        // Waits up to ten seconds for the first line. If none comes, First() is empty and the
        // test's comparison with "claimed" fails.
        process_.waitForReadyRead(10000);
        first_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~Peer()
    {
        // Kills the process instead of asking it to end, so it gets no chance to clean up. The
        // takeover test depends on that.
        process_.kill();
        process_.waitForFinished();
    }
    QString First() const { return first_; }
    QString Next()
    {
        // A line that has already arrived is read at once. Waiting first would wait for further
        // output.
        if (!process_.canReadLine())
            process_.waitForReadyRead(5000);
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

private:
    QProcess process_;
    QString first_;
};

TEST(SingleInstance, ASecondStartFindsTheFirstAndAsksItToComeToTheTop)
{
    test::EnsureApplication();
    // The process id keeps test runs going on at the same time from claiming the same title.
    const QString title = QStringLiteral("标书测试 %1").arg(QCoreApplication::applicationPid());
    Peer first(title);
    ASSERT_EQ(first.First(), "claimed");

    TPraxelStart second;
    EXPECT_FALSE(second.Claim(title));
    EXPECT_TRUE(TPraxelStart::AskToComeToTop(title));
    EXPECT_EQ(first.Next(), "come-to-top");

    // Other titles, the empty one included, are other programs.
    TPraxelStart other;
    EXPECT_TRUE(other.Claim(title + "x"));
    TPraxelStart empty;
    EXPECT_TRUE(empty.Claim(QString()));
    EXPECT_FALSE(TPraxelStart::InstanceName(QString()).isEmpty());
    EXPECT_NE(TPraxelStart::InstanceName(QString()), TPraxelStart::InstanceName(" "));
}

TEST(SingleInstance, EachDisplayOfTheUserHasItsOwnCopy)
{
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":7");
    const QString onSeven = TPraxelStart::InstanceName(QStringLiteral("标书"));
    qputenv("DISPLAY", ":8");
    const QString onEight = TPraxelStart::InstanceName(QStringLiteral("标书"));
    // The name is worked out from DISPLAY at each call, so changing the variable between the calls
    // is enough.
    EXPECT_NE(onSeven, onEight);
    qputenv("DISPLAY", display);
}

TEST(SingleInstance, TheClaimOfAKilledCopyIsTakenOver)
{
    test::EnsureApplication();
    const QString title = QStringLiteral("killed %1").arg(QCoreApplication::applicationPid());
    {
        Peer crashed(title);
        ASSERT_EQ(crashed.First(), "claimed");
    }  // killed, leaving its lock file and socket behind
    TPraxelStart next;
    EXPECT_TRUE(next.Claim(title));
    EXPECT_FALSE(TPraxelStart::AskToComeToTop(title + "-nobody"));
}

}  // namespace
}  // namespace praxel
