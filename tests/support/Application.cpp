#include "support/Application.h"

#include <QApplication>

namespace praxel::test {

QApplication& TestApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "praxel_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: torn down among the static objects at exit it crashes.
    return *new QApplication(argc, argv);
}

}  // namespace praxel::test
