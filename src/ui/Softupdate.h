#pragma once

// The update check: once per run, after the login, the maker's update
// information is fetched asynchronously (nothing waits for it, and any
// failure is silent) and compared with the program's build date; a newer
// build opens "软件更新", modeless and on top. The answer is kept in memory,
// never written beside the program.
//
// "自动升级" starts the updater that lies beside the program (found by its
// absolute path, never by a name the current folder could answer), with its
// arguments as a list and no shell, and only after the program closed through
// its normal close with its save questions.

#include "foundation/Updatecheck.h"
#include "foundation/Updateinfo.h"

#include <QDialog>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QGroupBox;
class QPushButton;

namespace praxel {

// The updater's file name in the program folder.
inline constexpr const char* kUpdaterName = "KxAutoUpSoft";

class TfmSoftUpdate : public QDialog {
    Q_OBJECT

public:
    // closeProgram closes the program the normal way and answers whether it
    // closed (the user may keep it open at a save question).
    TfmSoftUpdate(const TUpdateOffer& offer, std::function<bool()> closeProgram, QWidget* owner = nullptr);

    // Where the updater is looked for: the program's folder unless a test says.
    void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
    QString UpdaterPath() const;

    void btnDownloadfileClick();
    void btnHttpClick();
    void btnAutpSoftClick();

private:
    TUpdateOffer offer_;
    std::function<bool()> closeProgram_;
    QString programFolder_;
};

// Starts the check of this edition's update information unless the copy is
// re-branded (no address) or the address is no web address; a newer build
// shows the update window owned by owner. Answers the check, or null.
TUpdateCheck* StartUpdateCheck(QWidget* owner, std::function<bool()> closeProgram);

// The check against address, for a program built on programDate.
TUpdateCheck* StartUpdateCheck(const QString& address, int programDate, QWidget* owner,
                               std::function<bool()> closeProgram);

}  // namespace praxel
