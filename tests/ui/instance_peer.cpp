// A copy of the program reduced to its claim on the product title: it
// prints "claimed" (or "refused") and, once claimed, "come-to-top" for every
// request another start sends, until it is killed.

#include "ui/Praxelstart.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString title = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    praxel::TPraxelStart start;
    if (!start.Claim(title)) {
        std::puts("refused");
        return 1;
    }
    QObject::connect(&start, &praxel::TPraxelStart::ComeToTopRequested, []() {
        std::puts("come-to-top");
        std::fflush(stdout);
    });
    std::puts("claimed");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
