// The program's entry: one copy per user and product title, then the main
// window, whose first showing logs the operator in and loads the libraries.

#include "foundation/Commandline.h"
#include "office/LayoutBridge.h"
#include "store/Librarypackage.h"
#include "ui/services/Messagebox.h"
#include "ui/services/Widgetservices.h"
#include "ui/Praxelstart.h"
#include "ui/dfmPraxelmain.h"
#include "wordproc/layout/PageLayout.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// Qt ends the process without a word a user could act on when it finds no
// display; say it plainly instead.
bool HasDisplay()
{
    if (std::getenv("QT_QPA_PLATFORM"))
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv)
{
    if (praxel::AnswerHelp(argc, argv,
                           "praxel\nStarts the program in its home (PRAXEL_HOME, else the program's folder); it reads "
                           "no other arguments."))
        return 0;
    if (!HasDisplay()) {
        std::fputs("praxel needs a graphical display: start it inside a desktop session, or set DISPLAY "
                   "(for example run it under xvfb-run).\n",
                   stderr);
        return 1;
    }
    QApplication application(argc, argv);
    // Library documents and the style documents may be of the older binary format.
    praxel::wordproc::layout::AddBinaryWordReader();
    try {
        praxel::TPraxelStart start;
        if (!start.Startup())
            return 0;
        // Work folders of imports that a crash or kill left behind.
        praxel::RemoveStaleWorkFolders();
        // What the layers below ask of the user interface is answered with
        // windows from here on.
        praxel::TWidgetServices services;
        praxel::InstallServices(&services);
        praxel::TPraxelmainfm window;
        services.SetMainWindow(&window);
        QObject::connect(&start, &praxel::TPraxelStart::ComeToTopRequested, &window, [&window]() {
            window.showNormal();
            window.showMaximized();
            window.raise();
            window.activateWindow();
        });
        // The office starts while the user logs in, so that the first page view or
        // contents update does not wait for it; a missing office says so only when used.
        static_cast<void>(praxel::office::LayoutBridge::Instance().StartInBackground());
        window.show();
        const int status = QApplication::exec();
        praxel::InstallServices(nullptr);
        return status;
    } catch (const std::exception& error) {
        praxel::ShowBox(praxel::TBox::Topmost(QString::fromUtf8(error.what()), QStringLiteral("错误"), QMessageBox::Critical));
    } catch (...) {
        praxel::ShowBox(praxel::TBox::Topmost(QStringLiteral("程序启动失败。"), QStringLiteral("错误"), QMessageBox::Critical));
    }
    return 1;
}
