#pragma once

// Start-up: only one copy of the program runs for a user under one product
// title. The first copy claims a local server named from a fixed program id,
// the title and the user; a second start finds it, tells the user, asks the
// first copy to come to the top and ends.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

namespace praxel {

class TPraxelStart : public QObject {
    Q_OBJECT

public:
    TPraxelStart();
    ~TPraxelStart() override;

    // True when this copy may go on starting. False when another copy runs:
    // the user has been told and the other copy asked to come to the top.
    bool Startup();

    // The server's name for a title: never empty, and never shared with
    // another user, another display or another title, an empty title included.
    static QString InstanceName(const QString& title);

    // Claims the title for this copy; false when another copy holds it.
    bool Claim(const QString& title);
    // Asks the copy that holds the title to come to the top; false when none
    // answered.
    static bool AskToComeToTop(const QString& title);

signals:
    // Another start asked this copy to come to the top.
    void ComeToTopRequested();

private:
    void Answer();

    std::unique_ptr<QLockFile> claim_;
    QLocalServer server_;
};

}  // namespace praxel
